/*
 * Supplies what the shared parameter table needs for output channels: the settings with their
 * calls and messages, the rule for which of them a write includes, the table's description, and
 * the factory for its rows. The description reaches the base class through the constructor. A
 * setting's position in kSettings is its index in the rule, in the ini order and in the rows, so
 * these must be changed together.
 */
#include "dialogs/digital/CDOParamSetListDlg.h"

#include "devicelib/QMR8642K_32_calls.h"
#include "dialogs/digital/BatchCalls.h"
#include "dialogs/digital/CDOListDlg.h"
#include "dialogs/digital/CDOParamSetDlg.h"
#include "dialogs/digital/DOChannelModels.h"

namespace {
namespace do_param_set_list_dlg {

using namespace kiv::batch;
using kiv::table::Op;
using R = SDigitalChannelParam;

// Call order: mode, low-to-high delay, high-to-low delay, low width, high width.
const Param kSettings[] = {
    {"DOMode", storedField<R, &R::nMode>, storeField<R, &R::nMode>, readRange<QMR8642K_DOGetMode, 2>,
     writeRange<QMR8642K_DOSetMode, 2>, "获取DO输出模式失败!", "设置DO输出模式失败!"},
    {"LtoHDelayTime", storedField<R, &R::nLowToHighDelay>, storeField<R, &R::nLowToHighDelay>,
     readRange<QMR8642K_DOGetDelayLowToHi, 4>, writeRange<QMR8642K_DOSetDelayLowToHi, 4>,
     "获取DO低到高延时时间失败!", "设置DO低到高延时时间失败!", kiv::kRegisterPair,
     knownField<R, &R::nLowToHighDelay>},
    {"HtoLDelayTime", storedField<R, &R::nHighToLowDelay>, storeField<R, &R::nHighToLowDelay>,
     readRange<QMR8642K_DOGetDelayHiToLow, 4>, writeRange<QMR8642K_DOSetDelayHiToLow, 4>,
     "获取DO高到低延时时间失败!", "设置DO高到低延时时间失败!", kiv::kRegisterPair,
     knownField<R, &R::nHighToLowDelay>},
    {"LowWidth", storedField<R, &R::nPulseLowWidth>, storeField<R, &R::nPulseLowWidth>,
     readRange<QMR8642K_DOGetPulseWidLow, 4>, writeRange<QMR8642K_DOSetPulseWidLow, 4>,
     "获取DO输出低电平宽度失败!", "设置DO低电平宽度失败!", kiv::kRegisterPair,
     knownField<R, &R::nPulseLowWidth>},
    {"HighWidth", storedField<R, &R::nPulseHighWidth>, storeField<R, &R::nPulseHighWidth>,
     readRange<QMR8642K_DOGetPulseWidHi, 4>, writeRange<QMR8642K_DOSetPulseWidHi, 4>,
     "获取DO输出高电平宽度失败!", "设置DO高电平宽度失败!", kiv::kRegisterPair,
     knownField<R, &R::nPulseHighWidth>},
};

// A row's write makes the mode and what the mode uses; the device-wide operations make all five.
bool Includes(Op op, int s, int32_t mode) {
  if (op != Op::Single || s == 0) return true;
  // Settings 3 and 4 are the two widths. A single row's write in mode 3 thus makes settings 0, 3
  // and 4, and in mode 0 just setting 0.
  return s == 1 ? mode == 1 : s == 2 ? mode == 2 : mode == 3;
}

}  // namespace do_param_set_list_dlg
}  // namespace

// The numbers in iniOrder are indices into kSettings: mode, high width, low width, high-to-low
// delay, low-to-high delay. After the mode this is the reverse of the call order.
const kiv::table::TableSpec CDOParamSetListDlg::kSpec = {
    .caption = "DO参数设置",
    .widthDlu = 609,
    .heightDlu = 442,
    .iniSuffix = "_DO.ini",
    .settings = do_param_set_list_dlg::kSettings,
    .iniOrder = {0, 4, 3, 2, 1},
    .includes = do_param_set_list_dlg::Includes,
    .headerKind = 8,
    .headerPrefix = "DO",
    .headerModes = kiv::digital::kDOModeTexts,
    .headerAfterAll = false,
    .importBox = false,
};

CDOParamSetListDlg::CDOParamSetListDlg(CQMR8642K_RS485* pPort, const kiv::PageContext& doc, const QString& strModel,
                                       int nAddress, int nChannels, SDigitalChannelParam* pParams, CDOListDlg* pList,
                                       CSaveDataDlg_csv* pRecorder, QWidget* parent)
    : CParamTableDlg(kSpec, pPort, doc, strModel, nAddress, nChannels, pParams, pList, pRecorder, parent) {}

CParamTableRow* CDOParamSetListDlg::MakeRow(int ch, QWidget* parent) {
  // The cast comes before the addition so that ch counts whole records, giving each row its own
  // channel's record. As a Qt child, the row is deleted with its parent.
  return new CDOParamSetDlg(*this, ch, static_cast<SDigitalChannelParam*>(m_pParams) + ch, parent);
}
