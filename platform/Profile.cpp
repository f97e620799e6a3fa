#include "platform/Profile.h"

#include "platform/CodePage.h"
#include "platform/CrtNumbers.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <mutex>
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

QList<Line> parseLines(const QByteArray& bytes) {
  QList<Line> lines;
  // LF is never part of a CP936 character, so the bytes and the text split into the same lines; the
  // file is decoded once (the converter is costly to open), a line alone only if they do not.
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

// ---- the parses kept ----
//
// A file's parse is kept while stat shows the same file (device, inode), size, modification and
// change times (nanoseconds). A file system stamps times from a clock that steps (a few ms, on some
// two seconds), so a file rewritten within one step of the read may keep its times: a parse read
// that close to the file's last change is only kept by comparing the bytes again (no decoding).
// Every write through the class drops the file's parse.

constexpr int64_t kSettleNs = 3'000'000'000;  // beyond the coarsest step of a file system's times
constexpr qsizetype kMaxKept = 16;            // files whose parse is kept (all dropped beyond)

struct Stamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  int64_t modifiedNs = 0, changedNs = 0;
  bool operator==(const Stamp&) const = default;
};

int64_t nanoseconds(const timespec& t) { return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

int64_t nowNs() {
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  return nanoseconds(t);
}

std::optional<Stamp> stampOf(const QString& path) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return Stamp{st.st_dev, st.st_ino, st.st_size, nanoseconds(st.st_mtim), nanoseconds(st.st_ctim)};
}

struct Parse {
  Stamp stamp;
  QByteArray bytes;
  QList<Line> lines;
  bool settled = false;  // read long enough after the file's last change for the stamp alone to tell
};

struct KeptParses {
  std::mutex mutex;
  QHash<QString, std::shared_ptr<const Parse>> files;
};

KeptParses& kept() {
  static KeptParses k;
  return k;
}

void dropParse(const QString& path) {
  std::lock_guard lock(kept().mutex);
  kept().files.remove(path);
}

std::optional<QByteArray> readBytes(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  return f.readAll();
}

QList<Line> readLines(const QString& path) {
  std::shared_ptr<const Parse> parse;
  {
    std::lock_guard lock(kept().mutex);
    parse = kept().files.value(path);
  }
  // The time before the stamp and the read: whatever changes the file later is stamped no earlier.
  const int64_t readNs = nowNs();
  const std::optional<Stamp> stamp = stampOf(path);
  if (parse && stamp && parse->stamp == *stamp && parse->settled) return parse->lines;
  const std::optional<QByteArray> bytes = readBytes(path);
  if (!stamp || !bytes) {
    dropParse(path);
    return {};
  }
  auto fresh = std::make_shared<Parse>();
  fresh->stamp = *stamp;
  fresh->settled = readNs - stamp->modifiedNs > kSettleNs;
  if (parse && parse->stamp == *stamp && parse->bytes == *bytes) {
    fresh->bytes = parse->bytes;
    fresh->lines = parse->lines;
  } else {
    fresh->bytes = *bytes;
    fresh->lines = parseLines(*bytes);
  }
  QList<Line> lines = fresh->lines;
  std::lock_guard lock(kept().mutex);
  if (kept().files.size() >= kMaxKept && !kept().files.contains(path)) kept().files.clear();
  kept().files.insert(path, std::move(fresh));
  return lines;
}

bool writeLines(const QString& path, const QList<Line>& lines) {
  QByteArray bytes;
  for (const Line& l : lines) bytes += (l.raw.isNull() ? codepage::toCp936(l.text) : l.raw) + "\r\n";
  dropParse(path);
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return false;
  if (f.write(bytes) != bytes.size()) {
    f.cancelWriting();
    return false;
  }
  const bool written = f.commit();
  dropParse(path);  // a read between the two drops may have kept the old text
  return written;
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
