// Register access of the generic simulated module: the private block and the model's own map.
#include "sim/models/CallModule.h"

#include "protocol/EnergyBlocks.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sim {

namespace {
namespace call_module {

using namespace qmrmap;

// Blocks a master may read but not write. writeRegs and writeBits answer 2 for them, so measured
// values change through the simulation and not over the bus.
bool readOnlyBlock(int b) {
  return b == bAiValue || b == bAiHistMax || b == bAiHistMin || b == bAiBurnout || b == bDiState ||
         b == bCntFrequency || b == bCntAlarmState || (b >= bEnergy && b < bEnergy + kEnergyQuantities);
}
bool readOnlyScalar(int s) {
  return s == sAiAvg || s == sAiHistAvgMax || s == sAiHistAvgMin || s == sCJTemp || s == sEvrmTemp ||
         s == sEvrmHum || s == sEnvTemp;
}
// Block and scalar ids are separate number ranges that can overlap, so the kind has to be tested
// before the id.
bool readOnly(const ValueRef& r) { return r.kind == ValueRef::Block ? readOnlyBlock(r.id) : readOnlyScalar(r.id); }

// Locates a private 32-bit item: block value or scalar; word 0 = low, 1 = high.
bool locatePrivate(uint16_t addr, ValueRef& r, int& word) {
  // Items take two registers each, low word first: kScalarBase + 5 is the high word of scalar 2.
  // The function returns false for addresses outside both areas and leaves r and word as they
  // were.
  if (addr >= kScalarBase && addr < kScalarBase + 2 * kScalarCount) {
    r = {ValueRef::Scalar, (addr - kScalarBase) / 2, 0};
    word = (addr - kScalarBase) % 2;
    return true;
  }
  if (addr >= kBlockBase && addr < kBlockBase + kBlockStride * kBlockCount) {
    const int off = addr - kBlockBase;
    r = {ValueRef::Block, off / kBlockStride, (off % kBlockStride) / 2};
    word = off % 2;
    return true;
  }
  return false;
}

uint16_t half(uint32_t v, int word) { return word ? uint16_t(v >> 16) : uint16_t(v & 0xFFFF); }
// Replaces one half and keeps the other: 0x11112222 with word 1 and w 0x3333 becomes 0x33332222.
uint32_t withHalf(uint32_t v, int word, uint16_t w) {
  return word ? (v & 0xFFFFu) | (uint32_t(w) << 16) : (v & 0xFFFF0000u) | w;
}

// The register run of a model map that serves address a of table t, or null.
const MapRun* registerRun(const ModelSpec& spec, Table t, int a) {
  // The first matching run wins, so the order of the map matters where runs overlap. Bits runs are
  // skipped because readBits and writeBits serve them.
  for (const auto& r : spec.map)
    if (r.shape != MapRun::Bits && r.in(t) && a >= r.start && a < r.start + r.length()) return &r;
  return nullptr;
}
// Which half of its value register a of run r holds: 0 low, 1 high.
int lowOrHigh(const MapRun& r, int a) {
  // A single-register run exposes just the low 16 bits of its value. In a two-register run an even
  // offset is the low half, unless the run is HighFirst, which swaps the two.
  if (r.regs == 1) return 0;
  const int pos = (a - r.start) % 2;
  return r.order == MapRun::HighFirst ? 1 - pos : pos;
}

long keyLong(const ModuleConfig& c, const std::string& k, long def) { return c.keyInt(k, def); }
double keyDouble(const ModuleConfig& c, const std::string& k, double def) {
  const std::string s = c.key(k);
  if (s.empty()) return def;
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  // Text that does not start with a number falls back to def, as a missing key does. Trailing
  // characters are ignored, so "12x" gives 12.
  return end == s.c_str() ? def : v;
}

// "sine:MID:AMP:PERIOD_MS[:NOISE]", "ramp:LOW:HIGH:PERIOD_MS[:NOISE]", "const:VALUE[:NOISE]".
bool parseWave(const std::string& s, Waveform& w) {
  std::vector<double> n;
  std::string kind;
  size_t pos = s.find(':');
  kind = s.substr(0, pos);
  // Collects the numbers after the kind: "sine:100:20:5000" gives n = {100, 20, 5000}. An empty or
  // unreadable field counts as 0.
  while (pos != std::string::npos) {
    const size_t next = s.find(':', pos + 1);
    n.push_back(std::strtod(s.substr(pos + 1, next - pos - 1).c_str(), nullptr));
    pos = next;
  }
  // The period must be positive because Waveform::at divides by it. On failure w is left
  // untouched, and the constructor relies on this to keep its default wave. A parsed wave starts
  // at phase 0.
  if (kind == "const" && n.size() >= 1) {
    w = Waveform{Waveform::Constant, n[0], 0, 1, 0, n.size() > 1 ? n[1] : 0};
  } else if ((kind == "sine" || kind == "ramp") && n.size() >= 3 && n[2] > 0) {
    w = Waveform{kind == "sine" ? Waveform::Sine : Waveform::Ramp, n[0], n[1], n[2], 0, n.size() > 3 ? n[3] : 0};
  } else {
    return false;
  }
  return true;
}

}  // namespace call_module
}  // namespace

double Waveform::at(double ms) const {
  switch (kind) {
    case Constant: return a;
    case Ramp: {
      // The phase is a fraction of the period. With a 0, b 100, period 1000 and phase 0.25, ms 500
      // gives f = 0.75 and a result of 75.
      const double f = std::fmod(ms + phase * periodMs, periodMs) / periodMs;
      return a + (b - a) * f;
    }
    case Sine: return a + b * std::sin(2 * M_PI * (ms / periodMs + phase));
  }
  return a;
}

