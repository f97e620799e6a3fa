#pragma once
// What the sweeps that open each built page class on a clocked context share: every built row's
// module on one bus whose time stands still unless the sweep lets it run, the page clock moved on
// whenever a worker waits on it, the module's plain registers moved to other values, and the
// shard's classes swept (again while their findings and the kept lines disagree) and checked
// against a kept file of data/.
#include "app/PageFactory.h"
#include "pages/base/CBaseDlgClass.h"
#include "pages/base/ContinueAfter.h"
#include "pages/base/ReadingState.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"
#include "protocol/SystemRegisters.h"
#include "tests/app/pagehost/AllPagesHost.h"
#include "tests/app/pagehost/FieldLook.h"
#include "tests/app/pagehost/PageControls.h"
#include "tests/app/recorded/RecordedFilesSupport.h"
#include "tests/support/Drive.h"
#include "tests/support/EventLoop.h"
#include "tests/support/KeptFaults.h"
#include "tests/support/SimulatedPort.h"

#include <QAbstractButton>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace kiv::test {

class ClockedPageSweep : public SimulatedPort, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    int address = 1;
    for (const kiv::pages::PageRow& row : kiv::pages::PageTable())
      if (row.built) m_modules.push_back({address++, row.code, nullptr, SweepModuleKeys()});
    m_creators = AllCreators();
    m_timeoutMs = 30;  // a silent module's requests are given up on soon, an answer on a busy machine waited for
    SimulatedPort::SetUp();
  }

  // The files the pages wrote beside the program (a panel's default display, "<model>-<COM>-<address>.ini")
  // go again with the pages.
  void TearDown() override {
    SimulatedPort::TearDown();
    const QDir dir(kiv::GetAppDirectory());
    for (const BusModule& m : m_modules)
      for (const QString& f : dir.entryList({QStringLiteral("*-%1-%2.ini").arg(kCom).arg(m.address)}, QDir::Files))
        QFile::remove(dir.filePath(f));
  }

  // The page clock moved on to the next wait's end while a worker waits on it (at most every few
  // ms of real time, so that each pass's results reach the page before the next); the module's time
  // runs with real time unless frozen.
  void Tick() {
    if (m_ticked.isValid() && m_ticked.elapsed() < 15) return;
    const qint64 ms = m_ticked.isValid() ? m_ticked.restart() : 0;
    if (!m_ticked.isValid()) m_ticked.start();
    if (!m_frozen) Advance(std::chrono::milliseconds(ms));
    const kiv::Clock::time_point next = m_pageClock.nextDeadline();
    if (next != kiv::Clock::time_point::max()) m_pageClock.set(next);
  }

  bool ToThePage(const QByteArray& f) const { return f.size() > 1 && uint8_t(f[0]) == m_address; }

  // A request by its function code and first register (a read of another count is the same
  // request); a private frame by its bytes.
  static QByteArray RequestKey(const QByteArray& f) { return f.size() >= 4 && uint8_t(f[0]) != 0xA5 ? f.left(4) : f; }

  // The page of the row made on the clocked context and shown, once its first reads ended.
  CBaseDlgClass* Open(const kiv::pages::PageRow& row) {
    CBaseDlgClass* page = kiv::pages::CreatorOf(row)(row, kCom, m_address);
    page->SetContext(ClockedContext(), &row);
    page->Create(row.templateId, nullptr);
    page->resize(page->sizeHint());
    m_pages.push_back(page);
    page->show();
    waitUntil([&] {
      Tick();
      return !kiv::IsReading(page) && kiv::PendingContinuations() == 0;
    }, 10000);
    return page;
  }

  // The module powered on afresh with value set 1 or 2 (its fault switches off) at the bus's time
  // 0: each sweep of a page sees the same values, however many pages were swept before.
  void Restart(int set) {
    WithModule(m_address, [&](sim::SimModule& m, sim::CallModule& c) {
      m_clock->set(sim::SimTime(0));
      m.lastHostFrame = sim::SimTime(0);
      c.restart(m, set);
      m.faults = {};
      return 0;
    });
  }

  // The registers of these reads that no behaviour of the module serves (the identity block left
  // as it is), each moved to another value.
  void MovePlainRegisters(const std::set<std::tuple<sim::Table, int, int>>& reads) {
    WithModule(m_address, [&](sim::SimModule& m, sim::CallModule&) {
      for (const auto& [table, start, count] : reads) {
        if (!look::IsPlainRead(m, table, start, count)) continue;
        auto& regs = table == sim::Table::Holding ? m.holding : m.input;
        for (int r = start; r < start + count; ++r) regs[size_t(r)] = look::OtherPlainValue(regs[size_t(r)]);
      }
      return 0;
    });
  }

  // The log rows of the page's module from row `from` on.
  std::vector<RecordingLog::Row> RowsSince(size_t from) const {
    std::vector<RecordingLog::Row> out;
    const auto all = m_log.Rows();
    for (size_t i = from; i < all.size(); ++i)
      if (all[i].address == m_address) out.push_back(all[i]);
    return out;
  }

  void Fault(std::vector<std::string>& faults, const std::string& what, const QString& detail = {}) {
    faults.push_back(m_class + ' ' + what);
    std::printf("FINDING %s%s\n", faults.back().c_str(), detail.isEmpty() ? "" : qPrintable(" (" + detail + ")"));
  }

  // The shard's page classes (the first built row of each) swept by `sweep`, which tells whether it
  // swept the page (a page it has nothing to do on is not). A page is swept again while its
  // findings and the kept lines disagree: a finding fails when every sweep shows it, a kept line
  // when none does. KIV_KEPT_REGENERATE=1 keeps what either of two sweeps found; `onlyVariable`
  // names the variable that sweeps one page class. The number of pages swept.
  int SweepShard(int shards, const char* keptFile, const char* onlyVariable,
                 const std::function<bool(const kiv::pages::PageRow&, std::vector<std::string>&)>& sweep) {
    constexpr int kAttempts = 3;
    QElapsedTimer clock;
    clock.start();
    const QByteArray only = qgetenv(onlyVariable);
    const KeptFaults kept(keptFile);
    const bool regenerate = std::getenv("KIV_KEPT_REGENERATE") != nullptr;
    std::vector<std::string> faults, alsoSeen;
    std::set<std::string> classes, swept;
    int made = 0;
    for (const BusModule& m : std::vector<BusModule>(m_modules)) {
      const kiv::pages::PageRow& row = *kiv::pages::FindPageRow(m.code);
      if (!classes.insert(row.className).second || int(classes.size() - 1) % shards != GetParam()) continue;
      if (!only.isEmpty() && only != row.className) continue;
      m_address = m.address;
      m_class = row.className;
      ++made;
      SCOPED_TRACE(m_class);
      std::printf("sweeping %s (%s)\n", row.className, row.model);
      std::fflush(stdout);  // a page that hangs is named before the test's time-out
      const qint64 started = clock.elapsed();
      std::vector<std::string> every, any;
      bool done = false;
      for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::vector<std::string> found;
        if (!(done = sweep(row, found))) break;
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        std::vector<std::string> both;
        std::set_intersection(every.begin(), every.end(), found.begin(), found.end(), std::back_inserter(both));
        every = attempt == 0 ? found : both;
        any.insert(any.end(), found.begin(), found.end());
        if (regenerate ? attempt == 1 : kept.Agrees(m_class, every)) break;
      }
      if (!done) continue;
      swept.insert(m_class);
      faults.insert(faults.end(), (regenerate ? any : every).begin(), (regenerate ? any : every).end());
      alsoSeen.insert(alsoSeen.end(), any.begin(), any.end());
      std::printf("PAGE %s %lld ms\n", row.className, static_cast<long long>(clock.elapsed() - started));
    }
    std::sort(faults.begin(), faults.end());
    faults.erase(std::unique(faults.begin(), faults.end()), faults.end());
    kept.Check(faults, swept, alsoSeen);
    std::printf("%s shard %d: %d classes, %zu swept, %zu findings, %lld ms\n", keptFile, GetParam(), made,
                swept.size(), faults.size(), static_cast<long long>(clock.elapsed()));
    return int(swept.size());
  }

  // Typed into each acquisition's interval edit (a higher least holds): a window timer's runs in real
  // time, short; a worker's on the page clock, which the sweep moves on, the usual second.
  static constexpr int kTimerIntervalMs = 100;
  static constexpr int kWorkerIntervalMs = 1000;
  static constexpr int kStartBoundMs = 3000;

  // Every acquisition the page names that does not run started at its least interval, then any
  // start button left (as a user starts the page; what it acquires by itself runs on).
  void Start(CBaseDlgClass* page) {
    Settled(page);
    for (const kiv::SAcquisition& a : page->GetAcquisitions()) {
      QWidget* host = a.host ? a.host : page;
      // A Start the page enables once its first results are shown (a running one: its Stop).
      kiv::test::waitUntil([&] {
        Tick();
        return kiv::isItemEnabled(host, a.start) || (a.stop && kiv::isItemEnabled(host, a.stop));
      }, kStartBoundMs);
      if (qEnvironmentVariableIntValue("KIV_SILENT_TRACE"))
        std::printf("  acquisition edit %d start %d stop %d%s, start %s\n", a.edit, a.start, a.stop,
                    a.timer ? " (window timer)" : "", kiv::isItemEnabled(host, a.start) ? "usable" : "not usable");
      if (a.edit && kiv::isItemEnabled(host, a.edit))
        kiv::setItemText(host, a.edit, QString::number(std::max({a.timer ? kTimerIntervalMs : kWorkerIntervalMs,
                                                                 a.rule.leastMs, a.floorMs})));
      if (a.start && kiv::isItemEnabled(host, a.start) && !Runs(host, a)) kiv::test::click(host, a.start);
      kiv::test::processEvents();
    }
    ClickEach(page, kiv::test::recorded::kStartTexts);
  }

  // Whether the acquisition runs: a toggle by its state, one button that starts and stops by its
  // interval edit (off while it runs), else by its Stop being usable.
  static bool Runs(QWidget* host, const kiv::SAcquisition& a) {
    if (a.start != a.stop) return kiv::isItemEnabled(host, a.stop);
    if (const kiv::form::Toggle* t = kiv::form::toggleItem(host, a.start)) return t->isOn();
    return a.edit && !kiv::isItemEnabled(host, a.edit);
  }

  // Each usable button of these texts clicked, the page settled before each (a click that reads
  // again turns the page's controls off for a moment).
  void ClickEach(CBaseDlgClass* page, const QSet<QString>& texts) {
    for (QAbstractButton* b : page->findChildren<QAbstractButton*>()) {
      if (!texts.contains(b->text())) continue;
      Settled(page);
      if (b->isEnabled() && texts.contains(b->text())) b->click();
      kiv::test::processEvents();
    }
  }

  // As a user does: a page in its reading state (its controls off) is waited for before a click.
  void Settled(CBaseDlgClass* page) {
    kiv::test::waitUntil([&] {
      Tick();
      return !kiv::IsReading(page) && kiv::PendingContinuations() == 0;
    }, kStartBoundMs);
  }

  // Every acquisition that runs stopped, then any stop button left.
  void Stop(CBaseDlgClass* page) {
    Settled(page);
    for (const kiv::SAcquisition& a : page->GetAcquisitions()) {
      QWidget* host = a.host ? a.host : page;
      if (a.stop && Runs(host, a)) kiv::test::click(host, a.stop);
      kiv::test::processEvents();
    }
    ClickEach(page, kiv::test::recorded::kStopTexts);
    kiv::test::processEvents();
  }

  QElapsedTimer m_ticked;
  bool m_frozen = false;  // the module's time stands still
  int m_address = 0;
  std::string m_class;
};

}  // namespace kiv::test
