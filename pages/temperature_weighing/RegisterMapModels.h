#pragma once
// The eight-channel register-map input pages of this family as rows of the register-level page:
// the QMR-3790 (-1..+1 V, K/B factors) and the QMR-3769KS (0..5 V, custom units).
#include "dialogs/analog/RegisterAIModel.h"

#include <span>

namespace kiv::temperature_weighing {

extern const kiv::register_ai::SRegisterAIModel kModel3790, kModel3769KS;

// The range tables the AI list and the parameter window get.
std::span<const kiv::register_ai::SRegisterRange> Ranges3790();
std::span<const kiv::register_ai::SRegisterRange> Ranges3769KS();

}  // namespace kiv::temperature_weighing
