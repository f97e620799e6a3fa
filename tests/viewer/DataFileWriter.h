#pragma once
// Writes data files byte for byte as the recorder does: CP936 text, every field padded with blanks to
// 19 bytes and followed by ",", a header line "Time" plus one title per channel, CRLF line ends.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace fixture {

QByteArray padField(const QString& text);                   // CP936 bytes, blanks to 19, then ","
QByteArray headerLine(const QStringList& titles);           // "Time" field, title fields, CRLF
QByteArray rowLine(const QString& time, const QStringList& values);
QStringList aiTitles(int channels, const QString& unit = QStringLiteral("V"));  // AI0(V), AI1(V), ...
QString timeText(int64_t second);  // the recorder's time stamp of 2016-11-25:09-40-12 plus `second`
// Value text of row `row`, channel `ch` as the default writer writes it (distinct per row and channel).
QString defaultValue(int64_t row, int ch);

class DataFileWriter {
 public:
  using ValueFn = std::function<QString(int64_t row, int ch)>;
  // Creates (or empties) the file; `append` keeps what is there.
  explicit DataFileWriter(const QString& path, bool append = false);

  // Writes a header line; returns its file position.
  int64_t header(const QStringList& titles);
  // Writes `count` data rows of `channels` values; rows are numbered from `firstRow` for their texts.
  void rows(int64_t count, int channels, int64_t firstRow = 0, const ValueFn& value = defaultValue);
  void raw(const QByteArray& bytes);
  int64_t size() const { return m_file.size(); }
  int64_t lines() const { return m_lines; }  // complete lines written by this writer

 private:
  QFile m_file;
  int64_t m_lines = 0;
};

}  // namespace fixture
