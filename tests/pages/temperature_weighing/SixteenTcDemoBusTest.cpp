// The family's pages on the demo bus, acquiring, saved as pictures to look at.
#include "pages/family_bases/CEightChannelAIPage.h"
#include "pages/family_bases/CTimerAIPage.h"
#include "pages/base/CWaveFormPopupDlg.h"
#include "tests/pages/temperature_weighing/TemperatureFixture.h"

using namespace twtest;

namespace {

// Runs real page classes against the demo bus and leaves a picture of each one for the eye. A
// member's page is made at a fixed module address, sized to its hint, given a short interval and
// started through its own controls. The test then waits on the page's reading counter, lets
// pending events run and grabs the widget to a PNG named after the model. Errors that a page only
// logs or puts in a message box are caught at the end of each test, where the whole log is
// searched and the box count must be zero.
class DemoBus : public Temperature {
 protected:
  // Set in the constructor because googletest builds the fixture before it calls SetUp, so the
  // flag is already in place for whatever set-up reads it.
  DemoBus() { m_demoBus = true; }
};

TEST_F(DemoBus, EveryPageAcquiresFromItsModuleAndIsSaved) {
  // Paired with kTc16Members by index: the member at i is opened at addresses[i]. A member added
  // to or moved in that table needs the same change here.
  const int addresses[] = {230, 231, 232, 233};
  for (size_t i = 0; i < std::size(kTc16Members); ++i) {
    const Tc16Member& m = kTc16Members[i];
    SCOPED_TRACE(m.model);
    auto* page = MakePage<CTcInputPage>(m.code, addresses[i]);
    ASSERT_NE(page, nullptr);
    // Start is clicked only after the parameters are shown. An ASSERT ends the whole test, so a
    // page that does not get this far also keeps the later members from running.
    ASSERT_TRUE(kiv::test::waitUntil([&] { return page->ParamsShown(); }));
    page->resize(page->sizeHint());
    EXPECT_LE(page->sizeHint().width(), 960);  // the 1280x800 host with its scroll bar, and a margin
    page->show();
    // Entered before Start, since the page locks the interval box while it acquires.
    kiv::setItemText(page, tc16::kInterval, QStringLiteral("50"));
    ASSERT_TRUE(kiv::test::click(page, tc16::kStart));
    // An EXPECT, so that a page short of readings is still stopped and its picture still saved for
    // a look at what it did show.
    EXPECT_TRUE(kiv::test::waitUntil([&] { return page->ReadingsShown() >= 3; }));
    ASSERT_TRUE(kiv::test::click(page, tc16::kStop));
    kiv::test::processEvents();
    EXPECT_TRUE(kiv::test::grabToPng(page, kiv::test::screenFile(QStringLiteral("demo_%1.png").arg(m.model))));
  }
  // Searches the rows of all the pages run above for the word for failure; the row's own text is
  // printed, which tells which step went wrong.
  for (const QString& row : LogTexts()) EXPECT_FALSE(row.contains(QStringLiteral("失败"))) << row.toStdString();
  EXPECT_EQ(m_boxes.count(), 0);
}

// The weighing pages with their popup shown (the popup saved as well), the register-map pages.
TEST_F(DemoBus, WeighingAndRegisterMapPagesAcquireAndAreSaved) {
  // Matched to kWeighMembers by position, as the thermocouple addresses are to theirs.
  const int weighing[] = {24, 25, 26};
  for (size_t i = 0; i < std::size(kWeighMembers); ++i) {
    const WeighMember& m = kWeighMembers[i];
    SCOPED_TRACE(m.model);
    CWeighingPage* page = OpenWeighing(m.code, weighing[i]);
    ASSERT_NE(page, nullptr);
    page->resize(page->sizeHint());
    EXPECT_LE(page->sizeHint().width(), 960);
    // Opens the waveform popup before the run, so that it has the readings to draw and WavePopup()
    // has a window to grab below.
    ASSERT_TRUE(kiv::test::click(page, m.row->showWaveId));
    page->show();
    kiv::setItemText(page, weigh::kInterval, QStringLiteral("50"));
    ASSERT_TRUE(kiv::test::click(page, m.row->startId));
    EXPECT_TRUE(kiv::test::waitUntil([&] { return page->ReadingsShown() >= 3; }));
    ASSERT_TRUE(kiv::test::click(page, m.row->stopId));
    kiv::test::processEvents();
    EXPECT_TRUE(kiv::test::grabToPng(page, kiv::test::screenFile(QStringLiteral("demo_%1.png").arg(m.model))));
    // The popup is a window of its own and would not appear in the grab of the page, hence a
    // second file with the suffix _popup.
    EXPECT_TRUE(kiv::test::grabToPng(page->WavePopup(),
                                     kiv::test::screenFile(QStringLiteral("demo_%1_popup.png").arg(m.model))));
    ClosePage(page);
  }
  const int registers[] = {27, 28};
  for (size_t i = 0; i < std::size(kRegisterMembers); ++i) {
    const RegisterMember& m = kRegisterMembers[i];
    SCOPED_TRACE(m.model);
    CRegisterAIPage* page = OpenRegister(m, registers[i]);
    ASSERT_NE(page, nullptr);
    // expandedTo takes the larger value in each direction: a hint of 900x750 would give 960x750.
    // The width check after it looks at the hint itself, so this enlargement cannot hide a page
    // that is too wide.
    page->resize(page->sizeHint().expandedTo(QSize(960, 700)));
    EXPECT_LE(page->sizeHint().width(), 960);
    kiv::setItemText(page, kiv::register_ai::regids::kInterval, QStringLiteral("100"));
    ASSERT_TRUE(kiv::test::click(page, kiv::register_ai::regids::kStart));
    // Counted from the present value, because the counter need not be zero here: at 5 the wait
    // ends at 7. No Stop is clicked in this loop; the page is pictured and closed as it is.
    const int target = page->Readings() + 2;
    EXPECT_TRUE(kiv::test::waitUntil([&] { return page->Readings() >= target; }));
    kiv::test::processEvents();
    EXPECT_TRUE(kiv::test::grabToPng(page, kiv::test::screenFile(QStringLiteral("demo_%1.png").arg(m.model))));
    ClosePage(page);
  }
  for (const QString& row : LogTexts()) EXPECT_FALSE(row.contains(QStringLiteral("失败"))) << row.toStdString();
  EXPECT_EQ(m_boxes.count(), 0);
}

// The eight-channel thermocouple pages and the timer-polled pages on their demo modules.
TEST_F(DemoBus, ThermocoupleAndTimerPagesAcquireAndAreSaved) {
  // The pairs hold references into kTcMembers, so no member is copied; the entries are chosen by
  // index and depend on that table's order.
  const std::pair<const TcMember&, int> eight[] = {{kTcMembers[0], 91}, {kTcMembers[1], 92}};
  for (const auto& [m, address] : eight) {
    SCOPED_TRACE(m.model);
    auto* page = MakePage<CEightChannelAIPage>(m.code, address);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(kiv::test::waitUntil([&] { return page->ParamsShown(); }));
    page->resize(page->sizeHint());
    EXPECT_LE(page->sizeHint().width(), 960);
    page->show();
    kiv::setItemText(page, 1282, QStringLiteral("50"));
    ASSERT_TRUE(kiv::test::click(page, 1584));
    EXPECT_TRUE(kiv::test::waitUntil([&] { return page->ReadingsShown() >= 3; }));
    ASSERT_TRUE(kiv::test::click(page, 1585));
    kiv::test::processEvents();
    EXPECT_TRUE(kiv::test::grabToPng(page, kiv::test::screenFile(QStringLiteral("demo_%1.png").arg(m.model))));
    ClosePage(page);
  }
  const std::pair<const TcMember&, int> timed[] = {{kTcMembers[2], 4}, {kTcMembers[3], 93}};
  for (const auto& [m, address] : timed) {
    SCOPED_TRACE(m.model);
    auto* page = MakePage<CTimerAIPage>(m.code, address);
    ASSERT_NE(page, nullptr);
    // This page class is taken as ready once its recorder exists, where the eight-channel pages
    // are asked for ParamsShown().
    ASSERT_TRUE(kiv::test::waitUntil([&] { return page->Recorder() != nullptr; }));
    page->resize(page->sizeHint());
    EXPECT_LE(page->sizeHint().width(), 960);
    page->show();
    kiv::setItemText(page, 1282, QStringLiteral("50"));
    ASSERT_TRUE(kiv::test::click(page, 1584));
    // The counter here is ResultsShown(), with the same threshold of three as ReadingsShown()
    // above.
    EXPECT_TRUE(kiv::test::waitUntil([&] { return page->ResultsShown() >= 3; }));
    ASSERT_TRUE(kiv::test::click(page, 1585));
    kiv::test::processEvents();
    EXPECT_TRUE(kiv::test::grabToPng(page, kiv::test::screenFile(QStringLiteral("demo_%1.png").arg(m.model))));
    ClosePage(page);
  }
  for (const QString& row : LogTexts()) EXPECT_FALSE(row.contains(QStringLiteral("失败"))) << row.toStdString();
  EXPECT_EQ(m_boxes.count(), 0);
}

}  // namespace
