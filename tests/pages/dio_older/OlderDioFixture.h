// One fixture for the first-series DI/DO pages: the simulated-port fixture with one module of every
// model (and the relay and output variants), pages made from this family's creator table.
#pragma once

#include "devicelib/QMR8642K_32.h"
#include "protocol/CallMap.h"
#include "pages/base/CBaseDlgClass.h"
#include "pages/dio_older/Pages.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SimulatedPort.h"

#include <gtest/gtest.h>

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace diotest {

constexpr int kCom = kiv::test::SimulatedPort::kCom;
namespace addr {
constexpr int kDI = 1, k3401 = 2, k3604 = 3, k3186 = 4, k3876 = 5, k3876DY = 6, k3876A = 7, k3401D0 = 8;
// Timer-polled input pages.
constexpr int k3857 = 9, k3163 = 10, k3811 = 11, k3116 = 12, k3187 = 13, k3170 = 14;
// Thread-read and paced pages.
constexpr int k3170DA = 20, k3958 = 21, k3647 = 22, k3403 = 23, k3758 = 24;
// DI and relay page, DI/DO linkage pages.
constexpr int k3877 = 25, k3387 = 26, k3749 = 27;
}

class OlderDio : public kiv::test::SimulatedPort {
 protected:
  void SetUp() override {
    m_creators = kiv::dio::PageCreators();
    if (m_demoBus) {
      UseDemoBus();
    } else {
      m_modules = {{addr::kDI, 0x3425, nullptr, "DIPeriod0=0\nDIPeriod1=0\nDIPeriod2=0\nDIPeriod3=0\n"
                                                 "DIPeriod4=0\nDIPeriod5=0\nDIPeriod6=0\nDIPeriod7=0"},
                   {addr::k3401, 0x3401},
                   {addr::k3604, 0x3604},
                   {addr::k3186, 0x3186},
                   {addr::k3876, 0x3876},
                   {addr::k3876DY, 0x3876, "DY"},
                   {addr::k3876A, 0x3876, "A"},
                   {addr::k3401D0, 0x3401, "D0"}};
      // Timer-polled input pages: inputs move only when a test drives them.
      for (auto [address, code] : {std::pair{addr::k3857, 0x3857u}, {addr::k3163, 0x3163u}, {addr::k3811, 0x3811u},
                                   {addr::k3116, 0x3116u}, {addr::k3187, 0x3187u}, {addr::k3170, 0x3170u}})
        m_modules.push_back({address, code, nullptr, StillInputs()});
      // Thread-read and paced pages.
      m_modules.push_back({addr::k3170DA, 0x3170DA, nullptr, StillInputs()});
      m_modules.push_back({addr::k3958, 0x3958, nullptr, StillInputs() + "UploadControl=4000\nUploadPeriodMs=50\n"});
      m_modules.push_back({addr::k3647, 0x3647, nullptr, StillInputs()});
      m_modules.push_back({addr::k3403, 0x3403, nullptr, StillInputs()});
      m_modules.push_back({addr::k3758, 0x3758, nullptr, StillInputs()});
      // DI and relay page, DI/DO linkage pages.
      m_modules.push_back({addr::k3749, 0x3749, nullptr, StillInputs()});
      m_modules.push_back({addr::k3877, 0xC7BBF3DB, nullptr, StillInputs()});
      m_modules.push_back({addr::k3387, 0xC7BBF45E, nullptr, StillInputs()});
    }
    SimulatedPort::SetUp();
  }


  static std::string StillInputs() {
    std::string lines;
    for (int ch = 0; ch < 32; ++ch) lines += "DIPeriod" + std::to_string(ch) + "=0\n";
    return lines;
  }
  // A module's input mode as the older mode calls read it (module code, edge).
  void SetModuleMode(int address, int ch, uint32_t code, uint32_t edge) {
    SetValue(address, qmrmap::bDiMode, ch, code);
    SetValue(address, qmrmap::bDiEdge, ch, edge);
  }
  // A module's input driven to a level at the module's present time.
  void SetModuleInput(int address, int ch, bool level) {
    WithModule(address, [&](sim::SimModule& m, sim::CallModule& c) {
      c.setInput(ch, level, m.now());
      return 0;
    });
  }
  // A page whose waits run on the fixture's page clock, closed by the fixture.
  template <class Page>
  Page* MakeClockedPage(uint32_t code, int address) {
    const kiv::pages::PageRow* row = kiv::pages::FindPageRow(code);
    auto* page = new Page(*row, kCom, address);
    page->SetContext(ClockedContext());
    page->Create(row->templateId, nullptr);
    m_pages.push_back(page);
    return page;
  }
  QString PngPath(const QString& name) const { return kiv::test::screenFile(name + ".png"); }

  bool m_demoBus = false;  // set by a derived fixture's constructor
};

}  // namespace diotest
