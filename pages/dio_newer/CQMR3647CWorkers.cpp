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
                std::array<kiv::ReadValue<TabValues>, N>& out, kiv::WorkerCycle& cycle) {
  for (size_t i = 0; i < N; ++i) {
    if (Stopped(shared, cycle)) return false;
    TabValues values{};
    const int32_t result = reads[i].call(h, a, values.data());
    if (!result) cycle.fail(QString::fromUtf8(reads[i].failure));
    out[i] = kiv::FromCall(result, values);
  }
  return true;
}

// Channel `ch` of an array's read.
template <class T = int32_t>
kiv::ReadValue<T> Channel(const kiv::ReadValue<TabValues>& read, int ch) {
  return read.Map([ch](const TabValues& v) { return T(v[size_t(ch)]); });
}
// A setting read before keeps its value when its re-read fails.
template <class T>
void Refresh(kiv::ReadValue<T>& stored, const kiv::ReadValue<T>& fresh) {
  stored = stored.Refreshed(fresh);
}
// A live value the poll asked for is its outcome (not read when the read failed).
template <class T>
void TakeAsked(kiv::ReadValue<T>& stored, const Asked<T>& asked) {
  if (asked) stored = *asked;
}
// The outcome of one poll call (call(&value) gives the library's result); a failed one is the
// run's failure row.
template <class T, class Call>
Asked<T> Ask(kiv::WorkerCycle& cycle, const char* failure, Call&& call) {
  T value{};
  const int32_t result = call(&value);
  if (!result) cycle.fail(QString::fromUtf8(failure));
  return kiv::FromCall(result, value);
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
  else cycle.fail(QStringLiteral("读取安全通信时间失败"));
  if (Stopped(*job.shared, cycle)) return;
  mode = kiv::ReadSafeMode(job.hDevice, job.address, [&cycle](const QString& text) { cycle.fail(text); });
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
  const auto given = [](const auto& a) { return a.IsRead(); };
  NoteUnread(m_bDIUnread, true, std::any_of(r.begin(), r.end(), given), !std::all_of(r.begin(), r.end(), given));
  if (r[kDIMode]) {
    for (size_t i = 0; i < size_t(kTabChannels); ++i) m_pShared->diModes[i] = r[kDIMode].Value()[i];
    SetDIHeader();
  }
  // A value whose read failed and was never read shows empty; one read before stays.
  for (int ch = 0; ch < kTabChannels; ++ch) {
    SDIModeValues& v = m_pDITab->ChannelDialog(ch)->Values();
    Refresh(v.mode, Channel(r[kDIMode], ch));
    Refresh(m_pDITab->m_States[size_t(ch)], Channel(r[kDIState], ch));
    Refresh(v.reverse, Channel(r[kDIReverse], ch));
    Refresh(v.filter, Channel(r[kDIFilter], ch));
    Refresh(v.lowWidth, Channel<uint32_t>(r[kDILow], ch));
    Refresh(v.highWidth, Channel<uint32_t>(r[kDIHigh], ch));
    Refresh(v.count, Channel<uint32_t>(r[kDICount], ch));
    Refresh(v.countInit, Channel<uint32_t>(r[kDIInit], ch));
    Refresh(v.overflow, Channel(r[kDIOverflow], ch));
    Refresh(v.latch, Channel(r[kDILatch], ch));
    Refresh(v.frequency, Channel<uint32_t>(r[kDIFrequency], ch));
  }
  m_pDITab->OnTabRefresh();
}

