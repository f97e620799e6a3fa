#pragma once
// The INI files of the batch lists and the parameter tables: one section per channel, named by
// the channel from "0", with integer keys; the file dialogs propose the model's file name.
#include <QString>

#include <cstdint>
#include <functional>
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
                          const std::function<int32_t(int ch, int k)>& value);
// A key of a channel's section; a missing key or section reads 0.
int32_t ReadChannelKey(const kiv::Profile& ini, int ch, const char* key);

}  // namespace kiv::batch