// Builds the power-on state from the model's spec and the module's configuration. The generator is
// seeded from the address, so a module with the same address draws the same random sequence in
// each run. Channel counts come first because the channel loop below reads them.
CallModule::CallModule(const ModuleConfig& c)
    : spec_(&modelSpec(c.model)), blocks_(qmrmap::kBlockCount), rng_(0x4B1Du ^ c.identity.address) {
  using namespace call_module;
  // Counts are limited to N, the number of channels the per-channel arrays are looped over. A
  // nonzero count in the spec wins over the configured one; analog outputs and counters come from
  // the configuration alone.
  auto clampCount = [](int n) { return uint16_t(std::clamp(n, 0, N)); };
  counts_[kMapVersion] = kMapVersionValue;
  counts_[kCountAI] = clampCount(spec_->aiChannels ? spec_->aiChannels : c.aiChannels);
  counts_[kCountAO] = clampCount(c.aoChannels);
  counts_[kCountDI] = clampCount(spec_->diChannels ? spec_->diChannels : c.diChannels);
  counts_[kCountDO] = clampCount(spec_->doChannels ? spec_->doChannels : c.doChannels);
  counts_[kCountCounter] = clampCount(c.counterChannels);
  doCountAtStart_ = c.doChannels;
  counts_[kCountPhase] = uint16_t(std::clamp<long>(spec_->phases ? spec_->phases : keyLong(c, "phases", 0), 0, 3));
  const bool countsOnFirmware = spec_->fullScaleFirmware != 0 && c.identity.firmware == spec_->fullScaleFirmware;
  // Full scale wins over the other two forms, either because the spec says so or because the
  // configured firmware equals the one the spec names. A spec with fullScaleFirmware 0 never
  // matches by firmware.
  energyForm_ = countsOnFirmware || spec_->fullScaleEnergy ? EnergyForm::FullScale
                : spec_->floatEnergy                      ? EnergyForm::Float
                                                          : EnergyForm::Counted;
  sensorCount_ = int(std::clamp<long>(keyLong(c, "sensors", 0), 0, kMaxSensors));
  sensorBus_ = &sensorBusSpec(c.model);
  // Reports the capacity of the sensor table once at least one sensor is configured, not the
  // number of sensors present; sensorCount_ holds that.
  counts_[kCountSensor] = uint16_t(sensorCount_ ? kMaxSensors : 0);

  aiFull_ = keyDouble(c, "aifull", spec_->aiFull);
  aiSigned_ = keyLong(c, "aisigned", 0) != 0;
  // Both words of the 32-bit scalar are refused, so a request that touches either half is answered
  // with 2.
  if (keyLong(c, "nosamplerate", 0) != 0)
    for (int word : {0, 1}) refused_.push_back(uint16_t(scalarAddr(sSampleRate) + word));
  // The default of -1 and numbers above 0xFFFF refuse nothing.
  if (const long reg = keyLong(c, "refuseregister", -1); reg >= 0 && reg <= 0xFFFF) refused_.push_back(uint16_t(reg));
  const double full = aiFull_;
  for (int ch = 0; ch < N; ++ch) {
    // Default wave, different on each channel. With a full scale of 4000 it swings by 1000 around
    // 2000 with noise 2; channel 2 has a period of 11000 ms and phase 0.25. Signed inputs swing
    // around 0 instead.
    Waveform w{Waveform::Sine, aiSigned_ || spec_->aiSignedWide ? 0 : full / 2, full / 4, 8000.0 + 1500.0 * ch, ch / 8.0, full / 2000};
    if (aiSigned_) {  // 0.1-degree codes: 25.0 +- 25.0
      w.a = 250;
      w.b = 250;
      w.noise = 2;
    }
    // Must come after the defaults are filled in: a missing or malformed key leaves w as it is.
    parseWave(c.key("aiwave" + std::to_string(ch)), w);
    units_[ch] = c.key("aiunit" + std::to_string(ch));
    waves_[ch] = w;
    value(bAiEnable, ch) = ch < counts_[kCountAI] ? 1 : 0;
    // The alarm limits start at the ends of the code range. For signed codes these are the 16-bit
    // patterns of 32767 and -32768.
    value(bAiAlmValHi, ch) = aiSigned_ ? 0x7FFFu : uint32_t(full);
    value(bAiAlmValLow, ch) = aiSigned_ ? 0x8000u : 0u;
    value(bAiBurnout, ch) = keyLong(c, "burnout" + std::to_string(ch), 0) ? 1 : 0;
    // Channels walk through the model's list of ranges and wrap around: with three ranges, channel
    // 4 takes entry 1. A model without a list starts at 0, and an "airange" key for the channel
    // overrides both.
    const long range = spec_->aiRanges.empty() ? 0 : long(spec_->aiRanges[size_t(ch) % spec_->aiRanges.size()]);
    value(bAiRange, ch) = uint32_t(keyLong(c, "airange" + std::to_string(ch), range));
    const long aoRange = spec_->aoRanges.empty() ? 0 : long(spec_->aoRanges[size_t(ch) % spec_->aoRanges.size()]);
    value(bAoRange, ch) = uint32_t(keyLong(c, "aorange" + std::to_string(ch), aoRange));  // output range at power-on
    // Has to follow the assignment of bAoRange, since the range selects the span that the codes
    // are checked against.
    placeAoCodes(ch);
    diPeriodMs_[ch] = keyDouble(c, "diperiod" + std::to_string(ch), 200.0 * (ch + 1));
    value(bDiCountRun, ch) = 1;
    value(bDiEdge, ch) = 1;
    value(bDiLatchRun, ch) = 1;
    value(bDoSafeEnable, ch) = 1;
    cntHz_[ch] = keyDouble(c, "cnthz" + std::to_string(ch), 10.0 * (ch + 1));
    value(bCntRun, ch) = 1;
    value(bCntMax, ch) = 0x7FFFFFFF;
  }
  // A module with mode numbers of its own starts in its first modes.
  for (int ch = 0; ch < N; ++ch) {
    // A model without a diModeOrder keeps the initial bDiMode value. The output mode is set to its
    // origin for every model.
    if (!spec_->diModeOrder.empty()) value(bDiMode, ch) = uint32_t(spec_->diModeOrigin);
    value(bDoMode, ch) = uint32_t(spec_->doModeOrigin);
  }
  scalar(sAiAvgAlmValHi) = aiSigned_ ? 0x7FFFu : uint32_t(full);
  scalar(sAiAvgAlmValLow) = aiSigned_ ? 0x8000u : 0u;
  for (int p = 0; p < 3; ++p) {
    phases_[p].volts = keyDouble(c, "voltage" + std::to_string(p), 230);
    phases_[p].amps = keyDouble(c, "current" + std::to_string(p), 5.0 + p);
    phases_[p].pf = keyDouble(c, "pf", 0.9);
  }
  scalar(sVoltRange) = 400;
  scalar(sCurrRange) = 50;
  scalar(sEnergyPerLSB) = 2;
  scalar(sSampleRate) = 4;
  ambientC_ = keyDouble(c, "ambient", 25);
  ambientOffset_ = keyDouble(c, "ambientoffset", spec_->ambientOffset);
  humidity_ = keyDouble(c, "humidity", 45);
  renumberSensors();
  // Runs last because it shifts and scales what was set above, such as wave phases, counter
  // frequencies and the ambient temperature. Any earlier and the power-on values would overwrite
  // the second set.
  if (keyLong(c, "valueset", 1) == 2) useOtherValues();
}

