// The register-level core without a module: byte orders, unit texts, stored readings, row time.
#include "pages/analog_in_2/CRegisterAIPage.h"
#include "pages/analog_in_2/RegisterInputs.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "pages/base/ChannelParams.h"

#include <gtest/gtest.h>

#include <QDateTime>

namespace reg = kiv::analog_in_2::reg;

TEST(RegisterInputs, ByteOrdersAssembleTheWireBytes) {
  const uint8_t bytes[] = {0x12, 0x34, 0x56, 0x78};
  const struct {
    int order;
    std::optional<uint32_t> value;
  } cases[] = {{0, 0x12345678u}, {1, 0x78563412u}, {2, 0x34127856u}, {3, 0x56781234u}, {4, std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.order);
    EXPECT_EQ(reg::AssembleWord32(bytes, c.order), c.value);
  }
}

// An empty optional must leave the integer and float fields alone, so the record starts with
// values that an overwrite would change.
TEST(RegisterInputs, UnknownByteOrderKeepsThePreviousValue) {
  SAnalogChannelParam record;
  record.dwRaw = 7;
  record.lRaw = 7;
  record.fValue = 7.5f;
  reg::SConvertedData data;
  data.raw32 = {std::nullopt};
  reg::StoreConvertedData(data, &record, 1);
  EXPECT_EQ(record.dwRaw, 7u);
  EXPECT_EQ(record.lRaw, 7);
  EXPECT_EQ(record.fValue, 7.5f);

  // One word fills both views of the record: as an IEEE float these bits are 1.5, as an unsigned
  // number 1069547520. A format the text function doesn't know yields no text at all.
  data.raw32 = {0x3FC00000u};  // 1.5f
  reg::StoreConvertedData(data, &record, 1);
  EXPECT_EQ(record.dwRaw, 0x3FC00000u);
  EXPECT_EQ(record.fValue, 1.5f);
  EXPECT_EQ(reg::ConvertedText(record, reg::kFloat), QStringLiteral("1.500"));
  EXPECT_EQ(reg::ConvertedText(record, reg::kUInt32), QStringLiteral("1069547520"));
  EXPECT_FALSE(reg::ConvertedText(record, 5).has_value());
}

// The byte arrays have no terminator when all four places are used, as in " kPa", so the length
// goes along. In the last case the 'A' after the zero must not show.
TEST(RegisterInputs, UnitTextEndsAtZeroAndIsTrimmed) {
  const struct {
    const char bytes[4];
    const char* unit;
  } cases[] = {{{'m', 'V', 0, 0}, "mV"}, {{' ', 'k', 'P', 'a'}, "kPa"}, {{0, 0, 0, 0}, ""}, {{'m', 0, 'A', 0}, "m"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.unit);
    EXPECT_EQ(reg::UnitText(reinterpret_cast<const uint8_t*>(c.bytes), 4), QString::fromUtf8(c.unit));
  }
}

TEST(RegisterInputs, TwoColumnRowTimeFillsDateAndTime) {
  const QDateTime time(QDate(2024, 3, 5), QTime(7, 8, 9));
  EXPECT_EQ(PadCsvField(kiv::analog_in_2::DateTimeFields(time)), QStringLiteral("2024-03-05,07:08:09,"));
}
