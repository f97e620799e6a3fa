/*
 * Describes the DI settings to the generic parameter table and supplies its rows. Each entry of
 * kSettings joins a file key, the record field, the module's read and write calls and the messages
 * for their failure; the base class gets all of it through kSpec. Includes narrows an operation to
 * the settings that fit a channel's mode. The dialog itself only forwards its arguments and makes
 * one row per channel.
 */
#include "dialogs/digital/CDIParamSetListDlg.h"

#include "devicelib/QMR8642K_32_calls.h"
#include "dialogs/digital/BatchCalls.h"
#include "dialogs/digital/CDIListDlg.h"
#include "dialogs/digital/CDIParamSetDlg.h"

namespace {
namespace di_param_set_list_dlg {

using namespace kiv::batch;
using kiv::table::Op;
using R = SDIChannelData;

// Index into kSettings, and the same order the row uses for its controls and for Typed. A
// reordering has to be made in all of these places together.
enum Setting { kMode, kInvert, kPreset, kFilter, kLowWidth, kHighWidth };
// Only the modes that Includes tests; the two latch modes, 2 and 3, fall to its other cases.
enum Mode { kInput = 0, kCounter = 1, kFrequency = 4 };

// Flags go through readFlags and writeFlags, numbers through readRange and writeRange. All entries
// but the mode also name a range and a knownField accessor; the mode leaves both at their
// defaults.
const Param kSettings[] = {
    {"DIMode", storedField<R, &R::nMode>, storeField<R, &R::nMode>, readRange<QMR8642K_DIGetMode, 2>,
     writeRange<QMR8642K_DISetMode, 2>, "获取DI输入模式失败!", "设置DI输入模式失败!"},
    {"InvertSingle", storedField<R, &R::bInverted>, storeField<R, &R::bInverted>,
     readFlags<QMR8642K_DIGetReverseStat>, writeFlags<QMR8642K_DISetReverseStat>, "获取反向信号失败!",
     "设置反向信号失败!", kiv::kOneRegister,
     knownField<R, &R::bInverted>},
    {"CntInitVal", storedField<R, &R::dwCntInit>, storeField<R, &R::dwCntInit>, readRange<QMR8642K_DIGetCntInitVal, 4>,
     writeRange<QMR8642K_DISetCntInitVal, 4>, "获取计数初值失败!", "设置计数初值失败!", kiv::kRegisterPair,
     knownField<R, &R::dwCntInit>},
    {"EnablePulse", storedField<R, &R::bFilter>, storeField<R, &R::bFilter>, readFlags<QMR8642K_DIGetFilterEn>,
     writeFlags<QMR8642K_DISetFilterEn>, "获取滤波使能失败!", "设置滤波使能失败!", kiv::kOneRegister,
     knownField<R, &R::bFilter>},
    {"LowWid", storedField<R, &R::nLowWidth>, storeField<R, &R::nLowWidth>, readRange<QMR8642K_DIGetLvWidLow, 4>,
     writeRange<QMR8642K_DISetLvWidLow, 4>, "获取低电平宽度失败!", "设置低电平宽度失败!", kiv::kRegisterPair,
     knownField<R, &R::nLowWidth>},
    {"HighWid", storedField<R, &R::nHighWidth>, storeField<R, &R::nHighWidth>, readRange<QMR8642K_DIGetLvWidHi, 4>,
     writeRange<QMR8642K_DISetLvWidHi, 4>, "获取高电平宽度失败!", "设置高电平宽度失败!", kiv::kRegisterPair,
     knownField<R, &R::nHighWidth>},
};

// Indexed by mode code.
constexpr const char* kHeaderModes[] = {"DI输入", "计数器", "低到高锁存", "高到低锁存", "频率"};

// Set all writes everything; the others skip the inversion in frequency mode and the preset
// unless counting; a row's write also leaves the filter and widths to the input and counter modes.
bool Includes(Op op, int s, int32_t mode) {
  // A row's write in mode 2 covers the mode and the inversion; in mode 4 it covers the mode alone.
  // Operations other than Set and Single keep the filter and both widths in every mode, and take
  // the preset in mode 1 only.
  if (op == Op::Set) return true;
  switch (s) {
    case kInvert: return mode != kFrequency;
    case kPreset: return mode == kCounter;
    case kFilter:
    case kLowWidth:
    case kHighWidth: return op != Op::Single || mode == kInput || mode == kCounter;
    default: return true;
  }
}

}  // namespace di_param_set_list_dlg
}  // namespace

// The file order differs from the setting order: the high width comes before the low one.
const kiv::table::TableSpec CDIParamSetListDlg::kSpec = {
    .caption = "DI参数配置",
    .widthDlu = 525,
    .heightDlu = 367,
    .iniSuffix = "_DI.ini",
    .settings = di_param_set_list_dlg::kSettings,
    .iniOrder = {di_param_set_list_dlg::kMode, di_param_set_list_dlg::kInvert, di_param_set_list_dlg::kPreset, di_param_set_list_dlg::kFilter, di_param_set_list_dlg::kHighWidth, di_param_set_list_dlg::kLowWidth},
    .includes = di_param_set_list_dlg::Includes,
    .headerKind = 4,
    .headerPrefix = "DI",
    .headerModes = di_param_set_list_dlg::kHeaderModes,
    .headerAfterAll = true,
    .importBox = true,
};

CDIParamSetListDlg::CDIParamSetListDlg(CQMR8642K_RS485* pPort, const kiv::PageContext& doc, const QString& strModel,
                                       int nAddress, int nChannels, SDIChannelData* pParams, CDIListDlg* pList,
                                       CSaveDataDlg_csv* pRecorder, QWidget* parent)
    : CParamTableDlg(kSpec, pPort, doc, strModel, nAddress, nChannels, pParams, pList, pRecorder, parent) {}

CParamTableRow* CDIParamSetListDlg::MakeRow(int ch, QWidget* parent) {
  // The cast comes before the addition, so ch steps over whole records and the row gets its own
  // channel's record.
  return new CDIParamSetDlg(*this, ch, static_cast<SDIChannelData*>(m_pParams) + ch, parent);
}
