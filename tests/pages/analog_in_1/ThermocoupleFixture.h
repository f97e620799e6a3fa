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

#include <QApplication>
#include <QTimer>

#include <cstring>
#include <functional>

namespace tctest {

using namespace kiv::analog_in_1;

constexpr int kFw614 = 193, kW612 = 194, kFw613 = 195;
constexpr int kPaced621 = 196, kPacedW620 = 197;  // the paced page's modules
constexpr int kSixC = 198, kSixD = 199;            // the six-channel pages' modules
constexpr int kOneType = 200;                      // one input type for all channels
constexpr int kUnlistedOne = 201, kUnlisted = 202;  // modules that report a range code their list lacks

class Thermocouple : public kiv::test::SimulatedPort {
 protected:
  void SetUp() override {
    m_creators = PageCreators();
    m_modules = {{kFw614, 0x3444, nullptr, "Firmware=0x614\nAIRange1=2\nBurnout0=1\nBurnout1=1"},
                 {kW612, 0x3444, "W", "Firmware=0x612\nAmbient=-1.5"},
                 {kFw613, 0x3444, nullptr, "Firmware=0x613"},
                 {kPaced621, 0x3721, nullptr, "Firmware=0x621\nAIRange1=2\nBurnout0=1\nBurnout1=1"},
                 {kPacedW620, 0x3721, "W", "Firmware=0x620\nAmbient=-1.5\nAmbientOffset=40"},
                 {kSixC, 0x3374C, nullptr, "Burnout1=1\nAIRange2=64"},
                 {kSixD, 0x3374D, nullptr, "Burnout1=1"},
                 {kOneType, 0x3578, nullptr, "AIRange0=2\nAIRange1=2\nAmbient=21.5"},
                 {kUnlistedOne, 0x3578, nullptr, "AIRange0=12"},  // 4~20 mA
                 {kUnlisted, 0x3444, nullptr, "Firmware=0x614\nAIRange2=11"}};  // 0~20 mA
    SimulatedPort::SetUp();
  }

  CThermocouplePage* Open(int address, uint32_t code = 0x3444) {
    auto* page = MakePage<CThermocouplePage>(code, address);
    EXPECT_NE(page, nullptr);
    if (page) {
      EXPECT_TRUE(kiv::test::waitUntil([&] { return page->IsInitialised(); }));
    }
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
  // Every request of the module answered with an exception, or served again.
  void Refuse(int address, bool refuse) {
    WithModule(address, [&](sim::SimModule& m, sim::CallModule&) { return m.faults.exception = refuse ? 4 : 0; });
  }
  static QString Text(QWidget* page, int id) { return kiv::itemText(page, id); }
  // Waits until at least n more readings have arrived.
  static bool Readings(CThermocouplePage* page, int n) {
    const int target = page->ResultsShown() + n;
    return kiv::test::waitUntil([&] { return page->ResultsShown() >= target; });
  }

  // A float over two holding registers, low-order register first (the library's word order).
  float RegisterFloat(int address, int reg) {
    return WithModule(address, [&](sim::SimModule& m, sim::CallModule&) {
      const uint16_t words[2] = {m.holding[size_t(reg)], m.holding[size_t(reg + 1)]};
      float f;
      std::memcpy(&f, words, sizeof f);
      return f;
    });
  }
  void SetRegisterFloat(int address, int reg, float f) {
    WithModule(address, [&](sim::SimModule& m, sim::CallModule&) {
      uint16_t words[2];
      std::memcpy(words, &f, sizeof f);
      m.holding[size_t(reg)] = words[0];
      m.holding[size_t(reg + 1)] = words[1];
      return 0;
    });
  }

  // Runs f on the next modal dialog of type D once it is up, then closes it; gives up after 20 s.
  template <class D>
  static void WhenModal(std::function<void(D&)> f) {
    auto* timer = new QTimer;
    auto tries = std::make_shared<int>(2000);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, f] {
      auto* dlg = qobject_cast<D*>(QApplication::activeModalWidget());
      if (!dlg && --*tries > 0) return;
      timer->stop();
      timer->deleteLater();
      if (!dlg) return;
      f(*dlg);
      dlg->reject();
    });
    timer->start();
  }
};

}  // namespace tctest
