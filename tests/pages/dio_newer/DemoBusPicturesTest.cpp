// The per-channel DO pages on the demo bus, saved as pictures to look at.
#include "tests/pages/dio_newer/NewerDOFixture.h"
#include "tests/support/Drive.h"

using namespace newerdo;

namespace {

class DemoBus : public NewerDO {
 protected:
  DemoBus() { m_demoBus = true; }
};

TEST_F(DemoBus, TheSixteenAndEightOutputPagesReadTheirModulesAndAreSaved) {
  struct Shown {
    uint32_t code;
    int address;
    const char* name;
  };
  const Shown pages[] = {{k3806C.code, 66, "QMR-3806C"}, {k3876AA.code, 67, "QMR-3876AA"}};
  for (const Shown& s : pages) {
    SCOPED_TRACE(s.name);
    auto* page = MakePage<CNewerDOPage>(s.code, s.address);
    ASSERT_NE(page, nullptr);
    page->show();
    ASSERT_TRUE(kiv::test::waitUntil([&] { return page->ParamsRead(); }));
    // A switched output, and the first tab in pulse mode. A lamp not read yet counts as on and its
    // click would switch the output off: the click waits for the poll to show the output off.
    ASSERT_TRUE(kiv::test::waitUntil([&] { return Lamp(page, 1)->state() == kiv::PictureState::Off; }));
    ASSERT_TRUE(kiv::test::click(page, kiv::dio_newer::ids::kFirstLamp + 1));
    Frames();
    FramesOverPolls(2);  // a poll that read before the switch is shown before these
    ASSERT_TRUE(kiv::test::waitUntil([&] { return Lamp(page, 1)->state() == kiv::PictureState::On; }));
    ASSERT_TRUE(kiv::test::choose(Sub(page, 0), kiv::digital::doids::kMode, 3));
    kiv::test::processEvents();
    EXPECT_TRUE(kiv::test::grabToPng(page, kiv::test::screenFile(QStringLiteral("demo_%1.png").arg(s.name))));
  }
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
  EXPECT_EQ(m_boxes.count(), 0);
}

}  // namespace
