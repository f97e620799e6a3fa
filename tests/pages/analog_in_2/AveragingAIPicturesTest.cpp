// The averaging-meter, thermocouple and one-channel input pages on the demo bus, acquiring, saved
// as pictures to look at.
#include "tests/pages/analog_in_2/AveragingAIFixture.h"

using namespace avgtest;

namespace {

class AveragingAIDemoBus : public AveragingAI {
 protected:
  // The flag has to be set before SetUp, and the constructor is the last place that runs ahead of
  // it.
  AveragingAIDemoBus() { m_demoBus = true; }
};

TEST_F(AveragingAIDemoBus, EveryPageAcquiresFromItsModuleAndIsSaved) {
  struct Demo {
    int address;
    uint32_t code;
    const char* name;
  };
  // The last two entries share code 0x3575; the module at the address decides whether the page
  // becomes HC or HV.
  const Demo pages[] = {{175, 0x2362, "QMR-3362N"}, {176, 0x2104, "QMR-3104N"},  {177, 0x3481, "QMR-3481"},
                        {178, 0x2721, "QMR-3721N"}, {179, 0x3341, "QMR-3341"},   {180, 0x3575, "QMR-3575HC"},
                        {181, 0x3575, "QMR-3575HV"}};
  for (const Demo& d : pages) {
    SCOPED_TRACE(d.name);
    CAveragingAIPage* page = MakeAvg(d.code, d.address);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(Start(page, QStringLiteral("50")));
    EXPECT_TRUE(kiv::test::waitUntil([&] { return page->Displays() >= 3; }));
    ASSERT_TRUE(kiv::test::click(page, Ids(page).stop));
    // Lets pending events, repaints among them, run after Stop, so that the picture shows the
    // settled page.
    kiv::test::processEvents();
    EXPECT_TRUE(kiv::test::grabToPng(page, kiv::test::screenFile(QStringLiteral("demo_%1.png").arg(d.name))));
    ClosePage(page);
  }
  // The log is not cleared between pages, so one failure row from any of the seven fails the test
  // here.
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
  EXPECT_EQ(m_boxes.count(), 0);
}

}  // namespace
