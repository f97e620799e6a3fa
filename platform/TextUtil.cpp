/*
 * Formats bytes as hex, chooses the folder for the program's own files and wraps the CP936
 * conversions. appFilePath() prefers the folder set by setAppFileDirectory(), which is shared by
 * the whole process and affects later calls only.
 */
#include "platform/TextUtil.h"

#include "platform/CodePage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstring>
#include <unistd.h>

namespace kiv {

// The caller provides 3 * n characters in out; byte 0x0A becomes "0a ".
int BytesToHexText(int n, const uint8_t* bytes, char* out) {
  static const char digits[] = "0123456789abcdef";
  for (int i = 0; i < n; ++i) {
    out[3 * i] = digits[bytes[i] >> 4];
    out[3 * i + 1] = digits[bytes[i] & 0xF];
    out[3 * i + 2] = ' ';
  }
  return 1;
}

QString bytesToHexText(QByteArrayView bytes) {
  // The size is exact and the last blank stays: 0A FF gives "0a ff ", six characters.
  QByteArray out(bytes.size() * 3, '\0');
  BytesToHexText(static_cast<int>(bytes.size()), reinterpret_cast<const uint8_t*>(bytes.data()), out.data());
  return QString::fromLatin1(out);
}

QString GetAppDirectory() {
  // applicationDirPath() needs the application object; before it exists the /proc link gives the
  // path.
  if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
  char buf[4096];
  // readlink writes no terminator, so one byte is kept back for it.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return QDir::currentPath();
  buf[n] = '\0';
  return QFileInfo(QString::fromLocal8Bit(buf)).absolutePath();
}

namespace {
namespace text_util {
QString& AppFileDirectory() {
  static QString dir;
  return dir;
}
}  // namespace text_util
}  // namespace

void setAppFileDirectory(const QString& dir) { text_util::AppFileDirectory() = dir; }

QString appFilePath(const QString& fileName) {
  if (!text_util::AppFileDirectory().isEmpty()) return text_util::AppFileDirectory() + QLatin1Char('/') + fileName;
  const QString dir = GetAppDirectory();
  if (QFileInfo(dir).isWritable()) return dir + QLatin1Char('/') + fileName;
  QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  if (data.isEmpty()) data = QDir::homePath() + QStringLiteral("/.local/share/Kiv");
  QDir().mkpath(data);
  return data + QLatin1Char('/') + fileName;
}

QByteArray WideToOem(const QString& text) { return codepage::toCp936(text); }

QString AnsiToWide(const char* text) {
  return text ? codepage::fromCp936(QByteArrayView(text, static_cast<qsizetype>(std::strlen(text)))) : QString();
}

}  // namespace kiv
