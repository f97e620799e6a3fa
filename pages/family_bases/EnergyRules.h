#pragma once
// How the codes of the energy meters become the values the meter pages show and record: the
// measurement scaling, the energy codes (counted and full-scale forms), the precision divisor, the
// environment values and the register words of an input block. Pure functions, any thread.
#include "protocol/EnergyBlocks.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <span>

namespace kiv::energy {

using qmrenergy::BlockItem;
using qmrenergy::BlockLayout;
using qmrenergy::kLongBlock;
using qmrenergy::kShortBlock;
namespace q = qmrenergy;

// The GetEnergyVal quantities of the library meters in their call order, which is also the order
// they are shown and recorded in.
inline constexpr int kLibraryOrder[10] = {
    q::kCurrent,     q::kPhaseVoltage,        q::kReactivePower,          q::kActivePower, q::kApparentPower,
    q::kPowerFactor, q::kForwardActiveEnergy, q::kForwardReactiveEnergy, q::kThirdEnergy, q::kFrequency,
};

// Scale divisors D of the measurement codes.
constexpr double kD65535 = 65535.0;
constexpr double kD65536 = 65536.0;

// Single: every value is held as a single-precision float before it is formatted; Double: the
// pages that compute in double precision throughout.
enum class Arithmetic { Single, Double };

// A range or ratio the module has not given: no value that it scales is shown or recorded.
constexpr int64_t kUnread = -1;

// The full scales of one reading: ranges, ratios (1 where a page reads none, kUnread where a read
// failed) and D. The products are formed in 64-bit floating point, so four 16-bit factors never wrap.
struct SScale {
  int64_t voltageRange = 0;
  int64_t currentRange = 0;
  int64_t ctRatio = 1;
  int64_t ptRatio = 1;
  double divisor = kD65535;
  Arithmetic arithmetic = Arithmetic::Single;

  double CurrentFullScale() const { return double(currentRange) * double(ctRatio); }
  double VoltageFullScale() const { return double(voltageRange) * double(ptRatio); }
  double PowerFullScale() const { return CurrentFullScale() * VoltageFullScale(); }
  bool CurrentKnown() const { return currentRange >= 0 && ctRatio >= 0; }
  bool VoltageKnown() const { return voltageRange >= 0 && ptRatio >= 0; }
  bool PowerKnown() const { return CurrentKnown() && VoltageKnown(); }
};

// The values below are NaN where a factor is unread; their texts are then empty.
inline bool HasValue(double value) { return value == value; }

// Measurement quantity (library number, see qmrenergy::Quantity) of one 16-bit code; total: the
// three-phase total of a power or power factor. NaN when a range or ratio it needs is unread.
double Measurement(int quantity, uint32_t code, const SScale& scale, bool total = false);
// Environment values: degrees Celsius and percent relative humidity.
double Temperature(uint32_t code, double divisor = kD65535, Arithmetic a = Arithmetic::Single);
double Humidity(uint32_t code, double divisor = kD65535, Arithmetic a = Arithmetic::Single);

// Energy codes: 32-bit offset binary, value = code - 0x80000000.
int32_t EnergyValue(uint32_t code);          // as a signed 32-bit integer
uint32_t EnergyValueUnsigned(uint32_t code);  // as an unsigned one (pages that say so)
// Counted form: kWh = value / divisor (NaN for a divisor of 0 or less: the precision is unread).
// Full-scale form: value x V x I x PT x CT / 3600 / 1000 (NaN with an unread factor).
double EnergyCounted(int64_t value, int divisor, Arithmetic a = Arithmetic::Single);
double EnergyFullScale(int64_t value, const SScale& scale);

// The divisor of precision index 0..4: 10^(4 - index); none for any other index.
std::optional<int> PrecisionDivisor(int index);

// Register `reg` of a block read from register 0 (bytes high byte first), and the 32-bit pair
// that starts at `reg`, low word first. Registers past the bytes read as 0.
uint16_t RegisterWord(std::span<const uint8_t> bytes, int reg);
uint32_t RegisterPair(std::span<const uint8_t> bytes, int reg);

// Texts as the pages show them: "%.2f A", "%.2f V", "%.2f W", "%.2f VAR", "%.2f VI", "%.3f"
// (power factor), "%.2f" (frequency, energies), "%.2f ℃", "%.2f %R"; empty for NaN.
QString MeasurementText(int quantity, double value);
QString EnergyText(double kwh);
QString TemperatureText(double celsius);
QString HumidityText(double percent);

// Which energy form a page uses; Unknown while the firmware that decides it was never read (no
// energy has a value).
enum class EnergyForm { Counted, FullScale, Unknown };

// Everything one reading's conversion needs.
struct SRules {
  SScale scale;
  EnergyForm form = EnergyForm::Counted;
  int energyDivisor = 1;  // 0: the precision is unread
};

// The text of one block item for one phase (or its total), decoded from the block's bytes.
QString ItemText(const BlockItem& item, int phase, std::span<const uint8_t> bytes, const SRules& rules);
// The text of a quantity from its code (library codes and decoded registers alike).
QString QuantityText(int quantity, uint32_t code, const SRules& rules, bool total = false);

}  // namespace kiv::energy
