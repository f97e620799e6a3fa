// One fixture for the register-level input pages: the simulated-port fixture with one module of
// every model and a silent one, pages made from this family's creator table.
#pragma once

#include "dialogs/analog/CAIDlg.h"
#include "dialogs/analog/CAIList.h"
#include "dialogs/analog/CRegisterAIPage.h"
#include "pages/analog_in_2/RegisterAIModels.h"
#include "pages/analog_in_2/Pages.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "platform/DialogBuilder.h"
#include "tests/support/Drive.h"
#include "tests/support/EventLoop.h"
#include "tests/support/RecorderFile.h"
#include "tests/support/SimulatedPort.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstring>

namespace regtest {

namespace addr {
// Tests pick a module by address alone, so each one here has to stay distinct. 6 belongs to the
// module that never answers, and it has no row in kPages.
constexpr int k3104M = 1, k37BB = 2, k3362H = 3, k3457R = 4, k3914 = 5, kSilent = 6;
constexpr int k3362P = 7, k3449B = 8, k3449S2 = 9;
}
namespace ids = kiv::register_ai::regids;

struct Module {
  int address;
  uint32_t code;
  int channels;  // inputs the page handles
  const kiv::analog_in_2::SRegisterAIModel* model;
  int demoAddress;  // its module on the demo bus
};
// Tests pick rows by position, for example kPages[3] for the resistance page and kPages[5] for
// k3362P, so new models go at the end.
inline const Module kPages[] = {{addr::k3104M, 0xC79A6FE7, 16, &kiv::analog_in_2::kModel3104M, 168},
                                {addr::k37BB, 0xB93A3EF4, 16, &kiv::analog_in_2::kModel37BB, 169},
                                {addr::k3362H, 0xC79A71EE, 8, &kiv::analog_in_2::kModel3362H, 170},
                                {addr::k3457R, 0x22244C65, 8, &kiv::analog_in_2::kModel3457R, 171},
                                {addr::k3914, 0xB937E4FF, 15, &kiv::analog_in_2::kModel3914, 172},
                                {addr::k3362P, 0xC79A71F6, 8, &kiv::analog_in_2::kModel3362P, 200},
                                {addr::k3449B, 0xC7BBF5E5, 8, &kiv::analog_in_2::kModel3449B, 201},
                                {addr::k3449S2, 0x352EDD14, 8, &kiv::analog_in_2::kModel3449S2, 202}};
// The module that uploads: a frame every 50 ms of module time.
constexpr const char* kUploadKeys = "UploadControl=4000\nUploadPeriodMs=50\n";

class RegisterAI : public kiv::test::SimulatedPort {
 protected:
  // The module list is filled before the base set-up, and the silence is applied after it.
  // m_demoBus is read here, so a derived fixture has to set it earlier, such as in its
  // constructor.
  void SetUp() override {
    m_creators = kiv::analog_in_2::PageCreators();
    if (m_demoBus) {
      UseDemoBus();
    } else {
      for (const Module& m : kPages)
        m_modules.push_back({.address = m.address, .code = m.code, .extra = m.model->upload ? kUploadKeys : ""});
      // Sharing the first row's code lets the same page open against a module that gives no
      // answers.
      m_modules.push_back({.address = addr::kSilent, .code = kPages[0].code, .extra = {}});
    }
    SimulatedPort::SetUp();
    if (!m_demoBus) SetSilent(addr::kSilent, true);
    ASSERT_TRUE(m_dir.isValid());
  }

  // The page with its parameter pass done.
  CRegisterAIPage* Open(uint32_t code, int address) {
    auto* page = MakePage<CRegisterAIPage>(code, address);
    if (!page) return nullptr;
    page->show();
    // ASSERT_TRUE cannot be used in a function that returns a value, so a timeout fails the test
    // but still hands back the page.
    EXPECT_TRUE(kiv::test::waitUntil([&] { return page->ParamsRead(); }));
    return page;
  }
  CRegisterAIPage* Open(const Module& m) { return Open(m.code, m.address); }

  // Acquisition on at a short interval; true once `more` readings were applied.
  bool Acquire(CRegisterAIPage* page, int more = 1, const QString& interval = QStringLiteral("10")) {
    // A page already acquiring keeps its interval and the argument is ignored; the call then only
    // waits for further readings.
    if (!page->IsAcquiring()) {
      kiv::setItemText(page, ids::kInterval, interval);
      kiv::test::click(page, ids::kStart);
    }
    return WaitReadings(page, more);
  }
  static bool WaitReadings(CRegisterAIPage* page, int more) {
    // The target counts from the readings present at the call: with 5 applied and more = 2, it
    // waits for 7.
    const int target = page->Readings() + more;
    return kiv::test::waitUntil([&] { return page->Readings() >= target; });
  }

  // Plain holding registers of the module.
  void SetHolding(int address, int reg, uint16_t value) {
    WithModule(address, [&](sim::SimModule& m, sim::CallModule&) { return m.holding[size_t(reg)] = value; });
  }
  void SetFloat(int address, int reg, float value) {
    // The bit pattern is copied, not the number converted: 2.5f is 0x40200000, so reg gets 0x0000
    // and reg + 1 gets 0x4020.
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    SetHolding(address, reg, uint16_t(bits));  // low-order register first
    SetHolding(address, reg + 1, uint16_t(bits >> 16));
  }
  // Call it before opening the page, whose parameter pass reads these settings. Types 0 and 1 give
  // 16-bit values, 2 to 4 give 32-bit ones that also depend on the order.
  void Conversion(int address, uint16_t mode, uint16_t type, uint16_t order) {
    SetHolding(address, 5100, mode);
    SetHolding(address, 5101, type);
    SetHolding(address, 5102, order);
  }

  // Call it before Acquire so the first reading is recorded too. The counter keeps several
  // recordings in one test apart.
  QString Record(CRegisterAIPage* page) {
    const QString path = m_dir.filePath(QStringLiteral("rows%1.csv").arg(m_nFiles++));
    kiv::test::RecordTo(page->Recorder(), m_boxes, path);
    return page->Recorder()->GetPath(CSaveFile::kAI);  // one file per kind: "rows0_AI.csv"
  }
  // Returns the text on view, empty while the channel has no value. ch counts from 0 and is not
  // checked against the row count.
  static QString ListValue(CRegisterAIPage* page, int ch) {
    return kiv::itemText(page->AIList()->m_pRows[size_t(ch)], CAIDlg::IDC_VALUE);
  }

  bool m_demoBus = false;
  QTemporaryDir m_dir;
  int m_nFiles = 0;
};

}  // namespace regtest
