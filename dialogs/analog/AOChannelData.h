#pragma once
// The page's record of one analog output and what the AO list, its rows and the AO parameter
// list share about it: range names, slope labels and the code/value texts of a range code.
#include "dialogs/analog/AoCodes.h"
#include "pages/base/ReadValue.h"

#include <QString>

#include <cstdint>

// Each field is what the module gave (a read, or a write it accepted); a field not read shows
// nothing, and no code converts by a range not read.
struct SAOChannelData {
  kiv::ReadValue<uint16_t> wRange;    // 11 "0 ～ 20mA", 12 "4 ～ 20mA", 13 "0 ～ 5V", 14 "0 ～ 10V", 130 "1 ～ 5V"
  kiv::ReadValue<uint16_t> wOutput;   // output (and read-back) code, 0..4095 over the range
  kiv::ReadValue<uint16_t> wSafe;     // code taken when the communication watchdog trips
  kiv::ReadValue<uint16_t> wPowerOn;  // code taken at power-on
  kiv::ReadValue<uint16_t> wSlope;    // output slope rate, index 0..15
  float fFullScale = 4095;            // the slider's maximum
};

namespace kiv::ao {

constexpr int kMaxAoChannels = 32;
// Holding registers of channel 0 (+ channel); the output code also reads as an input register.
constexpr int kOutputReg = 791, kPowerOnReg = 856, kSafeReg = 921, kRangeReg = 986, kSlopeReg = 1051;

// The name of one of the five output ranges; empty for another code.
QString OutputRangeName(uint32_t rangeCode);
// The sixteen slope labels of a unit: mA labels for a unit starting with "mA", else V.
const QString* SlopeLabels(const QString& unit);
// A code's value as text ("%.3f" or "%.2f") under the limits; the code itself while they are unknown.
QString CodeText(const RangeLimits& r, int64_t code, const char* format);
// The model has no slope registers.
inline bool WithoutSlope(const QString& model) { return model == QLatin1String("QMR-3518"); }

}  // namespace kiv::ao
