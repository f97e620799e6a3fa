#include "dialogs/analog/CAIAlarmList.h"

#include "dialogs/analog/CAIAlarm.h"
#include "pages/base/ChannelParams.h"

using kiv::batch::ListSpec;
using kiv::batch::Values;
using R = SAnalogChannelParam;

namespace {
template <uint16_t R::*Field>
int32_t stored(const void* records, int ch) {
  return static_cast<const R*>(records)[ch].*Field;
}
template <uint16_t R::*Field>
void store(void* records, int ch, int32_t value) {
  static_cast<R*>(records)[ch].*Field = uint16_t(value);
}
}  // namespace

const ListSpec CAIAlarmList::kSpec = {
    .iniSuffix = "_AIAlarm.ini",
    .params = 3,
    .param = {{{.key = "AlarmMode",
                .stored = stored<&R::wAlarmMode>,
                .store = store<&R::wAlarmMode>,
                .readFailure = "获取报警模式失败",
                .writeFailure = "设置报警模式失败"},
               {.key = "AlarmUpVal",
                .stored = stored<&R::wAlarmUpVal>,
                .store = store<&R::wAlarmUpVal>,
                .readFailure = "获取上限报警值失败",
                .writeFailure = "设置上限报警值失败"},
               {.key = "AlarmDownVal",
                .stored = stored<&R::wAlarmDownVal>,
                .store = store<&R::wAlarmDownVal>,
                .readFailure = "获取下限报警值失败",
                .writeFailure = "设置下限报警值失败"}}},
    .rowGap = 3,
    .rowExtra = 0,
};

CAIAlarmList::CAIAlarmList(const SAIListArgs& args, const Registers& r)
    : CAIBatchList(kSpec, args, {r.mode, r.upper, r.lower}) {}

CBatchRow* CAIAlarmList::MakeRow(int ch) { return new CAIAlarm(*this, ch); }

Values CAIAlarmList::ValuesToSet(int ch) {
  const auto* row = static_cast<const CAIAlarm*>(Row(ch));
  const kiv::analog::AlarmLimits limits = row->Limits();
  if (limits.refusal.isEmpty()) return RowOrStored(ch);
  // A refused row keeps what its channel has; the other channels are still written.
  Log(QStringLiteral("设置AI%1报警值失败: %2").arg(ch).arg(limits.refusal));
  return StoredValues(ch);
}
