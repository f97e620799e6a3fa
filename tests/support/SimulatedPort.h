#pragma once
// One fixture for every page test: a simulated bus made from the module rows, on a manual clock,
// the port opened through the library and listed in a registry of its own, a log that records its
// rows, and pages made from a family's creator table with that context.
#include "core/CQMR8642K_RS485.h"
#include "core/OperationLog.h"
#include "core/PageContext.h"
#include "core/PageRows.h"
#include "core/PortRegistry.h"
#include "core/StatePictures.h"
#include "pages/base/PageCreators.h"
#include "core/LineSettings.h"
#include "platform/Clock.h"
#include "platform/Event.h"
#include "sim/Bus.h"
#include "sim/PtyServer.h"
#include "sim/SimClock.h"
#include "sim/models/CallModule.h"
#include "tests/support/DialogHook.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

class CBaseDlgClass;

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace kiv::test {

// The operation log of a test: rows kept in call order, from any thread.
class RecordingLog : public kiv::IOperationLog {
 public:
  struct Row {
    QString model;
    int address = 0;
    QString text;
  };
  void Add(const QString& model, int address, const QString& text) override;
  std::vector<Row> Rows() const;
  QStringList Texts() const;
  void Clear();

 private:
  mutable std::mutex m_mutex;
  std::vector<Row> m_rows;
};

// One module of a test bus: a row's model at an address ("DY": a suffix variant of the row; extra:
// more "Key=value" lines of its section, e.g. waveforms or fault switches).
struct BusModule {
  int address = 0;
  uint32_t code = 0;
  const char* variant = nullptr;
  std::string extra{};
};

// The bus file text of these modules (model text, device type, suffix and channel counts from the
// rows) on one line at the given speed.
std::string BusText(const std::vector<BusModule>& modules, int baud = 115200);

class SimulatedPort : public ::testing::Test {
 public:
  static constexpr int kCom = 57;

 protected:
  // The family's pages, the bus's modules. Call in SetUp (or the derived fixture's constructor).
  void SetUp() override;
  void TearDown() override;

  // The bus: the modules (set before SetUp), or a bus file of the source tree (its own line speed, real time).
  std::vector<BusModule> m_modules;
  std::string m_busFile;
  kiv::pages::PageCreatorTable m_creators;
  int m_timeoutMs = 60;   // reply time-out of the line
  bool m_powerOn = true;  // every module answers one identity read first (it starts at its first request)
  bool m_realTimeBus = false;  // the modules' time runs with the steady clock instead of m_clock
  bool m_overPty = false;      // the bus served on a pseudo-terminal, as qmr-sim serves it (a real tty line)

  // The page of a row's code, made as the page host makes it (context, Create, not shown); hidden:
  // hidden first as well, as the host hides a page until it shows it (its boxes then wait).
  template <class Page = CBaseDlgClass>
  Page* MakePage(uint32_t code, int address, bool hidden = false) {
    return dynamic_cast<Page*>(MakeBasePage(code, address, hidden));
  }
  // The page made as MakePage makes it, returned at once: its first pass may still run.
  template <class Page = CBaseDlgClass>
  Page* MakeStillReading(uint32_t code, int address) {
    return dynamic_cast<Page*>(MakeBasePage(code, address, false, false));
  }
  CBaseDlgClass* MakeBasePage(uint32_t code, int address, bool hidden = false, bool waitForReads = true);
  // Closes a page as the host does (DestroyWindow, then delete).
  void ClosePage(CBaseDlgClass* page);

  // The simulated module's state, with the bus locked for the duration of f.
  template <class F>
  auto WithModule(int address, F&& f) {
    std::lock_guard<std::recursive_mutex> lock(m_bus->mutex());
    sim::SimModule& m = *m_bus->module(address);
    return f(m, *m.behaviour<sim::CallModule>());
  }
  // One per-channel value (block) or module-wide value (scalar) of the simulated module's state.
  uint32_t Value(int address, int block, int ch) {
    return WithModule(address, [&](sim::SimModule&, sim::CallModule& c) { return c.value(block, ch); });
  }
  void SetValue(int address, int block, int ch, uint32_t v) {
    WithModule(address, [&](sim::SimModule&, sim::CallModule& c) { return c.value(block, ch) = v; });
  }
  uint32_t Scalar(int address, int s) {
    return WithModule(address, [&](sim::SimModule&, sim::CallModule& c) { return c.scalar(s); });
  }
  void SetScalar(int address, int s, uint32_t v) {
    WithModule(address, [&](sim::SimModule&, sim::CallModule& c) { return c.scalar(s) = v; });
  }
  void SetSilent(int address, bool silent);
  // An analog input held at one raw code (from the next step of simulated time on).
  void HoldRaw(int address, int ch, double raw);
  // The demo bus file on one line: 9600 bps at line speed, real time, the program's default time-out
  // (the demo itself spreads its modules over faster lines).
  void UseDemoBus() {
    m_busFile = "sim/demo-bus-full.ini";
    m_timeoutMs = kiv::LineSettings{}.m_nTimeout;
  }
  // The lines of a CP936 text file (recorded CSV), without line ends; empty when unreadable.
  static QStringList FileLines(const QString& path);
  void Advance(std::chrono::milliseconds ms) { m_clock->advance(ms); }

  QStringList LogTexts() const { return m_log.Texts(); }
  int LogCount(const QString& text) const { return int(LogTexts().count(text)); }
  // The model column of the first row with this text.
  QString LogModel(const QString& text) const;
  void ClearLog() { m_log.Clear(); }

  // The requests the page made since the last call (hex bytes as recorded by the library): sent, or
  // held back while its module is out of step; the line's own step checks are not the page's.
  std::vector<QByteArray> SentFrames();

  // Pages wait in real time; on ClockedContext() their workers pace and pause on m_pageClock.
  kiv::PageContext Context() { return {&m_ports, &m_log, &m_pictures, nullptr}; }
  kiv::PageContext ClockedContext() { return {&m_ports, &m_log, &m_pictures, &m_pageClock}; }

  kiv::DialogHook m_boxes;
  RecordingLog m_log;
  kiv::StatePictures m_pictures;
  kiv::PortRegistry m_ports;
  std::shared_ptr<sim::ManualClock> m_clock = std::make_shared<sim::ManualClock>();
  std::shared_ptr<sim::Bus> m_bus;
  CQMR8642K_RS485* m_port = nullptr;
  std::unique_ptr<sim::PtyServer> m_server;
  std::vector<CBaseDlgClass*> m_pages;
  kiv::ManualClock m_pageClock;  // outlives the pages, which TearDown closes

 private:
  kiv::Event m_packets{false, false};
};

}  // namespace kiv::test
