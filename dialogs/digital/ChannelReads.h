#pragma once
// The reads a page with live DI and DO lists makes of its channels 0..count-1: the parameter pass
// that fills the lists' records, and the state poll that reads the states and only what the
// channels' modes need. Steps for a PageWorker (worker thread); the Take functions run on the UI
// thread and copy what was read into the page's records.
#include "pages/base/ChannelParams.h"
#include "pages/base/PageWorker.h"
#include "pages/base/ReadValue.h"
#include "pages/base/RecordedRow.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include <QString>

namespace kiv::digital {

// One call's values of channels 0..count-1 (at most the lists' 32 rows).
using ListValues = std::array<int32_t, 32>;

struct SChannelParams {
  std::optional<ListValues> doStates, doModes, delayLH, delayHL, widthLow, widthHigh, pulseCounts, appendCounts;
  std::optional<ListValues> diModes, diStates, inverted, countInit, counts, overflows, latches, frequencies;
  std::optional<ListValues> powerOn, safe, filters, minLow, minHigh;
  bool complete = false;  // not ended by a stop
};

// What a poll reads beyond the states, from the channels' modes.
enum ChannelNeed : unsigned { kNeedPulses = 1, kNeedCounts = 2, kNeedLatches = 4, kNeedFrequencies = 8 };

struct SChannelPoll {
  std::optional<ListValues> doStates, diStates, pulseCounts, appendCounts, counts, overflows, latches, frequencies;
  // The reads the poll asked for that failed (kPoll* bits): their values are not read again.
  unsigned failed = 0;
};
enum : unsigned {
  kPollDOStates = 1u << 0, kPollDIStates = 1u << 1, kPollPulseCounts = 1u << 2, kPollAppendCounts = 1u << 3,
  kPollCounts = 1u << 4, kPollOverflows = 1u << 5, kPollLatches = 1u << 6, kPollFrequencies = 1u << 7,
};

struct SChannelReads {
  int32_t hDevice = -1;
  int address = 0;
  int count = 0;
  // The pass: a read of the counts as frequencies of its own ("获取频率失败!") after the latches;
  // without it the frequencies are the counts read.
  bool frequencyRead = false;
  // The poll: the DI side before the DO side.
  bool inputsFirst = false;
};

// The pass in its order; each failure is logged with its text and the pass goes on; a stop ends it
// before its next read (complete stays false).
SChannelParams ReadChannelParams(const SChannelReads& reads, kiv::WorkerCycle& cycle);
// The values read into the records (a failed read leaves its fields); the running flags of the two
// pulse counts follow the counts.
void TakeChannelParams(const SChannelParams& r, std::span<SDigitalChannelParam> outputs,
                       std::span<SDIChannelData> inputs);

unsigned ChannelNeeds(std::span<const SDigitalChannelParam> outputs, std::span<const SDIChannelData> inputs);

// One poll: the states of the DO side, then of the DI side (or the other way round), then the pulse
// counts, counts, latches or frequencies the modes need, each of its side. Failures go to cycle.fail; a stop ends it after
// any call.
SChannelPoll PollChannels(const SChannelReads& reads, bool outputSide, bool inputSide, unsigned needs,
                          kiv::WorkerCycle& cycle);
// The values polled into the records; a value whose read failed is not read again (a state -1, a
// count, overflow, latch or frequency without its known bit). When a pulse train has ended (a count read 0 while its
// running flag was set) the DO list is redrawn once more (the rows show a count while it runs),
// then the flag is cleared.
void TakeChannelPoll(const SChannelPoll& r, std::span<SDigitalChannelParam> outputs,
                     std::span<SDIChannelData> inputs, const std::function<void()>& redrawOutputs);

// The recorded value of a DO channel: its state, not read while never read.
kiv::ReadText DORead(const SDigitalChannelParam& output);
// The recorded value of a DI channel: the count in counter mode, the frequency in frequency mode,
// the input state in the other modes; not read for a mode without a column value or a value never read.
kiv::ReadText DIRead(const SDIChannelData& input);
// The same as CSV fields (empty when not read).
QString DORowField(const SDigitalChannelParam& output);
QString DIRowField(const SDIChannelData& input);

// The recorded rows of one poll, the records having taken it: a field whose value this poll did not
// read is empty, so a poll that read nothing gives no row.
void AddDORowFields(CRecordRow& row, const SChannelPoll& poll, std::span<const SDigitalChannelParam> outputs);
void AddDIRowFields(CRecordRow& row, const SChannelPoll& poll, std::span<const SDIChannelData> inputs);

}  // namespace kiv::digital
