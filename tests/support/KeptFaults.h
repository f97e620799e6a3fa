// Faults a page sweep finds whose mend belongs to a change of its own, kept in a data file of the
// sweep: one line "<fault>\t<reason>" each, the reason "open: not yet mended" for one still to be
// mended. A fault no line keeps fails; a kept line of a page swept that matches no fault fails too,
// so a mended page leaves the file (but a line whose reason starts "timing:").
// KIV_KEPT_REGENERATE=1 rewrites the lines of the pages swept as open (shards running side by side
// rewrite only their own pages' lines, under a lock).
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QLockFile>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace kiv::test {

class KeptFaults {
 public:
  // `name`: a file of tests/app/pagehost/data.
  explicit KeptFaults(const char* name)
      : m_path(QStringLiteral(KIV_TEST_SOURCE_DIR "/tests/app/pagehost/data/") + QString::fromLatin1(name)) {}

  // The page class a fault names: its first word.
  static std::string PageOf(const std::string& fault) { return fault.substr(0, fault.find(' ')); }

  // Whether the faults found on `page` are just those its kept lines name: each fault kept, each
  // kept line of the page matched (a sweep whose timing moves a look sweeps the page again).
  bool Agrees(const std::string& page, const std::vector<std::string>& faults) const {
    std::vector<std::string> kept, timing;
    for (const QString& line : Lines())
      (Timing(line) ? timing : kept).push_back(line.section(QLatin1Char('\t'), 0, 0).toStdString());
    const auto matches = [](const std::string& fault, const std::string& k) { return fault.rfind(k, 0) == 0; };
    for (const std::string& k : kept)
      if (PageOf(k) == page && std::none_of(faults.begin(), faults.end(), [&](const auto& f) { return matches(f, k); }))
        return false;
    kept.insert(kept.end(), timing.begin(), timing.end());
    return std::all_of(faults.begin(), faults.end(), [&](const std::string& f) {
      return std::any_of(kept.begin(), kept.end(), [&](const auto& k) { return matches(f, k); });
    });
  }

  // The faults found on the pages `swept`: each kept or failed, each kept line of those pages seen
  // (also by a fault of `alsoSeen`: one a page showed in some of its sweeps, not in all).
  void Check(const std::vector<std::string>& faults, const std::set<std::string>& swept,
             const std::vector<std::string>& alsoSeen = {}) const {
    if (std::getenv("KIV_KEPT_REGENERATE")) {
      Regenerate(faults, swept);
      return;
    }
    std::vector<std::string> kept;
    std::set<std::string> timing;
    for (const QString& line : Lines()) {
      const QStringList f = line.split(QLatin1Char('\t'));
      if (f.size() < 2 || f[1].trimmed().isEmpty()) ADD_FAILURE() << "kept line without a reason: " << line.toStdString();
      kept.push_back(f[0].toStdString());
      if (Timing(line)) timing.insert(f[0].toStdString());
    }
    std::set<std::string> seen;
    for (const std::string& fault : faults) {
      bool known = false;
      for (const std::string& k : kept)
        if (fault.rfind(k, 0) == 0) {
          seen.insert(k);
          known = true;
        }
      if (known) std::printf("kept: %s\n", fault.c_str());
      else ADD_FAILURE() << fault;
    }
    for (const std::string& fault : alsoSeen)
      for (const std::string& k : kept)
        if (fault.rfind(k, 0) == 0) seen.insert(k);
    for (const std::string& k : kept)
      if (swept.count(PageOf(k)) && !seen.count(k) && !timing.count(k))
        ADD_FAILURE() << "a kept fault no longer seen, to be taken out of " << m_path.toStdString() << ": " << k;
  }

 private:
  // A line whose reason starts "timing:" keeps a fault a page shows or not by the moment of the
  // sweep's look: it may match nothing.
  static bool Timing(const QString& line) { return line.section(QLatin1Char('\t'), 1).startsWith(QStringLiteral("timing:")); }

  // The file's lines, comments and blank lines as `comments` says.
  QStringList Lines(bool withComments = false) const {
    QFile file(m_path);
    QStringList lines;
    if (!file.open(QIODevice::ReadOnly)) return lines;
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    while (!in.atEnd()) {
      const QString line = in.readLine();
      if (!line.trimmed().isEmpty() && (withComments || !line.startsWith(QLatin1Char('#')))) lines << line;
    }
    return lines;
  }

  // A swept page's kept line stays while a fault matches it (its reason kept); a fault no line keeps
  // is added as open.
  void Regenerate(const std::vector<std::string>& faults, const std::set<std::string>& swept) const {
    QLockFile lock(m_path + QStringLiteral(".lock"));
    if (!lock.lock()) return;
    QStringList comments, lines;
    std::set<std::string> keptFaults;
    for (const QString& line : Lines(true)) {
      if (line.startsWith(QLatin1Char('#'))) {
        comments << line;
        continue;
      }
      const std::string key = line.section(QLatin1Char('\t'), 0, 0).toStdString();
      bool matches = false;
      for (const std::string& f : faults)
        if (f.rfind(key, 0) == 0) {
          matches = true;
          keptFaults.insert(f);
        }
      if (matches || !swept.count(PageOf(key)) || Timing(line)) lines << line;
    }
    for (const std::string& f : faults)
      if (!keptFaults.count(f)) lines << QString::fromStdString(f) + QStringLiteral("\topen: not yet mended");
    lines.removeDuplicates();
    lines.sort();
    QFile file(m_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    QTextStream o(&file);
    o.setEncoding(QStringConverter::Utf8);
    for (const QString& l : comments + lines) o << l << '\n';
  }

  QString m_path;
};

}  // namespace kiv::test
