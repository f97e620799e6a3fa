/*
 * Moves channel settings between 32-bit stored values and the text of an INI file. Writing
 * replaces the whole file, section by section; FileValue gives the number a key holds, and
 * Exportable tests that same number against the setting's range. ReadChannelKey goes the other
 * way, narrowing an accepted number back to 32 bits. Refused values gather in the caller's
 * ImportRefusals, so one import can go on past them and name them together.
 */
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
  // The old file goes first so that none of its sections or keys survive. If it cannot be removed,
  // nothing is written; a failed write later ends both loops.
  bool ok = !QFile::exists(path) || QFile::remove(path);
  kiv::Profile ini(path);
  for (int ch = 0; ok && ch < channels; ++ch)
    for (int k = 0; ok && k < int(keys.size()); ++k)
      ok = ini.writeString(QString::number(ch), QString::fromUtf8(keys[k]), QString::number(value(ch, k)));
  return ok;
}

int64_t FileValue(int32_t stored, kiv::StoredRange range) {
  // With a range up to 4294967295, a stored -1 is written as 4294967295; with a range up to 65535
  // it stays -1, which Exportable refuses when the minimum is 0.
  return range.max > INT32_MAX ? int64_t(uint32_t(stored)) : int64_t(stored);
}

bool HoldsAnyKey(const kiv::Profile& ini, int channels, const QStringList& keys) {
  for (int ch = 0; ch < channels; ++ch)
    for (const QString& key : ini.keys(QString::number(ch)))
      if (keys.contains(key, Qt::CaseInsensitive)) return true;
  return false;
}

bool Exportable(int32_t stored, kiv::StoredRange range) {
  const int64_t v = FileValue(stored, range);
  return v >= range.min && v <= range.max;
}

std::optional<int32_t> ReadChannelKey(const kiv::Profile& ini, int ch, const char* key, kiv::StoredRange range,
                                      ImportRefusals& refused) {
  // A key the file lacks gives nothing: the row keeps what it shows (the module's value).
  const std::optional<int64_t> v =
      kiv::ImportedInteger(ini, QString::number(ch), QString::fromUtf8(key), range, refused, std::nullopt);
  if (!v) return std::nullopt;
  // Keeps the low 32 bits: 4294967295 is stored as -1, which FileValue turns back into 4294967295.
  return int32_t(uint32_t(uint64_t(*v)));
}

std::optional<int32_t> ReadChannelKey(const kiv::Profile& ini, int ch, const char* key, kiv::StoredRange range,
                                      ImportRefusals& refused, const std::function<bool(int32_t)>& shown) {
  const std::optional<int32_t> v = ReadChannelKey(ini, ch, key, range, refused);
  // No value here means the key is absent or already refused, so nothing is added to the refusals
  // twice.
  if (!v || shown(*v)) return v;
  const QString section = QString::number(ch), name = QString::fromUtf8(key);
  refused.Add(section, name, ini.getString(section, name));
  return std::nullopt;
}

}  // namespace kiv::batch
