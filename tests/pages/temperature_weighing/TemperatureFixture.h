// One fixture for the temperature and weighing pages: the simulated-port fixture with one module
// of each sixteen-channel thermocouple model, pages made from this family's creator table.
#pragma once

#include "pages/base/CSaveDataDlg_csv.h"
#include "pages/base/ReadingState.h"
#include "pages/temperature_weighing/CSixteenTcPage.h"
#include "pages/temperature_weighing/Pages.h"
#include "platform/DialogBuilder.h"
#include "platform/WindowMessages.h"
#include "protocol/CallMap.h"
#include "tests/support/Drive.h"
#include "tests/support/EventLoop.h"
#include "tests/support/RecorderFile.h"
#include "tests/support/SimulatedPort.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace twtest {

using namespace kiv::temperature_weighing;

// The sixteen-channel thermocouple modules of the bus.
struct Tc16Member {
  const char* model;
  uint32_t code;
  int address;
  const SSixteenTcModel* row;
};
inline constexpr Tc16Member kTc16Members[] = {{"QMR-3622", 0x3622, 1, &kModel3622},
                                              {"QMR-3622D", 0x8000EC08, 2, &kModel3622D},
                                              {"QMR-3622F", 0xC7BC34DA, 3, &kModel3622F},
                                              {"QMR-3976", 0xF2950E58, 4, &kModel3976}};
inline const Tc16Member& Member(const char* model) {
  for (const Tc16Member& m : kTc16Members)
    if (QString::fromUtf8(m.model) == QString::fromUtf8(model)) return m;
  return kTc16Members[0];
}

class Temperature : public kiv::test::SimulatedPort {
 protected:
  void SetUp() override {
    m_creators = PageCreators();
    if (m_demoBus) {
      UseDemoBus();
    } else {
      for (const Tc16Member& m : kTc16Members) {
        kiv::test::BusModule& module = m_modules.emplace_back();  // filled in place: GCC 12 warns falsely on a moved one
        module.address = m.address;
        module.code = m.code;
        module.extra = "Ambient=25\nBurnout3=1";
      }
    }
    SimulatedPort::SetUp();
  }

  // The page with its start-up read shown.
  CSixteenTcPage* Open(const Tc16Member& m) {
    auto* page = MakePage<CSixteenTcPage>(m.code, m.address);
    EXPECT_NE(page, nullptr);
    if (page) {
      EXPECT_TRUE(kiv::test::waitUntil([&] { return page->ParamsShown(); }));
    }
    return page;
  }
  // Starts with back-to-back reads and waits until `shown` more readings were shown.
  void Acquire(CSixteenTcPage* page, int shown = 1) {
    page->show();
    const int from = page->ReadingsShown();
    kiv::setItemText(page, tc16::kInterval, QStringLiteral("5"));
    ASSERT_TRUE(kiv::test::click(page, tc16::kStart));
    EXPECT_TRUE(kiv::test::waitUntil([&] { return page->ReadingsShown() >= from + shown; }));
    ASSERT_TRUE(kiv::test::click(page, tc16::kStop));
  }
  // Every channel's enable bit of the simulated module.
  uint16_t ModuleEnables(int address) {
    uint16_t mask = 0;
    for (int ch = 0; ch < kTc16Channels; ++ch)
      if (Value(address, qmrmap::bAiEnable, ch)) mask |= uint16_t(1u << ch);
    return mask;
  }
  void SetModuleEnables(int address, uint16_t mask) {
    for (int ch = 0; ch < kTc16Channels; ++ch) SetValue(address, qmrmap::bAiEnable, ch, (mask >> ch) & 1);
  }
  // Every request to the module answered with exception 4 (or served again).
  void Refuse(int address, bool refuse) {
    WithModule(address, [&](sim::SimModule& m, sim::CallModule&) { return m.faults.exception = refuse ? 4 : 0; });
  }
  void SetAmbient(int address, double degrees) {
    WithModule(address, [&](sim::SimModule&, sim::CallModule& c) { return c.ambient() = degrees; });
    Advance(std::chrono::milliseconds(1));
  }

  QString Record(CSixteenTcPage* page) {
    const QString path = m_dir.filePath(QStringLiteral("rows.csv"));
    kiv::test::RecordTo(page->Recorder(), m_boxes, path);
    return path;
  }
  static QString Text(QWidget* page, int id) { return kiv::itemText(page, id); }
  static bool Checked(QWidget* page, int id) { return kiv::isChecked(page, id) == kiv::BST_CHECKED; }

  bool m_demoBus = false;  // set by a derived fixture's constructor
  QTemporaryDir m_dir;
};

}  // namespace twtest
