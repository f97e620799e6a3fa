/*
 * Runs a per-channel batch list over a setting of which the module holds just one word. Reading
 * copies that word to all the channels asked for, and writing sends a single value, so a write for
 * one channel changes the mode of the whole module. In the records the mode takes up only the low
 * half of nDualMode, which is why this list has its own load and store functions.
 */
#include "dialogs/digital/CDlgDO_LockDoubleList.h"

#include "devicelib/QMR8642K_32.h"
#include "dialogs/digital/BatchCalls.h"
#include "dialogs/digital/CDO_LockDouble.h"

namespace {
namespace dlg_do_lock_double_list {

using namespace kiv::batch;

int32_t storedMode(const void* records, int ch) {
  return static_cast<const SDigitalChannelParam*>(records)[ch].nDualMode & 0xFFFF;
}
void storeMode(void* records, int ch, int32_t value) {
  SDigitalChannelParam& d = static_cast<SDigitalChannelParam*>(records)[ch];
  // Keeps the high half: storing 0 into 0x00050001 leaves 0x00050000.
  d.nDualMode = int32_t((uint32_t(d.nDualMode) & 0xFFFF0000u) | (uint32_t(value) & 0xFFFFu));
  kiv::known::Mark<&SDigitalChannelParam::nDualMode>(d);
}

// The one module-wide word: every channel reads it; a write sends the first channel's value.
bool readMode(int32_t h, int a, int32_t* values, int count) {
  uint16_t word = 0;
  // On failure values is left as it was.
  if (!QMR8642K_ReadInputRegsUInt16(h, a, CDlgDO_LockDoubleList::kModeRegister, 1, &word)) return false;
  for (int ch = 0; ch < count; ++ch) values[ch] = word;
  return true;
}
bool writeMode(int32_t h, int a, const int32_t* values, int, int) {
  // The channel range is ignored, so values must hold at least one entry; with 1, 0, 0 the module
  // gets 1.
  const uint16_t word = uint16_t(values[0]);
  return QMR8642K_WriteMultiRegsUInt16(h, a, CDlgDO_LockDoubleList::kModeRegister, 1, &word) != 0;
}

}  // namespace dlg_do_lock_double_list
}  // namespace

const kiv::batch::ListSpec CDlgDO_LockDoubleList::kSpec = {
    .iniSuffix = "_DICommonSetClientServerMode.ini",
    .params = 1,
    .param = {{{.key = "ClientServerMode",
                .stored = dlg_do_lock_double_list::storedMode,
                .store = dlg_do_lock_double_list::storeMode,
                .read = dlg_do_lock_double_list::readMode,
                .write = dlg_do_lock_double_list::writeMode,
                .readFailure = "读取模块主从模式失败",
                .writeFailure = "设置主从模式失败!",
                .known = kiv::batch::knownField<SDigitalChannelParam, &SDigitalChannelParam::nDualMode>}}},
    .rowGap = 5,
    .rowExtra = 5,
};

CDlgDO_LockDoubleList::CDlgDO_LockDoubleList(CQMR8642K_RS485* pPort, const QString& strModel, int nAddress,
                                             int nChannels, SDigitalChannelParam* pParams, QWidget* parent)
    : CBatchList(kSpec, pPort, strModel, nAddress, nChannels, pParams, parent) {}

CBatchRow* CDlgDO_LockDoubleList::MakeRow(int ch) { return new CDO_LockDouble(*this, ch); }
