// One fixture for the timer-polled analog pages: the simulated-port fixture with one module of
// every model, pages made from this family's creator table, ticks driven one at a time.
#pragma once

#include "pages/analog_in_1/CTimerAIPage.h"
#include "pages/analog_in_1/Pages.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "platform/CodePage.h"
#include "platform/DialogBuilder.h"
#include "protocol/CallMap.h"
#include "tests/support/Drive.h"
#include "tests/support/RecorderFile.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SimulatedPort.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QString>
#include <QStringList>

namespace aitest {

namespace addr {
constexpr int k3374 = 1, k3956 = 2, k3909 = 3, k3741 = 4, k3672 = 5, k3209 = 6, k3385 = 7, k3636 = 8;
}

class TimerAI : public kiv::test::SimulatedPort {
 protected:
  void SetUp() override {
    m_creators = kiv::analog_in_1::PageCreators();
    if (m_demoBus) {  // the demo bus as the program shows it: 9600 bps at line speed, real time
      m_busFile = "sim/demo-bus-full.ini";
      m_timeoutMs = 300;
    } else {
      m_modules = {{addr::k3374, 0x3374}, {addr::k3956, 0x3956}, {addr::k3909, 0x3909},
                   {addr::k3741, 0x3741}, {addr::k3672, 0x3672, "AH"}, {addr::k3209, 0x3209},
                   {addr::k3385, 0x3385}, {addr::k3636, 0x3636}};
    }
    SimulatedPort::SetUp();
  }

  // A module input held at one raw code (from the next step of simulated time on).
  void HoldRaw(int address, int ch, double raw) {
    WithModule(address, [&](sim::SimModule&, sim::CallModule& c) {
      c.wave(ch) = sim::Waveform{sim::Waveform::Constant, raw, 0, 1, 0, 0};
      return 0;
    });
    Advance(std::chrono::milliseconds(1));
  }

  // Start with an interval that never fires by itself; ticks come from Tick().
  void StartManual(CTimerAIPage* page) {
    kiv::setItemText(page, page->ModelRow().ids.interval, QStringLiteral("600000"));
    ASSERT_TRUE(kiv::test::click(page, page->ModelRow().ids.start));
  }
  // One tick, and its read shown.
  bool Tick(CTimerAIPage* page) {
    const int before = page->ResultsShown();
    page->OnTimer(kiv::analog_in_1::kAcquireTimer);
    return kiv::test::waitUntil([&] { return page->ResultsShown() > before; });
  }

  // Records the page's rows to path (the recorder's browse and switch).
  void Record(CTimerAIPage* page, const QString& path) { kiv::test::RecordTo(page->Recorder(), m_boxes, path); }
  static QStringList FileLines(const QString& path) { return kiv::test::RecordedLines(path); }
  static QString Fields(std::initializer_list<const char*> texts) { return kiv::test::CsvFields(texts); }
  static QString Text(QWidget* page, int id) { return kiv::itemText(page, id); }

  bool m_demoBus = false;  // set by a derived fixture's constructor
};

}  // namespace aitest
