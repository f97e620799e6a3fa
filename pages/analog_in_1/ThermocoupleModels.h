#pragma once
// The thermocouple pages as data: per model the range list, the firmware gates, the W variant's
// title and cold-junction offset, and the break marker shown and recorded. The model text,
// template and channel count come from the module's factory row.
#include "pages/analog_in_1/TimerAIModels.h"

#include <cstdint>
#include <span>

namespace kiv::analog_in_1 {

// How a page acquires: window timer 1 handing each read to the worker, or a paced worker whose
// every reading gives a CSV row and whose display is throttled and shown only while visible.
enum class TcAcquire { Timer, Paced };
// When a module at address 2 is given its 2,400 ms: before the identity read, after it, or never.
enum class TcAddress2Wait { BeforeInfo, AfterInfo, None };
// Where the cold-junction temperature comes from.
enum class TcColdJunction { InputRegister, EnvironmentTemp };
// How an engineering value becomes its text: the range's text with unit (fine precision), or the
// bare number ("%.2f" on thermocouple codes, "%.3f" on the others).
enum class TcValueText { FineWithUnit, RangeWithUnit, Decimals, TwoDecimals };
// Which channels an open input marks: thermocouple codes in engineering display; every channel in
// either display; every channel in engineering display, its value then the range's maximum.
enum class TcBreak { ThermocoupleCodes, EveryChannel, EveryChannelAtMaximum, None };

// The cold-junction controls: read button, temperature edit, adjust button, adjustment edit.
struct STcColdJunctionIds {
  int read = 1546, temperature = 1543, adjust = 1545, value = 1544;
};

struct SThermocoupleModel {
  const char* title;                          // group 1610, "%1" = the model text shown
  std::span<const SInputRangeItem> ranges;    // every channel's range combo
  int32_t firmwareRange15mV;                  // "-15～+15mV" (entry 0) needs this firmware; 0: no gate
  int32_t firmwareCalibration;                // the calibration buttons
  const char* breakShown;                     // value text of an open thermocouple
  int intervalMs;                             // the interval edit's start value
  TcAcquire acquire = TcAcquire::Timer;
  TcColdJunction coldJunction = TcColdJunction::InputRegister;
  TcValueText valueText = TcValueText::FineWithUnit;
  bool kbReadAlways = false;       // the K/B factors read whatever the firmware
  bool readSecondaryCal = true;    // the calibration switch read at start-up (with the K/B factors)
  bool copyEnableButton = true;    // button 2289
  const char* intervalLabel = "读数间隔";
  const char* intervalUnit = "ms";
  int recorderFrame = 1726, waveFrame = 2450;
  const char* adjustRangeBox = nullptr;  // its own box while the adjustment is typed; null: the shared one
  const char* readFailure = nullptr;     // a failed AD read logged; null: silent
  const char* timeFormat = "%d-%02d-%02d:%02d-%02d-%02d";  // the CSV row's time field
  // The channel boxes switch the module's AD channels (read at start-up, written on a click); the
  // page has "跟随通道0量程" and the safe time instead of the identity read, the copy buttons, the
  // cold junction and the calibration.
  bool adChannelEnable = false;
  TcBreak breakRule = TcBreak::ThermocoupleCodes;
  bool csvWholeText = false;            // else a CSV field is the text up to its first blank
  const char* stateFailure = nullptr;   // a failed break read logged; null: silent (its reading is not taken)
  const char* safeTimeNote = nullptr;
  // One input type for every channel (combo 1206) instead of a range per channel; only channel 0's
  // is read at start-up, the module is not asked who it is.
  bool sharedInputType = false;
  bool waveform = true;
  bool calibration = true;          // the group "校准"
  bool headerUnits = true;          // CSV header "AI%d(%s)", else "AI%d"
  bool adjustRangeLogged = false;   // an adjustment out of range goes to the log, not a box
  STcColdJunctionIds coldJunctionIds{};
  const char* coldJunctionGroup = "温度";  // the box round the cold-junction controls; "": untitled
  kiv::SIntervalRule interval{kiv::IntervalText::BoxKeeps, 0};  // how Start takes edit 1282 (first: intervalMs)
  TcAddress2Wait address2Wait = TcAddress2Wait::BeforeInfo;
  bool copyTips = true;           // tooltips on the copy buttons
  bool stateFirst = false;        // a reading asks for the break flags before the AD codes
  // The channel boxes, the display type and the range writes leave the waveform's show boxes
  // alone; the display type is only stored.
  bool waveRangeOnly = false;
  bool aiGroupOutside = false;    // "AI 模拟量输入" round the title group (else inside it, round the channels)
};

extern const SThermocoupleModel kModel3444, kModel3721, kModel3374C, kModel3374D, kModel3578F;

// The W variant: suffix letters "W " and its cold junction reported 40 ℃ high.
constexpr int32_t kSuffixW = 0x5720;
constexpr double kWColdJunctionOffset = 40.0;

// Thermocouple range codes: only they show a break.
constexpr int32_t kFirstTcCode = 16, kLastTcCode = 22;
constexpr int kTcChannels = 8;
// The model the calibration dialogs name (log and file), whichever thermocouple page opens them.
constexpr const char* kCalibrationModel = "QMR-3444";

namespace tc {
// Module registers (holding unless stated).
constexpr int32_t kKBRegister = 5200;           // K at 5200 + 4c, B at 5202 + 4c, floats
constexpr int32_t kSecondaryCalRegister = 5100;  // 0 off, 2 on
constexpr int32_t kColdJunctionInput = 399;      // input register, s16 in 0.1 ℃
constexpr uint16_t kSecondaryCalOn = 2;
constexpr int kAddress2WaitMs = 2400;           // a module at address 2 answers late after power-on
constexpr int kRangeWritePauseMs = 50;          // after each range write
constexpr int kShowThrottleMs = 100;            // paced pages: display at most this often

// Control ids of the page.
constexpr int kTitle = 1610;
constexpr int kChecks[] = {1262, 1263, 1264, 1265, 1266, 1267, 1268, 1269};
constexpr int kRanges[] = {1334, 1335, 1336, 1337, 1338, 1339, 1340, 1341};
constexpr int kValues[] = {1210, 1211, 1212, 1213, 1214, 1015, 1016, 1017};
constexpr int kDisplayType = 1209;
constexpr int kInterval = 1282;
constexpr int kStart = 1584, kStop = 1585;
constexpr int kReadColdJunction = 1546, kColdJunction = 1543;  // the defaults of STcColdJunctionIds
constexpr int kAdjustColdJunction = 1545, kAdjustValue = 1544;
constexpr int kCopyEnable = 2289, kCopyRange = 2288;
constexpr int kOffsetCal = 2196, kSecondaryCal = 2747, kTwoPointCal = 2197;
constexpr int kFollowChannel0 = 1353;
constexpr int kInputType = 1206;
inline constexpr const char* kSecondaryOn = "使能二次校准";   // button 2747 while calibration is off
inline constexpr const char* kSecondaryOff = "关闭二次校准";
inline constexpr const char* kSecondaryUnread = "二次校准";  // the switch not read: no state in the caption
constexpr int kSafeTime = 1283, kSetSafeTime = 1351;
}  // namespace tc

}  // namespace kiv::analog_in_1
