/*
 * Binds a channel's alarm mode, upper limit and lower limit to the generic batch list. The spec's
 * accessors reach the three fields inside the untyped record array, and MakeRow supplies the row
 * that shows and edits them. Parameter index k means the same thing in the spec, in the register
 * list and in ParamRange: 0 mode, 1 upper, 2 lower. For set-all, ValuesToSet asks the row to judge
 * its typed limits first and falls back to KeptValues when they are refused.
 */
#include "dialogs/analog/CAIAlarmList.h"

#include "dialogs/analog/CAIAlarm.h"
#include "pages/base/ChannelParams.h"

#include <algorithm>

namespace {
namespace ai_alarm_list {

using kiv::batch::ListSpec;
using kiv::batch::Values;
using R = SAnalogChannelParam;

// The field is a template argument, so one body serves all three parameters. `records` must point
// to an array of SAnalogChannelParam, and ch is not checked here.
template <uint16_t R::*Field>
int32_t stored(const void* records, int ch) {
  return static_cast<const R*>(records)[ch].*Field;
}
template <uint16_t R::*Field>
void store(void* records, int ch, int32_t value) {
  // The cast keeps the low 16 bits: 65536 would be stored as 0, so a value has to be within one
  // register before it gets here.
  kiv::known::Take<Field>(static_cast<R*>(records)[ch], uint16_t(value));
}
template <uint16_t R::*Field>
bool known(const void* records, int ch) {
  return kiv::known::Is<Field>(static_cast<const R*>(records)[ch]);
}

}  // namespace ai_alarm_list
}  // namespace

const kiv::batch::ListSpec CAIAlarmList::kSpec = {
    .iniSuffix = "_AIAlarm.ini",
    .params = 3,
    .param = {{{.key = "AlarmMode",
                .stored = ai_alarm_list::stored<&SAnalogChannelParam::wAlarmMode>,
                .store = ai_alarm_list::store<&SAnalogChannelParam::wAlarmMode>,
                .readFailure = "获取报警模式失败",
                .writeFailure = "设置报警模式失败",
                .known = ai_alarm_list::known<&SAnalogChannelParam::wAlarmMode>},
               {.key = "AlarmUpVal",
                .stored = ai_alarm_list::stored<&SAnalogChannelParam::wAlarmUpVal>,
                .store = ai_alarm_list::store<&SAnalogChannelParam::wAlarmUpVal>,
                .readFailure = "获取上限报警值失败",
                .writeFailure = "设置上限报警值失败",
                .known = ai_alarm_list::known<&SAnalogChannelParam::wAlarmUpVal>},
               {.key = "AlarmDownVal",
                .stored = ai_alarm_list::stored<&SAnalogChannelParam::wAlarmDownVal>,
                .store = ai_alarm_list::store<&SAnalogChannelParam::wAlarmDownVal>,
                .readFailure = "获取下限报警值失败",
                .writeFailure = "设置下限报警值失败",
                .known = ai_alarm_list::known<&SAnalogChannelParam::wAlarmDownVal>}}},
    .rowGap = 3,
    .rowExtra = 0,
};

// The base numbers these registers by position, so their order must stay that of kSpec.param.
CAIAlarmList::CAIAlarmList(const SAIListArgs& args, const Registers& r)
    : CAIBatchList(kSpec, args, {r.mode, r.upper, r.lower}) {}

CBatchRow* CAIAlarmList::MakeRow(int ch) { return new CAIAlarm(*this, ch); }

kiv::StoredRange CAIAlarmList::ParamRange(int ch, int k) const {
  const float fullScale = Record(ch).fFullScale;
  if (k == 0 || fullScale < 1) return CAIBatchList::ParamRange(ch, k);  // the mode; a record without a full scale
  // The fraction is cut and the result capped at what one register holds: a full scale of 4095.7
  // gives 0..4095.
  return {0, std::min<int64_t>(int64_t(fullScale), kiv::kOneRegister.max)};
}

kiv::batch::Values CAIAlarmList::ValuesToSet(int ch) {
  // The cast holds because MakeRow creates nothing but CAIAlarm rows.
  const auto* row = static_cast<const CAIAlarm*>(Row(ch));
  const kiv::analog::AlarmLimits limits = row->Limits();
  if (limits.refusal.isEmpty()) return RowOrStored(ch);
  // A refused row keeps what its channel has; the other channels are still written.
  Log(QStringLiteral("设置AI%1报警值失败: %2").arg(ch).arg(limits.refusal));
  return KeptValues(ch);
}