namespace {
namespace call_module {

// The settings of the second value set: every channel (or, `alternate`, every other one from
// channel 0) holds `value` instead of its power-on value. Times count the model's time units,
// limits and codes are within every model's range.
struct OtherValue {
  ValueRef::Kind kind;
  int id;
  uint32_t value;
  bool alternate = false;
};
constexpr auto B = ValueRef::Block;
constexpr auto S = ValueRef::Scalar;
// Holds the settings that take the same value on every model. Those that depend on the model, such
// as ranges, analog alarm limits and digital modes, are worked out in useOtherValues. An alternate
// entry changes channels 0, 2, 4 and so on, which leaves a mix of old and new values in the block.
const OtherValue kOtherValues[] = {
    {B, bAiEnable, 0, true},        {B, bAiAvgEnable, 1, true},    {B, bAiAlmModeHi, 1},
    {B, bAiAlmModeLow, 2},          {B, bDiEdge, 0},               {B, bDiReverse, 1, true},
    {B, bDiFilter, 5},              {B, bDiWidthLow, 10},          {B, bDiWidthHigh, 20},
    {B, bDiCount, 1234},            {B, bDiCountInit, 100},        {B, bDiCountRun, 0, true},
    {B, bDiLatchRun, 0, true},      {B, bDoPowerOn, 1, true},      {B, bDoSafe, 1, true},
    {B, bDoSafeEnable, 0, true},    {B, bDoDelayLH, 100},          {B, bDoDelayHL, 200},
    {B, bDoWidthLow, 300},          {B, bDoWidthHigh, 400},        {B, bDoPulseCount, 5},
    {B, bDoJogDelay, 150},          {B, bDoFlashCloseDelay, 250},  {B, bDoFlashBreakDelay, 350},
    {B, bAoPowerOn, 1000},          {B, bAoSafe, 2000},            {B, bAoSlope, 3},
    {B, bCntValue, 777},            {B, bCntMode, 1},              {B, bCntMax, 100000},
    {B, bCntMin, 10},               {B, bCntInit, 5},              {B, bCntUpperAlarm, 5000},
    {B, bCntLowerAlarm, 50},        {B, bCntRun, 0, true},         {B, bDoAlarmMode, 1},
    {B, bDoAlarmUpper, 800},        {B, bDoAlarmLower, 200},       {B, bDoAlarmChannel, 1},
    {B, bDoAlarmScope, 1},          {S, sAiAvgAlmModeHi, 1},       {S, sAiAvgAlmModeLow, 2},
    {S, sSafeTime, 50},             {S, sSafeMode, 1},             {S, sSampleRate, 2},
    {S, sGrounding, 1},             {S, sWdgEnable, 1},            {S, sWdgTimeout, 30},
    {S, sAdjustTemp, 15},           {S, sCJC, 1},                  {S, sDecimalPoint, 2},
    {S, sDLedMode, 1},              {S, sEnergyPerLSB, 1},         {S, sVoltRange, 100},
    {S, sCurrRange, 5},             {S, sLedChannel, 1},           {S, sUpperAlarmEnMask, 0x5},
    {S, sLowerAlarmEnMask, 0xA},    {S, sLimitAlarmModeMask, 0x3}, {S, sAlarmPulse, 100},
    {S, sDoDualMode, 1},            {S, sAiTransformMode, 1},      {B, bDoPulseAdd, 3},
    {S, sDispData, 1234},           {S, sDispSymbols, 1},
    {B, bDiLatch, 1, true},         {B, bDiOverflow, 1, true},     {B, bAiBurnout, 1, true},
};

// The power-on code after `code` in a model's list of them (its next range), else code + 1.
uint32_t otherCode(const std::vector<uint32_t>& codes, uint32_t code) {
  // Searches on from the place of code and wraps around, skipping repeats of the same code: in {5,
  // 5, 7} the code 5 leads to 7, and 7 leads back to 5. An empty list, an unlisted code or a list
  // of one repeated code gives code + 1.
  for (size_t i = 0; i < codes.size(); ++i)
    if (codes[i] == code)
      for (size_t k = 1; k < codes.size(); ++k)
        if (codes[(i + k) % codes.size()] != code) return codes[(i + k) % codes.size()];
  return code + 1;
}

}  // namespace call_module
}  // namespace

