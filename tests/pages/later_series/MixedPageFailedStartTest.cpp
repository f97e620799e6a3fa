// The QMR-3142 page opened on a silent module: a Start once the module answers asks again for
// what the page's first reads could not read.
#include "pages/base/ReadingState.h"
#include "pages/later_series/CQMR3142.h"
#include "pages/later_series/CQMR3142_AI.h"
#include "pages/later_series/CQMR3142_AI_Set.h"
#include "pages/later_series/CQMR3142_AO.h"
#include "tests/pages/later_series/LaterSeriesFixture.h"
#include "tests/support/Drive.h"

#include <QComboBox>

using namespace later;
using namespace qmrmap;

namespace {
namespace mixed_page_failed_start_test {

constexpr uint32_t kCode3142 = 0x3142;
constexpr int kAddress = 61;

class MixedFailedStart : public LaterSeries {
 protected:
  MixedFailedStart() { m_modules.push_back({kAddress, kCode3142, nullptr, ""}); }
};

TEST_F(MixedFailedStart, AStartOnceTheModuleAnswersReadsWhatTheFirstReadsCouldNot) {
  // Set before the page opens, as the range boxes can select an entry at the end only for a code
  // they list.
  for (int ch = 0; ch < 4; ++ch) SetValue(kAddress, bAoRange, ch, 12);
  // Must come before MakePage: the page's first reads have to meet a silent module, or nothing is
  // left for Start to ask again.
  SetSilent(kAddress, true);
  auto* p = MakePage<CQMR3142>(kCode3142, kAddress);
  ASSERT_NE(p, nullptr);
  CQMR3142_AI* ai = p->AITab();
  CQMR3142_AI_Set* set = ai->SettingsDialog();
  CQMR3142_AO* ao = p->AOTab();
  // A failed read also counts as arrived or shown. Waiting for all of them keeps a late first read
  // from filling in values once the module answers, which would pass without Start.
  ASSERT_TRUE(kiv::test::waitUntil([&] {
    return !kiv::IsReading(p) && ai->SettingsArrived() && ao->ReadsShown() > 0 && !ao->IsReading();
  }));
  ASSERT_FALSE(set->CurrentSettings().range.IsRead());
  ASSERT_EQ(kiv::itemText(p, CQMR3142::IDC_SAFE_TIME), QString());
  SetSilent(kAddress, false);
  // Taken before the click, so a higher count means a read pass shown after it.
  const int aoReads = ao->ReadsShown();
  ASSERT_TRUE(kiv::test::click(ai, CQMR3142_AI::IDC_START));
  // One condition for the AI settings, the AO tab and the safe time, whichever comes last.
  EXPECT_TRUE(kiv::test::waitUntil([&] {
    const CQMR3142_AI_Set::Settings& s = set->CurrentSettings();
    return s.range && s.enable && s.upper && s.lower && s.alarmModes &&
           ao->ReadsShown() > aoReads && !kiv::itemText(p, CQMR3142::IDC_SAFE_TIME).isEmpty();
  }));
  for (size_t ch = 0; ch < 4; ++ch) {
    SCOPED_TRACE(ch);
    // An index of -1 means no entry is selected.
    EXPECT_GE(kiv::comboItem(ao, CQMR3142_AO::IDC_RANGE[ch])->currentIndex(), 0);
    EXPECT_FALSE(kiv::itemText(ai, CQMR3142_AI::IDC_UNIT[ch]).isEmpty());
  }
  ASSERT_TRUE(kiv::test::click(ai, CQMR3142_AI::IDC_STOP));
  ClosePage(p);
}

}  // namespace mixed_page_failed_start_test
}  // namespace
