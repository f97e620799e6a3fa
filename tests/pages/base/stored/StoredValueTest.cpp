// The one check of typed stored values: what it takes, what it refuses, and the box it shows.
#include "pages/base/StoredValue.h"
#include "tests/support/DialogHook.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <optional>

namespace {

// An empty value means the text must be refused, which keeps a refusal apart from a stored 0.
struct Case {
  const char* text;
  kiv::StoredRange range;
  int base;
  std::optional<int64_t> value;
};

// The cases sit on both sides of the limits: 65535 and 65536, 4294967295 and 4294967296, 4 and 5.
// Negative numbers are refused rather than wrapped to the top of the range, and text after a
// leading number is ignored.
TEST(StoredValue, TakesNumbersInsideTheRangeAndRefusesTheRest) {
  const Case cases[] = {
      {"0", kiv::kOneRegister, 10, 0},
      {"65535", kiv::kOneRegister, 10, 65535},
      {"  120", kiv::kOneRegister, 10, 120},
      {"+7", kiv::kOneRegister, 10, 7},
      {"30s", kiv::kOneRegister, 10, 30},  // C rules: the leading number
      {"65536", kiv::kOneRegister, 10, std::nullopt},
      {"99999", kiv::kOneRegister, 10, std::nullopt},
      {"-1", kiv::kOneRegister, 10, std::nullopt},
      {"abc", kiv::kOneRegister, 10, std::nullopt},
      {"", kiv::kOneRegister, 10, std::nullopt},
      {"   ", kiv::kOneRegister, 10, std::nullopt},
      {"-", kiv::kOneRegister, 10, std::nullopt},
      {"4294967295", kiv::kRegisterPair, 10, 4294967295LL},
      {"4294967296", kiv::kRegisterPair, 10, std::nullopt},
      {"99999999999999999999", kiv::kRegisterPair, 10, std::nullopt},  // saturates past the pair
      {"-2147483648", kiv::kRegisterPair, 10, std::nullopt},
      {"FFFF", kiv::kOneRegister, 16, 0xFFFF},
      {"0x10000", kiv::kOneRegister, 16, std::nullopt},
      {"4", {5, 100}, 10, std::nullopt},
      {"5", {5, 100}, 10, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(kiv::ParseStoredValue(QString::fromUtf8(c.text), c.range, c.base), c.value);
  }
}

TEST(StoredValue, RefusalShowsOneBoxNamingTheRange) {
  kiv::test::app();
  kiv::DialogHook boxes;
  QWidget parent;
  EXPECT_EQ(kiv::CheckStoredValue(&parent, QStringLiteral("120"), kiv::kOneRegister), 120);
  EXPECT_EQ(boxes.count(), 0);
  for (const char* text : {"abc", "", "65536", "-1"}) {
    SCOPED_TRACE(text);
    // The hook collects boxes across calls, so it is cleared for each text; exactly one message
    // may then be in the list.
    boxes.clear();
    EXPECT_FALSE(kiv::CheckStoredValue(&parent, QString::fromUtf8(text), kiv::kOneRegister));
    EXPECT_EQ(boxes.messages(), QStringList{QStringLiteral("请输入0~65535范围内的整数")});
  }
  boxes.clear();
  // With base 16 the box names its limits in hexadecimal too, so the range reads in the form the
  // user types.
  EXPECT_FALSE(kiv::CheckStoredValue(&parent, QStringLiteral("-1"), kiv::kRegisterPair, 16));
  EXPECT_EQ(boxes.messages().value(0), QStringLiteral("请输入0x0~0xFFFFFFFF范围内的整数"));
}

TEST(StoredValue, DecimalValuesHaveLimitsOfTheirOwn) {
  kiv::test::app();
  kiv::DialogHook boxes;
  QWidget parent;
  EXPECT_EQ(kiv::CheckStoredNumber(&parent, QStringLiteral("0.5"), 0, 1), 0.5);
  // A nan compares false with both limits, so a check that only looks for values outside them
  // would let it through; it must be refused all the same.
  for (const char* text : {"1.5", "-0.1", "x", "", "nan", "inf"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(kiv::CheckStoredNumber(&parent, QString::fromUtf8(text), 0, 1));
  }
  EXPECT_EQ(boxes.messages().value(0), QStringLiteral("请输入0~1范围内的数值"));
  // The boxes aren't cleared in this loop, so six refused texts leave six of them.
  EXPECT_EQ(boxes.count(), 6);
}

}  // namespace