// The module holds another value in every setting and live value (ValueSet=2): other ranges,
// modes, times, limits and ratios, and inputs at another point of their waveforms.
void CallModule::useOtherValues() {
  using namespace call_module;
  // Values are stored directly and not through writeValue, so no side effects run: the pulse count
  // starts no pulses, and a latch can be set to 1, which a bus write cannot do.
  for (const OtherValue& o : kOtherValues) {
    if (o.kind == S) {
      scalar(o.id) = o.value;
      continue;
    }
    for (int ch = 0; ch < N; ++ch)
      if (!o.alternate || ch % 2 == 0) value(o.id, ch) = o.value;
  }
  const double full = aiFull_;
  for (int ch = 0; ch < N; ++ch) {
    value(bAiRange, ch) = otherCode(spec_->aiRanges, value(bAiRange, ch));
    value(bAoRange, ch) = otherCode(spec_->aoRanges, value(bAoRange, ch));
    // Needs both the new range and the codes from the table above: a power-on code of 1000 that
    // lies outside the new range's span is replaced here.
    placeAoCodes(ch);
    // The limits move to three quarters and one quarter of full scale: 3000 and 1000 for a full
    // scale of 4000. Signed codes use fixed limits, since their default wave runs from 0 to 500.
    value(bAiAlmValHi, ch) = aiSigned_ ? 400u : uint32_t(full * 3 / 4);
    value(bAiAlmValLow, ch) = aiSigned_ ? 100u : uint32_t(full / 4);
    // Relative to the mode the constructor set, so this is correct just once per construction; a
    // second call would move on by another mode.
    value(bDiMode, ch) += 1;
    value(bDoMode, ch) = uint32_t(spec_->doModeOrigin + 1);
    // Moves the input by 0.37 of its period, so the same moment gives another value. A constant
    // wave ignores the phase and does not change.
    waves_[ch].phase += 0.37;
    cntHz_[ch] *= 2;
  }
  scalar(sAiAvgAlmValHi) = aiSigned_ ? 400u : uint32_t(full * 3 / 4);
  scalar(sAiAvgAlmValLow) = aiSigned_ ? 100u : uint32_t(full / 4);
  for (int p = 0; p < 3; ++p) phases_[p] = Phase{110.0 + p, 2.0 + p, 0.8, 60};
  ambientC_ += 6;
  humidity_ = 60;
  for (Sensor& s : sensors_) s.baseC += 7;
}

void CallModule::restart(SimModule& m, int valueSet) {
  // Works on a copy, so the module's own configuration keeps its value set and a later onReset
  // rebuilds from that one, apart from the waveforms, which onReset carries over. The rest of the
  // state of this object is dropped.
  ModuleConfig c = m.config();
  c.keys["valueset"] = std::to_string(valueSet);
  *this = CallModule(c);
}

void CallModule::onReset(SimModule& m) {
  // Saved first because the assignment replaces the whole object. The input signals carry on
  // across a reset, while settings, outputs and counts go back to what the configuration gives.
  const auto waves = waves_;
  *this = CallModule(m.config());
  waves_ = waves;
}

// A reboot keeps the settings, starts the outputs at their power-on values and clears a trip.
void CallModule::onReboot(SimModule& m) {
  using namespace call_module;
  // The run state of the outputs is dropped before powerOn, so that nothing under way before the
  // reboot carries over into the new start.
  for (auto& d : do_) d = DoChannel{};
  tripped_ = false;
  scalar(sWdgStatus) = 0;
  powerOn(m);
}

// The module's own upload: a meter sends the mapped input registers the bus file names (its total
// active power); the upload switched by AD_AutoUpload sends the analog codes.
bool CallModule::uploadData(SimModule& m, std::vector<uint16_t>& regs) {
  using namespace call_module;
  // The start address is either fixed or, when firstFromReg is set, read from that holding
  // register at each upload, so a master can move the uploaded window.
  const int first = m.upload.firstFromReg >= 0 ? m.holding[size_t(m.upload.firstFromReg)] : m.upload.firstReg;
  // The caller's size of regs decides how many registers are sent. The whole window has to be
  // claimed by this model; otherwise the analog upload below is tried.
  if ((count(kCountPhase) > 0 || m.upload.firstFromReg >= 0) && m.upload.function == 4 && first >= 0 &&
      claims(Table::Input, uint16_t(first), uint16_t(regs.size())))
    return readRegs(m, Table::Input, uint16_t(first), uint16_t(regs.size()), regs.data()) == 0;
  // Matches once a write to sAutoUpload has pointed controlReg at that scalar, or if it was set so
  // beforehand. The list is rebuilt with one word per analog channel, whatever size the caller
  // passed in.
  if (m.upload.controlReg != scalarAddr(sAutoUpload) || count(kCountAI) == 0) return false;
  regs.clear();
  for (int ch = 0; ch < count(kCountAI); ++ch) regs.push_back(uint16_t(value(bAiValue, ch)));
  return true;
}

bool CallModule::refuses(uint16_t start, uint16_t count) const {
  // One refused register inside the range refuses the whole request, even if the others could be
  // served.
  return std::any_of(refused_.begin(), refused_.end(), [&](uint16_t r) { return r >= start && r < start + count; });
}

bool CallModule::privateRange(uint16_t start, uint16_t count) const {
  using namespace call_module;
  // The request must lie wholly inside the private block. One that reaches past its end is judged
  // by the model's map instead.
  return start >= kSystem && int(start) + count <= kPrivateEnd;
}

