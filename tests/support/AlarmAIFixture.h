// What the fixtures of the alarm input pages (CAlarmAIPage) share: a page opened with its
// parameters read, acquisition started and its results waited for, module values and refusals,
// and the controls' texts, states and pictures. Each family fixture lists its own modules.
#pragma once

#include "pages/base/CAlarmAIPage.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "platform/DialogBuilder.h"
#include "platform/StatePicture.h"
#include "tests/support/Drive.h"
#include "tests/support/EventLoop.h"
#include "tests/support/RecorderFile.h"
#include "tests/support/SimulatedPort.h"

#include <gtest/gtest.h>

#include <QString>

#include <initializer_list>

namespace kiv::test {

class AlarmAIPages : public SimulatedPort {
 protected:
  // The page with its parameters read (state 1).
  CAlarmAIPage* OpenAlarmPage(uint32_t code, int address) {
    auto* page = MakePage<CAlarmAIPage>(code, address);
    EXPECT_NE(page, nullptr);
    if (page) {
      EXPECT_TRUE(waitUntil([&] { return page->ParamsRead(); }));
    }
    return page;
  }
  // Starts with this interval text and waits for `rows` more results.
  void StartAndTake(CAlarmAIPage* page, int rows, const QString& interval = QStringLiteral("20")) {
    kiv::setItemText(page, kiv::history_ai::ids::kInterval, interval);
    const int before = page->RowsTaken();
    ASSERT_TRUE(click(page, kiv::history_ai::ids::kStart));
    ASSERT_TRUE(waitUntil([&] { return page->RowsTaken() >= before + rows; }));
  }
  void SetBlock(int address, int block, std::initializer_list<uint32_t> values) {
    WithModule(address, [&](sim::SimModule&, sim::CallModule& c) {
      int ch = 0;
      for (uint32_t v : values) c.value(block, ch++) = v;
      return 0;
    });
  }
  // Every request of the module answered with an exception (or again served).
  void Refuse(int address, bool refused) {
    WithModule(address, [&](sim::SimModule& m, sim::CallModule&) { return m.faults.exception = refused ? 4 : 0; });
  }
  static kiv::PictureState Lamp(QWidget* page, int id) { return kiv::itemAs<kiv::StatePicture>(page, id)->state(); }
  static QString Text(QWidget* page, int id) { return kiv::itemText(page, id); }
  static bool Checked(QWidget* page, int id) { return kiv::isChecked(page, id) == kiv::BST_CHECKED; }
  void Record(CAlarmAIPage* page, const QString& path) { RecordTo(page->Recorder(), m_boxes, path); }

  bool m_demoBus = false;  // set by a derived fixture's constructor
};

}  // namespace kiv::test
