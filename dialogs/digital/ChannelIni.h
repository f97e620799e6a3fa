#pragma once
// The INI files of the batch lists and the parameter tables: one section per channel, named by
// the channel from "0", with integer keys; the file dialogs propose the model's file name.
#include "pages/base/ImportedValue.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace kiv {
class Profile;
}

namespace kiv::batch {

// Open / save dialogs with extension "ini", filter "config(*.ini)|*.ini" and the proposed name;
// empty when cancelled. Saving asks before overwriting.
QString ChooseIniToOpen(const QString& proposedName);
QString ChooseIniToSave(const QString& proposedName);

// Replaces the file by sections "0".."channels-1", each with keys[k] = value(ch, k) in key order.
bool WriteChannelSections(const QString& path, int channels, std::span<const char* const> keys,
                          const std::function<int64_t(int ch, int k)>& value);
// A stored value as its file writes it: a 32-bit unsigned one (a range past 31 bits) unsigned.
int64_t FileValue(int32_t stored, kiv::StoredRange range);
// A stored value the module can hold; one outside its range (a mode of -1) was never read.
bool Exportable(int32_t stored, kiv::StoredRange range);

using kiv::ImportRefusals;

// Said by an import whose file holds none of the list's keys in its channels' sections (another
// list's file): no row is changed.
inline constexpr const char* kTextNotTheListsFile = "配置文件中没有本列表的参数，未导入";
// Whether a section "0".."channels-1" of the file holds one of `keys` (case aside).
bool HoldsAnyKey(const kiv::Profile& ini, int channels, const QStringList& keys);

// A key of a channel's section within `range`, as a stored value (32 bits). Nothing for a key
// or section the file lacks (the row keeps its value), or for a value that is not a number or
// lies outside the range: that one is named in `refused` and leaves its row as it was.
std::optional<int32_t> ReadChannelKey(const kiv::Profile& ini, int ch, const char* key, kiv::StoredRange range,
                                      ImportRefusals& refused);
// The same for a key the row shows as one of its entries (a mode combo): a value the file holds
// that `shown` says has no entry is refused and named as well.
std::optional<int32_t> ReadChannelKey(const kiv::Profile& ini, int ch, const char* key, kiv::StoredRange range,
                                      ImportRefusals& refused, const std::function<bool(int32_t)>& shown);

}  // namespace kiv::batch
