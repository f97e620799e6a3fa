/*
 * Checks the two colour scaling functions against exact channel values. Each channel is multiplied
 * by the factor, limited and truncated, and the factor itself is limited to 0..1 for darkening and
 * to at least 1 for lightening.
 */
#include "widgets/Colors.h"

#include <gtest/gtest.h>

namespace {

struct ShadeCase {
  const char* name;
  COLORREF (*shade)(COLORREF, float);
  float factor;
  COLORREF expected;
};

TEST(Colors, DarkenAndLightenUseTheStoredSinglePrecisionFactor) {
  const COLORREF base = RGB(200, 100, 50);
  // A product rounded to float would turn 200 * 0.9f into 180; the expected 179 needs the wider
  // product, about 179.999995, cut down to an integer.
  const ShadeCase cases[] = {
      {"darken half", DarkenColor, 0.5f, RGB(100, 50, 25)},
      {"darken above 1 counts as 1", DarkenColor, 1.7f, base},
      {"darken below 0 counts as 0", DarkenColor, -1.0f, RGB(0, 0, 0)},
      // The stored 0.9 lies just below 0.9 as well.
      {"darken 0.9 truncates below", DarkenColor, 0.9f, RGB(179, 89, 44)},
      {"lighten limits at 255", LightenColor, 1.5f, RGB(255, 150, 75)},
      {"lighten below 1 counts as 1", LightenColor, 0.5f, base},
      // The stored 1.4 lies just below 1.4: 100 -> 139, 50 -> 69.
      {"lighten 1.4 truncates below", LightenColor, 1.4f, RGB(255, 139, 69)},
  };
  for (const ShadeCase& c : cases) {
    const COLORREF got = c.shade(base, c.factor);
    EXPECT_EQ(got, c.expected) << c.name << ": got (" << GetRValue(got) << "," << GetGValue(got) << ","
                               << GetBValue(got) << ")";
  }
}

TEST(Colors, NaNFactorNeverYieldsGarbage) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Comparisons with NaN are false, so the limits must send it to the lower bound: 0 when
  // darkening, 1 when lightening.
  EXPECT_EQ(DarkenColor(RGB(200, 100, 50), nan), RGB(0, 0, 0));
  EXPECT_EQ(LightenColor(RGB(200, 100, 50), nan), RGB(200, 100, 50));
}

}  // namespace
