/*
 * Supplies the display texts of analog outputs: range names by code, slope labels by unit and code
 * texts by range limits.
 */
#include "dialogs/analog/AOChannelData.h"

#include "platform/SlopeRateTables.h"

namespace kiv::ao {

QString OutputRangeName(uint32_t rangeCode) {
  switch (rangeCode) {
    case 11: return QStringLiteral("0 ～ 20mA");
    case 12: return QStringLiteral("4 ～ 20mA");
    case 13: return QStringLiteral("0 ～ 5V");
    case 14: return QStringLiteral("0 ～ 10V");
    case 130: return QStringLiteral("1 ～ 5V");
    default: return {};
  }
}

const QString* SlopeLabels(const QString& unit) {
  return unit.startsWith(QLatin1String("mA")) ? g_SlopeRateNamesMA : g_SlopeRateNamesV;
}

QString CodeText(const RangeLimits& r, int64_t code, const char* format) {
  // Unknown limits show the bare code; with 4 to 20 and "%.2f", code 4095 reads "20.00".
  if (!r.known) return QString::number(code);
  return QString::asprintf(format, ValueOfCode(r, code));
}

}  // namespace kiv::ao
