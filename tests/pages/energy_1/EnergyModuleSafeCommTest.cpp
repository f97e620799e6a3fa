// The energy module page with four DI and four DO: its safe-communication settings against the
// simulator, when the module refuses their write and their read-back.
#include "pages/base/SafeCommSetting.h"
#include "pages/energy_1/CQMR3452N.h"
#include "pages/energy_1/Pages.h"
#include "platform/DialogBuilder.h"
#include "protocol/CallMap.h"
#include "tests/support/FailWritesAt.h"
#include "tests/support/MeterFixture.h"

#include <gtest/gtest.h>

using namespace qmrmap;
using P = CQMR3452N;

namespace {
namespace energy_module_safe_comm_test {

constexpr uint32_t kCode = 0xC844A233;
constexpr int kN = 1;
constexpr const kiv::SafeCommRow& kRow = kiv::kWatchdogSafeComm;

class EnergyModuleSafeComm : public kiv::test::MeterPages {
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
};

// Time and mode written and refused, and their read-back refused too: each control goes back to
// what the page read before (the module still holds it), neither empty nor the refused value;
// each refusal is a row.
TEST_F(EnergyModuleSafeComm, ARefusedWriteWhoseReadBackFailsKeepsTheSettingsReadBefore) {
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

}  // namespace energy_module_safe_comm_test
}  // namespace
