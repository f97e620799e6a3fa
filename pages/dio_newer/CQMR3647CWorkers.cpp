// The DI/DO tab page's workers: the read-back of the parameters (one busy period, stores made on
// the UI thread between its parts) and the state poller.
#include "devicelib/QMR8642K_32.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "pages/base/SafeCommSetting.h"
#include "pages/dio_newer/CDealCommunication.h"
#include "pages/dio_newer/CQMR3647C.h"
#include "pages/dio_newer/CQMR3647C_DI.h"
#include "pages/dio_newer/CQMR3647C_DIMode.h"
#include "pages/dio_newer/CQMR3647C_DO.h"
#include "pages/dio_newer/CQMR3647C_DOMode.h"

#include <QScopeGuard>

#include <algorithm>

namespace {
namespace qmr3647c_workers {

using namespace kiv::dio_newer;

constexpr int kLast = kTabChannels - 1;

struct ArrayRead {
  int32_t (*call)(int32_t h, int32_t a, int32_t* values);
  const char* failure;
};

uint32_t* Unsigned(int32_t* v) { return reinterpret_cast<uint32_t*>(v); }

// clang-format off
// Read-back of the DI side, in this order (indices of DIPart::arrays).
enum { kDIMode, kDIState, kDIReverse, kDIFilter, kDILow, kDIHigh, kDICount, kDIInit, kDIOverflow, kDILatch, kDIFrequency };
const ArrayRead kDIReads[] = {
    {[](int32_t h, int32_t a, int32_t* v) { return QMR8642K_DIGetMode(h, a, v, 0, kLast, 2); }, "获取DI工作模式失败！"},
    {[](int32_t h, int32_t a, int32_t* v) { return QMR8642K_DIGetStat(h, a, v, 0, kLast); }, "获取DI输入状态失败!"},
    {[](int32_t h, int32_t a, int32_t* v) { return QMR8642K_DIGetReverseStat(h, a, v, 0, kLast); }, "获取反向信号失败!"},
    {[](int32_t h, int32_t a, int32_t* v) { return QMR8642K_DIGetFilterEn(h, a, v, 0, kLast); }, "获取滤波使能失败!"},
    {[](int32_t h, int32_t a, int32_t* v) { return QMR8642K_DIGetLvWidLow(h, a, v, 0, kLast, 4); }, "获取低电平宽度失败!"},
    {[](int32_t h, int32_t a, int32_t* v) { return QMR8642K_DIGetLvWidHi(h, a, v, 0, kLast, 4); }, "获取高电平宽度失败!"},
    {[](int32_t h, int32_t a, int32_t* v) { return QMR8642K_DIGetCntVal(h, a, Unsigned(v), 0, kLast, 4); }, "获取计数值失败!"},
    {[](int32_t h, int32_t a, int32_t* v) { return QMR8642K_DIGetCntInitVal(h, a, v, 0, kLast, 4); }, "获取计数初值失败!"},
    {[](int32_t h, int32_t a, int32_t* v) { return QMR8642K_DIGetCntOverflow(h, a, v, 0, kLast); }, "获取计数器溢出状态失败!"},
    {[](int32_t h, int32_t a, int32_t* v) { return QMR8642K_DIGetLatchStat(h, a, v, 0, kLast); }, "获取锁存状态失败!"},
    {[](int32_t h, int32_t a, int32_t* v) { return QMR8642K_DIGetCntVal(h, a, Unsigned(v), 0, kLast, 4); }, "获取频率失败!"},
};
// Read-back of the DO side (indices of DOPart::arrays).
enum { kDOPowerOn, kDOSafe, kDOMode, kDOState, kDOLH, kDOHL, kDOLow, kDOHigh, kDOPulses, kDOAppends };
const ArrayRead kDOReads[] = {
    {[](int32_t h, int32_t a, int32_t* v) { return QMR8642K_DOGetPowerOnStat(h, a, v, 0, kLast); }, "读取上电值失败"},
    {[](int32_t h, int32_t a, int32_t* v) { return QMR8642K_DOGetSafeStat(h, a, v, 0, kLast); }, "读取安全值失败"},
    {[](int32_t h, int32_t a, int32_t* v) { return QMR8642K_DOGetMode(h, a, v, 0, kLast, 2); }, "获取DO输出模式失败!"},
    {[](int32_t h, int32_t a, int32_t* v) { return QMR8642K_DOGetStat(h, a, v, 0, kLast); }, "获取DO输出状态失败!"},
    {[](int32_t h, int32_t a, int32_t* v) { return QMR8642K_DOGetDelayLowToHi(h, a, v, 0, kLast, 4); }, "获取DO低到高延时时间失败!"},
    {[](int32_t h, int32_t a, int32_t* v) { return QMR8642K_DOGetDelayHiToLow(h, a, v, 0, kLast, 4); }, "获取DO高到低延时时间失败!"},
    {[](int32_t h, int32_t a, int32_t* v) { return QMR8642K_DOGetPulseWidLow(h, a, v, 0, kLast, 4); }, "获取DO输出低电平宽度失败!"},
    {[](int32_t h, int32_t a, int32_t* v) { return QMR8642K_DOGetPulseWidHi(h, a, v, 0, kLast, 4); }, "获取DO输出高电平宽度失败!"},
    {[](int32_t h, int32_t a, int32_t* v) { return QMR8642K_DOGetPulseCount(h, a, v, 0, kLast, 4); }, "获取DO输出脉冲个数失败!"},
    {[](int32_t h, int32_t a, int32_t* v) { return QMR8642K_DOGetPulseAddCount(h, a, v, 0, kLast, 4); }, "获取DO输出脉冲增加个数失败!"},
};
// clang-format on

bool Stopped(const SDIDOShared& shared, kiv::WorkerCycle& cycle) { return shared.closing || cycle.stopping(); }

// Each read in turn, the closing flag tested before each; false when the page is closing.
template <size_t N>
bool ReadArrays(int32_t h, int a, const SDIDOShared& shared, const ArrayRead (&reads)[N],
                std::array<std::optional<TabValues>, N>& out, kiv::WorkerCycle& cycle) {
  for (size_t i = 0; i < N; ++i) {
    if (Stopped(shared, cycle)) return false;
    TabValues values{};
    if (reads[i].call(h, a, values.data())) out[i] = values;
    else cycle.log(QString::fromUtf8(reads[i].failure));
  }
  return true;
}

template <class T, size_t N>
void Take(const std::optional<TabValues>& read, std::array<T, N>& into) {
  if (read) std::copy(read->begin(), read->end(), into.begin());
}

}  // namespace qmr3647c_workers
}  // namespace

