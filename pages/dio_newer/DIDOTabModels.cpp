/*
 * Holds one constant row per tab-page model, so that the models differ in data: template numbers,
 * texts and the format of the recorded frequency.
 */
#include "pages/dio_newer/DIDOTabModels.h"

namespace kiv::dio_newer {

namespace {
namespace dido_tab_models {

// Used by the 3647MA row alone; the other two pass null and get no extra label.
constexpr const char* kRelayNote = "DO输出状态为常开触点输出状态,继电器常闭触点状态与常开触点状态相反。";
}  // namespace dido_tab_models
}

// clang-format off
const SDIDOTabModel kTabModel3647C {.caption = "QMR-3647C(8路数字量输入,8路数字量输出)",  .pageTemplate = 372, .diTabTemplate = 375, .diModeTemplate = 376, .doTabTemplate = 377, .doModeTemplate = 388, .note = nullptr,    .frequencyInHz = false};
const SDIDOTabModel kTabModel3647MA{.caption = "QMR-3647MA(8路数字量输入,8路数字量输出)", .pageTemplate = 123, .diTabTemplate = 383, .diModeTemplate = 125, .doTabTemplate = 384, .doModeTemplate = 145, .note = dido_tab_models::kRelayNote, .frequencyInHz = false};
// With frequencyInHz set, a raw frequency of 125 is recorded as 12.5.
const SDIDOTabModel kTabModel3647MC{.caption = "QMR-3647MC(8路数字量输入,8路数字量输出)", .pageTemplate = 396, .diTabTemplate = 398, .diModeTemplate = 397, .doTabTemplate = 399, .doModeTemplate = 146, .note = nullptr,    .frequencyInHz = true};
// clang-format on

}  // namespace kiv::dio_newer