bool CallModule::claims(Table t, uint16_t start, uint16_t count) const {
  // Refused ranges are claimed too, since readRegs and writeRegs can return their 2 just for
  // requests that reach them.
  if (t == Table::Holding && (privateRange(start, count) || refuses(start, count))) return true;
  if (liveSensorRegs(t, start, count)) return true;
  // Walks from run to run, so neighbouring runs can cover a request together: with runs at 0..7
  // and 8..15, a request for 4..11 steps to 8, then to 16, and is claimed. One gap makes the
  // result false.
  for (int a = start; a < start + count;) {
    bool found = false;
    for (const auto& r : spec_->map) {
      if (r.in(t) && a >= r.start && a < r.start + r.length()) {
        a = r.start + r.length();
        found = true;
        break;
      }
    }
    if (!found) return false;
  }
  return true;
}

uint32_t CallModule::readValue(const ValueRef& r) {
  using namespace call_module;
  if (r.kind == ValueRef::Scalar) {
    // This mask is not stored but built from the run flag of each counter, so it cannot disagree
    // with bCntRun. Counters 0 and 2 running give 5.
    if (r.id == sCntEnableMask) {
      uint32_t mask = 0;
      for (int n = 0; n < count(kCountCounter); ++n)
        if (value(bCntRun, n)) mask |= 1u << n;
      return mask;
    }
    return scalars_[r.id];
  }
  return blocks_[r.id][r.ch];
}

void CallModule::writeValue(SimModule& m, const ValueRef& r, uint32_t v) {
  using namespace call_module;
  // The common path for writes from the private block, mapped registers and coils, so a setting
  // has the same effects whichever address reaches it. A negative last_ counts as time 0.
  const SimTime now = last_ < SimTime(0) ? SimTime(0) : last_;
  if (r.kind == ValueRef::Scalar) {
    switch (r.id) {
      // The reset items are commands: a nonzero write copies the present average into the history,
      // a zero does nothing, and neither is stored.
      case sAiResetHistAvgMax: if (v) scalar(sAiHistAvgMax) = scalar(sAiAvg); return;
      case sAiResetHistAvgMin: if (v) scalar(sAiHistAvgMin) = scalar(sAiAvg); return;
      // A master can clear an alarm status with 0 but cannot raise one; other values are ignored.
      case sAiAvgAlmStatHi: case sAiAvgAlmStatLow: if (!v) scalar(r.id) = 0; return;
      // Writing 0 also ends the trip. Clearing the status alone would leave tripped_ set.
      case sWdgStatus: scalar(sWdgStatus) = v; if (!v) tripped_ = false; return;
      case sCntEnableMask:
        for (int n = 0; n < count(kCountCounter); ++n) value(bCntRun, n) = (v >> n) & 1;
        return;
      case sAutoUpload: {
        scalar(sAutoUpload) = v ? 1 : 0;
        const int reg = scalarAddr(sAutoUpload);
        // The switch is mirrored into the holding register at the scalar's own address, and
        // controlReg is pointed at it. uploadData compares controlReg with that address to choose
        // the analog upload.
        m.holding[reg] = uint16_t(scalar(sAutoUpload));
        m.upload.controlReg = reg;
        return;
      }
      case sTempReset: renumberSensors(); return;
      case sDecimalPoint: scalar(r.id) = std::min<uint32_t>(v, 4); return;
      case sEnergyPerLSB: case sVoltRange: case sCurrRange:
        scalar(r.id) = v;
        // Run at once with the new ratio in place, so the energy values do not wait for the next
        // time step to follow the change.
        stepEnergy(now, now);
        return;
      default: scalar(r.id) = v; return;
    }
  }
  const int ch = r.ch;
  switch (r.id) {
    case bAiResetHistMax: if (v) value(bAiHistMax, ch) = value(bAiValue, ch); return;
    case bAiResetHistMin: if (v) value(bAiHistMin, ch) = value(bAiValue, ch); return;
    case bAiAlmStatHi: case bAiAlmStatLow: if (!v) value(r.id, ch) = 0; return;
    case bAiAlmClear: value(bAiAlmStatHi, ch) = value(bAiAlmStatLow, ch) = 0; return;
    // The count goes back to its configured initial value, not to 0, and the overflow flag is
    // cleared with it.
    case bDiCountClear: if (v) { value(bDiCount, ch) = value(bDiCountInit, ch); value(bDiOverflow, ch) = 0; } return;
    case bDiOverflow: case bDiLatch: if (!v) value(r.id, ch) = 0; return;
    case bDoState: writeDoState(ch, v != 0, now); return;
    case bDiReverse:
      value(bDiReverse, ch) = v;
      // The state is the raw level inverted when reverse is set: a high level with reverse 1 reads
      // 0. It is worked out here so that a read straight after the write already sees it.
      value(bDiState, ch) = (diLevel_[ch] != (v != 0)) ? 1 : 0;
      return;
    case bDoPulseCount:
      value(bDoPulseCount, ch) = v;
      // Writing the count is what starts the pulses, and it does so in mode 3; in other modes the
      // number is just stored.
      if (doMode(ch) == 3) startPulses(ch, now);
      return;
    case bDoPulseAdd:
      value(bDoPulseAdd, ch) = v;
      // Extends a counted pulse train that is still running: 5 left plus 3 gives 8. An idle or
      // continuous output keeps its count.
      if (v && do_[ch].pulsing && !do_[ch].continuous) value(bDoPulseCount, ch) += v;
      return;
    case bCntReset:
      if (v) { value(bCntValue, ch) = value(bCntInit, ch); value(bCntAlarmState, ch) = 0; }
      return;
    case bAoRange:
      value(bAoRange, ch) = v;
      // A code that was valid in the old range may lie outside the new one, so the codes are
      // checked right after the change.
      placeAoCodes(ch);
      return;
    case bEnergyClear:
      // phases_ has three entries, so the total's channel number must not index it. The energies
      // are cleared before stepEnergy runs, so that it works from the zeroed sums.
      if (v && ch < 3) phases_[ch].kwh = phases_[ch].kvarh = phases_[ch].kvah = 0;
      if (v == 1 && spec_->plainEnergies) clearPlainEnergies(m, *spec_->plainEnergies, ch);  // "write 1"
      stepEnergy(now, now);
      return;
    default: value(r.id, ch) = v; return;
  }
}

