/*
 * Builds test files in two layers: the free functions turn texts into finished lines of bytes, and
 * the writer joins those lines and sends them to disk. header() and rows() both end in raw(),
 * which alone writes, flushes and counts, so a test can mix regular rows with damaged bytes and
 * have the file read while the writer is still open.
 */
#include "tests/viewer/DataFileWriter.h"

#include "platform/CodePage.h"

#include <QDateTime>

namespace fixture {

QByteArray padField(const QString& text) {
  QByteArray bytes = kiv::codepage::toCp936(text);
  // The width is counted in CP936 bytes, not characters. A longer text is kept whole: 25 bytes
  // give a 26-byte field.
  if (bytes.size() < 19) bytes.append(19 - bytes.size(), ' ');
  bytes.append(',');
  return bytes;
}

QByteArray headerLine(const QStringList& titles) {
  QByteArray line = padField(QStringLiteral("Time"));
  for (const QString& t : titles) line += padField(t);
  return line + "\r\n";
}

QByteArray rowLine(const QString& time, const QStringList& values) {
  QByteArray line = padField(time);
  for (const QString& v : values) line += padField(v);
  return line + "\r\n";
}

QStringList aiTitles(int channels, const QString& unit) {
  QStringList titles;
  for (int c = 0; c < channels; ++c) titles << QStringLiteral("AI%1(%2)").arg(c).arg(unit);
  return titles;
}

QString timeText(int64_t second) {
  const QDateTime t = QDateTime(QDate(2016, 11, 25), QTime(9, 40, 12)).addSecs(second);
  return QString::asprintf("%d-%02d-%02d:%02d-%02d-%02d", t.date().year(), t.date().month(), t.date().day(),
                           t.time().hour(), t.time().minute(), t.time().second());
}

// Row 999 of channel 1 gives 0.999 + 1, written "1.999".
QString defaultValue(int64_t row, int ch) { return QString::asprintf("%.3f", static_cast<double>(row) * 0.001 + ch); }

DataFileWriter::DataFileWriter(const QString& path, bool append) : m_file(path) {
  m_file.open(append ? QIODevice::Append : (QIODevice::WriteOnly | QIODevice::Truncate));
}

int64_t DataFileWriter::header(const QStringList& titles) {
  const int64_t pos = size();
  raw(headerLine(titles));
  return pos;
}

void DataFileWriter::rows(int64_t count, int channels, int64_t firstRow, const ValueFn& value) {
  QByteArray block;
  for (int64_t r = firstRow; r < firstRow + count; ++r) {
    QStringList values;
    for (int c = 0; c < channels; ++c) values << value(r, c);
    block += rowLine(timeText(r), values);
    // Written out about 1 MiB at a time, so the block does not grow with `count`.
    if (block.size() > (1 << 20)) {
      raw(block);
      block.clear();
    }
  }
  raw(block);
}

void DataFileWriter::raw(const QByteArray& bytes) {
  m_file.write(bytes);
  m_file.flush();
  // Only LF counts: a cut line adds one when its end arrives, a lone CR nothing.
  m_lines += bytes.count('\n');
}

}  // namespace fixture
