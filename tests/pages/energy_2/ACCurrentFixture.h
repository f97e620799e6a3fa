// One fixture for the AC current pages: the simulated-port fixture with one module of every model,
// pages made from this family's creator table and waited for until their parameters are read.
#pragma once

#include "pages/base/CSaveDataDlg_csv.h"
#include "pages/base/ReadingState.h"
#include "pages/energy_2/CACCurrentPage.h"
#include "pages/energy_2/Pages.h"
#include "platform/DialogBuilder.h"
#include "protocol/CallMap.h"
#include "tests/support/Drive.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FailWritesAt.h"
#include "tests/support/RecorderFile.h"
#include "tests/support/SimulatedPort.h"

#include <gtest/gtest.h>

#include <vector>

namespace currenttest {

constexpr uint32_t k3407 = 0xB939331D, k3107 = 0x3107, k3107C = 0x22CF4BD4, k3107N = 0xC84529CE, k3735 = 0x3735,
                   k3650N = 0xC8452CE0;
// The module of each code sits at an address of its own.
inline int AddressOf(uint32_t code) {
  const uint32_t codes[] = {k3407, k3107, k3107C, k3107N, k3735, k3650N};
  for (int i = 0; i < 6; ++i)
    if (codes[i] == code) return i + 1;
  return 0;
}

struct Request {
  int function;
  int first;
  int count;
};

class ACCurrentPages : public kiv::test::SimulatedPort {
 protected:
  void SetUp() override {
    m_creators = kiv::energy_2::PageCreators();
    if (m_modules.empty())
      for (uint32_t code : {k3407, k3107, k3107C, k3107N, k3735, k3650N}) m_modules.push_back({AddressOf(code), code});
    SimulatedPort::SetUp();
  }

  // The page of the code's module, its parameter pass ended (MakePage waits for it).
  template <class Page = CACCurrentPage>
  Page* Open(uint32_t code) {
    return MakePage<Page>(code, AddressOf(code));
  }
  // Starts acquisition and waits for n good cycles.
  bool Acquire(CACCurrentPage* page, int n = 1) {
    const int before = page->Readings();
    if (!kiv::test::click(page, kiv::energy_2::ids::kStart)) return false;
    return kiv::test::waitUntil([&] { return page->Readings() >= before + n; });
  }

  // The requests sent since the last call (function, first register, count or written value).
  std::vector<Request> Requests() {
    std::vector<Request> out;
    for (const QByteArray& f : SentFrames()) {
      if (f.size() < 6) continue;
      const auto b = [&](int i) { return int(uint8_t(f[i])); };
      out.push_back({b(1), b(2) << 8 | b(3), b(4) << 8 | b(5)});
    }
    return out;
  }
  static bool Writes(const std::vector<Request>& r) {
    return std::any_of(r.begin(), r.end(), [](const Request& q) { return q.function == 6 || q.function == 16; });
  }

  void Fail(uint32_t code, kiv::test::FailRequestsAt::Kind kind, int first, int count) {
    WithModule(AddressOf(code), [&](sim::SimModule& m, sim::CallModule&) {
      m.attach(std::make_unique<kiv::test::FailRequestsAt>(kind, first, count));
      return 0;
    });
  }
  uint16_t Holding(uint32_t code, int reg) {
    return WithModule(AddressOf(code), [&](sim::SimModule& m, sim::CallModule&) { return m.holding[size_t(reg)]; });
  }
  // Types the text into the edit and clicks the button beside it.
  static void Enter(QWidget* page, int edit, const QString& text, int button) {
    EXPECT_TRUE(kiv::test::type(page, edit, text));
    EXPECT_TRUE(kiv::test::click(page, button));
  }
  // The log rows without the parameter pass's start and end rows.
  QStringList Failures() const {
    QStringList rows = LogTexts();
    rows.removeAll(QStringLiteral("进行界面参数初始化......"));
    rows.removeAll(QStringLiteral("结束界面初始化......"));
    return rows;
  }
  static QString Text(QWidget* page, int id) { return kiv::itemText(page, id); }
};

}  // namespace currenttest
