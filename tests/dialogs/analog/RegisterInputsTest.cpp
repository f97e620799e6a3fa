// The register-level core without a module: byte orders, unit texts, stored readings, row time.
#include "dialogs/analog/CRegisterAIPage.h"
#include "dialogs/analog/RegisterInputs.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "pages/base/ChannelParams.h"

#include <gtest/gtest.h>

#include <QDateTime>

namespace reg = kiv::register_ai::reg;

// For the bytes 12 34 56 78, order 0 takes them as they come, 1 reverses all four, 2 swaps the
// bytes inside each 16-bit word and 3 swaps the two words. Order 4 is unknown and must give no
// value, not a guess.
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

TEST(RegisterInputs, UnknownByteOrderKeepsThePreviousValue) {
  SAnalogChannelParam record;
  record.dwRaw = 7;
  record.lRaw = 7;
  record.fValue = 7.5f;
  reg::SConvertedData data;
  // An empty value is what an unknown byte order yields; storing it must leave all three fields of
  // the record alone.
  data.raw32 = {std::nullopt};
  reg::StoreConvertedData(data, &record, 1);
  EXPECT_EQ(record.dwRaw, 7u);
  EXPECT_EQ(record.lRaw, 7);
  EXPECT_EQ(record.fValue, 7.5f);

  data.raw32 = {0x3FC00000u};  // 1.5f
  reg::StoreConvertedData(data, &record, 1);
  EXPECT_EQ(record.dwRaw, 0x3FC00000u);
  EXPECT_EQ(record.fValue, 1.5f);
  // One stored pattern is read in two ways: 0x3FC00000 is 1.5 as a float and 1069547520 as an
  // unsigned integer.
  EXPECT_EQ(reg::ConvertedText(record, reg::kFloat), QStringLiteral("1.500"));
  EXPECT_EQ(reg::ConvertedText(record, reg::kUInt32), QStringLiteral("1069547520"));
  EXPECT_FALSE(reg::ConvertedText(record, 5).has_value());
}

TEST(RegisterInputs, UnitTextEndsAtZeroAndIsTrimmed) {
  // "kPa" fills its four bytes with no closing zero, so the length has to bound the read. In the
  // last case the text stops at the first zero and the 'A' behind it is ignored.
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
  EXPECT_EQ(PadCsvField(kiv::register_ai::DateTimeFields(time)), QStringLiteral("2024-03-05,07:08:09,"));
}

// Upload frames: address, function, byte count, four unread bytes, the channels, CRC.
TEST(RegisterInputs, UploadFramesDecodeTheirChannelsAndRefuseShortOnes) {
  using kiv::register_ai::DecodeUploadFrame;
  using kiv::register_ai::SUploadJob;
  // The buffer is longer than any count set below, so a refusal can only come from the byte count
  // in frame[2].
  std::vector<uint8_t> frame(64, 0);
  frame[0] = 9;
  frame[1] = 4;
  for (int k = 0; k < 16; ++k) {  // 16-bit word k of the data: 0x0k01
    frame[size_t(7 + 2 * k)] = uint8_t(k);
    frame[size_t(8 + 2 * k)] = 1;
  }
  SUploadJob plain{.channels = 8};
  // Four unread bytes and 8 channels of 2 bytes make 20.
  frame[2] = 20;
  auto r = DecodeUploadFrame(frame.data(), plain);
  ASSERT_TRUE(r && r->codes[0]);
  EXPECT_EQ((*r->codes[0])[0], 0x0001);
  EXPECT_EQ((*r->codes[0])[7], 0x0701);
  SUploadJob wide{.channels = 8, .converting = true, .dataType = reg::kUInt32, .byteOrder = 0};
  // Converted channels take 4 bytes each: 4 + 8 * 4 = 36. Channel 1 then joins words 2 and 3,
  // 0x0201 and 0x0301.
  frame[2] = 36;
  r = DecodeUploadFrame(frame.data(), wide);
  ASSERT_TRUE(r && r->converted[0]);
  EXPECT_EQ(r->converted[0]->raw32[1], 0x02010301u);  // bytes 11..14
  // A frame shorter than its channels is not read past its end.
  frame[2] = 20;
  EXPECT_FALSE(DecodeUploadFrame(frame.data(), wide).has_value());
  // One byte below the 20 that eight plain channels need.
  frame[2] = 19;
  EXPECT_FALSE(DecodeUploadFrame(frame.data(), plain).has_value());
}
