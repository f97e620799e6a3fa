// The RTD, thermocouple display and current/voltage pages on the demo bus, acquiring, saved as
// pictures to look at.
#include "tests/pages/analog_in_1/TimerAIFixture.h"

using namespace aitest;

namespace {

// Opens seven pages in turn on the bus chosen by the m_demoBus flag, lets each acquire from its
// own module address and saves its picture. A page must show at least four results before it is
// stopped and grabbed. The log and the message boxes are checked once, after the loop, so a
// failure reported by an earlier page still fails the test there.
class DemoBus : public TimerAI {
 protected:
  // gtest constructs the fixture before it calls SetUp, so the flag is already set when SetUp
  // runs.
  DemoBus() { m_demoBus = true; }
};

TEST_F(DemoBus, EveryPageAcquiresFromItsModuleAndIsSaved) {
  struct Shown {
    uint32_t code;
    int address;
    const char* name;
  };
  const Shown pages[] = {{0x3374, 36, "QMR-3374"}, {0x3636, 37, "QMR-3636BD"}, {0x3672, 38, "QMR-3672AH"},
                         {0x3362, 71, "QMR-3362"}, {0x3204, 72, "QMR-3204AH"}, {0x3104, 73, "QMR-3104"},
                         {0x3289, 74, "QMR-3289BH"}};
  for (const Shown& s : pages) {
    SCOPED_TRACE(s.name);
    auto* page = MakePage<CTimerAIPage>(s.code, s.address);
    ASSERT_NE(page, nullptr);
    page->resize(page->sizeHint());
    page->show();
    kiv::setItemText(page, page->ModelRow().ids.interval, QStringLiteral("50"));
    ASSERT_TRUE(kiv::test::click(page, page->ModelRow().ids.start));
    EXPECT_TRUE(kiv::test::waitUntil([&] { return page->ResultsShown() >= 4; }));
    ASSERT_TRUE(kiv::test::click(page, page->ModelRow().ids.stop));
    kiv::test::processEvents();
    EXPECT_TRUE(kiv::test::grabToPng(page, kiv::test::screenFile(QStringLiteral("demo_%1.png").arg(s.name))));
  }
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
  EXPECT_EQ(m_boxes.count(), 0);
}

}  // namespace
