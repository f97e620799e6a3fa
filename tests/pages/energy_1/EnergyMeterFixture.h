// One fixture for the first energy meter pages: the simulated-port fixture with one module of
// every model and variant, pages made from this family's creator table, ticks driven one at a time.
#pragma once

#include "pages/base/CEnergyMeterPage.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "pages/energy_1/Pages.h"
#include "platform/DialogBuilder.h"
#include "protocol/CallMap.h"
#include "tests/support/Drive.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FailWritesAt.h"
#include "tests/support/RecorderFile.h"
#include "tests/support/SimulatedPort.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace energytest {

namespace addr {
constexpr int k3176 = 1, k3176T = 2, k3176AT = 3, k3176A = 4, k3176N = 5, k3176NT = 6, k3452 = 7;
constexpr int k3927 = 8, k3927T = 9, k3927A = 10, k3927AT = 11, k3485 = 12, k3485T = 13, k3485A = 14, k3485AT = 15;
constexpr int k3927APage = 16, k3927C = 17, k3927N = 18, k3927NT = 19, k3485N = 20, k3485NT = 21;
constexpr int k3386 = 22, k3386T = 23, k3386A = 24, k3386AT = 25, k3386N = 26, k3386NT = 27;
}
constexpr uint32_t k3176 = 0x3176, k3176N = 0x2176, k3452 = 0x3452;
constexpr uint32_t k3927 = 0x3927, k3927A = 0x3927A, k3927C = 0xC844A2AB, k3927N = 0x2927, k3485 = 0x3485, k3485N = 0x2485;
constexpr uint32_t k3386 = 0x3386, k3386A = 0x3386A, k3386N = 0x2386;

// A request the host sent: function, first register, count (or the value of a single write).
struct Request {
  int function;
  int first;
  int count;
};

class EnergyMeters : public kiv::test::SimulatedPort {
 protected:
  void SetUp() override {
    m_creators = kiv::energy_1::PageCreators();
    if (m_modules.empty())
      m_modules = {{addr::k3176, k3176, nullptr, ""},  {addr::k3176T, k3176, "T", ""},   {addr::k3176AT, k3176, "AT", ""},
                   {addr::k3176A, k3176, "A", ""},     {addr::k3176N, k3176N, nullptr, ""}, {addr::k3176NT, k3176N, "NT", ""},
                   {addr::k3452, k3452, nullptr, ""},
                   {addr::k3927, k3927, nullptr, ""},   {addr::k3927T, k3927, "T", ""},   {addr::k3927A, k3927, "A", ""},
                   {addr::k3927AT, k3927, "AT", ""},    {addr::k3485, k3485, nullptr, ""}, {addr::k3485T, k3485, "T", ""},
                   {addr::k3485A, k3485, "A", ""},      {addr::k3485AT, k3485, "AT", ""},
                   {addr::k3927APage, k3927A, nullptr, ""}, {addr::k3927C, k3927C, nullptr, ""},
                   {addr::k3927N, k3927N, nullptr, ""}, {addr::k3927NT, k3927N, "NT", ""},
                   {addr::k3485N, k3485N, nullptr, ""}, {addr::k3485NT, k3485N, "NT", ""},
                   {addr::k3386, k3386, nullptr, ""},   {addr::k3386T, k3386, "T", ""},
                   {addr::k3386A, k3386A, nullptr, ""}, {addr::k3386AT, k3386A, "AT", ""},
                   {addr::k3386N, k3386N, nullptr, ""}, {addr::k3386NT, k3386N, "NT", ""}};
    SimulatedPort::SetUp();
  }

  CEnergyMeterPage* Page(uint32_t code, int address) { return MakePage<CEnergyMeterPage>(code, address); }

  // Starts acquisition and takes timer 1 away, so that every reading comes from Tick().
  void StartManual(CEnergyMeterPage* page) {
    ASSERT_TRUE(kiv::test::click(page, kiv::energy::ids::kStart));
    page->KillTimer(kiv::energy::kReadTimer);
    SentFrames();
  }
  // One tick, and its reading delivered (shown or failed).
  bool Tick(CEnergyMeterPage* page) {
    const int before = page->ReadingsDone();
    page->OnTimer(kiv::energy::kReadTimer);
    return kiv::test::waitUntil([&] { return page->ReadingsDone() > before; });
  }

  // The requests sent since the last call.
  std::vector<Request> Requests() {
    std::vector<Request> out;
    for (const QByteArray& f : SentFrames()) {
      if (f.size() < 6) continue;
      const auto b = [&](int i) { return int(uint8_t(f[i])); };
      out.push_back({b(1), b(2) << 8 | b(3), b(4) << 8 | b(5)});
    }
    return out;
  }
  // The requests since the last call without the library's own count reads.
  std::vector<Request> ReadingRequests() {
    std::vector<Request> sent = Requests();
    std::erase_if(sent, [](const Request& r) { return r.first >= 9000 && r.first < 9100; });
    return sent;
  }
  // (first, count) of the input-register reads among the requests, in order.
  static std::vector<std::pair<int, int>> InputReads(const std::vector<Request>& requests) {
    std::vector<std::pair<int, int>> reads;
    for (const Request& r : requests)
      if (r.function == 4) reads.emplace_back(r.first, r.count);
    return reads;
  }
  // Quantities of the energy calls among the requests, in order.
  static std::vector<int> EnergyQuantities(const std::vector<Request>& requests) {
    std::vector<int> q;
    for (const Request& r : requests) {
      const int block = (r.first - qmrmap::kBlockBase) / qmrmap::kBlockStride;
      if (r.function == 3 && r.first >= qmrmap::kBlockBase && block >= qmrmap::bEnergy &&
          block < qmrmap::bEnergy + qmrmap::kEnergyQuantities)
        q.push_back(block - qmrmap::bEnergy);
    }
    return q;
  }

  // Requests of one kind that start inside [first, first + count) get an exception reply.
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
  // The fields of a CSV line (each 20 bytes, "," included), trimmed.
  static QStringList Fields(const QString& line) {
    QStringList fields = line.split(QLatin1Char(','));
    if (!fields.isEmpty() && fields.last().isEmpty()) fields.removeLast();
    for (QString& f : fields) f = f.trimmed();
    return fields;
  }
  static QString Text(QWidget* page, int id) { return kiv::itemText(page, id); }
};

}  // namespace energytest
