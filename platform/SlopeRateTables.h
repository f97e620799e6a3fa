#pragma once
// Names of the sixteen output slope rates of an analog-output channel, index = slope code 0..15.
// g_SlopeRateList holds the voltage names (0..15) followed by the current names (16..31).
#include <QString>

extern const QString g_SlopeRateNamesV[16];
extern const QString g_SlopeRateNamesMA[16];
extern const QString g_SlopeRateList[32];