void CQMR3647C::StoreDOPart(const DOPart& part) {
  using namespace qmr3647c_workers;
  const auto& r = part.arrays;
  const auto given = [](const auto& a) { return a.IsRead(); };
  NoteUnread(m_bDOUnread, true, std::any_of(r.begin(), r.end(), given), !std::all_of(r.begin(), r.end(), given));
  // The tab's masks: a failed read keeps what was read before.
  Refresh(m_pDOTab->m_PowerOnStates, r[kDOPowerOn]);
  Refresh(m_pDOTab->m_SafeStates, r[kDOSafe]);
  if (r[kDOMode]) {
    for (size_t i = 0; i < size_t(kTabChannels); ++i) m_pShared->doModes[i] = r[kDOMode].Value()[i];
    SetDOHeader();
  }
  // A value whose read failed and was never read shows empty; one read before stays.
  for (int ch = 0; ch < kTabChannels; ++ch) {
    SDOModeValues& v = m_pDOTab->ChannelDialog(ch)->Values();
    Refresh(v.mode, Channel(r[kDOMode], ch));
    Refresh(m_pDOTab->m_States[size_t(ch)], Channel(r[kDOState], ch));
    Refresh(v.delayLowToHigh, Channel<uint32_t>(r[kDOLH], ch));
    Refresh(v.delayHighToLow, Channel<uint32_t>(r[kDOHL], ch));
    Refresh(v.lowWidth, Channel<uint32_t>(r[kDOLow], ch));
    Refresh(v.highWidth, Channel<uint32_t>(r[kDOHigh], ch));
    Refresh(v.pulseCount, Channel<uint32_t>(r[kDOPulses], ch));
    Refresh(v.appendCount, Channel<uint32_t>(r[kDOAppends], ch));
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
  if (Stopped(s, cycle)) return r;
  r.polled = true;
  r.doStates = Ask<TabValues>(cycle, "获取DO输出状态失败!", [&](TabValues* v) { return QMR8642K_DOGetStat(h, a, v->data(), 0, kLast); });
  const int c = r.doChannel = s.doShown;
  if (s.doModes[size_t(c)] == kPulseMode) {
    if (s.pulseRunning[size_t(c)] == 1 && !Stopped(s, cycle))
      r.pulseCount = Ask<uint32_t>(cycle, "获取DO脉冲输出个数失败!", [&](uint32_t* n) {
        return QMR8642K_DOGetPulseCount(h, a, reinterpret_cast<int32_t*>(n), c, c, 4);
      });
    if (s.appendRunning[size_t(c)] == 1 && !Stopped(s, cycle))
      r.appendCount = Ask<uint32_t>(cycle, "获取DO输出脉冲增加个数失败!", [&](uint32_t* n) {
        return QMR8642K_DOGetPulseAddCount(h, a, reinterpret_cast<int32_t*>(n), c, c, 4);
      });
  }
  if (Stopped(s, cycle)) return r;
  r.diStates = Ask<TabValues>(cycle, "获取DI输入状态失败!", [&](TabValues* v) { return QMR8642K_DIGetStat(h, a, v->data(), 0, kLast); });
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
  const auto count = [&](uint32_t* u) { return QMR8642K_DIGetCntVal(h, a, u, d, d, 4); };
  if (mode == 1 && s.countEnable[size_t(d)] == 1) {
    r.count = Ask<uint32_t>(cycle, "获取计数值失败!", count);
    if (Stopped(s, cycle)) return;
    r.overflow = Ask<int32_t>(cycle, "获取计数器溢出状态失败!", [&](int32_t* v) { return QMR8642K_DIGetCntOverflow(h, a, v, d, d); });
  } else if (mode == 2 || mode == 3) {
    r.latch = Ask<int32_t>(cycle, "获取DI锁存状态失败!", [&](int32_t* v) { return QMR8642K_DIGetLatchStat(h, a, v, d, d); });
  } else if (mode == 4) {
    r.frequency = Ask<uint32_t>(cycle, "获取频率失败!", count);
  }
}

void CQMR3647C::OnStatesPolled(const PollResult& r) {
  using namespace qmr3647c_workers;
  if (Closing() || !r.polled || !m_pDITab) return;
  // The module answers again after it was lost: what no read-back could read is asked for again.
  if ((r.doStates && !*r.doStates) || (r.diStates && !*r.diStates)) {
    m_bModuleLost = true;
  } else if (m_bModuleLost && !m_ReadBack.isRunning()) {
    m_bModuleLost = false;
    AskAgain();
  }
  // A live value whose read failed is not read until a read gives it again.
  if (r.doStates) {
    for (int ch = 0; ch < kTabChannels; ++ch)
      m_pDOTab->m_States[size_t(ch)] = Channel(*r.doStates, ch);
  }
  SDOModeValues& out = m_pDOTab->ChannelDialog(r.doChannel)->Values();
  TakeAsked(out.pulseCount, r.pulseCount);
  TakeAsked(out.appendCount, r.appendCount);
  // An output whose count reached 0 is no longer polled.
  const size_t c = size_t(r.doChannel);
  if (r.pulseCount && r.pulseCount->ValueOr(1) == 0) m_pShared->pulseRunning[c] = 0;
  if (r.appendCount && r.appendCount->ValueOr(1) == 0) m_pShared->appendRunning[c] = 0;
  m_pDOTab->OnPageRefresh(false);

  if (r.diStates) {
    for (int ch = 0; ch < kTabChannels; ++ch)
      m_pDITab->m_States[size_t(ch)] = Channel(*r.diStates, ch);
  }
  SDIModeValues& in = m_pDITab->ChannelDialog(r.diChannel)->Values();
  TakeAsked(in.count, r.count);
  TakeAsked(in.overflow, r.overflow);
  TakeAsked(in.latch, r.latch);
  TakeAsked(in.frequency, r.frequency);
  // Each row holds what this poll read; one whose reads all failed is not written.
  m_LastPoll = r;
  if (m_pRecorder && m_pRecorder->IsRecording()) SaveRows(r);
  m_pDITab->OnPageRefresh(false);
}
