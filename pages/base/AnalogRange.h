#pragma once
// Range codes of the analog modules: limits, units and text formats, and the conversions between
// a module's raw codes and engineering values. Pure functions, safe on any thread.
#include <QString>
#include <cstdint>
#include <functional>

// Main table: minimum, maximum and unit of a range code. Unknown code: false, outputs untouched.
bool GetRangeLimits(uint32_t code, float& min, float& max, QString& unit);
// The alternative code assignment some analog pages use.
bool GetRangeLimitsAlt(uint32_t code, float& min, float& max, QString& unit);
// Current ranges (unit "A").
bool GetCurrentRangeLimits(uint32_t code, float& min, float& max, QString& unit);

// Value of a 16-bit raw code (0..65535 over the range) and its text in the code's format.
// A code the formatter does not know gives 0 and leaves the text as it was.
float FormatRangeValue(uint32_t code, unsigned raw, QString& text);
float FormatRangeValueShort(uint32_t code, unsigned raw, QString& text);
float FormatRangeValueFine(uint32_t code, unsigned raw, QString& text);

// 12-bit raw code (0..4095); text without unit. flag selects 4~20 mA (12), 0~2.5 V (15), 1~5 V (130).
float FormatRangeValue12(uint16_t raw, uint32_t code, int flag, QString& text);
// min + (max - min) * raw / 4095
float ScaleCode12(uint16_t raw, float min, float max);

// Over the alternative and the current tables with the module's full scale (0 gives the minimum).
float FormatAltRangeValue(uint32_t code, unsigned raw, float fullScale, QString& text);
float FormatCurrentRangeValue(uint32_t code, unsigned raw, float fullScale, QString& text);

// Raw code -> engineering value with the module-specific corrections. Note: maximum before minimum.
// Full scale 4095/4096 and 65535/65536 are supported; another one is reported once (see below) and
// used as given; full scale 0 gives the minimum.
float RawToValue(uint32_t deviceType, uint32_t code, unsigned raw, int fullScale, float max, float min,
                 int correctionOff);
// Engineering value -> raw code, rounded and clipped to 0..full scale; full scale 0 or a zero span give 0.
unsigned ValueToRaw(uint32_t deviceType, uint32_t code, float value, int fullScale, float max, float min,
                    int correctionOff);
// Value -> 16-bit code over the code's own limits, truncated, not clipped; unknown code gives 0.
int32_t ValueToCode16(uint32_t code, float value);

// True for the device types whose 4~20 mA, 1~5 V and 0~2.5 V raw codes are corrected.
bool IsRawCorrectedDeviceType(uint32_t deviceType);

// An unsupported full scale is reported once per function and full scale for the life of the
// process. The default notifier shows "暂无该码值范围的支持" on the UI thread without making the
// converting thread wait. Returns the previous notifier; nullptr restores the default.
using UnsupportedFullScaleNotifier = std::function<void(const QString& text)>;
UnsupportedFullScaleNotifier SetUnsupportedFullScaleNotifier(UnsupportedFullScaleNotifier notifier);
