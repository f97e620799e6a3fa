#pragma once
// Small text helpers shared by the whole program.
#include <QByteArray>
#include <QString>

#include <cstdint>

namespace kiv {

// Two lowercase hex digits and a blank per byte (3 * n characters), no terminator; returns 1.
int BytesToHexText(int n, const uint8_t* bytes, char* out);
QString bytesToHexText(QByteArrayView bytes);

// Folder of the running program, without a trailing separator.
QString GetAppDirectory();
// Where a file the program keeps beside itself goes: the program's folder when it is writable,
// otherwise the user's data folder (created on demand). The name is kept.
QString appFilePath(const QString& fileName);
// Puts those files in `dir` instead (empty: as above); a test run keeps them in a folder of its own.
void setAppFileDirectory(const QString& dir);

// The program's narrow code page (CP936) conversions.
QByteArray WideToOem(const QString& text);
QString AnsiToWide(const char* text);

}  // namespace kiv
