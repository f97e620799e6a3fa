// What the register-level pages record: the values a reading brought, nothing of an earlier one.
#include "tests/pages/analog_in_2/RegisterAIFixture.h"

using namespace regtest;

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

}  // namespace