// ---- read-back ----

bool CQMR3647C::ReadBack(const ReadBackJob& job, kiv::WorkerCycle& cycle) {
  using namespace qmr3647c_workers;
  SDIDOShared& shared = *job.shared;
  // Cleared after the busy period has ended.
  const auto done = qScopeGuard([&shared] { shared.readBackRunning = false; });
  if (Stopped(shared, cycle)) return false;
  CDealCommunication busy(job.page);
  cycle.log(QStringLiteral("正在更新界面参数......"));
  if (job.parts & kWatchdogPart) ReadWatchdog(job, cycle);
  if ((job.parts & kDIPart) && !ReadDIPart(job, cycle)) return false;
  if ((job.parts & kDOPart) && !ReadDOPart(job, cycle)) return false;
  if (Stopped(shared, cycle)) return false;
  cycle.log(QStringLiteral("完成界面参数更新"));
  return true;
}

void CQMR3647C::ReadWatchdog(const ReadBackJob& job, kiv::WorkerCycle& cycle) {
  using namespace qmr3647c_workers;
  std::optional<int32_t> time, mode;
  int32_t v = 0;
  if (Stopped(*job.shared, cycle)) return;
  if (QMR8642K_WdgGetTime(job.hDevice, job.address, &v, 1, 2)) time = v;
  else cycle.log(QStringLiteral("读取安全通信时间失败"));
  if (Stopped(*job.shared, cycle)) return;
  mode = kiv::ReadSafeMode(job.hDevice, job.address, [&cycle](const QString& text) { cycle.log(text); });
  CQMR3647C* page = job.page;
  kiv::runOnUiThread([page, time, mode] {
    if (!page->Closing()) page->StoreWatchdog(time, mode);
  });
}

