#include "dialogs/digital/ChannelIni.h"

#include "platform/Dialogs.h"
#include "platform/Profile.h"

#include <QFile>

namespace kiv::batch {

namespace {
namespace channel_ini {

const QString kIniFilter = QStringLiteral("config(*.ini)|*.ini");
}  // namespace channel_ini
}

QString ChooseIniToOpen(const QString& proposedName) {
  using namespace channel_ini;
  return kiv::openFileName(nullptr, {.defaultExt = "ini", .fileName = proposedName, .filter = kIniFilter});
}

QString ChooseIniToSave(const QString& proposedName) {
  using namespace channel_ini;
  return kiv::saveFileName(
      nullptr, {.defaultExt = "ini", .fileName = proposedName, .filter = kIniFilter, .overwritePrompt = true});
}

bool WriteChannelSections(const QString& path, int channels, std::span<const char* const> keys,
                          const std::function<int64_t(int ch, int k)>& value) {
  bool ok = !QFile::exists(path) || QFile::remove(path);
  kiv::Profile ini(path);
  for (int ch = 0; ok && ch < channels; ++ch)
    for (int k = 0; ok && k < int(keys.size()); ++k)
      ok = ini.writeString(QString::number(ch), QString::fromUtf8(keys[k]), QString::number(value(ch, k)));
  return ok;
}

int64_t FileValue(int32_t stored, kiv::StoredRange range) {
  return range.max > INT32_MAX ? int64_t(uint32_t(stored)) : int64_t(stored);
}

void ImportRefusals::Add(const QString& section, const QString& key, const QString& text) {
  m_lines << QStringLiteral("[%1] %2=%3").arg(section, key, text);
}

QString ImportRefusals::Text(const QString& path) const {
  return QStringLiteral("配置文件%1中以下数值无效(不是数值或超出范围),未导入:\n").arg(path) + m_lines.join(QLatin1Char('\n'));
}

void ImportRefusals::Report(const QString& path) const {
  if (!Empty()) kiv::appMessageBox(Text(path));
}

std::optional<int32_t> ReadChannelKey(const kiv::Profile& ini, int ch, const char* key, kiv::StoredRange range,
                                      ImportRefusals& refused) {
  const QString section = QString::number(ch), name = QString::fromUtf8(key);
  const kiv::Profile::CheckedInt v = ini.getCheckedInt(section, name, range.min, range.max);
  if (v.state == kiv::Profile::CheckedInt::Missing) return 0;
  if (v.state == kiv::Profile::CheckedInt::Number) return int32_t(uint32_t(uint64_t(v.value)));
  refused.Add(section, name, v.text);
  return std::nullopt;
}

}  // namespace kiv::batch
