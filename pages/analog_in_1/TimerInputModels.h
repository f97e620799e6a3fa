#pragma once
// Rows of the timer-polled input pages with suffix variants (QMR-3362, QMR-3204), of the
// sixteen-channel QMR-3104 and of the QMR-3289 with its grounding mode.
#include "pages/analog_in_1/TimerAIModels.h"

namespace kiv::analog_in_1 {

extern const STimerAIModel kModel3362;
extern const STimerAIModel kModel3204;
extern const STimerAIModel kModel3104;
extern const STimerAIModel kModel3289;

// The QMR-3289's conversion (its BH variant over 4096 steps).
extern const std::span<const SScaleRow> kScale3289;
// The QMR-3289's range list; differential grounding offers its first two entries.
extern const std::span<const SInputRangeItem> kRanges3289;
constexpr int kDifferentialRanges = 2;

// The DI lamp block of the variants with digital inputs.
constexpr int kDiCount = 4;
namespace ids {
constexpr int kUpperFrame = 1520;
constexpr int kLowerFrame = 1521;
constexpr int kInputTypeLabel = 1519;
constexpr int kDiLabels[kDiCount] = {1572, 1573, 1574, 1575};
constexpr int kDiTexts[kDiCount] = {1568, 1569, 1570, 1571};
constexpr int kDiLamps[kDiCount] = {2315, 2324, 2325, 2326};
}  // namespace ids

constexpr int kFirstVoltageChannel = 8;  // channels 8 and up take a variant's voltage code

}  // namespace kiv::analog_in_1
