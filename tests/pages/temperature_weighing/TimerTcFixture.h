// The fixture of the timer-polled pages of this family (QMR-3338, QMR-3766): their modules on the
// simulated bus, a page opened with its recorder, manual ticks and the QMR-3766's test parameters
// read back.
#pragma once

#include "pages/temperature_weighing/CQMR3338.h"
#include "pages/temperature_weighing/CQMR3766.h"
#include "tests/pages/temperature_weighing/TemperatureFixture.h"

#include <cstring>

namespace twtest {

constexpr int kAddr3338 = 33, kAddr3766 = 34;

class TimerTc : public Temperature {
 protected:
  template <class Page>
  Page* Open(uint32_t code, int address) {
    auto* page = MakePage<Page>(code, address);
    EXPECT_NE(page, nullptr);
    if (page) {
      EXPECT_TRUE(kiv::test::waitUntil([&] { return page->Recorder() != nullptr; }));
    }
    return page;
  }
  // Start with an interval that never fires by itself; ticks come from Tick().
  static void StartManual(CTimerAIPage* page) {
    kiv::setItemText(page, page->ModelRow().ids.interval, QStringLiteral("600000"));
    ASSERT_TRUE(kiv::test::click(page, page->ModelRow().ids.start));
  }
  static bool Tick(CTimerAIPage* page) {
    const int before = page->ResultsShown();
    page->OnTimer(kiv::timer_ai::kAcquireTimer);
    return kiv::test::waitUntil([&] { return page->ResultsShown() > before; });
  }
  // The module's filter constant, cold-junction fixed value and correction, read back.
  static QStringList TestParamWords(CQMR3766* page) {
    namespace q = kiv::temperature_weighing::q3766;
    STestParams p{};
    if (QMR8642K_GetTestPara(page->Handle(), page->m_nAddress, &p) == 0) return {};
    uint16_t fixed, correction;
    std::memcpy(&fixed, p.b + q::kColdFixedWord, 2);
    std::memcpy(&correction, p.b + q::kCorrectionWord, 2);
    return {QString::number(p.b[q::kFilterByte]), QString::number(fixed), QString::number(correction)};
  }
};

}  // namespace twtest
