#pragma once
// The timer-polled analog input pages of this family as rows of the timer page's model table: the
// RTD, current, voltage and single-channel display-module pages.
#include "pages/family_bases/TimerAIModel.h"

namespace kiv::analog_in_1 {

using namespace kiv::timer_ai;

extern const STimerAIModel kModel3956;
extern const STimerAIModel kModel3374;
extern const STimerAIModel kModel3909;
extern const STimerAIModel kModel3741;
extern const STimerAIModel kModel3672;
extern const STimerAIModel kModel3209;
extern const STimerAIModel kModel3385;
extern const STimerAIModel kModel3636;

// The fourteen voltage and current ranges of the electrical-quantity and QMR-3362 pages.
extern const std::span<const SInputRangeItem> kElectricalRanges;

// The pages' own conversions over 65536 steps.
extern const std::span<const SScaleRow> kScale3741;
extern const std::span<const SScaleRow> kScale3672;

}  // namespace kiv::analog_in_1
