#include "sim/models/ModelMaps.h"

#include "protocol/CallMap.h"

#include <utility>

namespace sim {
namespace {
namespace model_maps {

using namespace qmrmap;
constexpr auto B = ValueRef::Block;
constexpr auto S = ValueRef::Scalar;

// A setting the module reports through FC 04 and takes through FC 06/16, at the same addresses.
MapRun inputAndHolding(uint16_t start, uint16_t count, ValueRef::Kind kind, int id) {
  return {.table = Table::Holding, .start = start, .count = count, .kind = kind, .id = id, .alsoInput = true};
}

}  // namespace model_maps
}  // namespace

// Eight-channel analog input with averaging, history and alarms.
std::vector<MapRun> eightChannelAiMap() {
  using namespace model_maps;
  return {
      {Table::Input, 0, 8, B, bAiValue},
      {Table::Input, 256, 8, B, bAiValue},
      {Table::Input, 65, 1, S, sAiAvg},
      {Table::Holding, 135, 1, S, sAiTransformMode},
      {Table::Holding, 136, 8, B, bAiRange},
      {Table::Holding, 220, 1, B, bAiEnable, MapRun::Mask, 1, 0},
      {Table::Holding, 221, 1, B, bAiEnable, MapRun::Mask, 1, 16},
      {Table::Input, 225, 8, B, bAiHistMax},
      {Table::Input, 290, 1, S, sAiHistAvgMax},
      {Table::Input, 292, 8, B, bAiHistMin},
      {Table::Input, 357, 1, S, sAiHistAvgMin},
      {Table::Holding, 359, 8, B, bAiAlmValHi},
      {Table::Holding, 424, 8, B, bAiAlmValLow},
      {Table::Holding, 513, 1, S, sSafeMode},
      {Table::Holding, 514, 1, S, sSafeTime},
      inputAndHolding(522, 8, B, bAiAlmModeHi),
      inputAndHolding(587, 8, B, bAiAlmModeLow),
      inputAndHolding(652, 1, S, sAiAvgAlmValHi),
      inputAndHolding(653, 1, S, sAiAvgAlmValLow),
      inputAndHolding(655, 1, S, sAiAvgAlmModeHi),
      inputAndHolding(656, 1, S, sAiAvgAlmModeLow),
      {Table::Coil, 915, 8, B, bAiAlmStatHi, MapRun::Bits},
      {Table::Coil, 980, 1, S, sAiAvgAlmStatHi, MapRun::Bits},
      {Table::Coil, 982, 8, B, bAiAlmStatLow, MapRun::Bits},
      {Table::Coil, 1047, 1, S, sAiAvgAlmStatLow, MapRun::Bits},
      {Table::Coil, 1049, 8, B, bAiAvgEnable, MapRun::Bits},
      {Table::Coil, 1114, 8, B, bAiResetHistMax, MapRun::Bits},
      {Table::Coil, 1179, 1, S, sAiResetHistAvgMax, MapRun::Bits},
      {Table::Coil, 1181, 8, B, bAiResetHistMin, MapRun::Bits},
      {Table::Coil, 1246, 1, S, sAiResetHistAvgMin, MapRun::Bits},
  };
}

namespace {
namespace model_maps {

// Sixteen-output module with per-channel modes 1..4 and times in 0.1 ms (32-bit, low-order first).
std::vector<MapRun> sixteenOutputMap() {
  return {
      {Table::Coil, 0, 16, B, bDoState, MapRun::Bits},
      {Table::Holding, 513, 1, S, sSafeMode},
      {Table::Holding, 576, 1, S, sSafeTime},
      {Table::Holding, 1000, 16, B, bDoMode},
      {Table::Holding, 1064, 16, B, bDoWidthHigh, MapRun::Regs, 2},
      {Table::Holding, 1128, 16, B, bDoWidthLow, MapRun::Regs, 2},
      {Table::Holding, 1192, 16, B, bDoPulseCount, MapRun::Regs, 2},
      {Table::Holding, 1256, 16, B, bDoDelayLH, MapRun::Regs, 2},
      {Table::Holding, 1320, 16, B, bDoDelayHL, MapRun::Regs, 2},
      {Table::Holding, 1384, 16, B, bDoPulseAdd, MapRun::Regs, 2},
  };
}

// Thirty-two outputs whose delays (0.1 ms) are 32-bit values, high-order register first.
std::vector<MapRun> thirtyTwoOutputMap() {
  return {
      {.table = Table::Holding, .start = 2762, .count = 32, .kind = B, .id = bDoDelayLH, .regs = 2,
       .order = MapRun::HighFirst},
      {.table = Table::Holding, .start = 2891, .count = 32, .kind = B, .id = bDoDelayHL, .regs = 2,
       .order = MapRun::HighFirst},
  };
}

// Linkage modules with two or four inputs and outputs: the master/slave word of the dual-machine
// linkage modes at 8087, reported through FC 04 and taken through FC 06/16.
constexpr uint16_t kDualModeRegister = 8087;
std::vector<MapRun> linkageMap() {
  // Jog, flash-closing and flash-break delays (ms): 32-bit, low-order first, read through FC 04.
  auto delays = [](uint16_t start, int id) {
    MapRun r = inputAndHolding(start, kMaxChannels, B, id);
    r.regs = 2;
    return r;
  };
  return {inputAndHolding(kDualModeRegister, 1, S, sDoDualMode), delays(7700, bDoJogDelay),
          delays(7829, bDoFlashCloseDelay), delays(7958, bDoFlashBreakDelay)};
}

// Analog inputs whose range codes are also holding registers from `start`, one per channel.
std::vector<MapRun> rangeRegisterMap(uint16_t start) { return {{Table::Holding, start, 16, B, bAiRange}}; }

// Analog outputs addressed per channel: output codes, ranges, power-on and safe codes, the
// safe-communication time and, where the model has one, its mode.
struct AoRegisters {
  uint16_t output, range, powerOn, safe, safeTime;
  int safeModeReg;  // -1: none
};
std::vector<MapRun> analogOutputMap(const AoRegisters& r, uint16_t channels) {
  std::vector<MapRun> v = {
      {Table::Holding, r.output, channels, B, bAoValue},
      {Table::Holding, r.range, channels, B, bAoRange},
      {Table::Holding, r.powerOn, channels, B, bAoPowerOn},
      {Table::Holding, r.safe, channels, B, bAoSafe},
      {Table::Holding, r.safeTime, 1, S, sSafeTime},
  };
  if (r.safeModeReg >= 0) v.push_back({Table::Holding, uint16_t(r.safeModeReg), 1, S, sSafeMode});
  return v;
}

// Seven-channel power module's settings: transform mode, voltage and current ranges, sampling
// period (10 ms units), safe-communication mode and time.
std::vector<MapRun> powerModuleSettingsMap() {
  return {
      {Table::Holding, 135, 1, S, sAiTransformMode},
      {Table::Holding, 136, 1, S, sVoltRange},
      {Table::Holding, 137, 1, S, sCurrRange},
      {Table::Holding, 262, 1, S, sSampleRate},
      {Table::Holding, 513, 1, S, sSafeMode},
      {Table::Holding, 514, 1, S, sSafeTime},
      // codes of the voltages, currents and powers; forward then reverse energies, low word first
      {Table::Input, 0, 21, B, bAiValue},
      {Table::Input, 21, 14, B, bEnergy, MapRun::Regs, 2},
  };
}

// Frequency input: the frequency (0.1 Hz) moves as analog input 0; input range limits in Hz and
// the output range code.
std::vector<MapRun> frequencyInputMap() {
  return {
      inputAndHolding(0, 1, B, bAiValue),
      {Table::Holding, 169, 1, B, bCntMax},
      {Table::Holding, 202, 1, B, bCntMin},
      {Table::Holding, 268, 1, B, bAoRange},
  };
}

// Register-level AI module of the live AI list and its batch lists: ranges, the enable word
// (channels 16..31 in the second register), one alarm mode and two limits per channel, and
// alarm clear coils. The conversion settings (5100..5104) are plain holding registers.
struct AiListRegisters {
  uint16_t range, alarmMode, alarmUpper, alarmLower, clearCoil;
  uint16_t channels;  // the blocks must not overlap
};
std::vector<MapRun> aiListMap(const AiListRegisters& r) {
  return {
      {Table::Holding, r.range, r.channels, B, bAiRange},
      {Table::Holding, 220, 1, B, bAiEnable, MapRun::Mask, 1, 0},
      {Table::Holding, 221, 1, B, bAiEnable, MapRun::Mask, 1, 16},
      {Table::Holding, r.alarmMode, r.channels, B, bAiAlmModeHi},
      {Table::Holding, r.alarmUpper, r.channels, B, bAiAlmValHi},
      {Table::Holding, r.alarmLower, r.channels, B, bAiAlmValLow},
      {Table::Coil, r.clearCoil, r.channels, B, bAiAlmClear, MapRun::Bits},
  };
}

// The four- and six-input modules with relays: the AI list's blocks (ranges and the enable word also
// through FC 04), the data by the conversion settings at 5100.., eight bytes of unit text per
// channel from input 7000, the safe time at 576, alarm states as discretes from 400, relays as
// coils from 16 and digital inputs as discretes from 0.
std::vector<MapRun> aiSwitch339Map() {
  std::vector<MapRun> v = aiListMap({.range = 200, .alarmMode = 600, .alarmUpper = 289, .alarmLower = 306,
                                     .clearCoil = 400, .channels = 16});
  v[0].alsoInput = true;  // ranges
  v[1].alsoInput = true;  // enable word
  const std::vector<MapRun> more = {
      {.table = Table::Input, .start = 0, .count = 6, .kind = B, .id = bAiValue, .shape = MapRun::Converted,
       .settings = 5100},
      {.table = Table::Input, .start = 7000, .count = 6, .kind = B, .id = bAiValue, .shape = MapRun::Text, .regs = 4},
      {Table::Holding, 576, 1, S, sSafeTime},
      {Table::Discrete, 400, 16, B, bAiAlmStatHi, MapRun::Bits},
      {Table::Coil, 16, 6, B, bDoState, MapRun::Bits},
      {Table::Discrete, 0, 4, B, bDiState, MapRun::Bits}};
  v.insert(v.end(), more.begin(), more.end());
  return v;
}

// Register-level analog outputs of the AI/AO modules: output codes, power-on and safe codes,
// ranges and (where the model has them) slope indices, one holding register per channel, also
// reported through FC 04.
std::vector<MapRun> aiAoOutputs(uint16_t channels, bool slope) {
  std::vector<MapRun> v = {inputAndHolding(791, channels, B, bAoValue), inputAndHolding(856, channels, B, bAoPowerOn),
                           inputAndHolding(921, channels, B, bAoSafe), inputAndHolding(986, channels, B, bAoRange)};
  if (slope) v.push_back(inputAndHolding(1051, channels, B, bAoSlope));
  return v;
}

// The AI list's blocks (the ranges also through FC 04) with the codes at input 0 and the alarm states
// as discretes from 915, and two outputs without slopes.
std::vector<MapRun> aiAo3518Map() {
  std::vector<MapRun> v = aiListMap({.range = 136, .alarmMode = 522, .alarmUpper = 359, .alarmLower = 424,
                                     .clearCoil = 1378, .channels = 32});
  v[0].alsoInput = true;  // ranges
  v.push_back({Table::Input, 0, 32, B, bAiValue});
  v.push_back({Table::Discrete, 915, 32, B, bAiAlmStatHi, MapRun::Bits});
  for (const MapRun& r : aiAoOutputs(2, false)) v.push_back(r);
  return v;
}

// Eight inputs (ranges and the enable word also through FC 04) and two outputs with slopes; the
// data by the conversion settings at 5100.. (the limits from 5457 are plain holding registers)
// and the watchdog time at 514.
std::vector<MapRun> aiAo344Map() {
  MapRun enable = {Table::Holding, 220, 1, B, bAiEnable, MapRun::Mask, 1, 0};
  enable.alsoInput = true;
  std::vector<MapRun> v = {{.table = Table::Input, .start = 0, .count = 8, .kind = B, .id = bAiValue,
                            .shape = MapRun::Converted, .settings = 5100},
                           inputAndHolding(136, 8, B, bAiRange), enable, {Table::Holding, 514, 1, S, sSafeTime}};
  for (const MapRun& r : aiAoOutputs(2, true)) v.push_back(r);
  return v;
}

// Register-level AI modules read through their own registers: the data by the conversion settings
// at 5100.. (plain holding registers, as are the limits from 5457 and the line resistance at 5008),
// ranges and the enable word reported as inputs and taken as holding registers, the watchdog time,
// status discretes (1 = reading invalid) and unitRegs registers of unit text per channel.
std::vector<MapRun> registerLevelAiMap(int unitRegs = 2) {
  return {
      {.table = Table::Input, .start = 0, .count = 16, .kind = B, .id = bAiValue, .shape = MapRun::Converted,
       .settings = 5100},
      inputAndHolding(136, 16, B, bAiRange),
      {.table = Table::Holding, .start = 220, .count = 1, .kind = B, .id = bAiEnable, .shape = MapRun::Mask,
       .alsoInput = true},
      {Table::Holding, 514, 1, S, sSafeTime},
      {Table::Discrete, 200, 16, B, bAiBurnout, MapRun::Bits},
      {.table = Table::Input, .start = 7000, .count = 8, .kind = B, .id = bAiValue, .shape = MapRun::Text,
       .regs = unitRegs},
  };
}

// NTC inputs: codes at input 0, status discretes 200.. (1 = invalid), the conversion mode at
// holding 508; the B value (3020) and the nominal resistance (3021..3022) are plain registers.
std::vector<MapRun> ntcMap() {
  return {{Table::Input, 0, 8, B, bAiValue},
          {Table::Discrete, 200, 8, B, bAiBurnout, MapRun::Bits},
          {Table::Holding, 508, 1, S, sAiTransformMode}};
}

// Seven-channel RTD inputs: transform mode at holding 135, codes at input 0 and the break flags
// as discretes from 0 (the register-addressed reads).
std::vector<MapRun> rtdInputsMap() {
  return {{Table::Holding, 135, 1, S, sAiTransformMode},
          {Table::Input, 0, 8, B, bAiValue},
          {Table::Discrete, 0, 8, B, bAiBurnout, MapRun::Bits}};
}

// Sixteen thermocouple inputs: one range for all channels at holding 200, the enables at 220, the
// transform mode at 135, the ADC rate at 506, the safe time at 576, the cold-junction calibration at
// 287 (signed tenths), the ambient as a float at 5000 and at input 399 as tenths plus 400; codes at
// input 0, burn-out flags as coils from 0.
std::vector<MapRun> thermocoupleMap(uint16_t channels) {
  return {{Table::Input, 0, channels, B, bAiValue},
          {Table::Coil, 0, channels, B, bAiBurnout, MapRun::Bits},
          {Table::Holding, 135, 1, S, sAiTransformMode},
          {Table::Holding, 200, 1, B, bAiRange},
          {Table::Holding, 220, 1, B, bAiEnable, MapRun::Mask, 1, 0},
          {Table::Holding, 287, 1, S, sAdjustTemp},
          {Table::Holding, 506, 1, S, sSampleRate},
          {Table::Holding, 576, 1, S, sSafeTime},
          {Table::Holding, 5000, 1, S, sEnvTemp, MapRun::Regs, 2},
          {Table::Input, 399, 1, S, sCJTemp}};
}

// Appends the runs of b to a.
std::vector<MapRun> joined(std::vector<MapRun> a, const std::vector<MapRun>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Raw-register AI with history maximum and minimum laid out as the data.
std::vector<MapRun> registerLevelHistoryMap() {
  std::vector<MapRun> v = registerLevelAiMap();
  for (auto [start, id] : {std::pair<uint16_t, int>{225, bAiHistMax}, {292, bAiHistMin}})
    v.push_back({.table = Table::Input, .start = start, .count = 8, .kind = B, .id = id, .shape = MapRun::Converted,
                 .settings = 5100});
  return v;
}

// Twenty-four- and thirty-two-channel history inputs: the enables of channels 16 and up are the bits
// of holding 221 as well as the named call's.
std::vector<MapRun> highEnablesMap() { return {{Table::Holding, 221, 1, B, bAiEnable, MapRun::Mask, 1, 16}}; }

// One row per model family; fields not named keep the generic model's values.
std::vector<ModelSpec> makeSpecs() {
  std::vector<ModelSpec> v = {
      {.name = "analog inputs, ranges at holding 200", .prefixes = {"QMR-3908HB", "QMR-3908HF"},
       .map = rangeRegisterMap(200), .aiRanges = {8, 73, 77, 7}},
      {.name = "analog inputs, ranges at holding 136", .prefixes = {"QMR-3457"},
       .map = joined(rangeRegisterMap(136), ntcMap()), .aiRanges = {144}},  // NTC10K
      {.name = "register-level AI with alarms, ranges at 136", .prefixes = {"QMR-3518"}, .map = aiAo3518Map()},
      // Twelve-bit codes; channels without a range of their own cycle through the module's four ranges.
      {.name = "eight AI and two AO, register level", .prefixes = {"QMR-344E"}, .map = aiAo344Map(), .aiFull = 4095,
       .aiRanges = {13, 130, 11, 12}},
      // Twelve-bit codes; channels without a range of their own cycle through the module's five ranges.
      {.name = "register-level AI with alarms, ranges at 200", .prefixes = {"QMR-339D-A", "QMR-339D-K"},
       .map = aiSwitch339Map(), .aiFull = 4095, .aiRanges = {13, 130, 15, 11, 12}},
      {.name = "sixteen-output module, register level", .prefixes = {"QMR-3469"}, .map = sixteenOutputMap(),
       .doModeOrigin = 1, .doTimeUs = 100},
      // Output modes 1 immediate, 2 low-to-high delay, 3 high-to-low delay.
      {.name = "thirty-two outputs, delays high-order first", .prefixes = {"QMR-35642"}, .map = thirtyTwoOutputMap(),
       .doModeOrigin = 1, .doTimeUs = 100},
      {.name = "linkage DI/DO, extended output modes 0 and 5..12", .prefixes = {"QMR-3877D", "QMR-3387D"},
       .map = linkageMap()},
      // Four 12-bit inputs, one DI (1 input, 2/3 latches, 4 counter, 5 frequency), one DO; times in 0.1 ms.
      {.name = "single input and output, modes from 1", .prefixes = {"QMR-3437"}, .doModeOrigin = 1,
       .diModeOrigin = 1, .diModeOrder = {0, 2, 3, 1, 4}, .doTimeUs = 100, .aiFull = 4095, .aiRanges = {13},
       .aiChannels = 4, .diChannels = 1, .doChannels = 1},
      {.name = "thermocouple inputs reporting ambient + 40", .prefixes = {"QMR-3481", "QMR-3341"},
       .ambientOffset = 40, .aiRanges = {112}},  // K type
      // K/B factors in plain holding registers 5200.., the secondary calibration switch at 5100, the
      // cold junction at input 399 (signed, 0.1 degree).
      {.name = "thermocouple inputs, K/B factors, cold junction at input 399", .prefixes = {"QMR-3444", "QMR-3721"},
       .map = {{Table::Input, 399, 1, S, sCJTemp}}, .aiRanges = {17}},

      // Timer-polled analog inputs: the range each model starts in.
      {.name = "RTD inputs, Pt100 -200..600", .prefixes = {"QMR-3374", "QMR-3956", "QMR-3909", "QMR-3209"},
       .aiRanges = {32}},
      {.name = "current inputs -50..50 A", .prefixes = {"QMR-3741"}, .aiRanges = {135}},
      {.name = "current and voltage inputs, even and odd", .prefixes = {"QMR-3672AH"}, .aiRanges = {133, 131}},
      {.name = "electrical quantity 4..20 mA", .prefixes = {"QMR-3385"}, .aiRanges = {12}},
      {.name = "thermocouple K", .prefixes = {"QMR-3636", "QMR-3578"}, .aiRanges = {17}},
      // One-channel input: the HV variant -20..20 mV, the HC 12-bit 0..20 mA.
      {.name = "one-channel millivolt input", .prefixes = {"QMR-3575H"}, .aiRanges = {129}},
      {.name = "one-channel current input, 12-bit codes", .prefixes = {"QMR-3575HC"}, .aiFull = 4095,
       .aiRanges = {11}},
      // History-value inputs: the range each channel starts in (even and odd channels differ).
      {.name = "history inputs, 4..20 mA", .prefixes = {"QMR-3362AC"}, .aiRanges = {12}},
      {.name = "history inputs, 0..5 V and -10..10 V", .prefixes = {"QMR-3362AV"}, .aiRanges = {13, 9}},
      {.name = "history inputs, -500..500 mV and 0..5 V", .prefixes = {"QMR-3362L"}, .aiRanges = {5, 13}},
      {.name = "history inputs, 0..500 mV and -50..50 mV", .prefixes = {"QMR-3362M"}, .aiRanges = {107, 2}},
      // Timer-polled input pages with suffix variants: the variants' own counts and scales.
      {.name = "inputs 0..10 V", .prefixes = {"QMR-3362", "QMR-3204", "QMR-3104"}, .aiRanges = {14}},
      {.name = "four inputs 0..10 V and four digital inputs", .prefixes = {"QMR-3362AH", "QMR-3204AH"},
       .aiRanges = {14}, .aiChannels = 4, .diChannels = 4},
      {.name = "eight current and four voltage inputs", .prefixes = {"QMR-3362S", "QMR-3204S"}, .aiRanges = {14},
       .aiChannels = 12},
      {.name = "grounding-mode inputs -10..10 V", .prefixes = {"QMR-3289"}, .aiRanges = {9}},
      {.name = "grounding-mode inputs, 12-bit codes", .prefixes = {"QMR-3289BH"}, .aiFull = 4095, .aiRanges = {9}},

      {.name = "six analog outputs, registers from 0", .prefixes = {"QMR-3201"},
       .map = analogOutputMap(
           {.output = 0, .range = 200, .powerOn = 541, .safe = 547, .safeTime = 576, .safeModeReg = -1}, 6)},
      {.name = "analog outputs from 791, safe mode 513", .prefixes = {"QMR-3905", "QMR-3981"},
       .map = analogOutputMap(
           {.output = 791, .range = 986, .powerOn = 856, .safe = 921, .safeTime = 514, .safeModeReg = 513}, 16)},
      // -10..10 V over codes 1..4095 with 0 V at 2048, 0..20 mA over 2048..4095, 4..20 mA over 2457..4094.
      {.name = "four outputs placing each range at codes of its own", .prefixes = {"QMR-3928"},
       .aoRanges = {11}, .aoCodeSpans = {{9, 1, 4095, 2048}, {11, 2048, 4095, 2048}, {12, 2457, 4094, 2457}}},
      {.name = "four voltage outputs, their ranges also at 272", .prefixes = {"QMR-3353V"},
       .map = {{Table::Holding, 272, 4, B, bAoRange}}, .aoRanges = {9, 8, 14, 13}},
      {.name = "four current outputs 0..20 mA", .prefixes = {"QMR-3353C"}, .aoRanges = {11}},
      {.name = "seven-channel power module settings", .prefixes = {"QMR-3672AC", "QMR-3672DC"},
       .map = powerModuleSettingsMap(), .aiChannels = 21},

      // Configurable eight-channel inputs: the QMR-3639PA reads its safe time, ranges and codes at
      // registers of its own; the QMR-3639PL and its variants only the codes (the BH is 12-bit).
      {.name = "eight inputs, safe time 514, ranges 102, codes 0", .prefixes = {"QMR-3639PA"},
       .map = {{Table::Holding, 514, 1, S, sSafeTime},
               {Table::Holding, 102, 8, B, bAiRange},
               {Table::Input, 0, 8, B, bAiValue}},
       .aiRanges = {143}},
      {.name = "eight inputs, codes at input 0", .prefixes = {"QMR-3639PL", "QMR-3639AH"},
       .map = {{Table::Input, 0, 8, B, bAiValue}}, .aiRanges = {9}},
      {.name = "eight inputs, 12-bit codes at input 0", .prefixes = {"QMR-3639BH"},
       .map = {{Table::Input, 0, 8, B, bAiValue}}, .aiFull = 4095, .aiRanges = {9}},
      {.name = "eight inputs -5..5 V", .prefixes = {"QMR-3204S2"}, .aiRanges = {8}},
      {.name = "four or eight inputs -10..10 V", .prefixes = {"QMR-3639"}, .aiRanges = {9}},
      {.name = "current and voltage outputs, 0..20 mA and 0..10 V", .prefixes = {"QMR-3631", "QMR-3357"}, .aoRanges = {11, 14}},

      {.name = "frequency input, output 0..20 mA", .prefixes = {"R6352I"}, .map = frequencyInputMap(), .aoRanges = {11}},
      // Eight mains inputs and six digital inputs as discretes 0..13, the safe-communication time at 0x202.
      {.name = "mains status and inputs", .prefixes = {"QMR-3170DA"},
       .map = {{Table::Discrete, 0, 14, B, bDiState, MapRun::Bits}, {Table::Holding, 0x202, 1, S, sSafeTime}},
       .diChannels = 14},

      // Register-level AI: the map is the family's; the models differ in the range they start in and in
      // their full-scale code (the sixteen-channel ones are twelve-bit).
      {.name = "register-level AI QMR-3104M", .prefixes = {"QMR-3104M"}, .map = registerLevelAiMap(), .aiFull = 4095,
       .aiRanges = {12}},
      {.name = "register-level AI QMR-37BB", .prefixes = {"QMR-37BB"}, .map = registerLevelAiMap(), .aiFull = 4095,
       .aiRanges = {12}},
      {.name = "register-level AI QMR-3362H", .prefixes = {"QMR-3362H"}, .map = registerLevelAiMap(), .aiRanges = {6}},
      {.name = "register-level AI QMR-3457R", .prefixes = {"QMR-3457R"}, .map = registerLevelAiMap(),
       .aiRanges = {153}},
      {.name = "register-level AI QMR-3914", .prefixes = {"QMR-3914"}, .map = registerLevelAiMap(), .aiRanges = {32}},
      // Eight-channel register-map inputs: two unit characters per channel (one register) on the KS.
      {.name = "register-level AI QMR-3790", .prefixes = {"QMR-3790"}, .map = registerLevelAiMap(), .aiRanges = {6}},
      {.name = "register-level AI QMR-3769KS", .prefixes = {"QMR-3769KS"}, .map = registerLevelAiMap(1),
       .aiRanges = {13}},
      // Raw-register eight-channel inputs: history laid out as the data (3362P), eight bytes of unit text
      // per channel and twelve-bit codes (3449B, 3449S2).
      {.name = "raw-register AI with history QMR-3362P", .prefixes = {"QMR-3362P"}, .map = registerLevelHistoryMap(),
       .aiRanges = {14}},
      {.name = "raw-register twelve-bit AI QMR-3449B", .prefixes = {"QMR-3449B"}, .map = registerLevelAiMap(4),
       .aiFull = 4095, .aiRanges = {13}},
      {.name = "raw-register twelve-bit AI QMR-3449S2", .prefixes = {"QMR-3449S2"}, .map = registerLevelAiMap(4),
       .aiFull = 4095, .aiRanges = {13}},
      {.name = "twenty-four history inputs, high enables at 221", .prefixes = {"QMR-3738"}, .map = highEnablesMap(),
       .aiRanges = {14}, .aiChannels = 24},
      {.name = "thirty-two history inputs, high enables at 221", .prefixes = {"QMR-3730"}, .map = highEnablesMap(),
       .aiRanges = {14}, .aiChannels = 32},
      {.name = "twelve voltage inputs, one input type -10..10 V", .prefixes = {"QMR-3333"}, .aiRanges = {9}},

      {.name = "seven RTD inputs, direct temperature mode at 135", .prefixes = {"QMR-3850"}, .map = rtdInputsMap(),
       .aiRanges = {32}, .directTemperature = true},
      {.name = "eight RTD inputs, direct temperature mode at 135", .prefixes = {"QMR-3909M", "QMR-3909N"},
       .map = rtdInputsMap(), .aiRanges = {32}, .directTemperature = true},
  };
  addOneTemplateInputSpecs(v);
  addEnergyMeterSpecs(v);
  addEightChannelInputSpecs(v);
  addClassicMeterSpecs(v);
  addACCurrentSpecs(v);
  addWeighingSpecs(v);
  addTemperatureInputSpecs(v);
  addSamplingChannelSpecs(v);
  addLaterMeterSpecs(v);
  addRegisterMapMeterSpecs(v);
  addLaterSeriesSpecs(v);
  v.push_back({.name = "six RTD inputs, Pt100 0..200", .prefixes = {"QMR-3374D"}, .aiRanges = {35}});
  // Four counters on raw registers: configuration words (bit 0 frequency), initial and maximum values
  // and counts low word first, the LED channel; 514 clears the counts of its bits. The filter words
  // (8..11) and the flash and restart commands (499, 513) are plain registers.
  v.push_back({.name = "four counters, raw registers", .prefixes = {"QMR-3765"},
               .map = {{Table::Holding, 0, 4, B, bCntMode},
                       {.table = Table::Holding, .start = 16, .count = 4, .kind = B, .id = bCntInit, .regs = 2},
                       {.table = Table::Holding, .start = 32, .count = 4, .kind = B, .id = bCntMax, .regs = 2},
                       {Table::Holding, 59, 1, S, sLedChannel},
                       {Table::Holding, 514, 1, B, bCntReset, MapRun::Mask},
                       {.table = Table::Input, .start = 0, .count = 4, .kind = B, .id = bCntValue, .regs = 2}},
               .doChannels = 4});
  v.push_back({.name = "sixteen thermocouple inputs, one range at 200", .prefixes = {"QMR-3622", "QMR-3976"},
               .map = thermocoupleMap(16), .aiRanges = {112}, .aiChannels = 16, .directTemperature = true,
               .oneRange = true, .coldJunctionOffset = 400});
  v.push_back({.name = "eight thermocouple inputs, one range at 200", .prefixes = {"QMR-E3721N"},
               .map = thermocoupleMap(8), .aiRanges = {112}, .aiChannels = 8, .directTemperature = true,
               .oneRange = true, .coldJunctionOffset = 400});
  addPwmOutputSpecs(v);
  return v;
}

}  // namespace model_maps
}  // namespace

const std::vector<ModelSpec>& modelSpecs() {
  using namespace model_maps;
  static const std::vector<ModelSpec> specs = makeSpecs();
  return specs;
}

const ModelSpec& modelSpec(const std::string& model) {
  static const ModelSpec generic{"generic", {}, {}};
  // The longest matching prefix: a suffix variant's own spec wins over its family's.
  const ModelSpec* best = &generic;
  size_t bestLength = 0;
  for (const auto& s : modelSpecs())
    for (const auto& p : s.prefixes)
      if (p.size() > bestLength && model.compare(0, p.size(), p) == 0 && (!s.exact || model.size() == p.size())) {
        best = &s;
        bestLength = p.size();
      }
  return *best;
}

}  // namespace sim
