#pragma once
// The thermocouple pages as data: per model the range list, the firmware gates, the W variant's
// title and cold-junction offset, and the break marker shown and recorded. The model text and
// template come from the module's factory row.
#include "pages/analog_in_1/TimerAIModels.h"

#include <cstdint>
#include <span>

namespace kiv::analog_in_1 {

struct SThermocoupleModel {
  uint32_t code;                              // the factory row
  const char* model;                          // base model text (log, recorder, K/B file)
  const char* title;                          // group 1610, "%1" = the model text shown
  std::span<const SInputRangeItem> ranges;    // every channel's range combo
  int32_t firmwareRange15mV;                  // "-15～+15mV" needs this firmware or later
  int32_t firmwareCalibration;                // K/B read and the calibration buttons
  const char* breakShown;                     // value text of an open thermocouple
  int intervalMs;                             // the interval edit's start value
};

extern const SThermocoupleModel kModel3444;

// The W variant: suffix letters "W " and its cold junction reported 40 ℃ high.
constexpr int32_t kSuffixW = 0x5720;
constexpr double kWColdJunctionOffset = 40.0;

// Thermocouple range codes: only they show a break.
constexpr int32_t kFirstTcCode = 16, kLastTcCode = 22;
constexpr int kTcChannels = 8;

namespace tc {
// Module registers (holding unless stated).
constexpr int32_t kKBRegister = 5200;           // K at 5200 + 4c, B at 5202 + 4c, floats
constexpr int32_t kSecondaryCalRegister = 5100;  // 0 off, 2 on
constexpr int32_t kColdJunctionInput = 399;      // input register, s16 in 0.1 ℃
constexpr uint16_t kSecondaryCalOn = 2;
constexpr int kAddress2WaitMs = 2400;           // a module at address 2 answers late after power-on
constexpr int kRangeWritePauseMs = 50;          // after each range write

// Control ids of the page.
constexpr int kTitle = 1610;
constexpr int kChecks[] = {1262, 1263, 1264, 1265, 1266, 1267, 1268, 1269};
constexpr int kRanges[] = {1334, 1335, 1336, 1337, 1338, 1339, 1340, 1341};
constexpr int kValues[] = {1210, 1211, 1212, 1213, 1214, 1015, 1016, 1017};
constexpr int kDisplayType = 1209;
constexpr int kInterval = 1282;
constexpr int kStart = 1584, kStop = 1585;
constexpr int kReadColdJunction = 1546, kColdJunction = 1543;
constexpr int kAdjustColdJunction = 1545, kAdjustValue = 1544;
constexpr int kCopyEnable = 2289, kCopyRange = 2288;
constexpr int kOffsetCal = 2196, kSecondaryCal = 2747, kTwoPointCal = 2197;
constexpr int kRecorderFrame = 1726, kWaveFrame = 2450;
}  // namespace tc

}  // namespace kiv::analog_in_1
