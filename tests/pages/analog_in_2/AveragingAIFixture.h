// One fixture for the averaging-meter, thermocouple and one-channel input pages: the one-template
// fixture's helpers on a bus with one module of each model (both one-channel variants, the
// thermocouple module that reports 0x3721), one open thermocouple on the QMR-3481.
#pragma once

#include "pages/analog_in_2/CAveragingAIPage.h"
#include "tests/pages/analog_in_2/OneTemplateFixture.h"

#include "tests/support/FailWritesAt.h"

namespace avgtest {

namespace addr {
constexpr int k3362N = 1, k3104N = 2, k3481 = 3, k3721N = 4, k3341 = 5, k3575HC = 6, k3575HV = 7;
}
constexpr int kOpenChannel = 2;  // the QMR-3481's open thermocouple

using kiv::test::FailReadsAt;

class AveragingAI : public onetest::OneTemplate {
 protected:
  void AddModules() override {
    m_modules = {{addr::k3362N, 0x2362, nullptr, {}},
                 {addr::k3104N, 0x2104, nullptr, {}},
                 {addr::k3481, 0x3481, nullptr, "Ambient=5\nBurnout" + std::to_string(kOpenChannel) + "=1"},
                 {addr::k3721N, 0x2721, nullptr, {}},
                 {addr::k3341, 0x3341, nullptr, "Ambient=-9.5"},
                 {addr::k3575HC, 0x3575, "HC", {}},
                 {addr::k3575HV, 0x3575, "HV", {}}};
  }

  CAveragingAIPage* MakeAvg(uint32_t code, int address) {
    auto* page = dynamic_cast<CAveragingAIPage*>(Make(code, address));
    EXPECT_NE(page, nullptr);
    return page;
  }
  template <class Behaviour, class... Args>
  void Attach(int address, Args... args) {
    WithModule(address, [&](sim::SimModule& m, sim::CallModule&) {
      m.attach(std::make_unique<Behaviour>(args...));
      return 0;
    });
  }
};

}  // namespace avgtest
