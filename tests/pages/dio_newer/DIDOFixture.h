#pragma once
// What the DI/DO page tests share: the page of a code opened once both of its sides have shown
// their first parameter pass.
#include "pages/dio_newer/CDIDOPage.h"
#include "pages/dio_newer/CNewerDIPage.h"
#include "dialogs/digital/CNewerDOPage.h"
#include "pages/dio_newer/NewerDOModels.h"
#include "pages/dio_newer/Pages.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SimulatedPort.h"

#include <gtest/gtest.h>

namespace diodotest {

class DIDOFixture : public kiv::test::SimulatedPort {
 protected:
  // One module of code at address on the test bus (none: the bus file set before SetUp).
  void UseModule(uint32_t code, int address) { m_modules = {{address, code, nullptr, ""}}; }
  void SetUp() override {
    m_creators = kiv::dio_newer::PageCreators();
    SimulatedPort::SetUp();
  }
  template <class Page>
  Page* OpenDIDO(uint32_t code, int address, int timeoutMs = 20000) {
    auto* p = MakePage<Page>(code, address);
    EXPECT_TRUE(p && p->DISide() && p->DOSide());
    if (!p || !p->DISide()) return p;
    EXPECT_TRUE(kiv::test::waitUntil([&] { return p->DISide()->ParamPasses() >= 1 && p->DOSide()->ParamsRead(); },
                                     timeoutMs));
    return p;
  }
};

}  // namespace diodotest
