// One fixture for the analog output pages: the simulated-port fixture with one module of each
// model, pages made from this family's creator table and opened once their first reads are shown.
#pragma once

#include "pages/base/ReadingState.h"
#include "pages/output_counter/CQMR3765.h"
#include "pages/output_counter/CQMR3870.h"
#include "pages/output_counter/CQMR3926.h"
#include "pages/output_counter/CQMR3928.h"
#include "pages/output_counter/CTimerAOPage.h"
#include "pages/output_counter/Pages.h"
#include "platform/DialogBuilder.h"
#include "protocol/CallMap.h"
#include "tests/support/Drive.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FailWritesAt.h"
#include "tests/support/SimulatedPort.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <iterator>

namespace aotest {

namespace addr {
// Bus addresses of the simulated modules. They share their names with the model codes below and
// differ only by the namespace, so addr::k3765 is address 10 while k3765 is the code 0x3765.
constexpr int k3631 = 1, k3357 = 2, k3928 = 3, k3353C = 4, k3353V = 5, k3201 = 6, k3905 = 7, k3981 = 8, k3926 = 9,
              k3765 = 10, k3870 = 11;
constexpr int k3437 = 29;
}
// The codes select the page to create. 0x3353 and 0x2353 are separate modules, at addresses 4 and
// 5, and must be paired with their own address.
constexpr uint32_t k3631 = 0x3631, k3357 = 0x3357, k3928 = 0x3928, k3353C = 0x3353, k3353V = 0x2353, k3201 = 0x3201,
                   k3905 = 0x3905, k3981 = 0xB9382907, k3926 = 0x3926, k3765 = 0x3765,
                   k3870 = 0x3870;
constexpr uint32_t k3437 = 0x3437;

// Derived fixtures add only their helpers; opening pages, counting writes and making registers
// refuse are shared here.
class OutputPages : public kiv::test::SimulatedPort {
 protected:
  void SetUp() override {
    m_creators = kiv::output_counter::PageCreators();
    // Each entry gives address, model code and the start values as "name=value" lines. Tests rely
    // on these, for example on channel 1 of 0x3201 starting in range 11.
    static const kiv::test::BusModule kModules[] = {
        {addr::k3631, k3631, nullptr, "AORange0=11\nAORange1=14\nAORange2=12\nAORange3=13"},
        {addr::k3357, k3357, nullptr, "AORange0=11"},
        {addr::k3928, k3928, nullptr, "AORange0=9\nAORange1=11\nAORange2=12\nAORange3=9"},
        {addr::k3353C, k3353C, nullptr, "AORange0=11\nAORange1=11\nAORange2=11\nAORange3=11"},
        {addr::k3353V, k3353V, nullptr, "AORange0=9\nAORange1=8\nAORange2=14\nAORange3=13"},
        {addr::k3201, k3201, nullptr, "AORange0=13\nAORange1=11\nAORange2=12\nAORange3=13\nAORange4=11\nAORange5=12"},
        {addr::k3905, k3905, nullptr, "AORange0=14"},
        {addr::k3981, k3981, nullptr, "AORange0=11\nAORange1=13"},
        {addr::k3926, k3926, nullptr, "Counters=2\nCntHz0=7\nCntHz1=3"},
        {addr::k3765, k3765, nullptr, "Counters=4"},
        {addr::k3870, k3870},
        {addr::k3437, k3437, nullptr, "AIRange1=15\nAIRange3=15\nDIPeriod0=0"}};
    // The default list is used only when none was set earlier, so a derived fixture can supply its
    // own modules before calling this SetUp.
    if (m_modules.empty()) m_modules.assign(std::begin(kModules), std::end(kModules));
    // Runs last, after the creators and the module list have been filled in.
    SimulatedPort::SetUp();
  }

  // The page with its first reads shown.
  template <class Page>
  Page* Open(uint32_t code, int address) {
    // Can give null, which is passed on, so callers check the pointer first.
    Page* page = MakePage<Page>(code, address);
    if (page) {
      // EXPECT rather than ASSERT, since a function returning a value cannot use ASSERT; after a
      // time-out the page is still returned.
      EXPECT_TRUE(kiv::test::waitUntil([&] { return !kiv::IsReading(page); }));
    }
    return page;
  }
  // Every code other than 0x3631 is opened at the address of 0x3357.
  CTimerAOPage* OpenTimerAO(uint32_t code) { return Open<CTimerAOPage>(code, code == k3631 ? addr::k3631 : addr::k3357); }
  CQMR3928* Open3928() { return Open<CQMR3928>(k3928, addr::k3928); }
  CQMR3926* Open3926() { return Open<CQMR3926>(k3926, addr::k3926); }
  CQMR3765* Open3765() { return Open<CQMR3765>(k3765, addr::k3765); }
  CQMR3870* Open3870() { return Open<CQMR3870>(k3870, addr::k3870); }

  // Write requests (single or multiple registers) the host sent since the last call.
  int Writes() {
    // Taking the frames also empties the list, so tests call SentFrames() just before the action
    // to be counted, and a second call starts from zero.
    int n = 0;
    for (const QByteArray& f : SentFrames())
      if (f.size() > 1 && (uint8_t(f[1]) == 6 || uint8_t(f[1]) == 16)) ++n;
    return n;
  }
  uint32_t Ao(int address, int block, int ch) { return Value(address, block, ch); }
  // The register of a per-channel value of the calls' block.
  static int BlockRegister(int block, int ch) { return qmrmap::kBlockBase + qmrmap::kBlockStride * block + 2 * ch; }
  // Refuses writes to `count` registers from `first` on. Reads still work, and a count of 0
  // refuses nothing, which tests use to end a refusal.
  void FailWrites(int address, int first, int count) {
    WithModule(address, [&](sim::SimModule& m, sim::CallModule&) {
      m.attach(std::make_unique<kiv::test::FailWritesAt>(first, count));
      return 0;
    });
  }
  static QString Text(QWidget* page, int id) { return kiv::itemText(page, id); }
};

}  // namespace aotest
