// One fixture for the timer-polled analog pages: the simulated-port fixture with one module of
// every model, pages made from this family's creator table, ticks driven one at a time.
#pragma once

#include "pages/analog_in_1/TimerInputModels.h"
#include "pages/family_bases/CTimerAIPage.h"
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
// Pages with suffix variants, the sixteen-channel and the grounding-mode page.
constexpr int k3362 = 11, k3362A = 12, k3362AH = 13, k3362S = 14, k3362Q = 15, k3362F = 16, k3204 = 17,
              k3204S = 18, k3204AH = 19, k3104 = 20, k3289 = 21, k3289BH = 22, k3204Q = 23;
}

class TimerAI : public kiv::test::SimulatedPort {
 protected:
  void SetUp() override {
    m_creators = kiv::analog_in_1::PageCreators();
    if (m_demoBus) {
      UseDemoBus();
    } else {
      m_modules = {{addr::k3374, 0x3374}, {addr::k3956, 0x3956}, {addr::k3909, 0x3909},
                   {addr::k3741, 0x3741}, {addr::k3672, 0x3672, "AH"}, {addr::k3209, 0x3209},
                   {addr::k3385, 0x3385}, {addr::k3636, 0x3636}};
      const std::string stillInputs = "DIPeriod0=0\nDIPeriod1=0\nDIPeriod2=0\nDIPeriod3=0";
      m_modules.insert(m_modules.end(),
                       {{addr::k3362, 0x3362}, {addr::k3362A, 0x3362, "A"}, {addr::k3362AH, 0x3362, "AH", stillInputs},
                        {addr::k3362S, 0x3362, "S"}, {addr::k3362Q, 0x3362, "Q"}, {addr::k3362F, 0x3362, "F"},
                        {addr::k3204, 0x3204}, {addr::k3204S, 0x3204, "S"}, {addr::k3204AH, 0x3204, "AH", stillInputs},
                        {addr::k3204Q, 0x3204, "Q", {}},
                        {addr::k3104, 0x3104}, {addr::k3289, 0x3289}, {addr::k3289BH, 0x3289, "BH", "AIFull=65535"}});
    }
    SimulatedPort::SetUp();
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
  // A recorded line's fields, trimmed.
  static QStringList Split(const QString& line) {
    QStringList fields;
    for (const QString& f : line.split(QLatin1Char(','), Qt::SkipEmptyParts)) fields << f.trimmed();
    return fields;
  }

  bool m_demoBus = false;  // set by a derived fixture's constructor
};

}  // namespace aitest
