#pragma once
// The eight-channel voltage input pages on the module's registers as rows of the alarm input
// page: QMR-3874V2 (0..50 V), V3 (0..300 V) and V4 (0..60 V), each with its own three ranges and
// the average of its averaged channels. The model text and template come from the factory row.
#include "pages/family_bases/CAlarmAIPage.h"

namespace kiv::alarm_voltage {

extern const history_ai::SAlarmAIModel kModel3874V2;
extern const history_ai::SAlarmAIModel kModel3874V3;
extern const history_ai::SAlarmAIModel kModel3874V4;

// Volts and "%.3f" text of a raw code 0..65535 over one of the member's ranges (a code of no range
// of the member: 0 and no text, a reading not shown); deviceType is the member's factory row code.
float CodeToVolts(const history_ai::SAlarmAIModel& member, uint32_t deviceType, int32_t range, int32_t raw,
                  QString& text);

}  // namespace kiv::alarm_voltage
