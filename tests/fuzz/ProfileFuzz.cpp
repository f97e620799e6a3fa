// Profile (INI) reading, driven with any bytes as a file (CP936, broken sequences, odd lines): every
// section's keys and values, integer reads, the analog-input configuration import, and a write of
// one new key, which must leave every other line of the file as it was.
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <string>

#include "pages/family_bases/AIModuleConfig.h"
#include "platform/Profile.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

constexpr int kSectionsRead = 8;
constexpr int kKeysRead = 8;

QString filePath() {
  static QTemporaryDir dir;  // removed at exit
  KIV_FUZZ_CHECK(dir.isValid());
  return dir.filePath(QStringLiteral("fuzz.ini"));
}

void writeFile(const QString& path, const uint8_t* data, size_t size) {
  QFile f(path);
  KIV_FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  KIV_FUZZ_CHECK(f.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size));
}

// The file's lines as the profile reads them: split at LF, one CR before it dropped.
QList<QByteArray> fileLines(const QString& path) {
  QFile f(path);
  KIV_FUZZ_CHECK(f.open(QIODevice::ReadOnly));
  QList<QByteArray> lines = f.readAll().split('\n');
  if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
  for (QByteArray& l : lines)
    if (l.endsWith('\r')) l.chop(1);
  return lines;
}

void readAll(const kiv::Profile& ini) {
  const QStringList sections = ini.sections();
  for (int s = 0; s < std::min<int>(int(sections.size()), kSectionsRead); ++s) {
    KIV_FUZZ_CHECK(ini.hasSection(sections[s]));
    const QStringList keys = ini.keys(sections[s]);
    for (int k = 0; k < std::min<int>(int(keys.size()), kKeysRead); ++k) {
      (void)ini.getString(sections[s], keys[k], QStringLiteral("-"));
      (void)ini.getInt(sections[s], keys[k], -1);
    }
  }
}

void importConfig(const QString& path, const QStringList& sections) {
  SAIModuleConfig cfg;
  cfg.strModel = sections.isEmpty() ? QStringLiteral("QMR-3874") : sections.front();
  (void)ReadAIModuleConfigIni(path, cfg);
  KIV_FUZZ_CHECK(cfg.nChannelCount >= 0 && cfg.nChannelCount <= kAIConfigMaxChannels);
}

// A new key goes into the first section (or a new one at the end); nothing else may change.
void writeOneKey(kiv::Profile& ini, const QString& path) {
  const QString key = QStringLiteral("KivFuzzKey");
  const QStringList sections = ini.sections();
  const QString section = sections.isEmpty() ? QStringLiteral("KivFuzz") : sections.front();
  if (ini.keys(section).contains(key, Qt::CaseInsensitive)) return;
  const QList<QByteArray> before = fileLines(path);
  KIV_FUZZ_CHECK(ini.writeString(section, key, QStringLiteral("1")));
  KIV_FUZZ_CHECK(ini.getString(section, key) == QStringLiteral("1"));
  const QList<QByteArray> after = fileLines(path);
  const qsizetype added = sections.isEmpty() ? 2 : 1;
  KIV_FUZZ_CHECK(after.size() == before.size() + added);
  qsizetype i = 0;
  while (i < before.size() && before[i] == after[i]) ++i;
  for (qsizetype j = i; j < before.size(); ++j) KIV_FUZZ_CHECK(before[j] == after[j + added]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString path = filePath();
  writeFile(path, data, size);
  kiv::Profile ini(path);
  readAll(ini);
  importConfig(path, ini.sections());
  writeOneKey(ini, path);
  return 0;
}
