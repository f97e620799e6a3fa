#include "widgets/Colors.h"

#include <algorithm>

namespace {

// The factor keeps its single-precision value; the product is formed in double and truncated, so
// a stored 1.4 (just below 1.4) turns 100 into 139.
unsigned Scale(unsigned component, float fFactor) {
  const double product = double(component) * double(fFactor);
  return unsigned(std::min(product, 255.0));
}

}  // namespace

COLORREF DarkenColor(COLORREF crColor, float fFactor) {
  fFactor = fFactor >= 0.0f ? std::min(fFactor, 1.0f) : 0.0f;  // NaN counts as 0
  return RGB(Scale(GetRValue(crColor), fFactor), Scale(GetGValue(crColor), fFactor), Scale(GetBValue(crColor), fFactor));
}

COLORREF LightenColor(COLORREF crColor, float fFactor) {
  fFactor = fFactor >= 1.0f ? fFactor : 1.0f;  // NaN counts as 1
  return RGB(Scale(GetRValue(crColor), fFactor), Scale(GetGValue(crColor), fFactor), Scale(GetBValue(crColor), fFactor));
}
