#pragma once
// The timer-polled pages of this family as rows of the timer page's model table: the QMR-3338
// (twelve thermocouple, RTD and millivolt inputs with NTC parameters) and the QMR-3766 (six mixed
// inputs with the module's test parameters). The model text and template come from the factory row.
#include "pages/base/SafeTimeSetting.h"
#include "pages/family_bases/TimerAIModel.h"

#include <cstddef>

namespace kiv::temperature_weighing {

extern const kiv::timer_ai::STimerAIModel kModel3338;
extern const kiv::timer_ai::STimerAIModel kModel3766;

// The QMR-3766's safe-communication time: the named calls, edit 2188 and its button 2189.
const kiv::SafeTimeRow& SafeTime3766();

// Control ids of the two pages beyond their rows.
namespace q3338 {
constexpr int kChannels = 12;
constexpr int kFirstCheck = 1262;
constexpr int kCopyRange = 2288;
constexpr int kReadEnvTemp = 2568, kEnvTemp = 2567;
constexpr int kCalibrate = 2566, kCalibValue = 2565;
constexpr int kSetBValue = 2570, kBValue = 2571;
constexpr int kSetRntc = 2572, kRntc = 2573;
}  // namespace q3338

namespace q3766 {
constexpr int kChannels = 6;
constexpr int kFirstCheck = 1262;
constexpr int kFollow = 1353;
constexpr int kReadEnvTemp = 1673, kEnvTemp = 1543;
constexpr int kFrequency = 1344, kColdSelect = 1345, kColdChannel = 1346, kMeasureMode = 1347;
constexpr int kColdFixed = 1354, kFilter = 1355, kCorrection = 1575;
constexpr int kApply = 1351;
constexpr int kSafeTime = 2188, kSetSafeTime = 2189;
// Bytes of the test-parameter record the page shows (16-bit fields in host order); the others go
// back as read.
constexpr size_t kFrequencyByte = 0, kFilterByte = 1, kColdSelectByte = 2, kColdFixedWord = 4, kColdChannelByte = 6,
                 kCorrectionWord = 8, kModeByte = 10;
}  // namespace q3766

}  // namespace kiv::temperature_weighing
