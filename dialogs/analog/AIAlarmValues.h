#pragma once
// Alarm limits of one AI channel: the module keeps raw codes; the alarm list shows and takes them
// in the channel's display (the converted data range while conversion is on, else the display
// format: engineering value, raw code or custom scale).
#include "pages/base/ReadValue.h"

#include <QString>

#include <cstdint>

struct SAnalogChannelParam;
struct SChannelFormat;

namespace kiv::analog {

struct AlarmChannel {
  uint32_t deviceType = 0;
  const SAnalogChannelParam* param = nullptr;
  const SChannelFormat* format = nullptr;
};

// True when a code of the channel turns into what the module means by it: its range was read and,
// on a module that converts, its conversion mode and, while on, that mode's factors and multiplier.
bool ConversionKnown(const SAnalogChannelParam& p);

// The text a limit edit shows for a raw code; not read while the code's meaning is not known (a
// raw code shown as such needs nothing).
kiv::ReadText AlarmLimitText(const AlarmChannel& c, uint16_t raw);
// "数据范围为a~b": the range the limits may take (the edits' tooltip); a raw-code channel's full
// scale with `rawDecimals` decimals.
QString AlarmRangeText(const AlarmChannel& c, int rawDecimals = 2);

struct AlarmLimits {
  uint16_t upper = 0;
  uint16_t lower = 0;
  QString refusal;  // empty: accepted ("超出量程范围", "上限值不能小于下限值", kConversionNotRead)
};
inline const char* const kConversionNotRead = "通道量程或换算参数未读取,无法换算报警值";
// The typed limits as raw codes. The out-of-range test comes first; equal limits are accepted.
AlarmLimits AlarmLimitsToRaw(const AlarmChannel& c, const QString& upper, const QString& lower);

}  // namespace kiv::analog