bool CQMR3647C::ReadDIPart(const ReadBackJob& job, kiv::WorkerCycle& cycle) {
  using namespace qmr3647c_workers;
  DIPart part;
  if (!ReadArrays(job.hDevice, job.address, *job.shared, kDIReads, part.arrays, cycle)) return false;
  CQMR3647C* page = job.page;
  kiv::runOnUiThread([page, &part] {
    if (!page->Closing()) page->StoreDIPart(part);
  });
  return true;
}

bool CQMR3647C::ReadDOPart(const ReadBackJob& job, kiv::WorkerCycle& cycle) {
  using namespace qmr3647c_workers;
  DOPart part;
  if (!ReadArrays(job.hDevice, job.address, *job.shared, kDOReads, part.arrays, cycle)) return false;
  CQMR3647C* page = job.page;
  kiv::runOnUiThread([page, &part] {
    if (!page->Closing()) page->StoreDOPart(part);
  });
  return true;
}

void CQMR3647C::StoreDIPart(const DIPart& part) {
  using namespace qmr3647c_workers;
  const auto& r = part.arrays;
  const auto given = [](const auto& a) { return a.has_value(); };
  NoteUnread(m_bDIUnread, true, std::any_of(r.begin(), r.end(), given), !std::all_of(r.begin(), r.end(), given));
  if (r[kDIMode]) {
    for (size_t i = 0; i < size_t(kTabChannels); ++i) m_pShared->diModes[i] = (*r[kDIMode])[i];
    SetDIHeader();
  }
  Take(r[kDIState], m_DIStates);
  Take(r[kDIReverse], m_Reverses);
  Take(r[kDIFilter], m_Filters);
  Take(r[kDILow], m_LowWidths);
  Take(r[kDIHigh], m_HighWidths);
  Take(r[kDICount], m_Counts);
  Take(r[kDIInit], m_CountInits);
  Take(r[kDIOverflow], m_Overflows);
  Take(r[kDILatch], m_Latches);
  Take(r[kDIFrequency], m_Frequencies);
  // A value whose read failed and was never read shows empty; one read before stays.
  using K = SDIModeValues;
  const std::pair<int, uint32_t> bits[] = {{kDIReverse, K::kReverse}, {kDIFilter, K::kFilter},
                                           {kDIMode, K::kMode},   {kDIState, K::kState},         {kDILow, K::kLow},
                                           {kDIHigh, K::kHigh},   {kDICount, K::kCount},         {kDIInit, K::kInit},
                                           {kDIOverflow, K::kOverflow}, {kDILatch, K::kLatch}, {kDIFrequency, K::kFrequency}};
  uint32_t read = 0;
  for (const auto& [array, bit] : bits)
    if (r[size_t(array)]) read |= bit;
  for (int ch = 0; ch < kTabChannels; ++ch) {
    const size_t i = size_t(ch);
    const uint32_t known = m_DIKnown[i] |= read;
    SDIModeValues& v = m_pDITab->ChannelDialog(ch)->Values();
    v.known = known;
    v.mode = m_pShared->diModes[i];
    v.state = known & K::kState ? m_DIStates[i] : -1;
    v.reverse = m_Reverses[i];
    v.frequency = uint32_t(m_Frequencies[i]);
    v.filter = m_Filters[i];
    v.countInit = uint32_t(m_CountInits[i]);
    v.overflow = m_Overflows[i];
    v.highWidth = uint32_t(m_HighWidths[i]);
    v.lowWidth = uint32_t(m_LowWidths[i]);
    v.count = uint32_t(m_Counts[i]);
    v.latch = known & K::kLatch ? m_Latches[i] : -1;
  }
  m_pDITab->OnTabRefresh();
}

