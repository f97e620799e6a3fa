/*
 * Supplies CBatchList with the one parameter of the DO mode list, the record's nMode with its
 * range calls, and with rows whose mode choices depend on the channel's own record.
 */
#include "dialogs/digital/CDlgDO_DOModeList.h"

#include "devicelib/QMR8642K_32_calls.h"
#include "dialogs/digital/BatchCalls.h"
#include "dialogs/digital/CDO_Mode.h"

namespace {
namespace dlg_do_do_mode_list {

using namespace kiv::batch;
using D = SDigitalChannelParam;

}  // namespace dlg_do_do_mode_list
}  // namespace

const kiv::batch::ListSpec CDlgDO_DOModeList::kSpec = {
    .iniSuffix = "_DICommonSetMode.ini",
    .params = 1,
    .param = {{{.key = "DOMode",
                .stored = kiv::batch::storedField<dlg_do_do_mode_list::D, &dlg_do_do_mode_list::D::nMode>,
                .store = kiv::batch::storeField<dlg_do_do_mode_list::D, &dlg_do_do_mode_list::D::nMode>,
                .read = kiv::batch::readRange<QMR8642K_DOGetMode, 2>,
                .write = kiv::batch::writeRange<QMR8642K_DOSetMode, 2>,
                .readFailure = "获取DO工作模式失败！",
                .writeFailure = "设置DO输入模式失败!"}}},
    .rowGap = 3,
    .rowExtra = 0,
};

CDlgDO_DOModeList::CDlgDO_DOModeList(CQMR8642K_RS485* pPort, const QString& strModel, int nAddress, int nChannels,
                                     SDigitalChannelParam* pParams, QWidget* parent)
    : CBatchList(kSpec, pPort, strModel, nAddress, nChannels, pParams, parent) {}

CBatchRow* CDlgDO_DOModeList::MakeRow(int ch) {
  // The row reads bHasExtendedModes from this record while it is built, so the flag must be set
  // before rows are made. The base holds the array untyped, hence the cast; ch must index within
  // it.
  return new CDO_Mode(*this, ch, static_cast<const SDigitalChannelParam*>(m_pParams)[ch]);
}
