#include "pages/family_bases/EnergyStartPass.h"

#include "core/CQMR8642K_RS485.h"
#include "devicelib/QMR8642K_32.h"
#include "pages/base/ReadingState.h"

#include <utility>

namespace kiv::energy {

namespace {

bool StartReadOne(const SStartJob& job, uint16_t reg, uint16_t& into) {
  uint8_t bytes[2] = {};
  if (!QMR8642K_ReadMultiRegs(job.handle, job.address, reg, 1, bytes)) return false;
  into = uint16_t(bytes[0] << 8 | bytes[1]);
  return true;
}

bool StartCtForSuffix(const SStartJob& job, uint16_t suffix) {
  if (job.ctBySuffix.empty()) return true;
  for (const SSuffixRow& row : job.ctBySuffix)
    if (row.suffix == suffix) return row.ctRatio;
  return false;
}

bool GateOpen(const SRatioGate& gate, const SStartRead& r) {
  return (gate.firmware == 0 || gate.firmware == r.firmware) && (gate.suffix == 0 || gate.suffix == r.suffix);
}

bool Gated(const SRatioGate& gate) { return gate.firmware != 0 || gate.suffix != 0; }

bool RatiosForSuffix(const SStartJob& job, uint16_t suffix) {
  if (job.ratiosForSuffixes.empty()) return true;
  for (const SSuffixRow& row : job.ratiosForSuffixes)
    if (row.suffix == suffix) return true;
  return false;
}

void ReadPrecision(const SStartJob& job, SStartRead& r, WorkerCycle& cycle) {
  if (job.precision && !cycle.stopping())
    r.precisionOk = QMR8642K_GetEnergyPerLSB(job.handle, job.address, &r.precision) != 0;
}

}  // namespace

bool ReadRegisterPair(int32_t handle, int address, uint16_t first, std::array<uint16_t, 2>& into) {
  uint8_t bytes[4] = {};
  if (!QMR8642K_ReadMultiRegs(handle, address, first, 2, bytes)) return false;
  into = {uint16_t(bytes[0] << 8 | bytes[1]), uint16_t(bytes[2] << 8 | bytes[3])};
  return true;
}

SStartRead ReadStart(const SStartJob& job, WorkerCycle& cycle) {
  SStartRead r;
  if (job.ranges) r.rangesOk = QMR8642K_GetInputRange(job.handle, job.address, &r.voltage, &r.current) != 0;
  if (job.knownIdentity) {
    r.identityOk = true;
    r.suffix = (*job.knownIdentity)[0];
    r.firmware = (*job.knownIdentity)[1];
  } else if (job.identity && !cycle.stopping()) {
    _QMR8642K_DEVICE_INFO info{};
    r.identityOk = QMR8642K_GetDeviceInfo(job.handle, job.address, &info) != 0;  // failed: suffix 0
    r.suffix = uint16_t(info.nModelSuffix);
    r.firmware = uint16_t(info.nFirmwareVersion);
  }
  if (job.precisionFirst) ReadPrecision(job, r, cycle);
  const bool ratios = RatiosForSuffix(job, r.suffix);
  const bool unknown = job.identity && !r.identityOk;
  const bool bySuffix = !job.ratiosForSuffixes.empty();
  r.ctUndecided = unknown && job.ctRatio && (bySuffix || !job.ctBySuffix.empty() || Gated(job.ctGate));
  r.ptUndecided = unknown && job.ptRatio && (bySuffix || Gated(job.ptGate));
  r.ctAsked = job.ctRatio && !r.ctUndecided && ratios && StartCtForSuffix(job, r.suffix) && GateOpen(job.ctGate, r);
  if (r.ctAsked && !cycle.stopping()) r.ctOk = StartReadOne(job, qmrenergy::kCtRatioReg, r.ct);
  r.ptAsked = job.ptRatio && !r.ptUndecided && ratios && GateOpen(job.ptGate, r);
  if (r.ptAsked && !cycle.stopping()) r.ptOk = StartReadOne(job, qmrenergy::kPtRatioReg, r.pt);
  if (job.rangePair && !cycle.stopping()) r.rangePairOk = ReadRegisterPair(job.handle, job.address, qmrenergy::kVoltageRangeReg, r.rangePair);
  if (job.ratioPair && !cycle.stopping()) r.ratioPairOk = ReadRegisterPair(job.handle, job.address, qmrenergy::kCtRatioReg, r.ratioPair);
  if (!job.precisionFirst) ReadPrecision(job, r, cycle);
  if (job.outputs && !cycle.stopping()) {
    r.outputsOk = job.outputs->GetDeviceDO(job.address, r.outputs.data(), 2) != 0;
    if (!r.outputsOk) r.outputs = {};
  }
  if (job.settingReg && !cycle.stopping()) r.settingOk = StartReadOne(job, job.settingReg, r.setting);
  return r;
}

void PassRepeat::start() {
  m_Then = {};
  Ask();
}

void PassRepeat::Ask() {
  m_bPending = true;
  m_Hooks.ask();
}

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
  if (m_nPasses > 1 && !m_Hooks.complete() && m_Hooks.known() > before) return Ask();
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

RepeatedStart::~RepeatedStart() { m_pPage->UseStartPass(nullptr); }

void RepeatedStart::start(const SStartJob& job) {
  m_Job = job;
  m_Repeat.start();
}

bool RepeatedStart::complete() const {
  const SStartRead& k = m_Known;
  return (!m_Job.ranges || k.rangesOk) && (!m_Job.identity || k.identityOk) && (!m_Job.ctRatio || k.ctOk || !k.ctAsked) &&
         (!m_Job.ptRatio || k.ptOk || !k.ptAsked) && (!m_Job.rangePair || k.rangePairOk) &&
         (!m_Job.ratioPair || k.ratioPairOk) && (!m_Job.precision || k.precisionOk) && (!m_Job.outputs || k.outputsOk) &&
         (!m_Job.settingReg || k.settingOk);
}

bool RepeatedStart::again(std::function<void()> then) { return m_Repeat.again(std::move(then)); }

void RepeatedStart::Ask() {
  SStartJob job = m_Job;
  if (m_Known.identityOk) job.knownIdentity = std::array<uint16_t, 2>{m_Known.suffix, m_Known.firmware};
  BeginReading(m_pPage);
  m_Worker.start(job);
}

// How many of the job's reads some pass has read.
int RepeatedStart::Known() const {
  const SStartRead& k = m_Known;
  return int(k.rangesOk) + int(k.identityOk) + int(k.ctOk) + int(k.ptOk) + int(k.rangePairOk) + int(k.ratioPairOk) +
         int(k.precisionOk) + int(k.outputsOk) + int(k.settingOk);
}

void RepeatedStart::Shown(const SStartRead& pass) {
  const int before = m_Repeat.Taking();
  SStartRead& k = m_Known;
  k.rangesOk |= pass.rangesOk;
  if (pass.identityOk && !k.identityOk) {
    k.identityOk = true;
    k.suffix = pass.suffix;
    k.firmware = pass.firmware;
  }
  // The latest pass decides whether a ratio applies; undecided (the identity that opens its gates
  // not known) it counts as asked.
  k.ctAsked = pass.ctAsked || pass.ctUndecided;
  k.ptAsked = pass.ptAsked || pass.ptUndecided;
  k.ctOk |= pass.ctOk;
  k.ptOk |= pass.ptOk;
  k.rangePairOk |= pass.rangePairOk;
  k.ratioPairOk |= pass.ratioPairOk;
  k.precisionOk |= pass.precisionOk;
  k.outputsOk |= pass.outputsOk;
  k.settingOk |= pass.settingOk;
  m_Show(pass);
  EndReading(m_pPage);
  m_Repeat.Shown(before);
}

}  // namespace kiv::energy