// A model whose ranges span codes of their own keeps a channel's codes inside its range.
void CallModule::placeAoCodes(int ch) {
  using namespace call_module;
  // Codes inside the span of the current range are kept; those outside become the span's zero
  // code, not the nearest limit. If no span is listed for the range, nothing changes.
  for (const AoCodeSpan& s : spec_->aoCodeSpans) {
    if (s.range != value(bAoRange, ch)) continue;
    for (int block : {bAoValue, bAoPowerOn, bAoSafe})
      if (value(block, ch) < s.low || value(block, ch) > s.high) value(block, ch) = s.zero;
    return;
  }
}

namespace {
namespace call_module {

constexpr uint32_t kZeroEnergy = 0x80000000u;  // energy codes are offset binary
// The low word is in the first register. setPair writes the same order, so the two must be changed
// together.
uint32_t pairAt(const SimModule& m, int reg) { return uint32_t(m.input[size_t(reg)]) | uint32_t(m.input[size_t(reg + 1)]) << 16; }
void setPair(SimModule& m, int reg, uint32_t code) {
  m.input[size_t(reg)] = uint16_t(code & 0xFFFF);
  m.input[size_t(reg + 1)] = uint16_t(code >> 16);
}
}  // namespace call_module
}  // namespace

void CallModule::clearPlainEnergies(SimModule& m, const qmrenergy::BlockLayout& layout, int ch) {
  using namespace call_module;
  // Clears the single phases first: either the one given by ch or, for kTotalPhase, each of them.
  // Totals are skipped here because the second loop derives them.
  for (int i = 0; i < layout.size; ++i) {
    const qmrenergy::BlockItem& item = layout.items[i];
    if (!qmrenergy::IsEnergy(item.quantity) || item.total) continue;
    for (int p = 0; p < layout.phases; ++p)
      if (ch == p || ch == kTotalPhase) setPair(m, item.reg(p), kZeroEnergy);
  }
  // A total is the sum of its phases.
  for (int i = 0; i < layout.size; ++i) {
    const qmrenergy::BlockItem& total = layout.items[i];
    if (!qmrenergy::IsEnergy(total.quantity) || !total.total) continue;
    const qmrenergy::BlockItem* phase = layout.find(total.quantity, false);
    int64_t sum = 0;
    // The offset is taken off before adding and put back once. Codes 0x80000005, 0x80000000 and
    // 0x80000007 sum to 12, which is stored as 0x8000000C. Without a matching phase item the sum
    // stays 0. Signed 64-bit arithmetic allows for negative energies.
    for (int p = 0; phase && p < layout.phases; ++p) sum += int64_t(pairAt(m, phase->reg(p))) - int64_t(kZeroEnergy);
    setPair(m, total.first, uint32_t(int64_t(kZeroEnergy) + sum));
  }
}

// ---- private block ----

uint16_t CallModule::privateWord(uint16_t a) {
  using namespace call_module;
  // Reads one register of the private block by trying its areas in turn; an address that belongs
  // to none of them reads 0.
  ValueRef r;
  int word = 0;
  if (a >= kSystem && a < kSystem + kSystemWords) return counts_[a - kSystem];
  if (locatePrivate(a, r, word)) return half(readValue(r), word);
  if (a >= kTestPara && a < kTestPara + kTestParaRegs) return testPara_[a - kTestPara];
  if (a >= kLedText && a < kLedText + kLedTextRegs) return ledText_[a - kLedText];
  if (a >= kCounterRecord && a < kCounterRecord + 64 * kCounterRecords) {
    // Counter records start 64 registers apart, but just the first 2 * kCounterFields registers of
    // each carry data. The rest read 0.
    const int n = (a - kCounterRecord) / 64, off = (a - kCounterRecord) % 64;
    if (off >= 2 * kCounterFields) return 0;
    const int f = off / 2;
    uint32_t v = records_[n][f];
    // Fields 10 and 11 show the live settings of the counter, and fields 13 to 18 are shared by
    // all counters through record 0. privateWrite picks its target by the same rule; change both
    // together, or a value would not read back.
    if (f == 10) v = value(bCntMax, n);
    if (f == 11) v = value(bCntInit, n);
    if (f >= 13 && f <= 18) v = records_[0][f];
    return half(v, off % 2);
  }
  if (a >= kSensorTable && a < kSensorTable + kMaxSensors * kSensorRecordRegs) {
    const int i = (a - kSensorTable) / kSensorRecordRegs, k = (a - kSensorTable) % kSensorRecordRegs;
    const uint8_t* rec = sensors_[i].rec;
    // A table entry reads 0xFFFF while its sensor is absent. The whole table does so while
    // numbering is under way, which a numberingUntil_ of 0 or more marks.
    if (!sensors_[i].present || numberingUntil_ >= SimTime(0)) return 0xFFFF;
    uint8_t lo = rec[2 * k], hi = rec[2 * k + 1];
    if (k == 2) {  // live temperature code, bytes 4..5
      // The first record byte is the sensor's number and indexes the temperatures, so they follow
      // the number and not the place in the table. A number out of range falls back to entry 0.
      const uint16_t code = sensorTemps_[rec[0] < kMaxSensors ? rec[0] : 0];
      lo = uint8_t(code);
      hi = uint8_t(code >> 8);
    }
    return uint16_t(lo | (hi << 8));
  }
  if (a >= kSensorTemps && a < kSensorTemps + kMaxSensors) return sensorTemps_[a - kSensorTemps];
  return 0;
}

