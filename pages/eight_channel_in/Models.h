#pragma once
// The eight-channel current and voltage input pages as rows: the QMR-3874A1..A6, V1 and the QMR-3874
// (registers, no average) of the alarm input page's table, the QMR-3874-1 and -4 of the eight-
// channel page's table. The model text and template come from the module's factory row.
#include "pages/family_bases/CAlarmAIPage.h"
#include "pages/family_bases/EightChannelModel.h"

namespace kiv::eight_channel_in {

extern const history_ai::SAlarmAIModel kModel3874A1;
extern const history_ai::SAlarmAIModel kModel3874A2;
extern const history_ai::SAlarmAIModel kModel3874A3;
extern const history_ai::SAlarmAIModel kModel3874A4;
extern const history_ai::SAlarmAIModel kModel3874A5;
extern const history_ai::SAlarmAIModel kModel3874A6;
extern const history_ai::SAlarmAIModel kModel3874V1;
extern const history_ai::SAlarmAIModel kModel3874;
extern const eight_channel::SEightChannelModel kModel3874_1;
extern const eight_channel::SEightChannelModel kModel3874_4;

}  // namespace kiv::eight_channel_in
