#pragma once
// The eight-channel thermocouple pages of this family as rows of the eight-channel page's model
// table: the QMR-3481H on the library's named calls, the QMR-3627 on its own registers. The model
// text and template come from the module's factory row.
#include "pages/family_bases/EightChannelModel.h"

#include <QString>

#include <cstdint>

namespace kiv::temperature_weighing {

extern const kiv::eight_channel::SEightChannelModel kModel3481H;
extern const kiv::eight_channel::SEightChannelModel kModel3627;

// The QMR-3627's temperature of a raw code 0..65535 over its thermocouple range: "%.2f"; a code
// outside the seven thermocouple ranges gives 8888.8 and "8888.8".
float CodeToTemperature3627(int32_t range, int32_t raw, QString& text);

}  // namespace kiv::temperature_weighing
