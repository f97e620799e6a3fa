// One fixture for the family's pages: the simulated-port fixture with one module of every AC current
// model and of every later meter model and variant, pages made from this family's creator table
// and waited for until their parameters are read; meter readings driven one tick at a time.
#pragma once

#include "pages/base/ReadingState.h"
#include "pages/energy_2/CACCurrentPage.h"
#include "pages/energy_2/Pages.h"
#include "protocol/CallMap.h"
#include "tests/support/MeterFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace energy2test {

constexpr uint32_t k3407 = 0xB939331D, k3107 = 0x3107, k3107C = 0x22CF4BD4, k3107N = 0xC84529CE, k3735 = 0x3735,
                   k3650N = 0xC8452CE0;
// The later meters and their variants, at addresses of their own.
constexpr uint32_t k3210 = 0x3210, k3210A = 0x3210A, k3210CT = 0x3210C, k3210LC = 0x1210, k3210TS = 0x0210,
                   k3210N = 0x2210;
namespace addr {
constexpr int k3210 = 11, k3210T = 12, k3210Fw643 = 13, k3210A = 14, k3210AT = 15, k3210AFw603 = 16, k3210CT = 17,
              k3210CTWrong = 18, k3210LC = 19, k3210TS = 20, k3210N = 21, k3210NT = 22, k3210NOther = 23;
}
inline std::vector<kiv::test::BusModule> MeterModules() {
  return {{addr::k3210, k3210, nullptr, ""},           {addr::k3210T, k3210, "T", ""},
          {addr::k3210Fw643, k3210, nullptr, "Firmware=0x643"},
          {addr::k3210A, k3210A, nullptr, ""},         {addr::k3210AT, k3210A, "AT", ""},
          {addr::k3210AFw603, k3210A, nullptr, "Firmware=0x603"},
          {addr::k3210CT, k3210CT, nullptr, ""},       {addr::k3210CTWrong, k3210CT, "CX", ""},
          {addr::k3210LC, k3210LC, nullptr, ""},       {addr::k3210TS, k3210TS, nullptr, ""},
          {addr::k3210N, k3210N, nullptr, ""},         {addr::k3210NT, k3210N, "NT", ""},
          {addr::k3210NOther, k3210N, "NX", ""}};
}

// The meters polled by a reader and their variants.
constexpr uint32_t k3828 = 0x3828, k3828A = 0x3828A, k3828CX = 0x3828C;
namespace addr {
constexpr int k3828 = 31, k3828T = 32, k3828Fw642 = 33, k3828A = 34, k3828AT = 35, k3828AFw605 = 36, k3828AOther = 37,
              k3828CX = 38, k3828CXOther = 39;
}
inline std::vector<kiv::test::BusModule> ReaderModules() {
  return {{addr::k3828, k3828, nullptr, ""},        {addr::k3828T, k3828, "T", ""},
          {addr::k3828Fw642, k3828, nullptr, "Firmware=0x642"},
          {addr::k3828A, k3828A, nullptr, ""},      {addr::k3828AT, k3828A, "AT", ""},
          {addr::k3828AFw605, k3828A, nullptr, "Firmware=0x605"},
          {addr::k3828AOther, k3828A, "AX", ""},    {addr::k3828CX, k3828CX, nullptr, ""},
          {addr::k3828CXOther, k3828CX, "CY", ""}};
}

// The meters with active upload: the H page's row also serves a module reporting HT. Each sends
// its total active power (input 42) every 50 ms of module time once switched on; its phases are
// past the ranges 400 V and 10 A, so the code is full scale.
constexpr uint32_t k3210H = 0x4210, k3210HR = 0x7B204CA6, k3210HT = 0x7B204CA8;
namespace addr {
constexpr int k3210H = 41, k3210HasHT = 42, k3210HR = 43, k3210HT = 44, k3210HOther = 45;
}
inline std::vector<kiv::test::BusModule> UploadModules() {
  const std::string upload =
      "UploadControl=577\nUploadFirst=42\nUploadCount=1\nUploadPeriodMs=50\nVoltage0=450\nVoltage1=450\n"
      "Voltage2=450\nCurrent0=12\nCurrent1=12\nCurrent2=12\nPF=1";
  return {{addr::k3210H, k3210H, nullptr, upload}, {addr::k3210HasHT, k3210H, "HT", upload},
          {addr::k3210HR, k3210HR, nullptr, upload}, {addr::k3210HT, k3210HT, nullptr, upload},
          {addr::k3210HOther, k3210H, "HX", upload}};
}

// The module of each code sits at an address of its own.
inline int AddressOf(uint32_t code) {
  const uint32_t codes[] = {k3407, k3107, k3107C, k3107N, k3735, k3650N};
  for (int i = 0; i < 6; ++i)
    if (codes[i] == code) return i + 1;
  return 0;
}

using kiv::test::Request;

class Energy2Pages : public kiv::test::MeterPages {
 protected:
  void SetUp() override {
    m_creators = kiv::energy_2::PageCreators();
    if (m_modules.empty()) {
      for (uint32_t code : {k3407, k3107, k3107C, k3107N, k3735, k3650N}) m_modules.push_back({AddressOf(code), code});
      for (const kiv::test::BusModule& m : MeterModules()) m_modules.push_back(m);
      for (const kiv::test::BusModule& m : ReaderModules()) m_modules.push_back(m);
      for (const kiv::test::BusModule& m : UploadModules()) m_modules.push_back(m);
    }
    SimulatedPort::SetUp();
  }

  // The page of the code's module, its parameter pass ended (MakePage waits for it).
  template <class P = CACCurrentPage>
  P* Open(uint32_t code) {
    return MakePage<P>(code, AddressOf(code));
  }
  // Starts acquisition and waits for n good cycles.
  bool Acquire(CACCurrentPage* page, int n = 1) {
    const int before = page->Readings();
    if (!kiv::test::click(page, kiv::energy_2::ids::kStart)) return false;
    return kiv::test::waitUntil([&] { return page->Readings() >= before + n; });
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
  using MeterPages::Holding;  // by address; by code:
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

  // ---- meters ----
  // One code of the meter's values (held while the manual clock stands); phase 3: the total.
  void SetCode(int address, int quantity, int phase, uint32_t code) { SetValue(address, qmrmap::bEnergy + quantity, phase, code); }
  void SetRanges(int address, uint32_t volts, uint32_t amps) {
    SetScalar(address, qmrmap::sVoltRange, volts);
    SetScalar(address, qmrmap::sCurrRange, amps);
  }
  void SetHolding(int address, int reg, uint16_t value) {
    WithModule(address, [&](sim::SimModule& m, sim::CallModule&) { return m.holding[size_t(reg)] = value; });
  }
  // (first, count) of the input-register reads since the last call.
  std::vector<std::pair<int, int>> InputReads() {
    std::vector<std::pair<int, int>> reads;
    for (const Request& r : Requests())
      if (r.function == 4) reads.emplace_back(r.first, r.count);
    return reads;
  }
};

}  // namespace energy2test
