#pragma once
// The thermocouple input pages (eight or sixteen channels, one range for all) as data: per model
// its channel count, range rows, device type code and the differences of its page; the module's
// registers and the template's control ids. The model text and template come from the factory row.
#include "pages/base/ReadInterval.h"
#include "pages/base/SafeTimeSetting.h"

#include <array>
#include <cstdint>
#include <span>

namespace kiv::tc_input {

constexpr int kMaxTcChannels = 16;
template <class T>
using TcArray = std::array<T, kMaxTcChannels>;

// One row of the range combo: its caption and the module's range code.
struct STcRange {
  const char* caption;
  int32_t code;
};

// The eight thermocouple ranges in the combo's order.
extern const std::span<const STcRange> kThermocoupleRanges;

// How a channel box writes the enable word: every box's state, the page's enables following only
// an accepted write; or the clicked box's state over the page's enables.
enum class EnableWrite { AllBoxes, ClickedBox };

struct STcInputModel {
  uint32_t deviceType = 0;              // waveform records and RawToValue (0: the row's code)
  std::span<const STcRange> ranges;
  bool adcRate = false;                 // combo 2724 and holding 506
  bool rangeLocked = false;             // the range is shown, never changed
  bool burnoutOption = true;            // box 2725; without it the flags are read at every sample
  int showThrottleMs = 200;             // the value edits refresh at most this often
  EnableWrite enableWrite = EnableWrite::AllBoxes;
  // Rows carry milliseconds and are handed over before the next reading starts.
  bool rowsBeforeNextReading = false;
  bool customFormat = false;            // display type 2 offered by the data-format dialog
};

// The default range (K) and the range-code rows' index of a code; -1 when no row has it.
constexpr int32_t kRangeK = 112;
int TcRangeIndex(std::span<const STcRange> ranges, int32_t code);

// Module registers (holding, zero-based) and the input and coil blocks.
constexpr int32_t kEnableReg = 220;    // bit i = channel i
constexpr int32_t kRangeReg = 200;     // one range for every channel
constexpr int32_t kConvertReg = 135;   // 0 linear mapping, 1 signed tenths of a degree
constexpr int32_t kAdcRateReg = 506;   // row of the ADC combo
constexpr int32_t kSafeTimeReg = 576;  // tenths of a second, 0 = off
constexpr int32_t kCodesInput = 0;     // input registers 0..channels-1
constexpr int32_t kBurnoutCoil = 0;    // coils 0..channels-1, 1 = open thermocouple
constexpr int kLinear = 0, kDirect = 1;
constexpr int kShowEngineering = 0, kShowRaw = 1, kShowCustom = 2;
inline constexpr const char* kBurnoutText = "8888.88";
inline constexpr float kBurnoutValue = 8888.88f;  // an open thermocouple's sample on the curve
inline constexpr const char* kTimeFormat = "%d-%02d-%02d:%02d-%02d-%02d";
inline constexpr const char* kTimeFormatMs = "%d-%02d-%02d:%02d-%02d-%02d-%04d";
constexpr int kIntervalStart = 1000;   // the interval edit's text at start-up
// Start: a text that is not an integer brings the box, the interval before stays, and Start goes on.
constexpr kiv::SIntervalRule kIntervalRule{kiv::IntervalText::BoxKeeps, kIntervalStart};

// Control ids.
constexpr int kStart = 1584, kStop = 1585, kInterval = 1282;
constexpr int kSafeTime = 1283, kSetSafeTime = 1351;
// The safe communication time: holding 576, written when it fits the register (the hint is no check).
inline const kiv::SafeTimeRow kSafeTimeRow{.call = kiv::SafeTimeCall::Holding, .reg = kSafeTimeReg,
                                           .editId = kSafeTime, .buttonId = kSetSafeTime, .editWidth = 36,
                                           .hint = "范围:5~65535\n不使能:0"};
constexpr int kChecks[kMaxTcChannels] = {1398, 1399, 1400, 1401, 1402, 1403, 1404, 1405,
                                         1414, 1415, 1416, 1417, 1418, 1419, 1420, 1421};
constexpr int kValues[kMaxTcChannels] = {1215, 1216, 2289, 2290, 2291, 1073, 1074, 1075,
                                         2292, 2293, 2294, 1076, 1217, 1218, 1077, 1078};
constexpr int kFirstUnit = 2209;       // 2209..2224
constexpr int kCopyEnableAll = 2295, kCopyEnableHigh = 2296;
constexpr int kRange = 1334, kConvertMode = 1344, kAdcRate = 2724, kReadBurnout = 2725;
constexpr int kReadEnvTemp = 1208, kReadEnvTempFloat = 1209, kCalibrate = 1353;
constexpr int kDataFormat = 2228, kRestoreDisplay = 1357, kExport = 1354, kImport = 1356;
constexpr int kRecorderFrame = 1749, kWaveFrame = 1746, kCaption = 1463;

}  // namespace kiv::tc_input
