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

}  // namespace kiv::analog_in_1
