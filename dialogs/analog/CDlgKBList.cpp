/*
 * Describes the K/B batch list to its base class, supplying the register block, the rows and the
 * values to write.
 */
#include "dialogs/analog/CDlgKBList.h"

#include "dialogs/analog/CDlgKB.h"
#include "pages/base/ChannelParams.h"

namespace {
namespace dlg_kb_list {

using R = SAnalogChannelParam;

}  // namespace dlg_kb_list
}  // namespace

const kiv::batch::ListSpec CDlgKBList::kSpec = {.iniSuffix = "_AIConvertKB.ini", .params = 0, .rowGap = 3, .rowExtra = 0};

// Fields, keys and the result of FloatsToSet share one order, K before B, and must change
// together.
const kiv::analog::FloatBlock CDlgKBList::kBlock = {
    .base = kBase,
    .perChannel = 2,
    .fields = {&SAnalogChannelParam::fK, &SAnalogChannelParam::fB},
    .keys = {"KValue", "BValue"},
    .mode = 2,
    .writeFailure = "设置KB值失败",
    .readFailure = "获取KB值失败",
    .groupReadFailure = "获取KB值失败",
};

CDlgKBList::CDlgKBList(const SAIListArgs& args) : CAIFloatList(kSpec, kBlock, args) {}

CBatchRow* CDlgKBList::MakeRow(int ch) { return new CDlgKB(*this, ch); }

kiv::analog::Floats CDlgKBList::FloatsToSet(int ch) {
  using namespace dlg_kb_list;
  // Set-all has checked every row first (a refused one is named and nothing written): numbers here.
  R scratch = Record(ch);
  // Fills a copy, so the channel's record is not altered before the module has accepted the
  // values.
  CDlgKB::ReadKBValues(scratch, Row(ch));
  return {scratch.fK, scratch.fB};
}
