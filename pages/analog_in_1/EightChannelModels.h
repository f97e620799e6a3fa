#pragma once
// The configurable multi-channel input pages of this family as rows of the eight-channel page's
// model table. The model text and template come from the module's factory row.
#include "pages/family_bases/EightChannelModel.h"

namespace kiv::analog_in_1 {

using namespace kiv::eight_channel;

extern const SEightChannelModel kModel3639PA;
extern const SEightChannelModel kModel3639PL;
extern const SEightChannelModel kModel3204S2;
extern const SEightChannelModel kModel3850;
extern const SEightChannelModel kModel3850H;
extern const SEightChannelModel kModel3850M;
extern const SEightChannelModel kModel3850N;
extern const SEightChannelModel kModel3909M;
extern const SEightChannelModel kModel3909N;
extern const SEightChannelModel kModel3909NS;
extern const SEightChannelModel kModel3639;
extern const SEightChannelModel kModel3639P;
extern const std::span<const SVariant> kVariants3639PL;

}  // namespace kiv::analog_in_1
