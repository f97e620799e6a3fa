// What the register-level pages show and record: the values a reading brought, nothing of an
// earlier one.
#include "tests/pages/analog_in_2/RegisterAIFixture.h"
#include "tests/support/FailWritesAt.h"

using namespace regtest;
namespace reg = kiv::register_ai::reg;

namespace {

// A 32-bit value of a byte order the module has no code for is no reading: the list shows none and
// the file records none (a row of no value is left out), neither 0 nor a value read before.
TEST_F(RegisterAI, AValueOfAnUnknownByteOrderIsNotRecorded) {
  HoldRaw(addr::k3104M, 0, 1000);
  Conversion(addr::k3104M, 1, 2, 7);
  CRegisterAIPage* page = Open(kPages[0]);
  ASSERT_NE(page, nullptr);
  const QString path = Record(page);
  ASSERT_TRUE(Acquire(page, 2));
  EXPECT_EQ(ListValue(page, 0), QString());
  EXPECT_EQ(kiv::test::RecordedLines(path), QStringList{kiv::test::RecordedLines(path).value(0)}) << "the header alone";
  kiv::test::click(page, ids::kStart);  // off
  ClosePage(page);
}

// A history maximum whose read is refused shows no value (not the one read before) while the
// current value and the minimum of the same reading show; the next answered read brings it back.
TEST_F(RegisterAI, AHistoryValueWhoseReadFailsIsNotShown) {
  const Module& m = kPages[5];  // QMR-3362P
  HoldRaw(m.address, 0, 32768);
  SetValue(m.address, qmrmap::bAiHistMax, 0, 65535);
  SetValue(m.address, qmrmap::bAiHistMin, 0, 0);
  CRegisterAIPage* page = Open(m);
  ASSERT_NE(page, nullptr);
  CAIDlg* row = page->AIList()->m_pRows[0];
  ASSERT_TRUE(Acquire(page, 1));
  ASSERT_EQ(kiv::itemText(row, CAIDlg::IDC_HIS_MAX), QStringLiteral("10.0000"));
  const auto failReads = [&](int first, int count) {
    WithModule(m.address, [&](sim::SimModule& s, sim::CallModule&) {
      s.attach(std::make_unique<kiv::test::FailReadsAt>(first, count, -1, 4));  // the last attached decides
      return 0;
    });
  };
  failReads(reg::kHisMax, 1);
  ASSERT_TRUE(WaitReadings(page, 2));
  EXPECT_EQ(kiv::itemText(row, CAIDlg::IDC_HIS_MAX), QString());
  EXPECT_EQ(kiv::itemText(row, CAIDlg::IDC_HIS_MIN), QStringLiteral("0.0000"));
  EXPECT_FALSE(ListValue(page, 0).isEmpty());
  EXPECT_GE(LogCount(QStringLiteral("读取AI历史最大值失败")), 1);
  failReads(0, 0);  // answered again
  EXPECT_TRUE(kiv::test::waitUntil([&] { return kiv::itemText(row, CAIDlg::IDC_HIS_MAX) == QStringLiteral("10.0000"); }));
  kiv::test::click(page, ids::kStart);  // off
  ClosePage(page);
}

}  // namespace
