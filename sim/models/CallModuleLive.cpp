// Live behaviour of the generic simulated module in simulated time.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "sim/models/CallModule.h"

namespace sim {

namespace {
namespace call_module_live {

using namespace qmrmap;
using std::chrono::duration_cast;
using std::chrono::milliseconds;
using std::chrono::microseconds;

double toMs(SimTime t) { return std::chrono::duration<double, std::milli>(t).count(); }
constexpr double kFull = 65535.0;

// The temperature span of an RTD range code (degrees), for direct-temperature codes.
// The temperature spans of direct temperature mode: RTD and thermocouple range codes.
struct RtdSpan {
  uint32_t code;
  double min, max;
};
constexpr RtdSpan kRtdSpans[] = {{32, -200, 600}, {33, -100, 100}, {34, 0, 100},   {35, 0, 200},
                                 {36, 0, 600},    {49, -200, 850}, {64, -50, 150}, {65, -50, 150},
                                 {66, -200, 650}, {67, -200, 650}, {68, -50, 150}, {16, 0, 1200},
                                 {18, -200, 400}, {19, 0, 1000},   {20, 0, 1700},  {21, 0, 1768},
                                 {23, 0, 1300},   {112, -40, 1300}, {113, 250, 1800}};
RtdSpan rtdSpan(uint32_t code) {
  for (const RtdSpan& r : kRtdSpans)
    if (r.code == code) return r;
  return kRtdSpans[0];
}
// A code of the line-block meters: the value over its full scale x 10000, the powers and power
// factors as signed 16-bit codes, the frequency in 1/16 Hz.
uint32_t lineBlockCode(int q, double x, double hz) {
  if (q == 10) return uint32_t(std::lround(hz / 0.0625)) & 0xFFFF;
  if (q == 12) x *= 2;  // a line voltage over the phase range, not over twice it
  const bool isSigned = q == 2 || q == 3 || q == 9;
  const double code = std::clamp(double(std::lround(x * 10000)), isSigned ? -32768.0 : 0.0, isSigned ? 32767.0 : 65535.0);
  return uint32_t(int32_t(code)) & 0xFFFF;
}

}  // namespace call_module_live
}  // namespace

void CallModule::onHostFrame(SimModule& m, SimTime now) {
  advance(m, now);  // a trip that fell due during the silence happens before the frame counts
  lastHost_ = now;
}

void CallModule::advance(SimModule& m, SimTime now) {
  using namespace call_module_live;
  if (last_ < SimTime(0)) {
    last_ = now;
    lastHost_ = now;
    for (const auto& [reg, v] : spec_->holdingAtStart) m.holding[reg] = v;
    for (const auto& [reg, v] : spec_->inputAtStart) m.input[reg] = v;
    if (spec_->countRegister >= 0) m.holding[size_t(spec_->countRegister)] = uint16_t(doCountAtStart_);
    powerOn(m);
    stepAnalog(now);
    stepEnergy(now, now);
  }
  if (now <= last_) return;
  const SimTime from = last_;
  // Watchdogs: a trip at the moment the silence became too long, then outputs move on from there.
  const int64_t safeMs = int64_t(scalar(sSafeTime)) * 100;
  const int64_t wdgMs = scalar(sWdgEnable) ? int64_t(scalar(sWdgTimeout)) * 100 : 0;
  int64_t limitMs = 0;
  if (safeMs > 0) limitMs = safeMs;
  if (wdgMs > 0) limitMs = limitMs ? std::min(limitMs, wdgMs) : wdgMs;
  SimTime tripAt = SimTime::max();
  if (!tripped_ && limitMs > 0 && now - lastHost_ > milliseconds(limitMs)) tripAt = lastHost_ + milliseconds(limitMs);
  if (tripAt < now && tripAt > from) {
    stepOutputs(tripAt);
    last_ = tripAt;
    trip(m);
  } else if (tripAt <= from) {
    trip(m);
  }
  stepOutputs(now);
  stepInputs(from, now);
  stepCounters(from, now);
  stepEnergy(from, now);
  last_ = now;
  stepAnalog(now);
}

// ---- outputs ----

void CallModule::powerOn(SimModule& m) {
  using namespace call_module_live;
  applyOutputs(bDoPowerOn, bAoPowerOn);
  for (int ch = 0; ch < N; ++ch) value(bDoState, ch) = do_[ch].level;
}

// Safe values apply only to the channels whose safe output is enabled.
void CallModule::applyOutputs(int doBlock, int aoBlock) {
  using namespace call_module_live;
  for (int ch = 0; ch < N; ++ch) {
    if (doBlock == bDoSafe && !value(bDoSafeEnable, ch)) continue;
    do_[ch] = DoChannel{};
    do_[ch].level = do_[ch].target = value(doBlock, ch) != 0;
    value(bDoState, ch) = do_[ch].level;
    value(bAoValue, ch) = value(aoBlock, ch);
  }
}

void CallModule::trip(SimModule& m) {
  using namespace call_module_live;
  tripped_ = true;
  scalar(sWdgStatus) = 1;
  if (scalar(sSafeMode) == 1 || scalar(sWdgEnable))
    applyOutputs(bDoSafe, bAoSafe);
  else
    applyOutputs(bDoPowerOn, bAoPowerOn);  // "reset": back to the power-on outputs
}

int CallModule::doMode(int ch) const {
  using namespace call_module_live;
  const int mode = int(blocks_[bDoMode][ch]) - spec_->doModeOrigin;
  return mode >= 0 && mode <= 3 ? mode : 0;
}

SimTime CallModule::doTime(int block, int ch) const {
  using namespace call_module_live;
  return duration_cast<SimTime>(microseconds(int64_t(blocks_[block][ch]) * spec_->doTimeUs));
}

void CallModule::writeDoState(int ch, bool on, SimTime now) {
  using namespace call_module_live;
  DoChannel& d = do_[ch];
  d.target = on;
  switch (doMode(ch)) {
    case 1:  // low-to-high delayed
      if (on && !d.level) d.due = now + doTime(bDoDelayLH, ch);
      else { d.level = on; d.due = SimTime(-1); }
      break;
    case 2:  // high-to-low delayed
      if (!on && d.level) d.due = now + doTime(bDoDelayHL, ch);
      else { d.level = on; d.due = SimTime(-1); }
      break;
    case 3:
      if (!on) { d.pulsing = false; d.level = false; d.due = SimTime(-1); }
      else startPulses(ch, now);
      break;
    default:
      d.level = on;
      d.due = SimTime(-1);
  }
  value(bDoState, ch) = d.level;
}

// Pulse count 0 runs continuously; n > 0 gives n pulses; 1 also stops a running train after this pulse.
void CallModule::startPulses(int ch, SimTime now) {
  using namespace call_module_live;
  DoChannel& d = do_[ch];
  const uint32_t n = value(bDoPulseCount, ch);
  if (d.pulsing && n == 1) {
    d.continuous = false;
    return;
  }
  d.pulsing = true;
  d.continuous = n == 0;
  d.level = true;
  d.due = now + doTime(bDoWidthHigh, ch);
  value(bDoState, ch) = 1;
}

void CallModule::stepOutputs(SimTime now) {
  using namespace call_module_live;
  for (int ch = 0; ch < N; ++ch) {
    DoChannel& d = do_[ch];
    int guard = 0;
    while (d.due != SimTime(-1) && d.due <= now && guard++ < 100000) {
      if (!d.pulsing) {
        d.level = d.target;
        d.due = SimTime(-1);
        break;
      }
      if (d.level) {  // end of a high phase: one pulse done
        d.level = false;
        if (!d.continuous) {
          uint32_t& left = value(bDoPulseCount, ch);
          if (left > 0) --left;
          // Appended pulses are the last of the train: what is left of them counts down too.
          uint32_t& appended = value(bDoPulseAdd, ch);
          appended = std::min(appended, left);
          if (left == 0) {
            d.pulsing = false;
            d.due = SimTime(-1);
            break;
          }
        }
        d.due += std::max(doTime(bDoWidthLow, ch), SimTime(microseconds(100)));
      } else {
        d.level = true;
        d.due += std::max(doTime(bDoWidthHigh, ch), SimTime(microseconds(100)));
      }
    }
    value(bDoState, ch) = d.level;
  }
}

// ---- digital inputs ----

int CallModule::diMode(int ch) const {
  using namespace call_module_live;
  const int mode = int(blocks_[bDiMode][ch]) - spec_->diModeOrigin;
  const std::vector<int>& order = spec_->diModeOrder;
  if (order.empty()) return mode;
  return mode >= 0 && size_t(mode) < order.size() ? order[size_t(mode)] : 0;
}

void CallModule::setInput(int ch, bool level, SimTime now) {
  using namespace call_module_live;
  if (ch < 0 || ch >= N || diLevel_[ch] == level) return;
  diLevel_[ch] = level;
  countEdge(ch, level);
  value(bDiState, ch) = (level != (value(bDiReverse, ch) != 0)) ? 1 : 0;
}

void CallModule::countEdge(int ch, bool rising) {
  using namespace call_module_live;
  const int mode = diMode(ch);
  if (mode == 1 && value(bDiCountRun, ch)) {
    if (rising == (value(bDiEdge, ch) != 0)) {  // edge 1 counts rising edges, 0 falling ones
      uint32_t& c = value(bDiCount, ch);
      if (c == 0xFFFFFFFFu) value(bDiOverflow, ch) = 1;
      ++c;
    }
  } else if ((mode == 2 && rising) || (mode == 3 && !rising)) {
    if (value(bDiLatchRun, ch)) value(bDiLatch, ch) = 1;
  }
}

void CallModule::stepInputs(SimTime from, SimTime to) {
  using namespace call_module_live;
  const double t0 = toMs(from), t1 = toMs(to);
  for (int ch = 0; ch < count(kCountDI); ++ch) {
    const double p = diPeriodMs_[ch];
    const int mode = diMode(ch);
    // With the filter on, levels shorter than the minimum widths never reach the module.
    const bool filtered = value(bDiFilter, ch) &&
                          (p / 2 < double(value(bDiWidthLow, ch)) || p / 2 < double(value(bDiWidthHigh, ch)));
    if (p > 0 && !filtered) {
      // Square wave: low for the first half of each period, rising at p/2, falling at p.
      const int64_t rises = int64_t(std::floor((t1 - p / 2) / p)) - int64_t(std::floor((t0 - p / 2) / p));
      const int64_t falls = int64_t(std::floor(t1 / p)) - int64_t(std::floor(t0 / p));
      const bool level = std::fmod(t1, p) >= p / 2;
      if (mode == 1 && value(bDiCountRun, ch)) {
        const int64_t edges = value(bDiEdge, ch) == 0 ? falls : rises;
        uint32_t& c = value(bDiCount, ch);
        if (uint64_t(c) + uint64_t(edges) > 0xFFFFFFFFull) value(bDiOverflow, ch) = 1;
        c = uint32_t(uint64_t(c) + uint64_t(edges));
      } else if ((mode == 2 && rises > 0) || (mode == 3 && falls > 0)) {
        if (value(bDiLatchRun, ch)) value(bDiLatch, ch) = 1;
      }
      diLevel_[ch] = level;
      if (mode == 4) value(bDiCount, ch) = uint32_t(std::lround(10000.0 / p));  // 0.1 Hz
    }
    value(bDiState, ch) = (diLevel_[ch] != (value(bDiReverse, ch) != 0)) ? 1 : 0;
  }
}

// ---- counters ----

void CallModule::stepCounters(SimTime from, SimTime to) {
  using namespace call_module_live;
  const double dt = std::chrono::duration<double>(to - from).count();
  for (int n = 0; n < count(kCountCounter); ++n) {
    const uint32_t mode = value(bCntMode, n);
    const bool frequency = (mode & 1) || records_[n][0] == 1;
    value(bCntFrequency, n) = uint32_t(std::lround(cntHz_[n]));
    if (value(bCntRun, n) && !frequency) {
      cntCarry_[n] += cntHz_[n] * dt;
      const int64_t edges = int64_t(std::floor(cntCarry_[n]));
      cntCarry_[n] -= double(edges);
      int64_t v = int64_t(value(bCntValue, n)) + ((mode & 2) ? -edges : edges);
      const int64_t max = value(bCntMax, n), init = value(bCntInit, n);
      if (v > max) v = (mode & 4) ? max : init + (v - max - 1) % std::max<int64_t>(1, max - init + 1);
      if (v < 0) v = (mode & 4) ? 0 : max;
      value(bCntValue, n) = uint32_t(v);
    }
    // Alarms: the per-counter limits (with the module's enable masks) or the module's alarm record.
    const uint32_t v = value(bCntValue, n);
    bool alarm = false;
    if ((scalar(sUpperAlarmEnMask) >> n) & 1) alarm |= v >= value(bCntUpperAlarm, n);
    if ((scalar(sLowerAlarmEnMask) >> n) & 1) alarm |= v <= value(bCntLowerAlarm, n);
    if (n < 2 && records_[0][14 + n]) alarm |= v >= records_[0][16 + n];
    value(bCntAlarmState, n) = alarm ? 1 : 0;
  }
}

// ---- analog inputs ----

void CallModule::stepAnalog(SimTime now) {
  using namespace call_module_live;
  const double ms = toMs(now);
  const double fromMs = analogMs_ < 0 ? ms : analogMs_;
  analogMs_ = ms;
  const double full = aiFull_;
  std::normal_distribution<double> gauss(0.0, 1.0);
  // Signed modules keep 16-bit two's complement codes; history compares the signed values.
  const bool wide = spec_->aiSignedWide;
  auto asNumber = [&](uint32_t c) -> int64_t {
    return aiSigned_ ? int64_t(int16_t(c)) : wide ? int64_t(int32_t(c)) : int64_t(c);
  };
  auto codeOf = [&](int ch, double x) {
    uint32_t code = aiSigned_ ? uint32_t(uint16_t(int16_t(std::clamp(std::lround(x), -32768L, 32767L))))
                    : wide    ? uint32_t(int32_t(std::clamp(std::lround(x), -long(full), long(full))))
                              : uint32_t(std::clamp(std::lround(x), 0L, long(full)));
    if (spec_->directTemperature && scalar(sAiTransformMode) == 1) {
      // The same point of the range as signed tenths of a degree.
      const RtdSpan r = rtdSpan(value(bAiRange, spec_->oneRange ? 0 : ch));
      const double tenths = (r.min + (r.max - r.min) * double(code) / full) * 10;
      code = uint32_t(uint16_t(int16_t(std::lround(tenths))));
    }
    return code;
  };
  // One look at every input: its history and, over the averaged ones, the average's.
  auto look = [&](auto&& codeAt) {
    int64_t sum = 0;
    int averaged = 0;
    for (int ch = 0; ch < count(kCountAI); ++ch) {
      const uint32_t code = codeAt(ch);
      uint32_t& mx = value(bAiHistMax, ch);
      uint32_t& mn = value(bAiHistMin, ch);
      if (!histSeen_[ch] || asNumber(code) > asNumber(mx)) mx = code;
      if (!histSeen_[ch] || asNumber(code) < asNumber(mn)) mn = code;
      histSeen_[ch] = true;
      if (value(bAiAvgEnable, ch)) {
        sum += asNumber(code);
        ++averaged;
      }
    }
    const uint32_t avg = averaged ? uint32_t(sum / averaged) & (aiSigned_ ? 0xFFFFu : 0xFFFFFFFFu) : 0;
    if (!avgSeen_ || asNumber(avg) > asNumber(scalar(sAiHistAvgMax))) scalar(sAiHistAvgMax) = avg;
    if (!avgSeen_ || asNumber(avg) < asNumber(scalar(sAiHistAvgMin))) scalar(sAiHistAvgMin) = avg;
    avgSeen_ = true;
    return avg;
  };
  // The module watches its inputs between the host's frames too: the histories take the signal
  // at steps of a few milliseconds since the last step, not only at the instants the host asks.
  constexpr double kWatchStepMs = 5;
  constexpr int kMaxWatchSteps = 400;
  const int steps = int(std::min<double>(kMaxWatchSteps, std::ceil((ms - fromMs) / kWatchStepMs)));
  for (int k = 1; k < steps; ++k) {
    const double t = fromMs + (ms - fromMs) * k / steps;
    look([&](int ch) { return codeOf(ch, waves_[ch].at(t)); });
  }
  scalar(sAiAvg) = look([&](int ch) {
    const Waveform& w = waves_[ch];
    const uint32_t code = codeOf(ch, w.at(ms) + (w.noise > 0 ? w.noise * gauss(rng_) : 0));
    value(bAiValue, ch) = value(bAiEnable, ch) ? code : 0;
    return code;
  });
  updateAlarms();

  const double ambient = ambientC_ + 0.5 * std::sin(ms / 60000.0);
  const float reported = float(ambient + ambientOffset_);
  std::memcpy(&scalar(sEnvTemp), &reported, sizeof(float));
  scalar(sCJTemp) = uint32_t(int32_t(std::lround(ambient * 10)));
  if (spec_->coldJunctionOffset)
    scalar(sCJTemp) = uint32_t(std::clamp(std::lround(ambient * 10) + spec_->coldJunctionOffset, 0L, 65535L));
  scalar(sEvrmTemp) = uint32_t(std::lround((ambient + 40) * kFull / 160));
  scalar(sEvrmHum) = uint32_t(std::lround(humidity_ * kFull / 100));
  if (numberingUntil_ >= SimTime(0) && now >= numberingUntil_) numberingUntil_ = SimTime(-1);
  for (int i = 0; i < kMaxSensors; ++i)
    if (sensors_[i].present && sensors_[i].rec[0] < kMaxSensors) sensorTemps_[sensors_[i].rec[0]] = sensorCode(i, now);
}

// An input's alarm state is set while an output watching it finds it past its limits: mode 1 above
// the upper limit, 2 below the lower one, 3 outside either; 0 watches nothing.
void CallModule::judgeLinkedOutputs() {
  using namespace call_module_live;
  std::vector<uint32_t> states(size_t(count(kCountAI)), 0);
  for (int d = 0; d < count(kCountDO); ++d) {
    const uint32_t mode = value(bDoAlarmMode, d), ch = value(bDoAlarmChannel, d);
    if (mode == 0 || ch >= states.size()) continue;
    const uint32_t v = value(bAiValue, int(ch));
    const bool above = v > value(bDoAlarmUpper, d), below = v < value(bDoAlarmLower, d);
    if ((mode == 1 && above) || (mode == 2 && below) || (mode == 3 && (above || below))) states[ch] = 1;
  }
  for (size_t ch = 0; ch < states.size(); ++ch) value(bAiAlmStatHi, int(ch)) = states[ch];
}

// Mode 1 latches until cleared, mode 2 follows the value.
void CallModule::updateAlarms() {
  using namespace call_module_live;
  auto judge = [](uint32_t mode, bool beyond, uint32_t& state) {
    if (mode == 1 && beyond) state = 1;
    else if (mode == 2) state = beyond ? 1 : 0;
    else if (mode == 0) state = 0;
  };
  auto n = [&](uint32_t c) -> int64_t { return aiSigned_ ? int64_t(int16_t(c)) : int64_t(c); };
  for (int ch = 0; ch < count(kCountAI); ++ch) {
    const int64_t v = n(value(bAiValue, ch));
    if (spec_->oneAlarmBothLimits) {
      const uint32_t hi = value(bAiAlmValHi, ch), lo = value(bAiAlmValLow, ch);
      const bool beyond = (hi != 0 && v > n(hi)) || (lo != 0 && v < n(lo));
      judge(value(bAiAlmModeHi, ch), beyond, value(bAiAlmStatHi, ch));
      continue;
    }
    judge(value(bAiAlmModeHi, ch), v > n(value(bAiAlmValHi, ch)), value(bAiAlmStatHi, ch));
    judge(value(bAiAlmModeLow, ch), v < n(value(bAiAlmValLow, ch)), value(bAiAlmStatLow, ch));
  }
  if (spec_->linkedOutputAlarms) judgeLinkedOutputs();
  const int64_t avg = n(scalar(sAiAvg));
  judge(scalar(sAiAvgAlmModeHi), avg > n(scalar(sAiAvgAlmValHi)), scalar(sAiAvgAlmStatHi));
  judge(scalar(sAiAvgAlmModeLow), avg < n(scalar(sAiAvgAlmValLow)), scalar(sAiAvgAlmStatLow));
}

// ---- energy ----

// Codes over the module's full scales (the ranges; the ratios are the host's): currents and
// voltages 0..D, powers and power factors offset (0 = -full scale, D/2 = 0, D = +full scale),
// frequency over 65 Hz. Phase kTotalPhase holds the three-phase totals (powers over 3 x full scale).
uint32_t CallModule::measurementCode(int q, int p) const {
  using namespace call_module_live;
  const double ur = std::max(1u, scalars_[sVoltRange]);
  const double ir = std::max(1u, scalars_[sCurrRange]) / (spec_->lineBlockCodes ? 10.0 : 1.0);
  const bool total = p == kTotalPhase;
  const Phase& ph = phases_[total ? 0 : p];
  double s = 0, pw = 0, qv = 0;
  for (int k = total ? 0 : p; k < (total ? count(kCountPhase) : p + 1); ++k) {
    const Phase& t = phases_[k];
    s += t.volts * t.amps;
    pw += t.volts * t.amps * t.pf;
    qv += t.volts * t.amps * std::sqrt(std::max(0.0, 1 - t.pf * t.pf));
  }
  const double full = ur * ir * (total ? 3 : 1);
  double x = 0;
  bool offset = false;
  switch (q) {
    case 0: x = ph.amps / ir; break;
    case 1: x = ph.volts / ur; break;
    case 12: x = ph.volts * std::sqrt(3.0) / (2 * ur); break;  // line voltages over twice the range
    case 2: x = pw / full; offset = true; break;
    case 3: x = qv / full; offset = true; break;
    case 4: x = s / full; offset = true; break;
    case 9: x = s > 0 ? pw / s : 1; offset = true; break;
    case 10: x = ph.hz / 65; break;
    case 6: return unbalanceCode(p);
    default: return 0;
  }
  if (spec_->lineBlockCodes) return lineBlockCode(q, x, ph.hz);
  if (offset) x = (std::clamp(x, -1.0, 1.0) + 1) / 2;
  return uint32_t(std::lround(std::clamp(x, 0.0, 1.0) * kFull));
}

// Unbalance of the phase currents (channel 0) or voltages (channel 1): the largest departure from
// the mean over the mean, as a code over 200 percent.
uint32_t CallModule::unbalanceCode(int channel) const {
  using namespace call_module_live;
  const int n = count(kCountPhase);
  if (channel > 1 || n < 3) return 0;
  double sum = 0, low = 1e300, high = -1e300;
  for (int k = 0; k < n; ++k) {
    const double x = channel == 0 ? phases_[k].amps : phases_[k].volts;
    sum += x;
    low = std::min(low, x);
    high = std::max(high, x);
  }
  const double mean = sum / n;
  const double percent = mean > 0 ? std::max(high - mean, mean - low) / mean * 100 : 0;
  return uint32_t(std::lround(std::clamp(percent / 200, 0.0, 1.0) * kFull));
}

// Counted form: whole counts at the precision (10^(4 - index) per kWh); full-scale form: counts of
// V x I / 3600 / 1000 kWh; float form: the bits of the kWh as a single-precision number.
uint32_t CallModule::energyCode(double kwh) const {
  using namespace call_module_live;
  if (energyForm_ == EnergyForm::Float) {
    const float f = float(kwh);
    uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
  }
  double counts = 0;
  if (energyForm_ == EnergyForm::FullScale) {
    const double ur = std::max(1u, scalars_[sVoltRange]), ir = std::max(1u, scalars_[sCurrRange]);
    counts = kwh * 3600.0 * 1000.0 / (ur * ir);
  } else {
    counts = kwh * std::pow(10.0, 4 - int(std::min(4u, scalars_[sEnergyPerLSB])));
  }
  return 0x80000000u + uint32_t(int64_t(std::floor(counts + 1e-9)) & 0x7FFFFFFF);
}

void CallModule::stepEnergy(SimTime from, SimTime to) {
  using namespace call_module_live;
  const double hours = std::chrono::duration<double>(to - from).count() / 3600.0;
  std::array<double, 3> totals{};
  for (int p = 0; p < count(kCountPhase); ++p) {
    Phase& ph = phases_[p];
    const double s = ph.volts * ph.amps / 1000;
    ph.kwh += s * ph.pf * hours;
    ph.kvarh += s * std::sqrt(std::max(0.0, 1 - ph.pf * ph.pf)) * hours;
    ph.kvah += s * hours;
    const double kwh[3] = {ph.kwh, ph.kvarh, ph.kvah};
    for (int k = 0; k < 3; ++k) totals[size_t(k)] += kwh[k];
    for (int q = 0; q < kEnergyQuantities; ++q)
      value(bEnergy + q, p) = q == 5 ? energyCode(ph.kwh) : q == 7 ? energyCode(ph.kvarh) : q == 11 ? energyCode(ph.kvah) : measurementCode(q, p);
  }
  if (count(kCountPhase) < 3) return;
  for (int q = 0; q < kEnergyQuantities; ++q)
    value(bEnergy + q, kTotalPhase) = q == 5 ? energyCode(totals[0]) : q == 7 ? energyCode(totals[1]) : q == 11 ? energyCode(totals[2]) : measurementCode(q, kTotalPhase);
}

// ---- temperature-sensor bus ----

uint16_t CallModule::sensorCode(int i, SimTime now) const {
  using namespace call_module_live;
  return sensorTempCode(*sensorBus_, sensors_[i].baseC + 0.25 * std::sin(toMs(now) / 20000.0 + i));
}

bool CallModule::liveSensorRegs(Table t, uint16_t start, uint16_t count) const {
  const int first = sensorBus_->liveRegister;
  return t == Table::Input && first >= 0 && sensorCount_ > 0 && start >= first && start + count <= first + 4;
}

// Sensor i on bus i % buses at sequence i / buses, numbered bus * 16 + sequence.
void CallModule::renumberSensors() {
  using namespace call_module_live;
  for (auto& s : sensors_) s = Sensor{};
  numberingUntil_ = SimTime(-1);
  const int buses = sensorBus_->buses;
  for (int i = 0; i < sensorCount_; ++i) {
    Sensor& s = sensors_[i];
    const int bus = i % buses, seq = i / buses;
    s.present = true;
    s.baseC = 20 + 0.5 * i;
    s.rec[0] = uint8_t(bus * 16 + seq);
    s.rec[1] = uint8_t(bus);
    s.rec[2] = uint8_t(seq);
    const uint8_t id[8] = {0x28, uint8_t(counts_[kCountSensor]), uint8_t(i), 0x4B, 0x56, uint8_t(i * 7), 0x01,
                           uint8_t(0x5A ^ i)};
    std::copy(id, id + 8, s.rec + 6);
  }
}

// channel, sequence index, new number, fourth byte, mode (0 manual, 1 automatic).
void CallModule::numberSensor(const uint16_t* w, SimTime now) {
  if (w[4] == 1) {
    for (auto& s : sensors_)
      if (s.present) s.rec[0] = uint8_t(s.rec[1] * 16 + s.rec[2]);
    if (sensorBus_->numberingMs > 0) numberingUntil_ = now + std::chrono::milliseconds(sensorBus_->numberingMs);
    return;
  }
  for (auto& s : sensors_)
    if (s.present && s.rec[1] == w[0] && s.rec[2] == w[1]) s.rec[0] = uint8_t(w[2]);
}

// number, channel, sequence, 8 ID bytes: the sensor with that ID takes the stored place; false
// (refused) for a number out of range.
bool CallModule::loadSensor(const uint16_t* w) {
  using namespace call_module_live;
  uint8_t id[8];
  for (int k = 0; k < 4; ++k) {
    id[2 * k] = uint8_t(w[3 + k]);
    id[2 * k + 1] = uint8_t(w[3 + k] >> 8);
  }
  if (w[0] >= kMaxSensors) return false;
  for (auto& s : sensors_)
    if (s.present && std::equal(id, id + 8, s.rec + 6)) {
      s.rec[0] = uint8_t(w[0]);
      if (w[1] != 0xFFFF) s.rec[1] = uint8_t(w[1]);
      if (w[2] != 0xFFFF) s.rec[2] = uint8_t(w[2]);
    }
  return true;
}

}  // namespace sim
