// The energy module page with four DI and four DO against the simulator where the module fails
// partway: a refused safe-communication write and read-back, a saved row while silent.
#include "pages/base/SafeCommSetting.h"
#include "pages/energy_1/CQMR3452N.h"
#include "pages/energy_1/Pages.h"
#include "platform/DialogBuilder.h"
#include "protocol/CallMap.h"
#include "tests/support/FailWritesAt.h"
#include "tests/support/MeterFixture.h"
#include "tests/support/RecorderFile.h"

#include <gtest/gtest.h>

using namespace qmrmap;
using P = CQMR3452N;

namespace {
namespace energy_module_failures_test {

constexpr uint32_t kCode = 0xC844A233;
constexpr int kN = 1;
constexpr const kiv::SafeCommRow& kRow = kiv::kWatchdogSafeComm;

class EnergyModuleFailures : public kiv::test::MeterPages {
 protected:
  void SetUp() override {
    m_creators = kiv::energy_1::PageCreators();
    m_modules = {{kN, kCode, nullptr, ""}};
    MeterPages::SetUp();
  }
  P* Open() {
    P* p = MakePage<P>(kCode, kN);
    EXPECT_TRUE(p && kiv::test::waitUntil([&] { return p->ParamsRead(); }));
    return p;
  }
  int Mode(P* p) { return kiv::comboSelection(kiv::comboItem(p, kRow.modeId)); }
  kiv::test::TempDir m_dir;
};

// Time and mode written and refused, and their read-back refused too: each control goes back to
// what the page read before (the module still holds it), neither empty nor the refused value;
// each refusal is a row.
TEST_F(EnergyModuleFailures, ARefusedWriteWhoseReadBackFailsKeepsTheSettingsReadBefore) {
  SetScalar(kN, sSafeTime, 80);
  SetScalar(kN, sSafeMode, 1);
  P* p = Open();
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(kiv::itemText(p, kRow.time.editId), "80");
  ASSERT_EQ(Mode(p), 1);
  WithModule(kN, [](sim::SimModule& m, sim::CallModule&) {  // both scalars, written or read
    m.attach(std::make_unique<kiv::test::FailRequestsAt>(kiv::test::FailRequestsAt::Both, scalarAddr(sSafeTime), 4));
    return 0;
  });
  kiv::setItemText(p, kRow.time.editId, QStringLiteral("120"));
  kiv::setComboSelection(kiv::comboItem(p, kRow.modeId), 0);
  ASSERT_TRUE(kiv::test::click(p, kRow.time.buttonId));
  EXPECT_EQ(kiv::itemText(p, kRow.time.editId), "80");
  EXPECT_EQ(Mode(p), 1);
  EXPECT_EQ(p->SafeTime(), kiv::ReadOf<int32_t>(80));
  EXPECT_EQ(p->SafeMode(), kiv::ReadOf<int32_t>(1));
  EXPECT_EQ(LogCount(QStringLiteral("设置安全通信时间失败")), 1) << LogTexts().join('|').toStdString();
  EXPECT_EQ(LogCount(QStringLiteral("设置安全通信模式失败")), 1);
  EXPECT_EQ(Scalar(kN, sSafeTime), 80u);
  EXPECT_EQ(Scalar(kN, sSafeMode), 1u);
  ClosePage(p);
}

// A row saved on demand holds what is shown now: while the module is silent no energy value is
// read, so no row (as no pass records one).
TEST_F(EnergyModuleFailures, ARowSavedWhileNothingIsReadIsLeftOut) {
  SetScalar(kN, sVoltRange, 400);
  SetScalar(kN, sCurrRange, 50);
  SetValue(kN, bEnergy + int(qmrenergy::kCurrent), 0, 65535);
  P* p = Open();
  ASSERT_NE(p, nullptr);
  kiv::setItemText(p, P::IDC_INTERVAL, QStringLiteral("20"));
  kiv::test::click(p, P::IDC_READ_ENERGY);
  kiv::test::RecordTo(p->Recorder(), m_boxes, m_dir.file(QStringLiteral("energy.csv")));
  const auto lines = [&] { return Lines(p->Recorder()->GetPath(P::kEnergyKind)); };
  ASSERT_TRUE(kiv::test::waitUntil([&] { return kiv::itemText(p->EnergyTab(), 1401) == "50.00 A"; }));
  SetSilent(kN, true);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return kiv::itemText(p->EnergyTab(), 1401).isEmpty(); }));
  const qsizetype before = lines().size();
  p->OnPageSaveRow(P::kEnergyKind);
  EXPECT_EQ(lines().size(), before) << lines().join('|').toStdString();
  SetSilent(kN, false);
  kiv::test::click(p, P::IDC_READ_ENERGY);
  ClosePage(p);
}

}  // namespace energy_module_failures_test
}  // namespace
