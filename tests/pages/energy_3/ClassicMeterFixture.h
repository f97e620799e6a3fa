// The classic meter pages on the simulated port: one module of every model and variant, pages
// made from this family's creator table, readings driven one tick at a time.
#pragma once

#include "pages/base/CSaveDataDlg_csv.h"
#include "pages/energy_3/CClassicMeterPage.h"
#include "pages/energy_3/Pages.h"
#include "platform/DialogBuilder.h"
#include "protocol/CallMap.h"
#include "tests/support/Drive.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FailWritesAt.h"
#include "tests/support/RecorderFile.h"
#include "tests/support/SimulatedPort.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace classictest {

namespace addr {
constexpr int k3275 = 1, k3275T = 2, k3885 = 3, k3885T = 4, k3808 = 5, k3808A = 6, k3808T = 7, k3808D = 8,
              k3808E = 9, k3828N = 10;
}
constexpr uint32_t k3275 = 0x3275, k3885 = 0x3885, k3808 = 0x3808, k3808D = 0x3808D, k3808E = 0x3808E, k3828N = 0x2828;

struct Request {
  int function, first, count;
};

class ClassicMeters : public kiv::test::SimulatedPort {
 protected:
  void SetUp() override {
    m_creators = kiv::energy_3::PageCreators();
    if (m_modules.empty())
      m_modules = {{addr::k3275, k3275, nullptr, ""},         {addr::k3275T, k3275, "T", ""},
                   {addr::k3885, k3885, nullptr, "Firmware=0x604"}, {addr::k3885T, k3885, "T", ""},
                   {addr::k3808, k3808, nullptr, ""},         {addr::k3808A, k3808, "A", ""},
                   {addr::k3808T, k3808, "T", ""},            {addr::k3808D, k3808D, nullptr, ""},
                   {addr::k3808E, k3808E, nullptr, ""},       {addr::k3828N, k3828N, nullptr, ""}};
    SimulatedPort::SetUp();
  }

  CEnergyMeterPage* Page(uint32_t code, int address) { return MakePage<CEnergyMeterPage>(code, address); }

  // Starts acquisition and takes timer 1 away, so that every reading comes from Tick().
  void StartManual(CEnergyMeterPage* page) {
    ASSERT_TRUE(kiv::test::click(page, kiv::energy::ids::kStart));
    page->KillTimer(kiv::energy::kReadTimer);
    SentFrames();
  }
  void Stop(CEnergyMeterPage* page) {
    ASSERT_TRUE(kiv::test::click(page, static_cast<CClassicMeterPage*>(page)->Model().stopId));
  }
  bool Tick(CEnergyMeterPage* page) {
    const int before = page->ReadingsDone();
    page->OnTimer(kiv::energy::kReadTimer);
    return kiv::test::waitUntil([&] { return page->ReadingsDone() > before; });
  }

  std::vector<Request> Requests() {
    std::vector<Request> out;
    for (const QByteArray& f : SentFrames()) {
      if (f.size() < 6) continue;
      const auto b = [&](int i) { return int(uint8_t(f[i])); };
      out.push_back({b(1), b(2) << 8 | b(3), b(4) << 8 | b(5)});
    }
    return out;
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

  void FailReads(int address, int first, int count) {
    WithModule(address, [&](sim::SimModule& m, sim::CallModule&) {
      m.attach(std::make_unique<kiv::test::FailReadsAt>(first, count));
      return 0;
    });
  }
  void FailWrites(int address, int first, int count) {
    WithModule(address, [&](sim::SimModule& m, sim::CallModule&) {
      m.attach(std::make_unique<kiv::test::FailWritesAt>(first, count));
      return 0;
    });
  }
  uint16_t Holding(int address, int reg) {
    return WithModule(address, [&](sim::SimModule& m, sim::CallModule&) { return m.holding[size_t(reg)]; });
  }

  void Record(CEnergyMeterPage* page, const QString& path) { kiv::test::RecordTo(page->m_pRecorder, m_boxes, path); }
  static QStringList Lines(const QString& path) { return kiv::test::RecordedLines(path); }
  static QStringList Fields(const QString& line) {
    QStringList fields = line.split(QLatin1Char(','));
    if (!fields.isEmpty() && fields.last().isEmpty()) fields.removeLast();
    for (QString& f : fields) f = f.trimmed();
    return fields;
  }
  static QString Text(QWidget* page, int id) { return kiv::itemText(page, id); }
};

}  // namespace classictest
