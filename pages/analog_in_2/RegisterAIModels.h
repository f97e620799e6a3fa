#pragma once
// The register-level input pages of this family as rows of the register-level page
// (dialogs/analog/RegisterAIModel.h).
#include "dialogs/analog/RegisterAIModel.h"

#include <span>

namespace kiv::analog_in_2 {

using kiv::register_ai::SRegisterAIModel;
using kiv::register_ai::SRegisterRange;

extern const SRegisterAIModel kModel3104M;
extern const SRegisterAIModel kModel37BB;
extern const SRegisterAIModel kModel3362H;
extern const SRegisterAIModel kModel3457R;
extern const SRegisterAIModel kModel3914;
extern const SRegisterAIModel kModel3362P;
extern const SRegisterAIModel kModel3449B;
extern const SRegisterAIModel kModel3449S2;
std::span<const SRegisterAIModel* const> RegisterAIModels();

// The ranges a channel may switch between, each list ended by code 255.
std::span<const std::span<const SRegisterRange>> ResistanceFamilies();
std::span<const std::span<const SRegisterRange>> WideRangeFamilies();

}  // namespace kiv::analog_in_2