void CQMR3647C::StoreDOPart(const DOPart& part) {
  using namespace qmr3647c_workers;
  const auto& r = part.arrays;
  const auto given = [](const auto& a) { return a.has_value(); };
  NoteUnread(m_bDOUnread, true, std::any_of(r.begin(), r.end(), given), !std::all_of(r.begin(), r.end(), given));
  Take(r[kDOPowerOn], m_PowerOnStates);
  Take(r[kDOSafe], m_SafeStates);
  // The tab's copies: a failed read keeps what was read before.
  m_pDOTab->m_PowerOnStates = m_pDOTab->m_PowerOnStates.Refreshed(kiv::ReadValue<TabValues>::FromOptional(r[kDOPowerOn]));
  m_pDOTab->m_SafeStates = m_pDOTab->m_SafeStates.Refreshed(kiv::ReadValue<TabValues>::FromOptional(r[kDOSafe]));
  if (r[kDOMode]) {
    for (size_t i = 0; i < size_t(kTabChannels); ++i) m_pShared->doModes[i] = (*r[kDOMode])[i];
    SetDOHeader();
  }
  Take(r[kDOState], m_DOStates);
  Take(r[kDOLH], m_LHDelays);
  Take(r[kDOHL], m_HLDelays);
  Take(r[kDOLow], m_PulseLows);
  Take(r[kDOHigh], m_PulseHighs);
  Take(r[kDOPulses], m_PulseCounts);
  Take(r[kDOAppends], m_AppendCounts);
  // A value whose read failed and was never read shows empty; one read before stays.
  using K = SDOModeValues;
  const std::pair<int, uint32_t> bits[] = {{kDOMode, K::kMode}, {kDOState, K::kState}, {kDOLH, K::kLowToHigh},
                                           {kDOHL, K::kHighToLow}, {kDOLow, K::kLow}, {kDOHigh, K::kHigh},
                                           {kDOPulses, K::kPulses}, {kDOAppends, K::kAppends}};
  uint32_t read = 0;
  for (const auto& [array, bit] : bits)
    if (r[size_t(array)]) read |= bit;
  for (int ch = 0; ch < kTabChannels; ++ch) {
    const size_t i = size_t(ch);
    const uint32_t known = m_DOKnown[i] |= read;
    SDOModeValues& v = m_pDOTab->ChannelDialog(ch)->Values();
    v.known = known;
    v.mode = m_pShared->doModes[i];
    v.state = known & K::kState ? m_DOStates[i] : -1;
    v.delayLowToHigh = uint32_t(m_LHDelays[i]);
    v.delayHighToLow = uint32_t(m_HLDelays[i]);
    v.lowWidth = uint32_t(m_PulseLows[i]);
    v.highWidth = uint32_t(m_PulseHighs[i]);
    v.pulseCount = v.shownPulseCount = uint32_t(m_PulseCounts[i]);
    v.appendCount = v.shownAppendCount = uint32_t(m_AppendCounts[i]);
  }
  m_pDOTab->OnTabRefresh();
}

// ---- state poller ----

