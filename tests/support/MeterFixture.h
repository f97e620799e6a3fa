// What the energy meter fixtures share: meter pages made from a family's creator table, readings
// driven one tick at a time, the requests the host sent, failing reads and writes, the recorder's
// file and its fields.
#pragma once

#include "pages/family_bases/CEnergyMeterPage.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "pages/base/ReadingState.h"
#include "platform/DialogBuilder.h"
#include "tests/support/Drive.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FailWritesAt.h"
#include "tests/support/RecorderFile.h"
#include "tests/support/SimulatedPort.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace kiv::test {

// A request the host sent: function, first register, count (or the value of a single write).
struct Request {
  int function;
  int first;
  int count;
};

class MeterPages : public SimulatedPort {
 protected:
  CEnergyMeterPage* Page(uint32_t code, int address) { return MakePage<CEnergyMeterPage>(code, address); }

  // Starts acquisition and takes timer 1 away, so that every reading comes from Tick(). A start
  // pass that left settings not read is asked again first (the page reads; Start goes on after).
  void StartManual(CEnergyMeterPage* page) {
    ASSERT_TRUE(waitUntil([&] { return !kiv::IsReading(page); }));
    ASSERT_TRUE(click(page, kiv::energy::ids::kStart));
    ASSERT_TRUE(waitUntil([&] { return page->IsAcquiring(); }));
    page->KillTimer(kiv::energy::kReadTimer);
    SentFrames();
  }
  // One tick, and its reading delivered (shown or failed).
  bool Tick(CEnergyMeterPage* page) {
    const int before = page->ReadingsDone();
    page->OnTimer(kiv::energy::kReadTimer);
    return waitUntil([&] { return page->ReadingsDone() > before; });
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

  // Requests of one kind that start inside [first, first + count) get an exception reply.
  void FailReads(int address, int first, int count) {
    WithModule(address, [&](sim::SimModule& m, sim::CallModule&) {
      m.attach(std::make_unique<FailReadsAt>(first, count));
      return 0;
    });
  }
  // The same reads get no reply at all (a read that failed; an exception reply says the module
  // lacks the register); with `times` only that many of them.
  void DropReads(int address, int first, int count, int times = -1) {
    WithModule(address, [&](sim::SimModule& m, sim::CallModule&) {
      m.attach(std::make_unique<DropReadsAt>(first, count, times));
      return 0;
    });
  }
  void FailWrites(int address, int first, int count) {
    WithModule(address, [&](sim::SimModule& m, sim::CallModule&) {
      m.attach(std::make_unique<FailWritesAt>(first, count));
      return 0;
    });
  }
  uint16_t Holding(int address, int reg) {
    return WithModule(address, [&](sim::SimModule& m, sim::CallModule&) { return m.holding[size_t(reg)]; });
  }

  void Record(CEnergyMeterPage* page, const QString& path) { RecordTo(page->m_pRecorder, m_boxes, path); }
  static QStringList Lines(const QString& path) { return RecordedLines(path); }
  // The fields of a CSV line (each 20 bytes, "," included), trimmed.
  static QStringList Fields(const QString& line) {
    QStringList fields = line.split(QLatin1Char(','));
    if (!fields.isEmpty() && fields.last().isEmpty()) fields.removeLast();
    for (QString& f : fields) f = f.trimmed();
    return fields;
  }
  static QString Text(QWidget* page, int id) { return kiv::itemText(page, id); }
};

}  // namespace kiv::test
