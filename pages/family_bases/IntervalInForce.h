#pragma once
// The read interval a Start takes: a text that is not an integer gets the integer box and the
// interval in force stays (before the first accepted Start, the one the page shows at opening).
#include "pages/base/ReadInterval.h"

namespace kiv {

constexpr SIntervalRule IntervalInForce(SIntervalRule rule, int initialMs) {
  if (rule.text == IntervalText::BoxZero) rule.text = IntervalText::BoxKeeps;
  if (rule.firstMs <= 0) rule.firstMs = initialMs;
  return rule;
}

}  // namespace kiv
