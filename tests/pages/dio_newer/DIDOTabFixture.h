// One fixture for the DI/DO tab pages (QMR-3647C, -3647MA, -3647MC): a simulated module of each row,
// pages made as the host makes them with their workers on the fixture's manual clock, and the
// frames and polls the tests wait for.
#pragma once

#include "pages/dio_newer/CQMR3647C.h"
#include "pages/dio_newer/CQMR3647C_DI.h"
#include "pages/dio_newer/DIDOTabModels.h"
#include "pages/dio_newer/Pages.h"
#include "protocol/CallMap.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SimulatedPort.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

namespace didotab {

using namespace qmrmap;
using namespace kiv::dio_newer;
using namespace std::chrono_literals;

struct ModelCase {
  uint32_t code;
  int address;
  const SDIDOTabModel* model;
  const char* text;  // model text of the log rows
};
const ModelCase kModels[] = {{0xC799A84B, 1, &kTabModel3647C, "QMR-3647C"},
                             {0x23A123C0, 2, &kTabModel3647MA, "QMR-3647MA"},
                             {0x78509295, 3, &kTabModel3647MC, "QMR-3647MC"}};
constexpr int kC = 1;

class DIDOTabPages : public kiv::test::SimulatedPort {
 protected:
  void SetUp() override {
    m_creators = PageCreators();
    for (const ModelCase& m : kModels) m_modules.push_back({m.address, m.code, nullptr, ""});
    SimulatedPort::SetUp();
  }
  // The page as the host makes it, its workers on the fixture's manual clock.
  CQMR3647C* Make(uint32_t code, int address, int com = kCom) {
    const kiv::pages::PageRow* row = kiv::pages::FindPageRow(code);
    for (const auto& entry : m_creators) {
      if (std::strcmp(entry.className, row->className) != 0) continue;
      auto* page = dynamic_cast<CQMR3647C*>(entry.create(*row, com, address));
      page->SetContext(ClockedContext(), row);
      page->Create(row->templateId, nullptr);
      page->resize(page->sizeHint());
      m_pages.push_back(page);
      return page;
    }
    ADD_FAILURE() << row->className << " has no creator";
    return nullptr;
  }
  // The page once its first read-back has ended.
  CQMR3647C* Open(uint32_t code = kModels[0].code, int address = kC) {
    CQMR3647C* page = Make(code, address);
    EXPECT_TRUE(page && page->DITab());
    if (!page || !page->DITab()) return page;
    // The pollers then wait on the page clock: this one in its read-back wait, or (begun late on a
    // loaded machine) after its first poll, whose delivery comes here too.
    EXPECT_TRUE(kiv::test::waitUntil([&] { return ReadBackDone(page) && m_pageClock.blockedWaiters() == Pollers(); }));
    kiv::test::processEvents();
    SentFrames();
    return page;
  }
  // The running pollers of the pages made (one each).
  int Pollers() const {
    int n = 0;
    for (CBaseDlgClass* p : m_pages)
      if (auto* page = dynamic_cast<CQMR3647C*>(p)) n += page->PollerRunning();
    return n;
  }
  static bool ReadBackDone(CQMR3647C* page) {
    return page->ReadBacks() >= 1 && !page->ReadBackRunning() && page->BusyDepth() == 0;
  }
  static bool Idle(CQMR3647C* page) {
    return page->BusyDepth() == 0 && !page->IsBusy() && QApplication::overrideCursor() == nullptr;
  }
  // Function 16 writes and function 3 reads of the frames sent since the last call, as the blocks
  // (or scalars) they start at.
  struct Access {
    int fc, reg, count;
  };
  std::vector<Access> Accesses() {
    std::vector<Access> out;
    for (const QByteArray& f : SentFrames()) {
      if (f.size() < 6) continue;
      const int fc = uint8_t(f[1]);
      if (fc != 3 && fc != 16) continue;
      out.push_back({fc, uint8_t(f[2]) << 8 | uint8_t(f[3]), uint8_t(f[4]) << 8 | uint8_t(f[5])});
    }
    return out;
  }
  static bool InBlock(const Access& a, int block) { return a.reg >= blockAddr(block, 0) && a.reg < blockAddr(block + 1, 0); }
  static bool DOAccess(const Access& a) { return a.reg >= blockAddr(bDoState, 0) && a.reg < blockAddr(bAoValue, 0); }
  static bool WatchdogAccess(const Access& a) {
    return a.reg == scalarAddr(sSafeTime) || a.reg == scalarAddr(sSafeMode);
  }
  int Reads(int block) {
    int n = 0;
    for (const Access& a : Accesses()) n += a.fc == 3 && InBlock(a, block);
    return n;
  }
  // One poll cycle: the poller is released from its pause and its DI state read is seen. The clock
  // goes on by `pauseMs`, and by a whole period at least: a poller begun late on a loaded machine
  // has polled already and waits its period (a poller in its read-back wait is released either way).
  void Poll(int pauseMs = kPollPeriodMs) {
    ASSERT_TRUE(m_pageClock.waitForBlockedWaiters(1, 5000ms));
    m_pageClock.advance(std::chrono::milliseconds(std::max(pauseMs, kPollPeriodMs)));
    int reads = 0;
    ASSERT_TRUE(kiv::test::waitUntil([&] {
      reads += Reads(bDiState);
      return reads > 0;
    }));
    kiv::test::waitUntil([&] { return m_pageClock.blockedWaiters() == 1; }, 2000);
    kiv::test::processEvents();
  }
};

}  // namespace didotab
