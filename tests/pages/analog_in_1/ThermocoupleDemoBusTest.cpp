// The thermocouple page and its two-point dialog on the demo bus, acquiring, saved as pictures to
// look at.
#include "pages/analog_in_1/CQMR3444KB.h"
#include "pages/analog_in_1/CQMR3444_TwoPoint.h"
#include "pages/analog_in_1/CThermocouplePage.h"
#include "pages/analog_in_1/Pages.h"
#include "platform/DialogBuilder.h"
#include "tests/support/Drive.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SimulatedPort.h"

using namespace kiv::analog_in_1;

namespace {

// The page creators and the demo bus are chosen before the base SetUp runs, the same order in
// which the Thermocouple fixture fills in its creators and modules.
class ThermocoupleDemo : public kiv::test::SimulatedPort {
 protected:
  void SetUp() override {
    m_creators = PageCreators();
    UseDemoBus();
    SimulatedPort::SetUp();
  }
};

// Both passes and the dialog share one log and one message-box recorder, so the two checks at the
// end cover the whole run.
TEST_F(ThermocoupleDemo, ThePagesAcquireAndAreSaved) {
  struct Shown {
    int address;
    const char* name;
  };
  for (const Shown& s : {Shown{193, "QMR-3444"}, Shown{194, "QMR-3444W"}}) {
    SCOPED_TRACE(s.name);
    auto* page = MakePage<CThermocouplePage>(0x3444, s.address);
    ASSERT_NE(page, nullptr);
    // Initialisation can finish after MakePage returns, so nothing is clicked until the page
    // reports it is done.
    ASSERT_TRUE(kiv::test::waitUntil([&] { return page->IsInitialised(); }));
    page->resize(page->sizeHint());
    page->show();
    ASSERT_TRUE(kiv::test::click(page, tc::kReadColdJunction));
    // Accepts about 23.9 to 25.1. An edit left empty converts to 0 and fails here.
    EXPECT_NEAR(kiv::itemText(page, tc::kColdJunction).toDouble(), 24.5, 0.6);  // the ambient drifts a little
    kiv::setItemText(page, tc::kInterval, QStringLiteral("50"));
    ASSERT_TRUE(kiv::test::click(page, tc::kStart));
    // The count is absolute because each pass opens its own page. A time-out is only an EXPECT
    // failure, so the stop click below still runs.
    EXPECT_TRUE(kiv::test::waitUntil([&] { return page->ResultsShown() >= 4; }));
    ASSERT_TRUE(kiv::test::click(page, tc::kStop));
    kiv::test::processEvents();
    EXPECT_TRUE(kiv::test::grabToPng(page, kiv::test::screenFile(QStringLiteral("demo_%1.png").arg(s.name))));
  }
  std::array<SAnalogChannelParam, 8> records{};
  CQMR3444_TwoPoint::Temps first{}, second{};
  // The points start apart: first keeps its value-initialised entries while every entry of second
  // is 100.
  second.fill(100);
  // The arrays are declared before the dialog and so outlive it on the stack.
  CQMR3444_TwoPoint dlg(m_port, 193, records, first, second, kiv::SteadyClock::instance());
  dlg.resize(dlg.sizeHint());
  // Shown with show() rather than exec(), which would block here until the dialog closed.
  dlg.show();
  kiv::test::processEvents();
  EXPECT_TRUE(kiv::test::grabToPng(&dlg, kiv::test::screenFile(QStringLiteral("demo_QMR-3444_TwoPoint.png"))));
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
  EXPECT_EQ(m_boxes.count(), 0);
}

// The paced page and the six-channel pages acquiring on the demo bus, and the K/B dialog.
TEST_F(ThermocoupleDemo, ThePacedAndSixChannelPagesAcquireAndAreSaved) {
  struct Shown {
    int address;
    uint32_t code;
    const char* name;
  };
  // One page class serves all four entries, told apart by the code passed to MakePage. The name
  // only labels the trace and the picture file.
  for (const Shown& s : {Shown{205, 0x3721, "QMR-3721"}, Shown{206, 0x3374C, "QMR-3374C"},
                         Shown{207, 0x3374D, "QMR-3374D"}, Shown{208, 0x3578, "QMR-3578F"}}) {
    SCOPED_TRACE(s.name);
    auto* page = MakePage<CThermocouplePage>(s.code, s.address);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(kiv::test::waitUntil([&] { return page->IsInitialised(); }));
    page->resize(page->sizeHint());
    page->show();
    kiv::setItemText(page, tc::kInterval, QStringLiteral("50"));
    ASSERT_TRUE(kiv::test::click(page, tc::kStart));
    EXPECT_TRUE(kiv::test::waitUntil([&] { return page->ResultsShown() >= 4; }));
    ASSERT_TRUE(kiv::test::click(page, tc::kStop));
    kiv::test::processEvents();
    EXPECT_TRUE(kiv::test::grabToPng(page, kiv::test::screenFile(QStringLiteral("demo_%1.png").arg(s.name))));
  }
  std::array<SAnalogChannelParam, 8> records{};
  // Gives each channel its own offset at unit gain: channel 0 gets 0, channel 3 about -0.3 and
  // channel 7 about -0.7.
  for (int c = 0; c < 8; ++c) {
    records[size_t(c)].fK = 1.0f;
    records[size_t(c)].fB = -0.1f * c;
  }
  // The records go in as a bare pointer, so the count of 8 has to match the array's size.
  CQMR3444KB dlg(m_port, QStringLiteral("QMR-3444"), 193, 8, records.data(), 0);
  dlg.resize(dlg.sizeHint());
  dlg.show();
  kiv::test::processEvents();
  EXPECT_TRUE(kiv::test::grabToPng(&dlg, kiv::test::screenFile(QStringLiteral("demo_QMR-3444_KB.png"))));
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
  EXPECT_EQ(m_boxes.count(), 0);
}

}  // namespace