CQMR3647C::PollResult CQMR3647C::PollStates(const PollJob& job, kiv::WorkerCycle& cycle) {
  using namespace qmr3647c_workers;
  PollResult r;
  SDIDOShared& s = *job.shared;
  // No call while a read-back runs.
  while (s.readBackRunning)
    if (!cycle.pause(kReadBackWaitMs)) return r;
  const int32_t h = job.hDevice;
  const int a = job.address;
  TabValues states{};
  if (Stopped(s, cycle)) return r;
  r.polled = true;
  r.doAsked = true;
  if (QMR8642K_DOGetStat(h, a, states.data(), 0, kLast)) r.doStates = states;
  else cycle.fail(QStringLiteral("获取DO输出状态失败!"));
  const int c = r.doChannel = s.doShown;
  if (s.doModes[size_t(c)] == kPulseMode) {
    int32_t n = 0;
    if (s.pulseRunning[size_t(c)] == 1 && !Stopped(s, cycle)) {
      r.pulseAsked = true;
      if (QMR8642K_DOGetPulseCount(h, a, &n, c, c, 4)) r.pulseCount = n;
      else cycle.fail(QStringLiteral("获取DO脉冲输出个数失败!"));
    }
    if (s.appendRunning[size_t(c)] == 1 && !Stopped(s, cycle)) {
      r.appendAsked = true;
      if (QMR8642K_DOGetPulseAddCount(h, a, &n, c, c, 4)) r.appendCount = n;
      else cycle.fail(QStringLiteral("获取DO输出脉冲增加个数失败!"));
    }
  }
  if (Stopped(s, cycle)) return r;
  r.diAsked = true;
  if (QMR8642K_DIGetStat(h, a, states.data(), 0, kLast)) r.diStates = states;
  else cycle.fail(QStringLiteral("获取DI输入状态失败!"));
  if (!Stopped(s, cycle)) PollDIChannel(job, r, cycle);
  return r;
}

// The live value of the shown input by its mode: counter (once counting was started), latch or
// frequency.
void CQMR3647C::PollDIChannel(const PollJob& job, PollResult& r, kiv::WorkerCycle& cycle) {
  using namespace qmr3647c_workers;
  SDIDOShared& s = *job.shared;
  const int d = r.diChannel = s.diShown;
  const int32_t mode = s.diModes[size_t(d)];
  const int32_t h = job.hDevice;
  const int a = job.address;
  uint32_t u = 0;
  int32_t v = 0;
  const auto failed = [&](uint32_t bit, const QString& text) {
    r.diFailed |= bit;
    cycle.fail(text);
  };
  using K = SDIModeValues;
  if (mode == 1 && s.countEnable[size_t(d)] == 1) {
    if (QMR8642K_DIGetCntVal(h, a, &u, d, d, 4)) r.count = int32_t(u);
    else failed(K::kCount, QStringLiteral("获取计数值失败!"));
    if (Stopped(s, cycle)) return;
    if (QMR8642K_DIGetCntOverflow(h, a, &v, d, d)) r.overflow = v;
    else failed(K::kOverflow, QStringLiteral("获取计数器溢出状态失败!"));
  } else if (mode == 2 || mode == 3) {
    if (QMR8642K_DIGetLatchStat(h, a, &v, d, d)) r.latch = v;
    else failed(K::kLatch, QStringLiteral("获取DI锁存状态失败!"));
  } else if (mode == 4) {
    if (QMR8642K_DIGetCntVal(h, a, &u, d, d, 4)) r.frequency = int32_t(u);
    else failed(K::kFrequency, QStringLiteral("获取频率失败!"));
  }
}

