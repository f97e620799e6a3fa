/*
 * Converts raw meter codes to physical values and then to display text. ItemText takes a code from
 * the register bytes and passes it to QuantityText, which sends energies through the counted or
 * full-scale form and other quantities through Measurement. An unread range, ratio or precision
 * travels along as NaN, and MeasurementText and EnergyText turn it into an empty string. The
 * functions keep no state between calls.
 */
#include "pages/family_bases/EnergyRules.h"

#include <limits>

namespace kiv::energy {

namespace {

// The round trip through float drops the digits single precision cannot hold, so the formatted
// text rounds from the float value.
double Held(double x, Arithmetic a) { return a == Arithmetic::Single ? double(float(x)) : x; }

constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

// Power factor and frequency depend on no range or ratio, so they keep their values when the
// ranges are unread.
bool ScaleKnown(int quantity, const SScale& s) {
  switch (quantity) {
    case q::kCurrent: return s.CurrentKnown();
    case q::kPhaseVoltage:
    case q::kLineVoltage: return s.VoltageKnown();
    case q::kActivePower:
    case q::kReactivePower:
    case q::kApparentPower: return s.PowerKnown();
    default: return true;
  }
}

// -1 .. +1 over the code range: 0 is minus full scale, D/2 zero, D plus full scale.
double Signed(uint32_t code, double d) { return 2.0 * double(code) / d - 1.0; }

}  // namespace

// With D = 65536, 500 V, 5 A and ratios of 1, power code 49152 gives 2500 * 0.5 = 1250 W, or 3750
// W as a total.
double Measurement(int quantity, uint32_t code, const SScale& s, bool total) {
  if (!ScaleKnown(quantity, s)) return kNoValue;
  const double d = s.divisor, c = double(code);
  double x = 0;
  switch (quantity) {
    case q::kCurrent: x = c * s.CurrentFullScale() / d; break;
    case q::kPhaseVoltage: x = c * s.VoltageFullScale() / d; break;
    // Line voltage spans twice the phase voltage's full scale: code D means 2 *
    // VoltageFullScale().
    case q::kLineVoltage: x = c * 2.0 * s.VoltageFullScale() / d; break;
    case q::kActivePower:
    case q::kReactivePower:
    case q::kApparentPower: x = (total ? 3.0 : 1.0) * s.PowerFullScale() * Signed(code, d); break;
    case q::kPowerFactor: x = Signed(code, d); break;
    case q::kFrequency: x = c * 65.0 / d; break;
    default: break;
  }
  return Held(x, s.arithmetic);
}

// Code 0 is -40 degrees and code D is 120.
double Temperature(uint32_t code, double divisor, Arithmetic a) { return Held(double(code) * 160.0 / divisor - 40.0, a); }
double Humidity(uint32_t code, double divisor, Arithmetic a) { return Held(double(code) * 100.0 / divisor, a); }

// The subtraction wraps modulo 2^32, so 0x80000005 gives 5 and 0x7FFFFFFF gives -1; the unsigned
// variant returns 4294967295 for the latter.
int32_t EnergyValue(uint32_t code) { return int32_t(code - 0x80000000u); }
uint32_t EnergyValueUnsigned(uint32_t code) { return code - 0x80000000u; }

double EnergyCounted(int64_t value, int divisor, Arithmetic a) {
  if (divisor <= 0) return kNoValue;
  if (a == Arithmetic::Double) return double(value) / divisor;
  // Both operands become floats before dividing, so counts beyond 2^24 may already be rounded:
  // 16777217 becomes 16777216.
  return double(float(value) / float(divisor));
}

double EnergyFullScale(int64_t value, const SScale& s) {
  if (!s.PowerKnown()) return kNoValue;
  // The product is formed in double and rounded to float just once below. For 100 V, 5 A and
  // ratios of 1 it is 500, and a value of 7200 gives 1 kWh.
  const double product = double(s.voltageRange) * double(s.currentRange) * double(s.ptRatio) * double(s.ctRatio);
  if (s.arithmetic == Arithmetic::Double) return double(value) * product / 3600.0 / 1000.0;
  return double(float(value) * float(product) / 3600.0f / 1000.0f);
}

std::optional<int> PrecisionDivisor(int index) {
  static constexpr int kDivisors[] = {10000, 1000, 100, 10, 1};
  if (index < 0 || index > 4) return std::nullopt;
  return kDivisors[index];
}

uint16_t RegisterWord(std::span<const uint8_t> bytes, int reg) {
  const size_t at = size_t(reg) * 2;
  // Both bytes must be present: register 3 needs bytes 6 and 7, and a lone trailing byte reads as
  // 0.
  if (reg < 0 || at + 1 >= bytes.size()) return 0;
  return uint16_t(bytes[at] << 8 | bytes[at + 1]);
}

uint32_t RegisterPair(std::span<const uint8_t> bytes, int reg) {
  // Words 0x0005, 0x8000 combine to 0x80000005, which EnergyValue turns into 5.
  return uint32_t(RegisterWord(bytes, reg + 1)) << 16 | RegisterWord(bytes, reg);
}

QString MeasurementText(int quantity, double value) {
  if (!HasValue(value)) return QString();
  switch (quantity) {
    case q::kCurrent: return QString::asprintf("%.2f A", value);
    case q::kPhaseVoltage:
    case q::kLineVoltage: return QString::asprintf("%.2f V", value);
    case q::kActivePower: return QString::asprintf("%.2f W", value);
    case q::kReactivePower: return QString::asprintf("%.2f VAR", value);
    case q::kApparentPower: return QString::asprintf("%.2f VI", value);
    case q::kPowerFactor: return QString::asprintf("%.3f", value);
    default: return QString::asprintf("%.2f", value);
  }
}

QString EnergyText(double kwh) { return HasValue(kwh) ? QString::asprintf("%.2f", kwh) : QString(); }
QString TemperatureText(double celsius) { return QString::asprintf("%.2f ", celsius) + QStringLiteral("℃"); }
QString HumidityText(double percent) { return QString::asprintf("%.2f %%R", percent); }

QString QuantityText(int quantity, uint32_t code, const SRules& rules, bool total) {
  if (!q::IsEnergy(quantity)) return MeasurementText(quantity, Measurement(quantity, code, rules.scale, total));
  // Unknown has to leave here, because the choice below treats every form other than Counted as
  // full scale.
  if (rules.form == EnergyForm::Unknown) return QString();
  const int32_t value = EnergyValue(code);
  return EnergyText(rules.form == EnergyForm::Counted ? EnergyCounted(value, rules.energyDivisor, rules.scale.arithmetic)
                                                      : EnergyFullScale(value, rules.scale));
}

QString ItemText(const BlockItem& item, int phase, std::span<const uint8_t> bytes, const SRules& rules) {
  const int reg = item.reg(phase);
  const uint32_t code = item.words() == 2 ? RegisterPair(bytes, reg) : RegisterWord(bytes, reg);
  return QuantityText(item.quantity, code, rules, item.total);
}

}  // namespace kiv::energy