uint8_t CallModule::privateWrite(SimModule& m, uint16_t start, uint16_t count, const uint16_t* v) {
  using namespace call_module;
  for (int i = 0; i < count;) {
    const uint16_t a = uint16_t(start + i);
    ValueRef r;
    int word = 0;
    if (locatePrivate(a, r, word)) {
      uint32_t val = readValue(r);
      // Both halves in this write: one change; else change the half written.
      if (word == 0 && i + 1 < count) {
        // Low word first: v = {1, 2} gives 0x00020001. Passing both halves on as one value also
        // runs the side effects once, where two half writes could start a pulse train twice.
        val = uint32_t(v[i]) | (uint32_t(v[i + 1]) << 16);
        i += 2;
      } else {
        val = withHalf(val, word, v[i]);
        i += 1;
      }
      writeValue(m, r, val);
      continue;
    }
    if (a >= kTestPara && a < kTestPara + kTestParaRegs) testPara_[a - kTestPara] = v[i];
    else if (a >= kLedText && a < kLedText + kLedTextRegs) ledText_[a - kLedText] = v[i];
    else if (a >= kCounterRecord && a < kCounterRecord + 64 * kCounterRecords) {
      const int n = (a - kCounterRecord) / 64, off = (a - kCounterRecord) % 64;
      if (off < 2 * kCounterFields) {
        const int f = off / 2;
        // The same choice of storage as in privateWord. These fields are set directly, one half at
        // a time, without going through writeValue.
        uint32_t& dst = f == 10 ? value(bCntMax, n) : f == 11 ? value(bCntInit, n)
                       : (f >= 13 && f <= 18) ? records_[0][f] : records_[n][f];
        dst = withHalf(dst, off % 2, v[i]);
      }
    } else if (a == kSensorNumbering + kSensorNumberingRegs - 1 && v[i]) {
      // Numbering starts when the last register of its block is written with a nonzero value. The
      // registers before it are gathered from this same write; those that lie before its start
      // count as 0.
      uint16_t w[kSensorNumberingRegs];
      for (int k = 0; k < kSensorNumberingRegs - 1; ++k) {
        const int src = int(a) - (kSensorNumberingRegs - 1) + k - start;
        w[k] = src >= 0 ? v[src] : 0;
      }
      numberSensor(w, m.now());
    } else if (a == kSensorLoad + kSensorLoadRegs - 1 && i >= kSensorLoadRegs - 1) {
      // The guard above makes sure the whole load record is in this write, so stepping back from v
      // + i stays inside the array. A failed load ends the write with 3, and later registers are
      // not handled.
      if (!loadSensor(v + i - (kSensorLoadRegs - 1))) return 3;  // no such number
    }
    ++i;
  }
  return 0;
}

// ---- Modbus side ----

uint8_t CallModule::readRegs(SimModule& m, Table t, uint16_t start, uint16_t count, uint16_t* out) {
  using namespace call_module;
  // Refusal is tested first, so that it also holds for registers inside the private block.
  if (t == Table::Holding && refuses(start, count)) return 2;
  if (t == Table::Holding && privateRange(start, count)) {
    for (int i = 0; i < count; ++i) out[i] = privateWord(uint16_t(start + i));
    return 0;
  }
  if (liveSensorRegs(t, start, count)) {  // the live temperatures of sensor numbers 0..3
    for (int i = 0; i < count; ++i) out[i] = sensorTemps_[start + i - sensorBus_->liveRegister];
    return 0;
  }
  for (int i = 0; i < count; ++i) {
    const MapRun* r = registerRun(*spec_, t, start + i);
    if (!r) continue;
    if (r->shape == MapRun::Converted) {
      out[i] = convertedWord(m, *r, start + i);
    } else if (r->shape == MapRun::Text) {
      out[i] = textWord(*r, start + i);
    } else if (r->shape == MapRun::Mask) {
      uint16_t bits = 0;
      // Bit b stands for channel firstCh + b: with firstCh 8, bit 0 is channel 8. The loop stops
      // at N, so bits without a channel read 0.
      for (int b = 0; b < 16 && r->firstCh + b < N; ++b)
        if (value(r->id, r->firstCh + b)) bits |= uint16_t(1u << b);
      out[i] = bits;
    } else {
      // In a two-register run, offset 3 is item 1 after firstCh, and lowOrHigh then picks the half
      // of it.
      const int item = r->firstCh + (start + i - r->start) / r->regs;
      out[i] = half(readValue({r->kind, r->id, item}), lowOrHigh(*r, start + i));
    }
  }
  return 0;
}

