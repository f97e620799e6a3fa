/*
 * Reads settings and live values of a channel range, one library call per kind of value, and
 * stores them into the records in a separate step. ReadChannelParams and PollChannels work through
 * a table of Steps and touch no record: each list of their result is empty when its read failed or
 * was not made. TakeChannelParams and TakeChannelPoll then copy the lists that are there.
 * ChannelNeeds derives from the records' modes which optional lists a poll should ask for. The
 * field functions at the end turn records into text, with an unread value as an empty one.
 */
#include "dialogs/digital/ChannelReads.h"

#include "devicelib/QMR8642K_32.h"
#include "dialogs/digital/KnownReads.h"

#include <functional>
#include <type_traits>
#include <vector>

namespace kiv::digital {

namespace {
namespace creads {

constexpr int kModeWidth = 2, kValueWidth = 4;  // value widths of the mode and the 32-bit calls
// The first is a DO mode, the other two are DI modes. The numberings are separate: an input in
// mode 3 is a latch case in ChannelNeeds, not a pulse one.
constexpr int kPulseMode = 3, kCounterMode = 1, kFrequencyMode = 4;

using ChannelRead = std::function<bool(ListValues&)>;
using Ranged = int32_t (*)(int32_t, int32_t, int32_t*, int32_t, int32_t);
using Wide = int32_t (*)(int32_t, int32_t, int32_t*, int32_t, int32_t, int32_t);

// The reads are captured by value, so the call does not depend on the caller's object. The last
// channel is inclusive: a count of 8 reads channels 0 to 7. The library's 0 means failure.
ChannelRead Call(Ranged f, const SChannelReads& r) {
  return [f, r](ListValues& v) { return f(r.hDevice, r.address, v.data(), 0, r.count - 1) != 0; };
}
ChannelRead Call(Wide f, const SChannelReads& r, int width) {
  return [f, r, width](ListValues& v) { return f(r.hDevice, r.address, v.data(), 0, r.count - 1, width) != 0; };
}
// Serves the counts and the frequencies alike, as both come from the same library call. It fills
// unsigned values, hence the separate buffer; v is left alone when the call fails.
ChannelRead CountCall(const SChannelReads& r) {
  return [r](ListValues& v) {
    std::array<uint32_t, std::tuple_size_v<ListValues>> counts{};
    if (!QMR8642K_DIGetCntVal(r.hDevice, r.address, counts.data(), 0, r.count - 1, kValueWidth)) return false;
    // Keeps the 32 bits as they are: a count of 4294967295 travels as -1.
    for (size_t ch = 0; ch < counts.size(); ++ch) v[ch] = int32_t(counts[ch]);
    return true;
  };
}

// One library read of a cycle: where its list goes, how to get it and what to report when it
// fails. The target is a pointer into the caller's result, so a Step must not outlive that result.
struct Step {
  std::optional<ListValues>* into;
  ChannelRead read;
  const char* failure;
  bool wanted = true;
  unsigned bit = 0;  // a poll's: its kPoll* bit
};

// One step's read: its values, or nothing when it failed.
bool Run(const Step& s) {
  // Starts as zeros, so entries past the channels read are 0 in a successful list.
  ListValues v{};
  if (s.read(v)) {
    *s.into = v;
    return true;
  }
  // An empty list makes Copy skip the field, so a failed read cannot pass for zeros.
  s.into->reset();
  return false;
}

// A value read is one the module gave: its known bit is set with it.
template <auto Field, class Record>
void Copy(const std::optional<ListValues>& from, size_t ch, Record& record) {
  // Without a list the record keeps its earlier value and its known bit.
  if (from) kiv::known::Take<Field>(record, (*from)[ch]);
}

// A live value whose read failed: not read (its known bit cleared; a state without one is -1).
template <auto Field, class Record>
void Forget(const SChannelPoll& poll, unsigned bit, Record& record) {
  // Acts only on a read that was tried and failed. One the poll did not want has no bit in failed,
  // so its field stays as it was.
  if (!(poll.failed & bit)) return;
  if constexpr (kiv::known::kBit<Field> != 0) record.dwKnown &= ~kiv::known::kBit<Field>;
  else record.*Field = -1;
}

}  // namespace creads
}  // namespace

// Runs the reads in table order. A failed one is reported and the next still runs; a stop is
// looked for before each call, and then the lists not yet read stay empty.
SChannelParams ReadChannelParams(const SChannelReads& reads, kiv::WorkerCycle& cycle) {
  using namespace creads;
  SChannelParams r;
  const SChannelReads& c = reads;
  std::vector<Step> steps = {
      {&r.doStates, Call(QMR8642K_DOGetStat, c), "获取DO输出状态失败!", true},
      {&r.doModes, Call(QMR8642K_DOGetMode, c, kModeWidth), "获取DO输出模式失败!", true},
      {&r.delayLH, Call(QMR8642K_DOGetDelayLowToHi, c, kValueWidth), "获取DO低到高延时时间失败!", true},
      {&r.delayHL, Call(QMR8642K_DOGetDelayHiToLow, c, kValueWidth), "获取DO高到低延时时间失败!", true},
      {&r.widthLow, Call(QMR8642K_DOGetPulseWidLow, c, kValueWidth), "获取DO输出低电平宽度失败!", true},
      {&r.widthHigh, Call(QMR8642K_DOGetPulseWidHi, c, kValueWidth), "获取DO输出高电平宽度失败!", true},
      {&r.pulseCounts, Call(QMR8642K_DOGetPulseCount, c, kValueWidth), "获取DO输出脉冲个数失败!", true},
      {&r.appendCounts, Call(QMR8642K_DOGetPulseAddCount, c, kValueWidth), "获取DO输出脉冲增加个数失败!", true},
      {&r.diModes, Call(QMR8642K_DIGetMode, c, kModeWidth), "获取DI工作模式失败！", true},
      {&r.diStates, Call(QMR8642K_DIGetStat, c), "获取DI输入状态失败!", true},
      {&r.inverted, Call(QMR8642K_DIGetReverseStat, c), "获取反向信号失败!", true},
      {&r.countInit, Call(QMR8642K_DIGetCntInitVal, c, kValueWidth), "获取计数初值失败!", true},
      {&r.counts, CountCall(c), "获取计数值失败!", true},
      {&r.overflows, Call(QMR8642K_DIGetCntOverflow, c), "获取计数器溢出标志失败!", true},
      {&r.latches, Call(QMR8642K_DIGetLatchStat, c), "获取锁存状态失败!", true},
      {&r.frequencies, CountCall(c), "获取频率失败!", reads.frequencyRead},
      {&r.powerOn, Call(QMR8642K_DOGetPowerOnStat, c), "获取上电值失败!", true},
      {&r.safe, Call(QMR8642K_DOGetSafeStat, c), "获取安全值失败!", true},
      {&r.filters, Call(QMR8642K_DIGetFilterEn, c), "获取滤波使能失败!", true},
      {&r.minLow, Call(QMR8642K_DIGetLvWidLow, c, kValueWidth), "获取低电平宽度失败!", true},
      {&r.minHigh, Call(QMR8642K_DIGetLvWidHi, c, kValueWidth), "获取高电平宽度失败!", true},
  };
  for (const Step& s : steps) {
    if (!s.wanted) continue;
    if (cycle.stopping()) return r;
    if (!Run(s)) cycle.fail(QString::fromUtf8(s.failure));
  }
  // With no frequency read of its own, the counts stand in for the frequencies, and are just as
  // empty if their read failed.
  if (!reads.frequencyRead) r.frequencies = r.counts;
  // Says that no stop was asked for, not that every read succeeded: a failed one shows as an empty
  // list.
  r.complete = !cycle.stopping();
  return r;
}

// Both spans must be no longer than a ListValues, since the channel indexes the lists directly.
void TakeChannelParams(const SChannelParams& r, std::span<SDigitalChannelParam> outputs,
                       std::span<SDIChannelData> inputs) {
  using namespace creads;
  for (size_t ch = 0; ch < outputs.size(); ++ch) {
    SDigitalChannelParam& d = outputs[ch];
    Copy<&SDigitalChannelParam::nState>(r.doStates, ch, d);
    Copy<&SDigitalChannelParam::nMode>(r.doModes, ch, d);
    Copy<&SDigitalChannelParam::nLowToHighDelay>(r.delayLH, ch, d);
    Copy<&SDigitalChannelParam::nHighToLowDelay>(r.delayHL, ch, d);
    Copy<&SDigitalChannelParam::nPulseLowWidth>(r.widthLow, ch, d);
    Copy<&SDigitalChannelParam::nPulseHighWidth>(r.widthHigh, ch, d);
    Copy<&SDigitalChannelParam::nPulseCount>(r.pulseCounts, ch, d);
    Copy<&SDigitalChannelParam::nPulseAppendCount>(r.appendCounts, ch, d);
    Copy<&SDigitalChannelParam::nPowerOnValue>(r.powerOn, ch, d);
    Copy<&SDigitalChannelParam::nSafeValue>(r.safe, ch, d);
    // Remembers that a count was set: 5 gives 1, 0 gives 0. TakeChannelPoll compares these flags
    // with later counts to notice when one has run down. They come from the record, so after a
    // failed read they follow the count it already held.
    d.bPulseCountSet = d.nPulseCount != 0 ? 1 : 0;
    d.bAppendCountSet = d.nPulseAppendCount != 0 ? 1 : 0;
  }
  for (size_t ch = 0; ch < inputs.size(); ++ch) {
    SDIChannelData& i = inputs[ch];
    Copy<&SDIChannelData::nMode>(r.diModes, ch, i);
    Copy<&SDIChannelData::nState>(r.diStates, ch, i);
    Copy<&SDIChannelData::bInverted>(r.inverted, ch, i);
    Copy<&SDIChannelData::dwCntInit>(r.countInit, ch, i);
    Copy<&SDIChannelData::dwCount>(r.counts, ch, i);
    Copy<&SDIChannelData::nOverflow>(r.overflows, ch, i);
    Copy<&SDIChannelData::nLatch>(r.latches, ch, i);
    Copy<&SDIChannelData::dwFrequency>(r.frequencies, ch, i);
    Copy<&SDIChannelData::bFilter>(r.filters, ch, i);
    Copy<&SDIChannelData::nLowWidth>(r.minLow, ch, i);
    Copy<&SDIChannelData::nHighWidth>(r.minHigh, ch, i);
  }
}

// One channel is enough to ask for a list: a single input in counter mode makes the poll read the
// counts of the whole range. Channels with other modes or an unread one add nothing.
unsigned ChannelNeeds(std::span<const SDigitalChannelParam> outputs, std::span<const SDIChannelData> inputs) {
  using namespace creads;
  unsigned needs = 0;
  for (const SDigitalChannelParam& d : outputs)
    if (d.nMode == kPulseMode) needs |= kNeedPulses;
  for (const SDIChannelData& i : inputs) {
    if (i.nMode == kCounterMode) needs |= kNeedCounts;
    if (i.nMode == 2 || i.nMode == 3) needs |= kNeedLatches;
    if (i.nMode == kFrequencyMode) needs |= kNeedFrequencies;
  }
  return needs;
}

// A stop is looked for after each read made, so the first wanted read runs even when a stop is
// already pending. The side flags drop all reads of a side, whatever the needs say.
SChannelPoll PollChannels(const SChannelReads& reads, bool outputSide, bool inputSide, unsigned needs,
                          kiv::WorkerCycle& cycle) {
  using namespace creads;
  SChannelPoll r;
  const SChannelReads& c = reads;
  // Held apart from the other steps so that inputsFirst can swap the two: when it is set,
  // states[1], the DI states, goes first.
  const Step states[] = {
      {&r.doStates, Call(QMR8642K_DOGetStat, c), "获取DO输出状态失败!", outputSide, kPollDOStates},
      {&r.diStates, Call(QMR8642K_DIGetStat, c), "获取DI输入状态失败!", inputSide, kPollDIStates},
  };
  const Step steps[] = {
      states[reads.inputsFirst ? 1 : 0],
      states[reads.inputsFirst ? 0 : 1],
      {&r.pulseCounts, Call(QMR8642K_DOGetPulseCount, c, kValueWidth), "获取DO脉冲输出个数失败!",
       outputSide && (needs & kNeedPulses), kPollPulseCounts},
      {&r.appendCounts, Call(QMR8642K_DOGetPulseAddCount, c, kValueWidth), "获取DO输出脉冲增加个数失败!",
       outputSide && (needs & kNeedPulses), kPollAppendCounts},
      {&r.counts, CountCall(c), "获取计数值失败!", inputSide && (needs & kNeedCounts), kPollCounts},
      {&r.overflows, Call(QMR8642K_DIGetCntOverflow, c), "获取计数器溢出状态失败!", inputSide && (needs & kNeedCounts),
       kPollOverflows},
      {&r.latches, Call(QMR8642K_DIGetLatchStat, c), "获取DI锁存状态失败!", inputSide && (needs & kNeedLatches), kPollLatches},
      {&r.frequencies, CountCall(c), "获取频率失败!", inputSide && (needs & kNeedFrequencies), kPollFrequencies},
  };
  for (const Step& s : steps) {
    if (!s.wanted) continue;
    if (!Run(s)) {
      cycle.fail(QString::fromUtf8(s.failure));
      // Tells a failed read from one not asked for, as both leave the list empty. Forget relies on
      // the difference.
      r.failed |= s.bit;
    }
    if (cycle.stopping()) return r;
  }
  return r;
}

// The order matters: records first, then the redraw, then the flags.
void TakeChannelPoll(const SChannelPoll& r, std::span<SDigitalChannelParam> outputs,
                     std::span<SDIChannelData> inputs, const std::function<void()>& redrawOutputs) {
  using namespace creads;
  bool ended = false;
  for (size_t ch = 0; ch < outputs.size(); ++ch) {
    SDigitalChannelParam& d = outputs[ch];
    Copy<&SDigitalChannelParam::nState>(r.doStates, ch, d);
    Copy<&SDigitalChannelParam::nPulseCount>(r.pulseCounts, ch, d);
    Copy<&SDigitalChannelParam::nPulseAppendCount>(r.appendCounts, ch, d);
    Forget<&SDigitalChannelParam::nState>(r, kPollDOStates, d);
    Forget<&SDigitalChannelParam::nPulseCount>(r, kPollPulseCounts, d);
    Forget<&SDigitalChannelParam::nPulseAppendCount>(r, kPollAppendCounts, d);
    // True when a fresh count is 0 while its flag is still set, such as a pulse count that went
    // from 3 to 0 since the last poll. A count this poll did not read cannot trigger it.
    ended |= (r.pulseCounts && d.nPulseCount == 0 && d.bPulseCountSet) ||
             (r.appendCounts && d.nPulseAppendCount == 0 && d.bAppendCountSet);
  }
  for (size_t ch = 0; ch < inputs.size(); ++ch) {
    SDIChannelData& i = inputs[ch];
    Copy<&SDIChannelData::nState>(r.diStates, ch, i);
    Copy<&SDIChannelData::dwCount>(r.counts, ch, i);
    Copy<&SDIChannelData::nOverflow>(r.overflows, ch, i);
    Copy<&SDIChannelData::nLatch>(r.latches, ch, i);
    Copy<&SDIChannelData::dwFrequency>(r.frequencies, ch, i);
    Forget<&SDIChannelData::nState>(r, kPollDIStates, i);
    Forget<&SDIChannelData::dwCount>(r, kPollCounts, i);
    Forget<&SDIChannelData::nOverflow>(r, kPollOverflows, i);
    Forget<&SDIChannelData::nLatch>(r, kPollLatches, i);
    Forget<&SDIChannelData::dwFrequency>(r, kPollFrequencies, i);
  }
  if (!ended) return;
  // Called at most once per poll, while the records hold the 0 and the flags are still set.
  // Clearing them afterwards keeps the next poll from seeing the same end again.
  redrawOutputs();
  for (SDigitalChannelParam& d : outputs) {
    if (r.pulseCounts && d.nPulseCount == 0) d.bPulseCountSet = 0;
    if (r.appendCounts && d.nPulseAppendCount == 0) d.bAppendCountSet = 0;
  }
}

kiv::ReadText DORead(const SDigitalChannelParam& output) {
  return output.nState < 0 ? kiv::ReadText() : kiv::ReadOf(QString::number(output.nState));
}

// The mode decides which field is the input's value: the state for 0, 2 and 3, otherwise the count
// or the frequency. Any other mode, such as an unread -1, gives no value.
kiv::ReadText DIRead(const SDIChannelData& input) {
  using namespace creads;
  using R = SDIChannelData;
  const auto number = [](auto v) { return QString::number(v); };
  switch (input.nMode) {
    case 0:
    case 2:
    case 3: return input.nState < 0 ? kiv::ReadText() : kiv::ReadOf(QString::number(input.nState));
    case kCounterMode: return kiv::digital::KnownRead<&R::dwCount>(input).Map(number);
    case kFrequencyMode: return kiv::digital::KnownRead<&R::dwFrequency>(input).Map(number);
    default: return kiv::ReadText();
  }
}

QString DORowField(const SDigitalChannelParam& output) { return DORead(output).ValueOr(QString()); }

QString DIRowField(const SDIChannelData& input) { return DIRead(input).ValueOr(QString()); }

// Looks at the poll as well as the record, which may still hold a state from an earlier one. Each
// output adds a field even when it is empty, so the columns keep their places.
void AddDORowFields(CRecordRow& row, const SChannelPoll& poll, std::span<const SDigitalChannelParam> outputs) {
  for (const SDigitalChannelParam& d : outputs) row.Field(poll.doStates ? DORead(d) : kiv::ReadText());
}

void AddDIRowFields(CRecordRow& row, const SChannelPoll& poll, std::span<const SDIChannelData> inputs) {
  using namespace creads;
  for (const SDIChannelData& i : inputs) {
    // Checks the list that DIRead will draw on. If an input is in counter mode but this poll has
    // no counts, its field is empty although the record may hold an older count.
    const bool polled = i.nMode == kCounterMode ? poll.counts.has_value()
                        : i.nMode == kFrequencyMode ? poll.frequencies.has_value()
                                                    : poll.diStates.has_value();
    row.Field(polled ? DIRead(i) : kiv::ReadText());  // a value this poll did not read: empty
  }
}

}  // namespace kiv::digital