void CQMR3647C::OnStatesPolled(const PollResult& r) {
  using namespace qmr3647c_workers;
  if (Closing() || !r.polled || !m_pDITab) return;
  // The module answers again after it was lost: what no read-back could read is asked for again.
  if ((r.doAsked && !r.doStates) || (r.diAsked && !r.diStates)) {
    m_bModuleLost = true;
  } else if (m_bModuleLost && !m_ReadBack.isRunning()) {
    m_bModuleLost = false;
    AskAgain();
  }
  // A live value whose read failed is not read until a read gives it again.
  if (r.doStates) {
    m_DOStates = *r.doStates;
    for (int ch = 0; ch < kTabChannels; ++ch) {
      m_pDOTab->m_States[size_t(ch)] = kiv::ReadOf(m_DOStates[size_t(ch)]);
      m_pDOTab->ChannelDialog(ch)->Values().state = m_DOStates[size_t(ch)];
      m_DOKnown[size_t(ch)] |= SDOModeValues::kState;
      m_pDOTab->ChannelDialog(ch)->Values().known |= SDOModeValues::kState;
    }
  } else if (r.doAsked) {
    m_pDOTab->m_States.fill({});
    for (int ch = 0; ch < kTabChannels; ++ch) {
      m_pDOTab->ChannelDialog(ch)->Values().state = -1;
      m_DOKnown[size_t(ch)] &= ~uint32_t(SDOModeValues::kState);
      m_pDOTab->ChannelDialog(ch)->Values().known &= ~uint32_t(SDOModeValues::kState);
    }
  }
  const size_t c = size_t(r.doChannel);
  SDOModeValues& out = m_pDOTab->ChannelDialog(r.doChannel)->Values();
  // A count whose poll failed is not read until a poll reads it again.
  const uint32_t lost = (r.pulseAsked && !r.pulseCount ? uint32_t(SDOModeValues::kPulses) : 0u) |
                        (r.appendAsked && !r.appendCount ? uint32_t(SDOModeValues::kAppends) : 0u);
  m_DOKnown[c] &= ~lost;
  out.known &= ~lost;
  if (r.pulseCount) {
    m_DOKnown[c] |= SDOModeValues::kPulses;
    out.known |= SDOModeValues::kPulses;
    m_PulseCounts[c] = *r.pulseCount;
    out.pulseCount = uint32_t(*r.pulseCount);
    if (*r.pulseCount == 0) m_pShared->pulseRunning[c] = 0;
  }
  if (r.appendCount) {
    m_DOKnown[c] |= SDOModeValues::kAppends;
    out.known |= SDOModeValues::kAppends;
    m_AppendCounts[c] = *r.appendCount;
    out.appendCount = uint32_t(*r.appendCount);
    if (*r.appendCount == 0) m_pShared->appendRunning[c] = 0;
  }
  m_pDOTab->OnPageRefresh(false);

  if (r.diStates) {
    m_DIStates = *r.diStates;
    for (int ch = 0; ch < kTabChannels; ++ch) m_pDITab->m_States[size_t(ch)] = kiv::ReadOf(m_DIStates[size_t(ch)]);
  } else if (r.diAsked) {
    m_pDITab->m_States.fill({});
  }
  if (r.diStates || r.diAsked) {
    for (int ch = 0; ch < kTabChannels; ++ch) {
      SDIModeValues& v = m_pDITab->ChannelDialog(ch)->Values();
      v.state = m_pDITab->m_States[size_t(ch)].ValueOr(-1);
      const uint32_t bit = SDIModeValues::kState;
      m_DIKnown[size_t(ch)] = r.diStates ? m_DIKnown[size_t(ch)] | bit : m_DIKnown[size_t(ch)] & ~bit;
      v.known = r.diStates ? v.known | bit : v.known & ~bit;
    }
  }
  const size_t d = size_t(r.diChannel);
  SDIModeValues& in = m_pDITab->ChannelDialog(r.diChannel)->Values();
  m_DIKnown[d] &= ~r.diFailed;
  in.known &= ~r.diFailed;
  if (r.diFailed & SDIModeValues::kLatch) in.latch = -1;
  const auto polled = [this, d, &in](uint32_t bit) {
    m_DIKnown[d] |= bit;
    in.known |= bit;
  };
  if (r.count) {
    in.count = uint32_t(m_Counts[d] = *r.count);
    polled(SDIModeValues::kCount);
  }
  if (r.overflow) {
    in.overflow = m_Overflows[d] = *r.overflow;
    polled(SDIModeValues::kOverflow);
  }
  if (r.latch) {
    in.latch = m_Latches[d] = *r.latch;
    polled(SDIModeValues::kLatch);
  }
  if (r.frequency) {
    in.frequency = uint32_t(m_Frequencies[d] = *r.frequency);
    polled(SDIModeValues::kFrequency);
  }
  // Each row holds what this poll read; one whose reads all failed is not written.
  m_LastPoll = r;
  if (m_pRecorder && m_pRecorder->IsRecording()) SaveRows(r);
  m_pDITab->OnPageRefresh(false);
}
