// One fixture for the history-value input pages: the simulated-port fixture with one module of
// every model, pages made from this family's creator table.
#pragma once

#include "pages/analog_in_2/HistoryAIModels.h"
#include "pages/family_bases/CHistoryAIPage.h"
#include "pages/analog_in_2/Pages.h"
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

namespace histtest {

namespace ids = kiv::analog_in_2::ids;

// The family's members on the fixture's bus.
struct Member {
  uint32_t code;
  int address;
  const char* model;
  const kiv::analog_in_2::SHistoryAIModel* row;
  int32_t range0;  // the range the simulated module starts channel 0 in
};
inline const Member kMembers[] = {
    {0x24083938, 1, "QMR-3362AC", &kiv::analog_in_2::kModel3362AC, 12},
    {0x2408394B, 2, "QMR-3362AV", &kiv::analog_in_2::kModel3362AV, 13},
    {0xC79A71F2, 3, "QMR-3362L", &kiv::analog_in_2::kModel3362L, 5},
    {0xC79A71F3, 4, "QMR-3362M", &kiv::analog_in_2::kModel3362M, 107},
};
inline const Member& kAC = kMembers[0];
// The twenty-four- and thirty-two-channel members (0 ～ 10V on every channel).
inline const Member kWideMembers[] = {
    {0xB9382882, 5, "QMR-3738", &kiv::analog_in_2::kModel3738, 14},
    {0xB9382883, 6, "QMR-3730", &kiv::analog_in_2::kModel3730, 14},
};

class HistoryAI : public kiv::test::SimulatedPort {
 protected:
  void SetUp() override {
    m_creators = kiv::analog_in_2::PageCreators();
    if (m_demoBus) {
      UseDemoBus();
    } else {
      for (const Member& m : kMembers) m_modules.push_back({m.address, m.code});
      for (const Member& m : kWideMembers) m_modules.push_back({m.address, m.code});
    }
    SimulatedPort::SetUp();
  }

  // The page with its parameters read (mode 1).
  CHistoryAIPage* Open(const Member& m, int ms = 20000) {
    auto* page = MakePage<CHistoryAIPage>(m.code, m.address);
    EXPECT_NE(page, nullptr);
    if (page) {
      EXPECT_TRUE(kiv::test::waitUntil([&] { return page->ParamsRead(); }, ms));
    }
    return page;
  }
  // Starts with this interval text and waits for `rows` more results.
  void StartAndTake(CHistoryAIPage* page, int rows, const QString& interval = QStringLiteral("20")) {
    kiv::setItemText(page, ids::kInterval, interval);
    const int before = page->RowsTaken();
    ASSERT_TRUE(kiv::test::click(page, ids::kStart));
    ASSERT_TRUE(kiv::test::waitUntil([&] { return page->RowsTaken() >= before + rows; }));
  }
  // The module's block value of every channel.
  void SetAll(int address, int block, int channels, uint32_t v) {
    WithModule(address, [&](sim::SimModule&, sim::CallModule& c) {
      for (int ch = 0; ch < channels; ++ch) c.value(block, ch) = v;
      return 0;
    });
  }
  // The module's block values of channels 0..7.
  void SetBlock(int address, int block, std::initializer_list<uint32_t> values) {
    WithModule(address, [&](sim::SimModule&, sim::CallModule& c) {
      int ch = 0;
      for (uint32_t v : values) c.value(block, ch++) = v;
      return 0;
    });
  }
  // Every request of the module answered with an exception while refused.
  void Refuse(int address, bool refused) {
    WithModule(address, [&](sim::SimModule& m, sim::CallModule&) { return m.faults.exception = refused ? 4 : 0; });
  }
  // Records the page's rows to path (the recorder's browse and switch).
  void Record(CHistoryAIPage* page, const QString& path) { kiv::test::RecordTo(page->Recorder(), m_boxes, path); }
  static QStringList FileLines(const QString& path) { return kiv::test::RecordedLines(path); }
  static QString Fields(std::initializer_list<const char*> texts) { return kiv::test::CsvFields(texts); }
  static QString Text(QWidget* page, int id) { return kiv::itemText(page, id); }
  static bool Enabled(QWidget* page, int id) { return kiv::isItemEnabled(page, id); }

  bool m_demoBus = false;  // set by a derived fixture's constructor
};

}  // namespace histtest
