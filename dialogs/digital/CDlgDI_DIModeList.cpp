/*
 * Supplies CBatchList with the one parameter of the DI mode list, SDIChannelData's nMode with its
 * range calls, and with a CDI_Mode row for a channel.
 */
#include "dialogs/digital/CDlgDI_DIModeList.h"

#include "devicelib/QMR8642K_32_calls.h"
#include "dialogs/digital/BatchCalls.h"
#include "dialogs/digital/CDI_Mode.h"

namespace {
namespace dlg_di_di_mode_list {

using namespace kiv::batch;
using R = SDIChannelData;

}  // namespace dlg_di_di_mode_list
}  // namespace

// CDlgDO_DOModeList uses the same iniSuffix, so the distinct key DIMode is what tells the two
// lists' entries apart. No range or known function is given, so the defaults of the parameter type
// apply.
const kiv::batch::ListSpec CDlgDI_DIModeList::kSpec = {
    .iniSuffix = "_DICommonSetMode.ini",
    .params = 1,
    .param = {{{.key = "DIMode",
                .stored = kiv::batch::storedField<dlg_di_di_mode_list::R, &dlg_di_di_mode_list::R::nMode>,
                .store = kiv::batch::storeField<dlg_di_di_mode_list::R, &dlg_di_di_mode_list::R::nMode>,
                .read = kiv::batch::readRange<QMR8642K_DIGetMode, 2>,
                .write = kiv::batch::writeRange<QMR8642K_DISetMode, 2>,
                .readFailure = "获取DI工作模式失败！",
                .writeFailure = "设置DI输入模式失败!"}}},
    .rowGap = 3,
    .rowExtra = 0,
};

CDlgDI_DIModeList::CDlgDI_DIModeList(CQMR8642K_RS485* pPort, const QString& strModel, int nAddress, int nChannels,
                                     SDIChannelData* pParams, QWidget* parent)
    : CBatchList(kSpec, pPort, strModel, nAddress, nChannels, pParams, parent) {}

CBatchRow* CDlgDI_DIModeList::MakeRow(int ch) { return new CDI_Mode(*this, ch); }
