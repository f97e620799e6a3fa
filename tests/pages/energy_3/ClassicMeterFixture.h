// The classic meter pages on the simulated port: one module of every model and variant, pages
// made from this family's creator table, readings driven one tick at a time.
#pragma once

#include "pages/energy_3/CClassicMeterPage.h"
#include "pages/energy_3/Pages.h"
#include "protocol/CallMap.h"
#include "tests/support/MeterFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace classictest {

namespace addr {
constexpr int k3275 = 1, k3275T = 2, k3885 = 3, k3885T = 4, k3808 = 5, k3808A = 6, k3808T = 7, k3808D = 8,
              k3808E = 9, k3828N = 10, k3222N = 11;
}
constexpr uint32_t k3275 = 0x3275, k3885 = 0x3885, k3808 = 0x3808, k3808D = 0x3808D, k3808E = 0x3808E, k3828N = 0x2828,
                   k3222N = 0x3222;

using kiv::test::Request;

class ClassicMeters : public kiv::test::MeterPages {
 protected:
  void SetUp() override {
    m_creators = kiv::energy_3::PageCreators();
    if (m_modules.empty())
      m_modules = {{addr::k3275, k3275, nullptr, ""},         {addr::k3275T, k3275, "T", ""},
                   {addr::k3885, k3885, nullptr, "Firmware=0x604"}, {addr::k3885T, k3885, "T", ""},
                   {addr::k3808, k3808, nullptr, ""},         {addr::k3808A, k3808, "A", ""},
                   {addr::k3808T, k3808, "T", ""},            {addr::k3808D, k3808D, nullptr, ""},
                   {addr::k3808E, k3808E, nullptr, ""},       {addr::k3828N, k3828N, nullptr, ""},
                   {addr::k3222N, k3222N, nullptr, "Sensors=4"}};
    MeterPages::SetUp();
  }

  void Stop(CEnergyMeterPage* page) {
    ASSERT_TRUE(kiv::test::click(page, static_cast<CClassicMeterPage*>(page)->Model().stopId));
  }
  // The input-register reads among them.
  std::vector<Request> InputReads() {
    std::vector<Request> reads = Requests();
    std::erase_if(reads, [](const Request& r) { return r.function != 4; });
    return reads;
  }

  // One code of the module's block (the values hold while the manual clock stands).
  void SetCode(int address, int quantity, int phase, uint32_t code) {
    SetValue(address, qmrmap::bEnergy + quantity, phase, code);
  }
  void SetFloatEnergy(int address, int quantity, int phase, float kwh) {
    uint32_t bits = 0;
    std::memcpy(&bits, &kwh, sizeof bits);
    SetCode(address, quantity, phase, bits);
  }
  void SetRanges(int address, uint32_t volts, uint32_t amps) {
    SetScalar(address, qmrmap::sVoltRange, volts);
    SetScalar(address, qmrmap::sCurrRange, amps);
  }
};

}  // namespace classictest

#include "pages/energy_3/CMeterAlarmDlg.h"
#include "pages/energy_3/CMeterRelayDlg.h"
#include "pages/energy_3/CRegisterMapMeterPage.h"

namespace maptest {

using kiv::test::Request;
constexpr uint32_t k3275D = 0xC844A5BE;
constexpr int kMeter = 1;

// The register-map meters on the simulated port: plain registers and coils of one module.
class RegisterMapMeters : public kiv::test::MeterPages {
 protected:
  void SetUp() override {
    m_creators = kiv::energy_3::PageCreators();
    if (m_modules.empty()) m_modules = {{kMeter, k3275D, nullptr, ""}};
    MeterPages::SetUp();
  }
  // The page with its settings read (and its pop-ups made).
  CRegisterMapMeterPage* Open(uint32_t code = k3275D, int address = kMeter) {
    auto* page = MakePage<CRegisterMapMeterPage>(code, address);
    EXPECT_NE(page, nullptr);
    EXPECT_TRUE(kiv::test::waitUntil([&] { return page->ParamsRead(); }));
    return page;
  }
  CMeterAlarmDlg* Alarm(CRegisterMapMeterPage* page) {
    CMeterAlarmDlg* dlg = page->AlarmDialog();
    EXPECT_TRUE(kiv::test::waitUntil([&] { return dlg->Shown(); }));
    return dlg;
  }
  // The relay pop-up once shown and settled: the read-back the alarm pop-up's first modes asked for
  // has arrived (a tick before it would be skipped as pending).
  CMeterRelayDlg* Relay(CRegisterMapMeterPage* page) {
    CMeterRelayDlg* dlg = page->RelayDialog();
    CMeterAlarmDlg* alarm = page->AlarmDialog();
    EXPECT_TRUE(kiv::test::waitUntil([&] {
      return dlg->Shown() && alarm->Shown() && !dlg->ReadBackPending();
    }));
    return dlg;
  }
  // Starts acquisition and waits for `cycles` more refreshes.
  bool Cycles(CRegisterMapMeterPage* page, int cycles) {
    const int target = page->ReadingsShown() + cycles;
    if (!page->IsAcquiring() && !kiv::test::click(page, kiv::energy::ids::kStart)) return false;
    return kiv::test::waitUntil([&] { return page->ReadingsShown() >= target; });
  }
  void Stop(CRegisterMapMeterPage* page) { ASSERT_TRUE(kiv::test::click(page, kiv::energy::ids::kStop)); }

  void SetInput(int reg, uint16_t v, int address = kMeter) {
    WithModule(address, [&](sim::SimModule& m, sim::CallModule&) { return m.input[size_t(reg)] = v; });
  }
  void SetHolding(int reg, uint16_t v, int address = kMeter) {
    WithModule(address, [&](sim::SimModule& m, sim::CallModule&) { return m.holding[size_t(reg)] = v; });
  }
  void SetCoil(int coil, uint8_t v, int address = kMeter) {
    WithModule(address, [&](sim::SimModule& m, sim::CallModule&) { return m.coils[size_t(coil)] = v; });
  }
  uint8_t Coil(int coil, int address = kMeter) {
    return WithModule(address, [&](sim::SimModule& m, sim::CallModule&) { return m.coils[size_t(coil)]; });
  }
  // The requests of one function since the last call.
  std::vector<int> Firsts(int function) {
    std::vector<int> out;
    for (const Request& r : Requests())
      if (r.function == function) out.push_back(r.first);
    return out;
  }
};

}  // namespace maptest
