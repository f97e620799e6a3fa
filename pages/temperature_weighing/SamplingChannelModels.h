#pragma once
// The eight-channel sampling modules with a row of controls per channel, as rows of the
// eight-channel page's model table: the QMR-3908HD (signed values in 0.1 mV over -5..+5 V, the
// watchdog's time and mode) and the QMR-3908HE (24-bit codes over thirteen ranges, the sample rate).
#include "pages/family_bases/EightChannelModel.h"

#include <cstdint>

namespace kiv::temperature_weighing {

extern const kiv::eight_channel::SEightChannelModel kModel3908HD;
extern const kiv::eight_channel::SEightChannelModel kModel3908HE;

// Volts of a signed value in 0.1 mV.
float SignedTenthMillivolts(int32_t range, int32_t raw);
// The value of a 24-bit code over the code's range of the alternative table.
float AltRange24BitValue(int32_t range, int32_t raw);

}  // namespace kiv::temperature_weighing
