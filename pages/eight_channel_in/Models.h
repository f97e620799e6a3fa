#pragma once
// The eight-channel current input pages as rows of the alarm input page's model table: each
// member's three ranges with their scale and decimals, its custom-unit decimals and the unit of
// its average. The model text and template come from the module's factory row.
#include "pages/base/CAlarmAIPage.h"

namespace kiv::eight_channel_in {

extern const history_ai::SAlarmAIModel kModel3874A1;
extern const history_ai::SAlarmAIModel kModel3874A2;
extern const history_ai::SAlarmAIModel kModel3874A3;
extern const history_ai::SAlarmAIModel kModel3874A4;

}  // namespace kiv::eight_channel_in