// Register a of a Converted run: 16-bit words, or the 32-bit value's wire bytes in the byte order.
uint16_t CallModule::convertedWord(const SimModule& m, const MapRun& r, int a) {
  // Three holding registers in a row, starting at the run's settings address, choose the format.
  // They are read on each access, so a change applies to the next read.
  const uint16_t mode = m.holding[r.settings], type = m.holding[r.settings + 1u], order = m.holding[r.settings + 2u];
  const int off = a - r.start;
  // Half of full scale, rounded: 65535 gives 32768. Subtracting it turns an unsigned code into a
  // signed one, so that mid-scale reads 0.
  const int32_t half = int32_t(aiFull_ / 2 + 0.5);
  // One register per channel here, so the run's registers past r.count have no channel and read 0.
  // The 32-bit formats below use two registers per channel.
  if (mode == 0 || type < 2) {
    if (off >= r.count) return 0;
    const uint32_t code = value(r.id, off);
    return mode != 0 && type == 1 ? uint16_t(int16_t(int32_t(code) - half)) : uint16_t(code);
  }
  const uint32_t code = value(r.id, off / 2);
  uint32_t v = code;
  if (type == 3) v = uint32_t(int32_t(code) - half);
  if (type == 4) {
    const float f = float(code);
    std::memcpy(&v, &f, sizeof v);
  }
  const uint8_t x[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};  // most significant first
  // Wire bytes b0..b3 that the order assembles into x: 0 b0b1b2b3, 1 b3b2b1b0, 2 b1b0b3b2, 3 b2b3b0b1.
  static constexpr int kWire[4][4] = {{0, 1, 2, 3}, {3, 2, 1, 0}, {1, 0, 3, 2}, {2, 3, 0, 1}};
  const int* at = kWire[order < 4 ? order : 0];
  uint8_t b[4];
  // Example with type 4, order 2 and code 1: the float 1.0 is 3F 80 00 00, the bytes go out as 80
  // 3F 00 00, and the registers read 0x803F and 0x0000. An order above 3 is treated as 0.
  for (int i = 0; i < 4; ++i) b[at[i]] = x[i];
  return off % 2 == 0 ? uint16_t(b[0] << 8 | b[1]) : uint16_t(b[2] << 8 | b[3]);
}

// Register a of a Text run: two bytes of the channel's unit, high byte first, zero past its end.
uint16_t CallModule::textWord(const MapRun& r, int a) const {
  const int off = a - r.start;
  const std::string& text = units_[off / r.regs];
  const size_t at = size_t(2 * (off % r.regs));
  // Reading past the end gives zeros, so a short unit is padded: "V" reads 0x5600, then 0.
  auto byte = [&](size_t i) { return i < text.size() ? uint8_t(text[i]) : uint8_t(0); };
  return uint16_t(byte(at) << 8 | byte(at + 1));
}

uint8_t CallModule::readBits(SimModule& m, Table t, uint16_t start, uint16_t count, uint8_t* out) {
  for (int i = 0; i < count; ++i) {
    const int a = start + i;
    // Set before the search, so a bit that no run maps reads 0 and not whatever the buffer held.
    out[i] = 0;
    for (const auto& r : spec_->map)
      if (r.table == t && r.shape == MapRun::Bits && a >= r.start && a < r.start + r.count) {
        out[i] = readValue({r.kind, r.id, a - r.start}) ? 1 : 0;
        break;
      }
  }
  return 0;
}

uint8_t CallModule::writeRegs(SimModule& m, uint16_t start, uint16_t count, const uint16_t* v) {
  using namespace call_module;
  if (refuses(start, count)) return 2;
  if (privateRange(start, count)) {
    // The whole range is checked before anything is written, so one read-only register in the
    // middle leaves the private block unchanged.
    for (int i = 0; i < count; ++i) {
      ValueRef r;
      int word = 0;
      const uint16_t a = uint16_t(start + i);
      if ((a >= kSystem && a < kSystem + kSystemWords) || (locatePrivate(a, r, word) && readOnly(r))) return 2;
    }
    return privateWrite(m, start, count, v);
  }
  for (int i = 0; i < count;) {
    const int a = start + i;
    const MapRun* r = registerRun(*spec_, Table::Holding, a);
    if (!r) {
      ++i;
      continue;
    }
    if (r->shape == MapRun::Mask) {
      // Zero bits are written as well: the value 5 sets the first and third channels of the run
      // and clears the others it covers. Each bit goes through writeValue and has the effects of a
      // single write.
      for (int b = 0; b < 16 && r->firstCh + b < N; ++b)
        writeValue(m, {ValueRef::Block, r->id, r->firstCh + b}, (v[i] >> b) & 1);
      ++i;
      continue;
    }
    const ValueRef ref{r->kind, r->id, r->firstCh + (a - r->start) / r->regs};
    if (readOnly(ref)) return 2;
    if (r->regs == 1) {
      writeValue(m, ref, v[i++]);
      continue;
    }
    // Both halves in this write: one change; else change the half written.
    const bool both = (a - r->start) % 2 == 0 && i + 1 < count;
    // Starts from the stored value, so a lone half keeps the other one. For a HighFirst run, v =
    // {1, 2} gives 0x00010002; for a low-first run, 0x00020001.
    uint32_t val = withHalf(readValue(ref), lowOrHigh(*r, a), v[i]);
    if (both) val = withHalf(val, lowOrHigh(*r, a + 1), v[i + 1]);
    i += both ? 2 : 1;
    writeValue(m, ref, val);
  }
  return 0;
}

uint8_t CallModule::writeBits(SimModule& m, uint16_t start, uint16_t count, const uint8_t* v) {
  using namespace call_module;
  for (int i = 0; i < count; ++i) {
    const int a = start + i;
    for (const auto& r : spec_->map)
      if (r.table == Table::Coil && r.shape == MapRun::Bits && a >= r.start && a < r.start + r.count) {
        const ValueRef ref{r.kind, r.id, a - r.start};
        if (readOnly(ref)) return 2;
        // Any nonzero input counts as on and is passed as 1. Coils share writeValue with the
        // registers, so switching an output here has the same effect as writing its value there.
        writeValue(m, ref, v[i] ? 1 : 0);
        break;
      }
  }
  return 0;
}

}  // namespace sim

// Every module answers the named calls; models with a map of their own also answer there.
SIM_REGISTER_BEHAVIOUR(named_calls, [](const sim::ModuleConfig&) { return true; },
                       [](const sim::ModuleConfig& c) { return std::make_unique<sim::CallModule>(c); });
