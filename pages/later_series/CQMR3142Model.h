#pragma once
// What the QMR-3142 page and its tabs share: the module's registers, the range tables of its
// inputs and outputs, and the conversions between 12-bit codes and what the user reads and types.
// Pure functions, any thread.
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace kiv::later_series::mixed {

constexpr int kChannels = 4;
constexpr uint32_t kDeviceType = 0x3142;
constexpr int kFullScale = 4095;      // 12-bit codes
constexpr int kCustomFullScale = 4096;  // RawToValue's 12-bit full scale of a custom display

using Codes = std::array<int32_t, kChannels>;  // one 32-bit element per channel
using Bytes = std::array<uint8_t, kChannels>;
using AlarmModes = std::array<int32_t, kChannels>;

// Module registers (channel ch at base + ch).
namespace regs {
constexpr int kAICodes = 0;       // input registers: 12-bit codes
constexpr int kAIRange = 102;     // holding
constexpr int kUpperLimit = 136;  // holding: upper alarm codes
constexpr int kLowerLimit = 152;  // holding: lower alarm codes
constexpr int kAlarmMode = 222;   // holding: 0 none, 1 latched, 2 real time
constexpr int kAlarmState = 584;  // holding: written with 0 to clear
constexpr int kAOOutput = 352, kAOPowerOn = 384, kAOSafe = 416, kAORange = 448;  // holding
constexpr int kSafeTime = 514;    // holding, 0.1 s
constexpr int kDIStates = 0;      // discrete inputs
constexpr int kDOStates = 32, kDOPowerOn = 392, kDOSafe = 424;  // coils
}  // namespace regs

struct RangeEntry {
  uint32_t code;
  const char* text;
};
// The input ranges in the settings dialog's order, the output ranges in the AO tab's order
// (entries 0..3 voltage, 4 and 5 current).
extern const std::array<RangeEntry, 5> kAIRanges;
extern const std::array<RangeEntry, 6> kAORanges;
constexpr int kFirstCurrentAORange = 4;
// The entry of a code, or -1.
int RangeIndex(std::span<const RangeEntry> table, uint32_t code);
const char* RangeText(std::span<const RangeEntry> table, uint32_t code);  // null when not listed

enum DisplayFormat { kEngineering = 0, kRawCode = 1, kCustom = 2 };
enum AlarmMode { kNoAlarm = 0, kLatched = 1, kRealTime = 2 };
extern const std::array<const char*, 3> kFormatTexts;     // "工程值", "原码值", "自定义"
extern const std::array<const char*, 3> kAlarmModeTexts;  // "不报警", "锁存报警", "实时报警"

// How one input channel is shown.
struct SAIDisplay {
  int32_t format = kEngineering;
  uint32_t range = 0;
  float customMax = 0;
  float customMin = 0;
};
// The text of a code as the AI tab shows it; value takes the engineering value (kept for a raw code).
QString AIValueText(const SAIDisplay& d, uint16_t raw, float& value);

// The scale a limit code spans: the custom display's for "自定义", else 0..20 (mA ranges), 0..5
// (V ranges) or 0..0 (any other code).
struct LimitScale {
  double min = 0;
  double max = 0;
  int decimals = 1;
};
LimitScale LimitScaleOf(int32_t format, uint32_t range, float customMin, float customMax);
// "未定义" for code 0, else the value of the code with the scale's decimals.
QString LimitText(const LimitScale& s, int32_t code);
// The code of a typed limit ("未定义" is 0); nothing for a text that is not a number or whose code
// falls outside 0..4095 (an empty scale has no codes).
std::optional<int32_t> LimitCode(const LimitScale& s, const QString& text);

// Output codes. A range's text of a code: FormatRangeValue12 with the full-range flag (every code
// but 15, whose 0~2.5 V is coded on a 0..5 V scale).
QString AOCodeText(uint32_t range, int32_t code);
// The code of a typed output value; nothing below the range's minimum, past the slider's end or
// for an unknown range.
std::optional<int32_t> AOValueCode(uint32_t range, double value);
// The slider's end: 2048 for range 15, else 4095.
int AOSliderMax(uint32_t range);

}  // namespace kiv::later_series::mixed
