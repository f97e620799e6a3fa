#include "pages/temperature_weighing/CSamplingAIPage.h"

#include "dialogs/analog/AIFamily.h"

// Empty for a code the table has not.
QString CSamplingAIPage::RangeUnit(int32_t code) const {
  float mn = 0, mx = 0;
  QString unit;
  if (!kiv::analog::RangeLimits(AIPanel()->Family().unitLimits, uint32_t(code), mn, mx, unit)) return {};
  return unit;
}
