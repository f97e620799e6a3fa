// One fixture for the configurable eight-channel pages: the simulated-port fixture with one module
// of each model (and the QMR-3639PL's variants), pages made from this family's creator table and
// shown once their start-up read is in.
#pragma once

#include "pages/analog_in_1/EightChannelModels.h"
#include "pages/family_bases/CEightChannelAIPage.h"
#include "pages/analog_in_1/Pages.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "platform/CodePage.h"
#include "platform/DialogBuilder.h"
#include "tests/support/Drive.h"
#include "tests/support/EventLoop.h"
#include "tests/support/RecorderFile.h"
#include "tests/support/SimulatedPort.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace eighttest {

namespace addr {
constexpr int kPA = 1, kPL = 2, kAH = 3, kBH = 4, kPBlank = 5, kS2 = 6;
}
constexpr uint32_t kCodePA = 0x2639A, kCodePL = 0x24070221, kCodeS2 = 0x320402;

class EightChannel : public kiv::test::SimulatedPort {
 protected:
  void SetUp() override {
    m_creators = kiv::analog_in_1::PageCreators();
    if (m_demoBus) {
      UseDemoBus();
    } else {
      m_modules = {{addr::kPA, kCodePA},           {addr::kPL, kCodePL},
                   {addr::kAH, kCodePL, "AH"},     {addr::kBH, kCodePL, "BH"},
                   {addr::kPBlank, kCodePL, nullptr, "Suffix=P"}, {addr::kS2, kCodeS2}};
    }
    SimulatedPort::SetUp();
  }

  // The page with its start-up read shown.
  CEightChannelAIPage* Open(uint32_t code, int address) {
    auto* page = MakePage<CEightChannelAIPage>(code, address);
    EXPECT_NE(page, nullptr);
    if (page) {
      EXPECT_TRUE(kiv::test::waitUntil([&] { return page->ParamsShown(); }));
    }
    return page;
  }
  // Acquires back to back until the page has shown `shown` more readings.
  void Acquire(CEightChannelAIPage* page, int shown = 2) {
    const int from = page->ReadingsShown();
    page->show();
    kiv::setItemText(page, kiv::analog_in_1::eight_ids::kInterval, QStringLiteral("5"));
    ASSERT_TRUE(kiv::test::click(page, page->ModelRow().ids.start));
    EXPECT_TRUE(kiv::test::waitUntil([&] { return page->ReadingsShown() >= from + shown; }));
    ASSERT_TRUE(kiv::test::click(page, page->ModelRow().ids.stop));
  }
  // On the demo bus: shown at its size, four readings at 50 ms, then saved as a picture to look at.
  void AcquireAndSave(CEightChannelAIPage* page, const QString& name) {
    page->resize(page->sizeHint());
    page->show();
    kiv::setItemText(page, kiv::analog_in_1::eight_ids::kInterval, QStringLiteral("50"));
    ASSERT_TRUE(kiv::test::click(page, page->ModelRow().ids.start));
    EXPECT_TRUE(kiv::test::waitUntil([&] { return page->ReadingsShown() >= 4; }));
    ASSERT_TRUE(kiv::test::click(page, page->ModelRow().ids.stop));
    kiv::test::processEvents();
    EXPECT_TRUE(kiv::test::grabToPng(page, kiv::test::screenFile(QStringLiteral("demo_%1.png").arg(name))));
  }

  // Every input of the module held at one raw code.
  void HoldRaw(int address, double raw) {
    WithModule(address, [&](sim::SimModule&, sim::CallModule& c) {
      for (int ch = 0; ch < kiv::analog_in_1::kEightChannels; ++ch)
        c.wave(ch) = sim::Waveform{sim::Waveform::Constant, raw, 0, 1, 0, 0};
      return 0;
    });
    Advance(std::chrono::milliseconds(1));
  }
  // Every request to the module answered with exception 3 (or served again).
  void Refuse(int address, bool refuse) {
    WithModule(address, [&](sim::SimModule& m, sim::CallModule&) { return m.faults.exception = refuse ? 3 : 0; });
  }

  // Records the page's rows to a file of the test's folder (the recorder's browse and switch).
  QString Record(CEightChannelAIPage* page) {
    const QString path = m_dir.filePath(QStringLiteral("rows.csv"));
    kiv::test::RecordTo(page->Recorder(), m_boxes, path);
    return path;
  }
  // Start with back-to-back reads; Stop once the file holds `lines` lines.
  void AcquireLines(CEightChannelAIPage* page, const QString& path, int lines) {
    kiv::setItemText(page, kiv::analog_in_1::eight_ids::kInterval, QStringLiteral("5"));
    ASSERT_TRUE(kiv::test::click(page, page->ModelRow().ids.start));
    EXPECT_TRUE(kiv::test::waitUntil([&] { return FileLines(path).size() >= lines; }));
    ASSERT_TRUE(kiv::test::click(page, page->ModelRow().ids.stop));
  }
  static QStringList FileLines(const QString& path) { return kiv::test::RecordedLines(path); }
  static QString Fields(std::initializer_list<const char*> texts) { return kiv::test::CsvFields(texts); }
  static QString Text(QWidget* page, int id) { return kiv::itemText(page, id); }
  static bool Checked(QWidget* page, int id) { return kiv::isChecked(page, id) == kiv::BST_CHECKED; }

  bool m_demoBus = false;  // set by a derived fixture's constructor
  QTemporaryDir m_dir;
};

}  // namespace eighttest
