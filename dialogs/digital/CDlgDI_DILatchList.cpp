/*
 * Describes the list of minimum low and high level widths of the digital inputs and leaves the
 * work to CBatchList. kSpec ties each width to its record field, its range calls and its file key;
 * MakeRow supplies a CDI_Latch for the channel the base asks for. The records pass through the
 * base as untyped memory, so the accessors in kSpec and the constructor's pointer type must name
 * the same struct.
 */
#include "dialogs/digital/CDlgDI_DILatchList.h"

#include "devicelib/QMR8642K_32_calls.h"
#include "dialogs/digital/BatchCalls.h"
#include "dialogs/digital/CDI_Latch.h"

namespace {
namespace dlg_di_di_latch_list {

using namespace kiv::batch;
using R = SDIChannelData;

}  // namespace dlg_di_di_latch_list
}  // namespace

// Parameter 0 is the low width and parameter 1 the high width, and params must equal the number of
// entries filled in. Both use the register-pair range, as the 32-bit delays do.
const kiv::batch::ListSpec CDlgDI_DILatchList::kSpec = {
    .iniSuffix = "_DICommonSetLatch.ini",
    .params = 2,
    .param = {{{.key = "LowWid",
                .stored = kiv::batch::storedField<dlg_di_di_latch_list::R, &dlg_di_di_latch_list::R::nLowWidth>,
                .store = kiv::batch::storeField<dlg_di_di_latch_list::R, &dlg_di_di_latch_list::R::nLowWidth>,
                .read = kiv::batch::readRange<QMR8642K_DIGetLvWidLow, 4>,
                .write = kiv::batch::writeRange<QMR8642K_DISetLvWidLow, 4>,
                .readFailure = "获取低电平宽度失败！",
                .writeFailure = "设置低电平宽度失败!",
                .range = kiv::kRegisterPair,
                .known = kiv::batch::knownField<dlg_di_di_latch_list::R, &dlg_di_di_latch_list::R::nLowWidth>},
               {.key = "HighWid",
                .stored = kiv::batch::storedField<dlg_di_di_latch_list::R, &dlg_di_di_latch_list::R::nHighWidth>,
                .store = kiv::batch::storeField<dlg_di_di_latch_list::R, &dlg_di_di_latch_list::R::nHighWidth>,
                .read = kiv::batch::readRange<QMR8642K_DIGetLvWidHi, 4>,
                .write = kiv::batch::writeRange<QMR8642K_DISetLvWidHi, 4>,
                .readFailure = "获取高电平宽度失败！",
                .writeFailure = "设置高电平宽度失败!",
                .range = kiv::kRegisterPair,
                .known = kiv::batch::knownField<dlg_di_di_latch_list::R, &dlg_di_di_latch_list::R::nHighWidth>}}},
    .rowGap = 5,
    .rowExtra = 5,
    .restoreOnRowFailure = true,
};

CDlgDI_DILatchList::CDlgDI_DILatchList(CQMR8642K_RS485* pPort, const QString& strModel, int nAddress,
                                       int nChannels, SDIChannelData* pParams, QWidget* parent)
    : CBatchList(kSpec, pPort, strModel, nAddress, nChannels, pParams, parent) {}

CBatchRow* CDlgDI_DILatchList::MakeRow(int ch) { return new CDI_Latch(*this, ch); }
