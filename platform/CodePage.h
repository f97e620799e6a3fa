#pragma once
// The program's narrow code page is CP936 (GBK): data files, INI files and text exports are
// written in it, and field widths are counted in its bytes. This is the one place that converts.
#include <QByteArray>
#include <QString>
#include <string>
#include <string_view>

namespace kiv::codepage {

// UTF-16 text -> CP936 bytes. A character CP936 has no code for becomes '?'.
QByteArray toCp936(const QString& text);
// CP936 bytes -> text. An invalid byte becomes U+FFFD and decoding goes on with the next byte.
QString fromCp936(QByteArrayView bytes);

// The same for UTF-8 strings (the library's and the simulator's own strings).
std::string utf8ToCp936(std::string_view utf8);
std::string cp936ToUtf8(std::string_view bytes);

// Length of the text in CP936 bytes ("℃" is 2, "AI3(mA)" is 7).
int cp936Length(const QString& text);

}  // namespace kiv::codepage
