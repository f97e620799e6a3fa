/*
 * Runs a meter page's start-up reads on a worker, merges each pass into what earlier passes read,
 * and repeats while the module still yields missing values. RepeatedStart::start() keeps the job
 * and goes through PassRepeat to RepeatedStart::Ask(), which hands the job to the worker running
 * ReadStart(). Each result comes back to RepeatedStart::Shown(), which merges it into m_Known and
 * passes it to the page. PassRepeat then compares the number of values known before and after, and
 * either asks again or runs the waiting continuation.
 */
#include "pages/family_bases/EnergyStartPass.h"

#include "core/CQMR8642K_RS485.h"
#include "devicelib/Errors.h"
#include "devicelib/QMR8642K_32.h"
#include "pages/base/ReadingState.h"

#include <utility>

namespace kiv::energy {

namespace {

kiv::ReadValue<uint16_t> StartReadOne(const SStartJob& job, uint16_t reg) {
  uint8_t bytes[2] = {};
  // The call has a statement of its own because the order of evaluating function arguments is
  // unspecified, and the bytes must be filled before they are combined. Bytes 0x01 and 0x2C give
  // 300.
  const int64_t read = QMR8642K_ReadMultiRegs(job.handle, job.address, reg, 1, bytes);
  return kiv::FromCall(read, uint16_t(bytes[0] << 8 | bytes[1]));
}

// The read just failed on this thread was answered with an exception reply (asked at once: the
// error is the port's, and the next exchange of another page sets it anew).
bool Refused(const SStartJob& job) { return QMR8642K_GetLastError(job.handle) == int32_t(qmr::Error::Exception); }

// Without rows every variant has a CT ratio. With rows, the first one matching the suffix decides,
// and an unlisted suffix counts as having none.
bool StartCtForSuffix(const SStartJob& job, uint16_t suffix) {
  if (job.ctBySuffix.empty()) return true;
  for (const SSuffixRow& row : job.ctBySuffix)
    if (row.suffix == suffix) return row.ctRatio;
  return false;
}

// Both conditions must hold, with 0 accepting anything: firmware 0 and suffix 5 opens for suffix 5
// on any firmware. An unread identity gives 0 for both words, so it fails any nonzero condition.
bool GateOpen(const SRatioGate& gate, const SStartRead& r) {
  return (gate.firmware == 0 || gate.firmware == r.Firmware()) && (gate.suffix == 0 || gate.suffix == r.Suffix());
}

bool Gated(const SRatioGate& gate) { return gate.firmware != 0 || gate.suffix != 0; }

// Being listed is enough here; the row's ctRatio is not looked at, unlike in StartCtForSuffix().
bool RatiosForSuffix(const SStartJob& job, uint16_t suffix) {
  if (job.ratiosForSuffixes.empty()) return true;
  for (const SSuffixRow& row : job.ratiosForSuffixes)
    if (row.suffix == suffix) return true;
  return false;
}

// Called at two places in ReadStart(), where precisionFirst selects the one that runs.
void ReadPrecision(const SStartJob& job, SStartRead& r, WorkerCycle& cycle) {
  if (!job.precision || cycle.stopping()) return;
  int32_t precision = -1;
  const int64_t read = QMR8642K_GetEnergyPerLSB(job.handle, job.address, &precision);
  r.precision = kiv::FromCall(read, precision);
}

}  // namespace

kiv::ReadValue<std::array<uint16_t, 2>> ReadRegisterPair(int32_t handle, int address, uint16_t first) {
  uint8_t bytes[4] = {};
  const int64_t read = QMR8642K_ReadMultiRegs(handle, address, first, 2, bytes);
  return kiv::FromCall(read, std::array<uint16_t, 2>{uint16_t(bytes[0] << 8 | bytes[1]), uint16_t(bytes[2] << 8 | bytes[3])});
}

// The identity comes before the ratios because its words open their gates. A stop request is
// checked again before each later exchange, so a stopped pass returns early with the remaining
// values unread.
SStartRead ReadStart(const SStartJob& job, WorkerCycle& cycle) {
  SStartRead r;
  if (job.ranges) {
    std::array<int32_t, 2> ranges{};
    const int64_t read = QMR8642K_GetInputRange(job.handle, job.address, &ranges[0], &ranges[1]);
    r.ranges = kiv::FromCall(read, ranges);
  }
  if (job.knownIdentity) {
    r.identity = kiv::ReadOf(SIdentity{(*job.knownIdentity)[0], (*job.knownIdentity)[1]});
  } else if (job.identity && !cycle.stopping()) {
    _QMR8642K_DEVICE_INFO info{};
    const int64_t read = QMR8642K_GetDeviceInfo(job.handle, job.address, &info);
    r.identity = kiv::FromCall(read, SIdentity{uint16_t(info.nModelSuffix), uint16_t(info.nFirmwareVersion)});
  }
  if (job.precisionFirst) ReadPrecision(job, r, cycle);
  const bool ratios = RatiosForSuffix(job, r.Suffix());
  // Identity was wanted but did not arrive. A job that does not ask for it is not unknown; its
  // gates are then judged with both words 0.
  const bool unknown = job.identity && !r.identity;
  const bool bySuffix = !job.ratiosForSuffixes.empty();
  // Undecided applies just where the missing identity would matter. A ratio without suffix rows or
  // a gate is still read when the identity read failed.
  r.ctUndecided = unknown && job.ctRatio && (bySuffix || !job.ctBySuffix.empty() || Gated(job.ctGate));
  r.ptUndecided = unknown && job.ptRatio && (bySuffix || Gated(job.ptGate));
  // Set from the gates alone, before the stop check, so a ratio skipped by a stop still counts as
  // asked and complete() keeps it as missing.
  r.ctAsked = job.ctRatio && !r.ctUndecided && ratios && StartCtForSuffix(job, r.Suffix()) && GateOpen(job.ctGate, r);
  if (r.ctAsked && !cycle.stopping()) {
    r.ct = StartReadOne(job, qmrenergy::kCtRatioReg);
    // The error is queried directly after the failed read, before another exchange on this port
    // can replace it.
    r.ctLacking = !r.ct && Refused(job);
  }
  r.ptAsked = job.ptRatio && !r.ptUndecided && ratios && GateOpen(job.ptGate, r);
  if (r.ptAsked && !cycle.stopping()) {
    r.pt = StartReadOne(job, qmrenergy::kPtRatioReg);
    r.ptLacking = !r.pt && Refused(job);
  }
  if (job.rangePair && !cycle.stopping()) r.rangePair = ReadRegisterPair(job.handle, job.address, qmrenergy::kVoltageRangeReg);
  if (job.ratioPair && !cycle.stopping()) r.ratioPair = ReadRegisterPair(job.handle, job.address, qmrenergy::kCtRatioReg);
  if (!job.precisionFirst) ReadPrecision(job, r, cycle);
  if (job.outputs && !cycle.stopping()) {
    std::array<uint8_t, 2> outputs{};
    const int64_t read = job.outputs->GetDeviceDO(job.address, outputs.data(), 2);
    r.outputs = kiv::FromCall(read, outputs);
  }
  if (job.settingReg && !cycle.stopping()) r.setting = StartReadOne(job, job.settingReg);
  return r;
}

// Drops a continuation left from an earlier pass, so that it does not run after this one.
void PassRepeat::start() {
  m_Then = {};
  Ask();
}

// The flag is raised before the hook runs, so an again() reached from inside it joins this pass
// and starts no second one.
void PassRepeat::Ask() {
  m_bPending = true;
  m_Hooks.ask();
}

// The result tells whether a continuation is waiting, not whether a pass was started: again()
// without one may start a pass and still return false. During a pending pass a new continuation
// replaces the waiting one, while an empty one leaves it in place.
bool PassRepeat::again(std::function<void()> then) {
  if (m_bPending) {
    if (then) m_Then = std::move(then);
    return bool(m_Then);
  }
  if (m_bInThen || m_nPasses == 0 || m_Hooks.complete()) return false;
  m_Then = std::move(then);
  Ask();
  return bool(m_Then);
}

int PassRepeat::Taking() {
  ++m_nPasses;
  m_bPending = false;
  return m_Hooks.known();
}

void PassRepeat::Shown(int before) {
  // The first pass does not repeat itself. Later ones repeat on progress only: going from 4 known
  // values to 6 asks again, while staying at 6 ends the series, so a silent module is not polled
  // endlessly. The waiting continuation is kept across repeats.
  if (m_nPasses > 1 && !m_Hooks.complete() && m_Hooks.known() > before) return Ask();
  // Taken out of m_Then before it is called, so it runs once. It runs even if values are still
  // missing; m_bInThen makes again() return false inside it, which lets the continued action
  // proceed.
  if (std::function<void()> then = std::exchange(m_Then, {})) {
    m_bInThen = true;
    then();
    m_bInThen = false;
  }
}

RepeatedStart::RepeatedStart(CEnergyMeterPage* page, Show show)
    : m_pPage(page), m_Show(std::move(show)), m_Worker(page, WorkerMode::Once, &ReadStart),
      m_Repeat({.ask = [this] { Ask(); }, .known = [this] { return Known(); }, .complete = [this] { return complete(); }}) {
  m_Worker.onRow([this](const SStartRead& pass) {
    if (!m_Worker.isStopping()) Shown(pass);  // a page closed meanwhile shows nothing
  });
  m_pPage->UseStartPass(&m_Repeat);
}

// The page drops its pointer here, while m_Repeat still exists; members are destroyed after this
// body.
RepeatedStart::~RepeatedStart() { m_pPage->UseStartPass(nullptr); }

// The job is kept for repeated passes. Its row spans and outputs pointer are not owned, so what
// they refer to must outlive those passes.
void RepeatedStart::start(const SStartJob& job) {
  m_Job = job;
  m_Repeat.start();
}

// A ratio is settled when it was read, when the module lacks its register, or when its gates are
// closed. The other values must have been read if the job asks for them.
bool RepeatedStart::complete() const {
  const SStartRead& k = m_Known;
  return (!m_Job.ranges || k.ranges) && (!m_Job.identity || k.identity) &&
         (!m_Job.ctRatio || k.ct || k.ctLacking || !k.ctAsked) && (!m_Job.ptRatio || k.pt || k.ptLacking || !k.ptAsked) && (!m_Job.rangePair || k.rangePair) && (!m_Job.ratioPair || k.ratioPair) &&
         (!m_Job.precision || k.precision) && (!m_Job.outputs || k.outputs) && (!m_Job.settingReg || k.setting);
}

bool RepeatedStart::again(std::function<void()> then) { return m_Repeat.again(std::move(then)); }

void RepeatedStart::Ask() {
  SStartJob job = m_Job;
  if (m_Known.identity) job.knownIdentity = std::array<uint16_t, 2>{m_Known.Suffix(), m_Known.Firmware()};
  // Paired with EndReading() in Shown().
  BeginReading(m_pPage);
  m_Worker.start(job);
}

// How many of the job's reads some pass has read.
int RepeatedStart::Known() const {
  const SStartRead& k = m_Known;
  return int(k.ranges.IsRead()) + int(k.identity.IsRead()) + int(k.ct.IsRead()) + int(k.pt.IsRead()) +
         int(k.rangePair.IsRead()) + int(k.ratioPair.IsRead()) + int(k.precision.IsRead()) + int(k.outputs.IsRead()) +
         int(k.setting.IsRead());
}

void RepeatedStart::Shown(const SStartRead& pass) {
  // Must come before the merge, since it returns the count that progress is measured against.
  const int before = m_Repeat.Taking();
  SStartRead& k = m_Known;
  k.ranges = k.ranges.Refreshed(pass.ranges);
  if (!k.identity) k.identity = pass.identity;  // the first identity read stays
  // The latest pass decides whether a ratio applies; undecided (the identity that opens its gates
  // not known) it counts as asked.
  k.ctAsked = pass.ctAsked || pass.ctUndecided;
  k.ptAsked = pass.ptAsked || pass.ptUndecided;
  k.ct = k.ct.Refreshed(pass.ct);
  k.pt = k.pt.Refreshed(pass.pt);
  // A value read by any pass clears the lacking mark; otherwise a mark once set stays.
  k.ctLacking = !k.ct && (k.ctLacking || pass.ctLacking);
  k.ptLacking = !k.pt && (k.ptLacking || pass.ptLacking);
  // a register the module lacks scales by 1 from this pass on
  if (k.ctLacking) m_pPage->RatioLacking(qmrenergy::kCtRatioReg);
  if (k.ptLacking) m_pPage->RatioLacking(qmrenergy::kPtRatioReg);
  k.rangePair = k.rangePair.Refreshed(pass.rangePair);
  k.ratioPair = k.ratioPair.Refreshed(pass.ratioPair);
  k.precision = k.precision.Refreshed(pass.precision);
  k.outputs = k.outputs.Refreshed(pass.outputs);
  k.setting = k.setting.Refreshed(pass.setting);
  m_Show(pass);
  EndReading(m_pPage);
  // Comes after EndReading() because it may begin the next pass at once or run the continuation.
  m_Repeat.Shown(before);
}

}  // namespace kiv::energy
