#pragma once
// The later series' analog combination modules as rows of the register-level input page
// (dialogs/analog/CRegisterAIPage): the eight-input, two-output QMR-344E.
#include "dialogs/analog/AIListTypes.h"
#include "dialogs/analog/CAIPanel.h"
#include "dialogs/analog/RegisterAIModel.h"

#include <span>

namespace kiv::later_series {

extern const kiv::register_ai::SRegisterAIModel kModel344E;
// The two outputs' ranges (list and parameter window).
std::span<const SRangeEntry> OutputRanges344E();

namespace comboids {
constexpr int kReadAO = 1399;  // check box "AO": the outputs' reading
}

}  // namespace kiv::later_series
