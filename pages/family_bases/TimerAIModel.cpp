/*
 * Converts raw codes to values and texts by the caller's scale rows, and finds a range code's
 * index in a combo table; nothing is kept between calls.
 */
#include "pages/family_bases/TimerAIModel.h"

namespace kiv::timer_ai {

namespace {
namespace timer_ai_model {
constexpr float kOpenTimerThermocouple = 8888.8f;  // a thermocouple code with raw 0
constexpr int32_t kFirstTimerThermocouple = 16, kLastTimerThermocouple = 24;
}  // namespace timer_ai_model
}  // namespace

float ScaleRawCode(std::span<const SScaleRow> rows, int32_t code, int32_t raw, bool withUnit, QString& text,
                   double fullScale) {
  using namespace timer_ai_model;
  for (const SScaleRow& r : rows) {
    if (r.code != code) continue;
    // Computed in double and rounded once: raw 32768 of 65536 over 4 to 20 gives 12.
    const float value = float(double(r.min) + (double(r.max) - double(r.min)) * double(raw) / fullScale);
    text = QString::asprintf("%.3f", double(value));
    if (withUnit) text += QLatin1Char(' ') + QString::fromUtf8(r.unit);
    return value;
  }
  // Reached only when no row has the code, so a row for one of these codes takes precedence.
  if (code >= kFirstTimerThermocouple && code <= kLastTimerThermocouple && raw == 0) {
    text = QStringLiteral("8888.8 ℃");
    return kOpenTimerThermocouple;
  }
  text.clear();
  return 0.0f;
}

int RangeIndex(std::span<const SInputRangeItem> table, int32_t code) {
  for (size_t i = 0; i < table.size(); ++i)
    if (table[i].code == code) return int(i);
  return -1;
}

}  // namespace kiv::timer_ai
