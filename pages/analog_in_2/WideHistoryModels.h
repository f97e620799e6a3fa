#pragma once
// The twenty-four- and thirty-two-channel history pages: their range list and its conversion.
#include <QString>

#include <cstdint>

namespace kiv::analog_in_2 {

// Value and text of a raw code by the wide pages' range list; a code not in it gives 0 and an
// empty text.
float FormatCodeValue(int32_t range, int32_t code, QString& text);

}  // namespace kiv::analog_in_2
