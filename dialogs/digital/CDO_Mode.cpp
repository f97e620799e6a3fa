/*
 * Chooses the DO mode entries for a channel and converts between combo index and mode code, then
 * hands both to CComboRow.
 */
#include "dialogs/digital/CDO_Mode.h"

#include "pages/base/ChannelParams.h"

namespace {
namespace do_mode {

// Extended set: index 0 is code 0, index k is code k + 4 (5..12).
ComboCoding extended() {
  // Codes 1 to 4 and negative codes map to -1, no entry; code 12 maps to 8, the last of the nine.
  return {{"普通输出模式", "本机非锁联动", "本机自锁联动", "互锁联动", "双机非锁联动", "双机自锁联动", "点动延时",
           "闪闭模式", "闪断模式"},
          [](int32_t code) { return code == 0 ? 0 : code >= 5 ? code - 4 : -1; },
          [](int index) -> std::optional<int32_t> { return index == 0 ? 0 : index + 4; }};
}

// Plain set: index k is code k + 1.
ComboCoding plain(QStringList texts) {
  return {std::move(texts), [](int32_t code) { return code - 1; },
          [](int index) -> std::optional<int32_t> { return index + 1; }};
}

}  // namespace do_mode
}  // namespace

ComboCoding CDO_Mode::Coding(const SDigitalChannelParam& record, const QString& strModel) {
  using namespace do_mode;
  // The record's flag wins over the model; with neither a match, the list of entries is empty.
  if (record.bHasExtendedModes == 1) return extended();
  if (strModel == "QMR-35642") return plain({"立即输出", "低到高延时输出", "高到低延时输出"});
  return plain({});
}

CDO_Mode::CDO_Mode(CBatchList& list, int nChannel, const SDigitalChannelParam& record)
    : CComboRow(list, nChannel, {"DO%1", IDC_MODE, IDC_CAPTION, "工作模式", "设置本通道"},
                Coding(record, list.m_strModel)) {}
