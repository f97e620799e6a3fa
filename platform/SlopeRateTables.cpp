/*
 * Builds the slope rate names for voltage and current from one macro, so both sets keep the same
 * order and rates. Each name starts with its code as a hex digit.
 */
#include "platform/SlopeRateTables.h"

// Code 0 changes at once; from code 1 the rate doubles from 0.0625 to 1024 units per second.
#define KIV_SLOPE_RATES(unit)                                                                       \
  QStringLiteral("0:立即改变"), QStringLiteral("1:0.0625" unit "/S"), QStringLiteral("2:0.125" unit "/S"), \
      QStringLiteral("3:0.25" unit "/S"), QStringLiteral("4:0.5" unit "/S"), QStringLiteral("5:1" unit "/S"),  \
      QStringLiteral("6:2" unit "/S"), QStringLiteral("7:4" unit "/S"), QStringLiteral("8:8" unit "/S"),       \
      QStringLiteral("9:16" unit "/S"), QStringLiteral("A:32" unit "/S"), QStringLiteral("B:64" unit "/S"),    \
      QStringLiteral("C:128" unit "/S"), QStringLiteral("D:256" unit "/S"), QStringLiteral("E:512" unit "/S"), \
      QStringLiteral("F:1024" unit "/S")

const QString g_SlopeRateNamesV[16] = {KIV_SLOPE_RATES("V")};
const QString g_SlopeRateNamesMA[16] = {KIV_SLOPE_RATES("mA")};
// The current name of a code sits at 16 + code: code 9 is entry 25, "9:16mA/S".
const QString g_SlopeRateList[32] = {KIV_SLOPE_RATES("V"), KIV_SLOPE_RATES("mA")};

#undef KIV_SLOPE_RATES
