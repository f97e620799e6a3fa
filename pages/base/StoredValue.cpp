/*
 * Turns typed text into a number that is within limits, or into nothing. The Parse functions
 * decide silently; the Check ones call them and show the range box on a refusal, so both apply the
 * same rule. TypedNumber and TypedInteger only ask for a leading number, and ParseStoredNumber
 * adds its limits on top of the former.
 */
#include "pages/base/StoredValue.h"

#include "platform/CrtNumbers.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"

#include <cmath>

namespace kiv {

namespace {

QString LimitText(int64_t v, int base) {
  // Limits are shown in the base the user types in: 65535 becomes 0xFFFF for base 16.
  return base == 16 ? QStringLiteral("0x") + QString::number(v, 16).toUpper() : QString::number(v);
}

void RangeBox(QWidget* parent, const QString& text) {
  kiv::messageBox(parent, text, QString(), kiv::MB_OK | kiv::MB_ICONEXCLAMATION);
}

}  // namespace

std::optional<int64_t> ParseStoredValue(const QString& text, StoredRange range, int base) {
  int used = 0;
  // 64 bits, so that a number past a register pair is seen as such, not saturated into it.
  const int64_t v = kiv::crt::toInteger<int64_t>(text, base, &used);
  // `used` tells a typed 0 from no number at all: "0" uses one character and passes, "abc" uses
  // none. In the default range "70000" is read whole and refused for being above 65535.
  if (used == 0 || v < range.min || v > range.max) return std::nullopt;
  return v;
}

std::optional<int64_t> CheckStoredValue(QWidget* parent, const QString& text, StoredRange range, int base) {
  const std::optional<int64_t> v = ParseStoredValue(text, range, base);
  if (!v) RefuseStoredValue(parent, range, base);
  return v;
}

std::optional<int64_t> CheckStoredItem(QWidget* dlg, int id, StoredRange range, int base) {
  return CheckStoredValue(dlg, kiv::itemText(dlg, id), range, base);
}

std::optional<double> ParseStoredNumber(const QString& text, double min, double max) {
  const std::optional<double> v = TypedNumber(text);
  if (!v || *v < min || *v > max) return std::nullopt;
  return v;
}

std::optional<double> CheckStoredNumber(QWidget* parent, const QString& text, double min, double max) {
  const std::optional<double> v = ParseStoredNumber(text, min, max);
  if (!v) RefuseStoredNumber(parent, min, max);
  return v;
}

QString StoredRangeText(StoredRange range, int base) {
  return QStringLiteral("请输入%1~%2范围内的整数").arg(LimitText(range.min, base), LimitText(range.max, base));
}

QString StoredRangeText(double min, double max) {
  // QString::number gives at most six significant digits here, so the limits in the box may be
  // rounded while the check uses the full values.
  return QStringLiteral("请输入%1~%2范围内的数值").arg(QString::number(min), QString::number(max));
}

void RefuseStoredValue(QWidget* parent, StoredRange range, int base) {
  RangeBox(parent, StoredRangeText(range, base));
}

void RefuseStoredNumber(QWidget* parent, double min, double max) { RangeBox(parent, StoredRangeText(min, max)); }

std::optional<double> TypedNumber(const QString& text) {
  int used = 0;
  const double v = kiv::crt::strtod(text, &used);
  // Infinity and NaN are dropped here because NaN would pass the limits in ParseStoredNumber,
  // where both comparisons with it are false.
  if (used == 0 || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<int32_t> TypedInteger(const QString& text) {
  int used = 0;
  const int32_t v = kiv::crt::strtol(text, 10, &used);
  if (used == 0) return std::nullopt;
  return v;
}

void RefuseNotANumber(QWidget* parent) {
  kiv::messageBox(parent, QStringLiteral("请输入一个数值"), QString(), kiv::MB_OK | kiv::MB_ICONEXCLAMATION);
}

}  // namespace kiv
