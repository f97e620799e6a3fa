/*
 * Describes the five alarm settings as a table of functions that the batch list base class
 * receives through its constructor. The templates below produce those functions from a record
 * field and a base register: one set moves values between the record and int32_t, the other moves
 * blocks of 16-bit registers to and from the device. MakeRow supplies the matching row widget for
 * a channel.
 */
#include "dialogs/digital/CDOAlarmList.h"

#include "devicelib/QMR8642K_32.h"
#include "dialogs/digital/CDOAlarm.h"
#include "pages/base/ChannelParams.h"

#include <algorithm>
#include <array>

namespace {
namespace do_alarm_list {

using namespace kiv::batch;
using D = SDigitalChannelParam;
using A = SDOAlarmLink;

template <uint16_t A::*Field>
int32_t stored(const void* records, int ch) {
  return static_cast<const D*>(records)[ch].alarm.*Field;
}
// Storing also marks the field as known, so known<Field> can tell a stored 0 from a value never
// obtained.
template <uint16_t A::*Field>
void store(void* records, int ch, int32_t value) {
  D& d = static_cast<D*>(records)[ch];
  d.alarm.*Field = uint16_t(value);
  kiv::known::Mark<Field>(d);
}
template <uint16_t A::*Field>
bool known(const void* records, int ch) {
  return kiv::known::Is<Field>(static_cast<const D*>(records)[ch]);
}

// Channel c's setting in holding register base + c.
template <int Base>
bool readBlock(int32_t h, int a, int32_t* values, int count) {
  // The count is checked before the call because the buffer holds kMaxChannels words; on failure
  // values is left untouched.
  std::array<uint16_t, kMaxChannels> words{};
  if (count < 1 || count > kMaxChannels || !QMR8642K_ReadMultiRegsUInt16(h, a, Base, count, words.data())) return false;
  std::copy_n(words.begin(), count, values);
  return true;
}
// first and last are both included, and values[0] belongs to channel first: with Base 300, first 2
// and last 4, values[0..2] go to registers 302 to 304.
template <int Base>
bool writeBlock(int32_t h, int a, const int32_t* values, int first, int last) {
  if (first < 0 || last < first || last - first >= kMaxChannels) return false;
  std::array<uint16_t, kMaxChannels> words{};
  std::transform(values, values + (last - first + 1), words.begin(), [](int32_t v) { return uint16_t(v); });
  return QMR8642K_WriteMultiRegsUInt16(h, a, Base + first, last - first + 1, words.data()) != 0;
}

// This is the one place where a record field is tied to its register block; a wrong pair would
// still compile.
template <uint16_t A::*Field, int Base>
constexpr Param alarmParam(const char* key, const char* readFailure, const char* writeFailure) {
  return {.key = key, .stored = stored<Field>, .store = store<Field>, .read = readBlock<Base>,
          .write = writeBlock<Base>, .readFailure = readFailure, .writeFailure = writeFailure,
          .known = known<Field>};
}

}  // namespace do_alarm_list
}  // namespace

// The entries must keep the order of CDOAlarm's kMode to kScope, because the row indexes its reads
// and values by that enum, and params must equal the number of entries.
const kiv::batch::ListSpec CDOAlarmList::kSpec = {
    .iniSuffix = "_DOAlarm.ini",
    .params = 5,
    .param = {{
        do_alarm_list::alarmParam<&do_alarm_list::A::wAlarmMode, 430>("AlarmMode", "获取报警模式失败", "设置报警模式失败"),
        do_alarm_list::alarmParam<&do_alarm_list::A::wAlarmUpVal, 300>("AlarmUpVal", "获取上限报警值失败", "设置上限报警值失败"),
        do_alarm_list::alarmParam<&do_alarm_list::A::wAlarmDownVal, 364>("AlarmDownVal", "获取下限报警值失败", "设置下限报警值失败"),
        do_alarm_list::alarmParam<&do_alarm_list::A::wAlarmChannel, 580>("AlarmChannel", "获取报警通道失败", "设置报警通道失败"),
        do_alarm_list::alarmParam<&do_alarm_list::A::wAlarmScope, 600>("AlarmScope", "获取报警范围失败", "设置报警范围失败"),
    }},
    .rowGap = 3,
    .rowExtra = 0,
};

CDOAlarmList::CDOAlarmList(CQMR8642K_RS485* pPort, const QString& strModel, int nAddress, int nChannels,
                           SDigitalChannelParam* pParams, QWidget* parent)
    : CBatchList(kSpec, pPort, strModel, nAddress, nChannels, pParams, parent) {}

CBatchRow* CDOAlarmList::MakeRow(int ch) { return new CDOAlarm(*this, ch); }
