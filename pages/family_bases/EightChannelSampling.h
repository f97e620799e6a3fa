#pragma once
// The sampling modules' part of the eight-channel page: the raw values through the analog-input
// calls (signed 32-bit values, or 24-bit codes from input register 0), a row's own conversion, and
// the start-up reads of the safe-communication mode and the sample rate that the page's combos set.
#include "pages/base/ReadValue.h"
#include "pages/base/SafeTimeSetting.h"

#include <QString>

#include <array>
#include <cstdint>

namespace kiv::eight_channel {

struct SChannelShow;
struct SParamSnapshot;
struct SParamResult;

// AIGetVal over channels 0..7, or AIGetVal_Addr from input register 0 (eight 32-bit values).
enum class SamplingRead { Values, ValueRegisters };

struct SSamplingRow {
  SamplingRead read;
  bool altRanges;           // units and limits by GetRangeLimitsAlt, else GetRangeLimits
  int32_t waveRawMin;       // the waveform's raw axis
  int32_t waveRawMax;
  float (*engineering)(int32_t range, int32_t raw);  // display type 0
  double customSpan;        // display type 2: min + (max - min) * raw / customSpan
  const char* valueFormat;  // the text of display types 0 and 2
  const kiv::SafeTimeRow* safeTime;
  int safeModeCombo = 0;    // 0 reset after the time-out, 1 outputs to their safe state; 0: none
  int sampleRateCombo = 0;  // "10Hz", "100Hz" = rate codes 4, 5; 0: none
  const char* copyEnableDone = nullptr;  // logged when every channel took AI0's enable
};

// What the start-up read of a sampling row brings back besides the page's common settings.
struct SSamplingParams {
  kiv::ReadValue<int32_t> safeMode;
  kiv::ReadValue<int32_t> sampleRate;  // the module's rate code
};

// The start-up read of a sampling row (worker thread).
void ReadSamplingParams(const SParamSnapshot& s, SParamResult& r);
// The eight raw values of one reading (worker thread).
bool ReadSamplingValues(int32_t handle, int32_t address, const SSamplingRow& row, int32_t* codes);
// Value and text of a raw value by the channel's display type; another type gives an empty text.
bool ConvertSampling(const SSamplingRow& row, const SChannelShow& show, int32_t raw, float& value, QString& text);

}  // namespace kiv::eight_channel
