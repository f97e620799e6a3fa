// One fixture for the thermocouple page and its calibration dialog: the simulated-port fixture with
// modules of three firmware versions (one a W variant), ticks driven one at a time.
#pragma once

#include "pages/analog_in_1/CThermocouplePage.h"
#include "pages/analog_in_1/Pages.h"
#include "platform/DialogBuilder.h"
#include "protocol/CallMap.h"
#include "tests/support/Drive.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SimulatedPort.h"

#include <gtest/gtest.h>

namespace tctest {

using namespace kiv::analog_in_1;

constexpr int kFw614 = 193, kW612 = 194, kFw613 = 195;

class Thermocouple : public kiv::test::SimulatedPort {
 protected:
  void SetUp() override {
    m_creators = PageCreators();
    m_modules = {{kFw614, 0x3444, nullptr, "Firmware=0x614\nAIRange1=2\nBurnout0=1\nBurnout1=1"},
                 {kW612, 0x3444, "W", "Firmware=0x612\nAmbient=-1.5"},
                 {kFw613, 0x3444, nullptr, "Firmware=0x613"}};
    SimulatedPort::SetUp();
  }

  CThermocouplePage* Open(int address) {
    auto* page = MakePage<CThermocouplePage>(0x3444, address);
    EXPECT_NE(page, nullptr);
    if (page) EXPECT_TRUE(kiv::test::waitUntil([&] { return page->IsInitialised(); }));
    return page;
  }
  // Start with an interval that never fires by itself, then one tick shown.
  void StartManual(CThermocouplePage* page) {
    kiv::setItemText(page, tc::kInterval, QStringLiteral("600000"));
    ASSERT_TRUE(kiv::test::click(page, tc::kStart));
  }
  bool Tick(CThermocouplePage* page) {
    const int before = page->ResultsShown();
    page->OnTimer(kAcquireTimer);
    return kiv::test::waitUntil([&] { return page->ResultsShown() > before; });
  }
  static QString Text(QWidget* page, int id) { return kiv::itemText(page, id); }
};

}  // namespace tctest
