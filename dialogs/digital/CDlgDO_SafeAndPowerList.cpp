/*
 * Describes the safe and power-on list twice, once for models whose outputs are read and written
 * together as bytes and once for models with calls over a channel range. The constructor picks the
 * spec from the model name, and CDO_SafeAndPower asks the same WholeModuleCount on a click, so
 * list and row agree on the kind of call. Both specs work on the same two record fields, safe
 * value first, an order the row relies on when it indexes its reads and values.
 */
#include "dialogs/digital/CDlgDO_SafeAndPowerList.h"

#include "devicelib/QMR8642K_32_calls.h"
#include "dialogs/digital/BatchCalls.h"
#include "dialogs/digital/CDO_SafeAndPower.h"

#include <algorithm>

namespace {
namespace dlg_do_safe_and_power_list {

using namespace kiv::batch;
using D = SDigitalChannelParam;

// Whole-module calls: one byte per output, channels 0..count-1.
template <auto Get>
bool readBytes(int32_t h, int a, int32_t* values, int count) {
  std::array<uint8_t, kMaxChannels> bytes{};
  // The count is tested before Get runs, so the call is never asked for more than the kMaxChannels
  // bytes of the buffer.
  if (count < 1 || count > kMaxChannels || !Get(h, a, bytes.data(), count)) return false;
  std::copy_n(bytes.begin(), count, values);
  return true;
}
template <auto Set>
bool writeBytes(int32_t h, int a, const int32_t* values, int first, int last) {
  // The byte call takes no first channel, so a range such as 3..3 is refused; a row changes one
  // output by reading all the bytes and writing them back.
  if (first != 0 || last < 0 || last >= kMaxChannels) return false;
  std::array<uint8_t, kMaxChannels> bytes{};
  // With last at 3, four values are copied, one byte each; only the low eight bits of a value
  // survive.
  std::transform(values, values + last + 1, bytes.begin(), [](int32_t v) { return uint8_t(v); });
  return Set(h, a, bytes.data(), last + 1) != 0;
}

// Range calls: one 32-bit state per channel.
template <auto Get>
bool readStates(int32_t h, int a, int32_t* values, int count) {
  // The last channel is inclusive: a count of 4 asks for channels 0 to 3.
  return Get(h, a, values, 0, count - 1) != 0;
}
template <auto Set>
bool writeStates(int32_t h, int a, const int32_t* values, int first, int last) {
  return Set(h, a, values, first, last) != 0;
}

constexpr auto kSafeStored = storedField<D, &D::nSafeValue>;
constexpr auto kSafeStore = storeField<D, &D::nSafeValue>;
constexpr auto kPowerStored = storedField<D, &D::nPowerOnValue>;
constexpr auto kPowerStore = storeField<D, &D::nPowerOnValue>;

}  // namespace dlg_do_safe_and_power_list
}  // namespace

// Suffix and keys equal those of kRangeSpec, so the kind of call does not change them.
const kiv::batch::ListSpec CDlgDO_SafeAndPowerList::kWholeModuleSpec = {
    .iniSuffix = "_DICommonSetSafeAndPower.ini",
    .params = 2,
    .param = {{{.key = "SafeVal",
                .stored = dlg_do_safe_and_power_list::kSafeStored,
                .store = dlg_do_safe_and_power_list::kSafeStore,
                .read = dlg_do_safe_and_power_list::readBytes<QMR8642K_GetDOSafeValue>,
                .write = dlg_do_safe_and_power_list::writeBytes<QMR8642K_SetDOSafeValue>,
                .readFailure = "获取DO安全值失败",
                .writeFailure = "设置DO安全值失败"},
               {.key = "PowerVal",
                .stored = dlg_do_safe_and_power_list::kPowerStored,
                .store = dlg_do_safe_and_power_list::kPowerStore,
                .read = dlg_do_safe_and_power_list::readBytes<QMR8642K_GetDOPowerOnValue>,
                .write = dlg_do_safe_and_power_list::writeBytes<QMR8642K_SetDOPowerOnValue>,
                .readFailure = "获取DO上电值失败",
                .writeFailure = "设置DO上电值失败"}}},
    .rowGap = 5,
    .rowExtra = 5,
    .stopAtFailure = true,
};

const kiv::batch::ListSpec CDlgDO_SafeAndPowerList::kRangeSpec = {
    .iniSuffix = "_DICommonSetSafeAndPower.ini",
    .params = 2,
    .param = {{{.key = "SafeVal",
                .stored = dlg_do_safe_and_power_list::kSafeStored,
                .store = dlg_do_safe_and_power_list::kSafeStore,
                .read = dlg_do_safe_and_power_list::readStates<QMR8642K_DOGetSafeStat>,
                .write = dlg_do_safe_and_power_list::writeStates<QMR8642K_DOSetSafeStat>,
                .readFailure = "获取安全值失败!",
                .writeFailure = "设置安全值失败!"},
               {.key = "PowerVal",
                .stored = dlg_do_safe_and_power_list::kPowerStored,
                .store = dlg_do_safe_and_power_list::kPowerStore,
                .read = dlg_do_safe_and_power_list::readStates<QMR8642K_DOGetPowerOnStat>,
                .write = dlg_do_safe_and_power_list::writeStates<QMR8642K_DOSetPowerOnStat>,
                .readFailure = "获取上电值失败!",
                .writeFailure = "设置上电值失败"}}},
    .rowGap = 5,
    .rowExtra = 5,
};

// Only zero or nonzero matters here: QMR-339D-K gives 4 and takes kWholeModuleSpec, while
// nChannels is passed on unchanged.
CDlgDO_SafeAndPowerList::CDlgDO_SafeAndPowerList(CQMR8642K_RS485* pPort, const QString& strModel, int nAddress,
                                                 int nChannels, SDigitalChannelParam* pParams, QWidget* parent)
    : CBatchList(CDO_SafeAndPower::WholeModuleCount(strModel) ? kWholeModuleSpec : kRangeSpec, pPort, strModel,
                 nAddress, nChannels, pParams, parent) {}

CBatchRow* CDlgDO_SafeAndPowerList::MakeRow(int ch) { return new CDO_SafeAndPower(*this, ch); }
