// The QMR-3874-1 and -4 pages: one fixed range each, on the AD calls of the eight-channel page.
#include "tests/pages/eight_channel_in/EightChannelInFixture.h"

#include <QComboBox>

using namespace eightin;
using namespace qmrmap;
namespace ec = kiv::eight_channel;

namespace {

// Tests the two single-range pages at two levels: the conversion from a raw sample to text, called
// directly, and opened pages driven by clicks against the simulated module. The page tests seed
// the module's range block before OpenAd, because the page selects its range entries from what it
// reads while opening. They then compare the screen, the CSV header and the log with the values
// the module holds.
TEST(AdCallConversion, CurrentCodesOverRaw65536WithEachCodesFormat) {
  using kiv::eight_channel_in::kModel3874_1;
  using kiv::eight_channel_in::kModel3874_4;
  struct Case {
    const ec::SEightChannelModel* model;
    int32_t range;
    int showType;
    int32_t raw;
    const char* text;
  };
  // The divisor is 65536, not 65535: 32768 is exactly half, 750 of 1500 mA, and the top code on a
  // 35 mA range gives 35 × 65535 / 65536 = 34.9995, shown as 34.999. A range code the model lacks
  // still converts successfully but gives empty text, and show type 1 gives the raw number.
  const Case cases[] = {
      {&kModel3874_1, 0x75, 0, 32768, "750"},     {&kModel3874_1, 0x74, 0, 32768, "250.00"},
      {&kModel3874_1, 0x72, 0, 65535, "34.999"},  {&kModel3874_1, 0x73, 0, 32768, "100.00"},
      {&kModel3874_4, 0x73, 0, 32768, "100.000"}, {&kModel3874_4, 0x10, 0, 32768, ""},
      {&kModel3874_4, 0x73, 1, 65535, "65535"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.model->caption << " " << std::hex << c.range << " " << std::dec << c.raw);
    float value = 0;
    QString text;
    ASSERT_TRUE(ec::ConvertSample(*c.model, 65535, {.range = c.range, .showType = c.showType}, c.raw, value, text));
    EXPECT_EQ(text, QString::fromUtf8(c.text));
  }
}

TEST_F(EightChannelIn, AdPagesSelectTheirOneRangeAndShowTheNamedWordReading) {
  for (const AdMember& m : kAdMembers) {
    SCOPED_TRACE(m.model);
    // Channel 1 reports a range of the other member: no entry is selected for it.
    SetValue(m.address, bAiRange, 1, m.range0 == 0x75 ? 0x74 : 0x75);
    CEightChannelAIPage* p = OpenAd(m);
    ASSERT_NE(p, nullptr);
    const QComboBox* combo = kiv::comboItem(p, ec::eight_ids::kFirstRange);
    ASSERT_EQ(combo->count(), 1);
    EXPECT_EQ(combo->currentData().toInt(), m.range0);
    EXPECT_EQ(kiv::comboSelection(kiv::comboItem(p, ec::eight_ids::kFirstRange + 1)), -1);
    EXPECT_EQ(Text(p, 1590), "mA");
  }
  CEightChannelAIPage* p = OpenAd(kAdMembers[0]);
  p->show();
  HoldRaw(kAdMembers[0].address, 0, 32768);
  // A click only chooses what is shown, drawn and recorded: the module is not told.
  ASSERT_TRUE(kiv::test::click(p, ec::eight_ids::kFirstEnable + 2));
  EXPECT_EQ(Text(p, 1135), " ");
  EXPECT_EQ(Value(kAdMembers[0].address, bAiEnable, 2), 1u);
  EXPECT_TRUE(p->CsvHeader().contains(QStringLiteral("AI0(mA)")));
  EXPECT_FALSE(p->CsvHeader().contains(QStringLiteral("AI2(")));
  kiv::setItemText(p, ec::eight_ids::kInterval, QStringLiteral("20"));
  ASSERT_TRUE(kiv::test::click(p, p->ModelRow().ids.start));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return Text(p, 1133) == "750"; }));
  // The value texts start at 1133, so 1135 is channel 2. The single space its click left has
  // become empty text, and no reading appears there although channel 0 already shows one.
  EXPECT_EQ(Text(p, 1135), "");
  ASSERT_TRUE(kiv::test::click(p, p->ModelRow().ids.stop));
}

TEST_F(EightChannelIn, AdPageRangeCopyDownWritesChannelZerosRangeToAll) {
  const AdMember& m = kAdMembers[1];
  // Channels 3 to 7 start on a range this member does not offer, so the copy has something to
  // change.
  for (int ch = 3; ch < 8; ++ch) SetValue(m.address, bAiRange, ch, 0x75);
  CEightChannelAIPage* p = OpenAd(m);
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(kiv::test::click(p, p->ModelRow().ids.copyRange));
  for (int ch = 0; ch < 8; ++ch) {
    EXPECT_EQ(Value(m.address, bAiRange, ch), 0x73u) << ch;
    EXPECT_EQ(kiv::comboSelection(kiv::comboItem(p, ec::eight_ids::kFirstRange + ch)), 0) << ch;
  }
  // A refused copy is logged as one row for the whole group, not one per channel.
  Refuse(m.address, true);
  ASSERT_TRUE(kiv::test::click(p, p->ModelRow().ids.copyRange));
  EXPECT_EQ(LogCount(QStringLiteral("AI0~AI7修改AI量程失败")), 1);
}

}  // namespace
