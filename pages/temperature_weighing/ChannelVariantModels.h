#pragma once
// Rows of the eight-channel page for the QMR-3769's channel variants: the C4 (eight current inputs,
// 0..400 uA) and V4 (eight voltage inputs, 0..400 mV) with one range each and the module's
// enables, and the G-4 (four voltage and current inputs) with its own scale. The model text and
// template come from the module's factory row.
#include "pages/family_bases/EightChannelModel.h"

namespace kiv::temperature_weighing {

extern const kiv::eight_channel::SEightChannelModel kModel3769C4;
extern const kiv::eight_channel::SEightChannelModel kModel3769V4;
extern const kiv::eight_channel::SEightChannelModel kModel3769G4;

}  // namespace kiv::temperature_weighing
