#include "dialogs/analog/CDlgConvertUpDownList.h"

#include "dialogs/analog/CDlgConvertUpDown.h"
#include "pages/base/ChannelParams.h"
#include "platform/Dialogs.h"

// Its own default file: the K/B list's name would replace that list's file.
const kiv::batch::ListSpec CDlgConvertUpDownList::kSpec = {
    .iniSuffix = "_AIConvertUpDown.ini", .params = 0, .rowGap = 3, .rowExtra = 0};

const kiv::analog::FloatBlock CDlgConvertUpDownList::kBlock = {
    .base = kBase,
    .perChannel = 4,
    .fields = {&SAnalogChannelParam::fCodeLower, &SAnalogChannelParam::fCodeUpper, &SAnalogChannelParam::fDataLower,
               &SAnalogChannelParam::fDataUpper},
    .keys = {"LSBDownVal", "LSBUpVal", "DataDownVal", "DataUpVal"},
    .fileOrder = {3, 2, 1, 0},  // data upper, data lower, code upper, code lower
    .group = 8,
    .mode = 1,
    .writeFailure = "设置上下限值失败",
    .readFailure = "获取上下限值失败",
    .groupReadFailure = "读取上下限值失败",
};

CDlgConvertUpDownList::CDlgConvertUpDownList(const SAIListArgs& args) : CAIFloatList(kSpec, kBlock, args) {}

CBatchRow* CDlgConvertUpDownList::MakeRow(int ch) { return new CDlgConvertUpDown(*this, ch); }

// The rows' checks have passed (CDlgConvertUpDown::CheckTyped): every row is written as typed.
kiv::analog::Floats CDlgConvertUpDownList::FloatsToSet(int ch) {
  return static_cast<const CDlgConvertUpDown*>(Row(ch))->ReadRowValues();
}
