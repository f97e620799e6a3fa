#include "platform/Profile.h"

#include "platform/CodePage.h"
#include "platform/CrtNumbers.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <optional>

namespace kiv {
namespace {

struct Line {
  QString text;     // as read, without the line end
  QByteArray raw;   // the file's bytes of a line read (null for a new line): written back unchanged,
                    // so a write never alters a line it does not touch, broken sequences included
  bool isSection = false;
  bool isKey = false;
  QString name;     // section or key name, trimmed
};

bool isAscii(const QByteArray& bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

Line parseLine(const QString& raw) {
  Line l;
  l.text = raw;
  const QString t = raw.trimmed();
  if (t.isEmpty() || t.startsWith(QLatin1Char(';'))) return l;
  if (t.startsWith(QLatin1Char('['))) {
    int close = t.indexOf(QLatin1Char(']'));
    l.isSection = true;
    l.name = (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
    return l;
  }
  int eq = t.indexOf(QLatin1Char('='));
  l.isKey = true;
  l.name = (eq < 0 ? t : t.left(eq)).trimmed();
  return l;
}

QString valueOf(const Line& l) {
  int eq = l.text.indexOf(QLatin1Char('='));
  if (eq < 0) return QString();
  QString v = l.text.mid(eq + 1).trimmed();
  if (v.size() >= 2 && (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\'')) && v.back() == v.front())
    v = v.mid(1, v.size() - 2);
  return v;
}

QList<Line> readLines(const QString& path) {
  QList<Line> lines;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return lines;
  // LF is never part of a CP936 character, so the bytes and the text split into the same lines; the
  // file is decoded once (the converter is costly to open), a line alone only if they do not.
  const QByteArray bytes = f.readAll();
  QList<QByteArray> raw = bytes.split('\n');
  QStringList text = codepage::fromCp936(bytes).split(QLatin1Char('\n'));
  const bool aligned = text.size() == raw.size();
  lines.reserve(raw.size());
  for (qsizetype i = 0; i < raw.size(); ++i) {
    if (i + 1 == raw.size() && raw[i].isEmpty()) break;
    QByteArray& r = raw[i];
    QString t = aligned ? text[i] : isAscii(r) ? QString::fromLatin1(r) : codepage::fromCp936(r);
    if (r.endsWith('\r')) r.chop(1);
    if (t.endsWith(QLatin1Char('\r'))) t.chop(1);
    Line l = parseLine(t);
    l.raw = r.isNull() ? QByteArray("") : std::move(r);
    lines.push_back(std::move(l));
  }
  return lines;
}

bool writeLines(const QString& path, const QList<Line>& lines) {
  QByteArray bytes;
  for (const Line& l : lines) bytes += (l.raw.isNull() ? codepage::toCp936(l.text) : l.raw) + "\r\n";
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return false;
  if (f.write(bytes) != bytes.size()) {
    f.cancelWriting();
    return false;
  }
  return f.commit();
}

// Index range [begin, end) of the first section with that name: begin is the header line, end
// the next header (or the end of the file).
std::optional<std::pair<int, int>> findSection(const QList<Line>& lines, const QString& section) {
  for (int i = 0; i < lines.size(); ++i) {
    if (!lines[i].isSection || !sameName(lines[i].name, section)) continue;
    int end = i + 1;
    while (end < lines.size() && !lines[end].isSection) ++end;
    return std::make_pair(i, end);
  }
  return std::nullopt;
}

int findKey(const QList<Line>& lines, std::pair<int, int> range, const QString& key) {
  for (int i = range.first + 1; i < range.second; ++i)
    if (lines[i].isKey && sameName(lines[i].name, key)) return i;
  return -1;
}

std::optional<QString> lookup(const QString& path, const QString& section, const QString& key) {
  const QList<Line> lines = readLines(path);
  auto range = findSection(lines, section);
  if (!range) return std::nullopt;
  int k = findKey(lines, *range, key);
  if (k < 0) return std::nullopt;
  return valueOf(lines[k]);
}

Line keyLine(const QString& key, const QString& value) {
  return parseLine(key.trimmed() + QLatin1Char('=') + value);
}

}  // namespace

Profile::Profile(QString path) : m_path(std::move(path)) {}

QString Profile::getString(const QString& section, const QString& key, const QString& def) const {
  return lookup(m_path, section, key).value_or(def);
}

int Profile::getInt(const QString& section, const QString& key, int def) const {
  auto v = lookup(m_path, section, key);
  if (!v || v->isEmpty()) return def;
  const QString& s = *v;
  int i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+'))) negative = s[i++] == QLatin1Char('-');
  qint64 n = 0;
  for (; i < s.size() && s[i].isDigit() && s[i].unicode() < 0x80; ++i) {
    n = n * 10 + (s[i].unicode() - '0');
    if (n > 0xFFFFFFFFLL) break;
  }
  // Out-of-range values wrap as a 32-bit number, as the stored unsigned fields expect.
  return static_cast<int>(static_cast<uint32_t>(negative ? -n : n));
}

Profile::CheckedInt Profile::getCheckedInt(const QString& section, const QString& key, int64_t min, int64_t max) const {
  CheckedInt out;
  const std::optional<QString> v = lookup(m_path, section, key);
  if (!v) return out;
  out.text = *v;
  int used = 0;
  // 64 bits: a number past 32 bits is seen as such, not wrapped into them.
  const int64_t n = kiv::crt::toInteger<int64_t>(*v, 10, &used);
  const bool number = used > 0 && n >= min && n <= max;
  out.state = number ? CheckedInt::Number : CheckedInt::Refused;
  out.value = number ? n : 0;
  return out;
}

QStringList Profile::keys(const QString& section) const {
  QStringList out;
  const QList<Line> lines = readLines(m_path);
  auto range = findSection(lines, section);
  if (!range) return out;
  for (int i = range->first + 1; i < range->second; ++i)
    if (lines[i].isKey) out << lines[i].name;
  return out;
}

QStringList Profile::sections() const {
  QStringList out;
  for (const Line& l : readLines(m_path))
    if (l.isSection) out << l.name;
  return out;
}

bool Profile::hasSection(const QString& section) const {
  return findSection(readLines(m_path), section).has_value();
}

bool Profile::writeString(const QString& section, const QString& key, const QString& value) {
  QList<Line> lines = readLines(m_path);
  auto range = findSection(lines, section);
  if (!range) {
    lines.push_back(parseLine(QLatin1Char('[') + section.trimmed() + QLatin1Char(']')));
    lines.push_back(keyLine(key, value));
    return writeLines(m_path, lines);
  }
  int k = findKey(lines, *range, key);
  if (k >= 0) {
    lines[k] = keyLine(lines[k].name, value);
  } else {
    // After the section's last non-blank line, so the blank line before the next section stays.
    int at = range->second;
    while (at > range->first + 1 && lines[at - 1].text.trimmed().isEmpty()) --at;
    lines.insert(at, keyLine(key, value));
  }
  return writeLines(m_path, lines);
}

bool Profile::writeInt(const QString& section, const QString& key, int value) {
  return writeString(section, key, QString::number(value));
}

bool Profile::deleteKey(const QString& section, const QString& key) {
  QList<Line> lines = readLines(m_path);
  auto range = findSection(lines, section);
  if (!range) return true;
  int k = findKey(lines, *range, key);
  if (k < 0) return true;
  lines.removeAt(k);
  return writeLines(m_path, lines);
}

bool Profile::deleteSection(const QString& section) {
  QList<Line> lines = readLines(m_path);
  auto range = findSection(lines, section);
  if (!range) return true;
  lines.remove(range->first, range->second - range->first);
  return writeLines(m_path, lines);
}

}  // namespace kiv
