#include "dialogs/analog/CDlgConvertUpDownList.h"

#include "dialogs/analog/CDlgConvertUpDown.h"
#include "pages/base/ChannelParams.h"

using R = SAnalogChannelParam;

// Its own default file: the K/B list's name would replace that list's file.
const kiv::batch::ListSpec CDlgConvertUpDownList::kSpec = {
    .iniSuffix = "_AIConvertUpDown.ini", .params = 0, .rowGap = 3, .rowExtra = 0};

const kiv::analog::FloatBlock CDlgConvertUpDownList::kBlock = {
    .base = kBase,
    .perChannel = 4,
    .fields = {&R::fCodeLower, &R::fCodeUpper, &R::fDataLower, &R::fDataUpper},
    .keys = {"LSBDownVal", "LSBUpVal", "DataDownVal", "DataUpVal"},
    .group = 8,
    .mode = 1,
    .writeFailure = "设置上下限值失败",
    .readFailure = "获取上下限值失败",
    .groupReadFailure = "读取上下限值失败",
};

CDlgConvertUpDownList::CDlgConvertUpDownList(const SAIListArgs& args) : CAIFloatList(kSpec, kBlock, args) {}

CBatchRow* CDlgConvertUpDownList::MakeRow(int ch) { return new CDlgConvertUpDown(*this, ch); }

kiv::analog::Floats CDlgConvertUpDownList::FloatsToSet(int ch) {
  const auto* row = static_cast<const CDlgConvertUpDown*>(Row(ch));
  if (const auto typed = row->ReadRowValues()) return *typed;
  row->Refuse();  // on the UI thread, before the worker starts
  return StoredFloats(ch);
}
