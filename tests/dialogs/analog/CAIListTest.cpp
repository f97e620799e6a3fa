// The live AI list: what rows show from the page's records, the display formats under
// conversion, the waveform axis, and the rows' own calls against the simulated module.
#include "tests/dialogs/analog/AIListFixture.h"

#include "core/StatePictures.h"
#include "platform/StatePicture.h"
#include "platform/WindowMessages.h"
#include "protocol/CallMap.h"

#include <QCheckBox>

using namespace ailist;

namespace {
QString Text(CAIList* list, int ch, int id) { return kiv::itemText(list->m_pRows[size_t(ch)], id); }
// The control is dereferenced straight away, so the row must already have its lamp.
kiv::PictureState Lamp(CAIList* list, int ch) {
  return kiv::itemAs<kiv::StatePicture>(list->m_pRows[size_t(ch)], CAIDlg::IDC_LAMP)->state();
}
}  // namespace

// Conversion mode is set in record 0 alone, yet every channel's format is expected to turn raw.
// The axis has a reference of its own: with channel 0 disabled it comes from channel 1.
TEST_F(AIListTest, ConversionOnChannelZeroShowsRawCodesEverywhereAndTheAxisFollowsTheFirstEnabledChannel) {
  ForEachRecord([](SAnalogChannelParam& p) { p.bConvert = 1; });
  // One channel starts with a custom format so that the zeros checked below must come from the
  // refresh.
  m_formats[3].nFormat = kiv::analog::kShowCustom;
  CAIList* list = MakeList();
  // The last argument is the full-refresh flag, the same one the loop below runs through as 0 and
  // 1.
  kiv::sendMessage(list, WM_VALUES_READ, 0, 1);
  for (int ch = 0; ch < kChannels; ++ch) EXPECT_EQ(m_formats[size_t(ch)].nFormat, 0) << ch;  // a full refresh resets

  m_params[0].wConvertMode = 1;
  m_params[0].bEnabled = 0;  // the reference is the first enabled channel
  // Under conversion both kinds of refresh must give raw. Channel 5 is set back to custom in each
  // pass, so the second pass cannot succeed on what the first one left.
  for (LPARAM full : {0, 1}) {
    SCOPED_TRACE(full);
    m_formats[5].nFormat = kiv::analog::kShowCustom;
    kiv::sendMessage(list, WM_VALUES_READ, 0, full);
    for (int ch = 0; ch < kChannels; ++ch) EXPECT_EQ(m_formats[size_t(ch)].nFormat, kiv::analog::kShowRaw) << ch;
  }
  kiv::sendMessage(list, WM_WAVE_SET_RANGE, 0, 0);
  EXPECT_EQ(list->WaveRange().nMode, kiv::analog::kShowRaw);
  EXPECT_EQ(list->WaveRange().nReserved1, 13);
  // The waveform's boxes follow the enables too: channel 0 cannot be ticked there, while channel 1
  // is ticked.
  EXPECT_FALSE(list->m_pWave->ChannelCheck(0)->isEnabled());
  EXPECT_TRUE(list->m_pWave->ChannelCheck(1)->isChecked());
}

TEST_F(AIListTest, TheAxisIsByRangeOnlyWhenEnabledChannelsShareRangeAndFormat) {
  CAIList* list = MakeList();
  kiv::sendMessage(list, WM_WAVE_SET_RANGE, 0, 0);
  EXPECT_EQ(list->WaveRange().nMode, 0);
  EXPECT_FLOAT_EQ(list->WaveRange().fMax, 5);
  // The list's own record is up to date at once, but the waveform's copy arrives through the event
  // loop and has to be waited for.
  ASSERT_TRUE(kiv::test::waitUntil([&] { return list->m_pWave->RangeRecord().fMax == 5.0f; }));

  // One enabled channel that differs is enough to drop the by-range axis, because a single scale
  // cannot fit both 0~5 and 4~20mA.
  m_params[2].wRange = 12;
  kiv::sendMessage(list, WM_WAVE_SET_RANGE, 0, 0);
  EXPECT_EQ(list->WaveRange().nMode, kiv::analog::kShowRaw) << "two ranges";

  m_params[2].bEnabled = 0;  // a disabled channel's range does not count, its format does
  m_formats[2].nFormat = kiv::analog::kShowCustom;
  kiv::sendMessage(list, WM_WAVE_SET_RANGE, 0, 0);
  EXPECT_EQ(list->WaveRange().nMode, kiv::analog::kShowRaw) << "two formats";
}

// Under conversion the data type picks the record field: 0 wCode, 1 sCode, 2 dwRaw, 3 lRaw, 4
// fValue. Without it the format decides: 0 shows fValue, 1 the raw code.
TEST_F(AIListTest, ValueTextsFollowDataTypeFormatAndModel) {
  struct Case {
    const char* model;
    bool convert;
    uint16_t type;
    int format;
    uint8_t status;
    const char* value;
    bool own = false;  // redrawn through the row's own WM_VALUES_READ, not the list's refresh
  };
  // The model sets the decimals of 1.23456: three for QMR-3518, four for QMR-3790 and QMR-3362P.
  // QMR-3362H without conversion has three from the list's refresh and four from the row's own
  // handler. Status 1 replaces a custom-format value with 8888.8 but leaves a raw code as it is.
  const Case cases[] = {
      {"QMR-3518", true, 0, 0, 0, "65000"},    {"QMR-3518", true, 1, 0, 0, "-536"},
      {"QMR-3518", true, 2, 0, 0, "70000"},    {"QMR-3518", true, 3, 0, 0, "-70000"},
      {"QMR-3518", true, 4, 0, 0, "1.235"},    {"QMR-3790", true, 4, 0, 0, "1.2346"},
      {"QMR-3362P", true, 4, 0, 0, "1.2346"},  {"QMR-3362H", true, 4, 0, 0, "1.2346"},
      {"QMR-3518", false, 0, 1, 0, "65000"},   {"QMR-3518", false, 0, 0, 0, "1.235"},
      {"QMR-3362H", false, 0, 0, 0, "1.235"},  {"QMR-3518", false, 0, 2, 1, "8888.8"},
      {"QMR-3518", false, 0, 1, 1, "65000"},   {"QMR-3362H", false, 0, 0, 0, "1.2346", true},
      {"QMR-3362P", false, 0, 2, 0, "1.2346"}, {"QMR-3518", false, 0, 0, 0, "1.235", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.model) + " type " + std::to_string(c.type) + " format " + std::to_string(c.format) +
                 (c.own ? " own" : ""));
    // Each value field gets a different number, so the text shown tells which field was used.
    // 65000 and -536 are the same 16 bits, unsigned and signed (65000 - 65536 = -536).
    ForEachRecord([&](SAnalogChannelParam& p) {
      p.bConvert = 1;
      p.bHistory = 1;
      p.wConvertMode = c.convert ? 1 : 0;
      p.wDataType = c.type;
      p.wCode = 65000;
      p.sCode = -536;
      p.dwRaw = 70000;
      p.lRaw = -70000;
      p.fValue = 1.23456f;
      p.fHisMax = 2.5f;
      p.byStatus = c.status;
    });
    CAIList* list = MakeList(c.model);
    for (auto& f : m_formats) f.nFormat = c.format;
    if (c.own) kiv::sendMessage(list->m_pRows[1], WM_VALUES_READ, 0, 0);
    else list->m_pRows[1]->RefreshRow(false);
    EXPECT_EQ(Text(list, 1, CAIDlg::IDC_VALUE), c.value);
    delete list;
  }
}

TEST_F(AIListTest, ADisabledChannelKeepsItsTextsAndLampWhileRangeAndUnitFollow) {
  ForEachRecord([](SAnalogChannelParam& p) { p.bAlarm = 1; p.bHistory = 1; });
  m_params[1].fValue = 1.5f;
  m_params[1].byAlarmState = 1;
  CAIList* list = MakeList();
  kiv::sendMessage(list, WM_VALUES_READ, 0, 1);
  EXPECT_EQ(Text(list, 1, CAIDlg::IDC_VALUE), "1.500");
  EXPECT_EQ(Lamp(list, 1), kiv::PictureState::On);

  // Value and alarm change together with the disabling, so the old text and the lit lamp below
  // prove that neither was redrawn.
  m_params[1].bEnabled = 0;
  m_params[1].fValue = 3;
  m_params[1].byAlarmState = 0;
  m_params[1].wRange = 12;
  kiv::sendMessage(list, WM_VALUES_READ, 0, 1);
  EXPECT_EQ(Text(list, 1, CAIDlg::IDC_VALUE), "1.500");
  EXPECT_EQ(Lamp(list, 1), kiv::PictureState::On);
  EXPECT_EQ(Text(list, 1, CAIDlg::IDC_RANGE), "4~20mA");
  EXPECT_EQ(Text(list, 1, CAIDlg::IDC_UNIT), "mA");
}

// What the page has not read shows nothing: no range caption or unit, no value, the grey lamp and
// an enable box neither ticked nor clear that writes nothing; a code the table lacks shows its number.
TEST_F(AIListTest, WhatIsNotReadShowsNothing) {
  // The records hold plausible values from the start, so the blanks below can only come from the
  // missing read marks, not from zeros.
  ForEachRecord([](SAnalogChannelParam& p) {
    p.bAlarm = 1;
    p.bEnableToDevice = 1;
    p.bEnabled = 1;
    p.wRange = 12;
    p.fValue = 1.5f;
  });
  CAIList* list = MakeList("QMR-3518", k3518, kChannels, false);
  kiv::sendMessage(list, WM_VALUES_READ, 0, 1);
  EXPECT_EQ(Text(list, 1, CAIDlg::IDC_RANGE), "");
  EXPECT_EQ(Text(list, 1, CAIDlg::IDC_UNIT), "");
  EXPECT_EQ(Text(list, 1, CAIDlg::IDC_VALUE), "");
  EXPECT_EQ(Lamp(list, 1), kiv::PictureState::Unknown);
  EXPECT_EQ(kiv::isChecked(list->m_pRows[1], CAIDlg::IDC_ENABLE), kiv::BST_INDETERMINATE);
  // Empties the record of calls, so that the check after the click sees the click's calls only.
  Sent();
  ASSERT_TRUE(kiv::test::click(list->m_pRows[1], CAIDlg::IDC_ENABLE));
  EXPECT_TRUE(Sent().empty());

  // Range, enables and raw values are marked as read separately. The mask and raw values are
  // marked with 0, yet the box is ticked and the text is 1.500: those come from the record's
  // bEnabled and fValue.
  kiv::known::Mark<&SAnalogChannelParam::wRange>(m_params[1]);
  m_mask = kiv::ReadOf(uint32_t(0));
  list->m_Raw[1].fill(kiv::ReadOf(uint32_t(0)));
  kiv::sendMessage(list, WM_VALUES_READ, 0, 1);
  EXPECT_EQ(Text(list, 1, CAIDlg::IDC_RANGE), "4~20mA");
  EXPECT_EQ(Text(list, 1, CAIDlg::IDC_VALUE), "1.500");
  EXPECT_EQ(kiv::isChecked(list->m_pRows[1], CAIDlg::IDC_ENABLE), kiv::BST_CHECKED);
  m_params[1].wRange = 200;  // no row of the table
  kiv::sendMessage(list, WM_VALUES_READ, 0, 1);
  EXPECT_EQ(Text(list, 1, CAIDlg::IDC_RANGE), "200");
  EXPECT_EQ(Text(list, 1, CAIDlg::IDC_UNIT), "");
}

// A flag of 2 is nonzero but must leave the lamp grey even though the alarm state is 1.
TEST_F(AIListTest, TheLampIsDrivenOnlyWhenTheAlarmFlagIsExactlyOne) {
  for (int flag : {1, 2}) {
    SCOPED_TRACE(flag);
    ForEachRecord([&](SAnalogChannelParam& p) { p.bAlarm = flag; p.byAlarmState = 1; });
    CAIList* list = MakeList();
    kiv::sendMessage(list, WM_VALUES_READ, 0, 0);
    EXPECT_EQ(Lamp(list, 0), flag == 1 ? kiv::PictureState::On : kiv::PictureState::Unknown);
    delete list;
  }
}

TEST_F(AIListTest, EnableBoxWritesTheEnableWordAndAFailurePutsTheBoxBack) {
  ForEachRecord([](SAnalogChannelParam& p) { p.bEnableToDevice = 1; p.bEnabled = 0; });
  m_params[0].bEnabled = m_params[2].bEnabled = 1;
  // The mask has to agree with the records above: bits 0 and 2 give 0x0005. The click on channel 1
  // adds bit 1, and the whole word 0x0007 is written, keeping the other channels' enables.
  m_mask = kiv::ReadOf(uint32_t(0x0005));
  CAIList* list = MakeList("QMR-3518", k3518, 20);
  Sent();
  ASSERT_TRUE(kiv::test::click(list->m_pRows[1], CAIDlg::IDC_ENABLE));
  EXPECT_EQ(Sent(), (std::vector<Call>{{true, 220}}));
  EXPECT_EQ(Holding(k3518, 220), 0x0007);
  EXPECT_EQ(m_mask.Value(), 0x0007u);
  EXPECT_EQ(m_params[1].bEnabled, 1);

  ASSERT_TRUE(kiv::test::click(list->m_pRows[17], CAIDlg::IDC_ENABLE));  // channels 16..31: register 221
  EXPECT_EQ(Sent(), (std::vector<Call>{{true, 221}}));
  // Channel 17 adds 0x20000 to the 32-bit mask, while the write goes to the second 16-bit register
  // alone.
  EXPECT_EQ(m_mask.Value(), 0x20007u);

  FailWrites(k3518, 220, 2);
  ASSERT_TRUE(kiv::test::click(list->m_pRows[3], CAIDlg::IDC_ENABLE));
  EXPECT_EQ(LogCount("设置AI通道使能失败"), 1);
  // Bit 3 would have made 0x2000F. After a failed write the mask, the record and the box all stay
  // at the old state.
  EXPECT_EQ(m_mask.Value(), 0x20007u);
  EXPECT_EQ(m_params[3].bEnabled, 0);
  EXPECT_FALSE(kiv::isChecked(list->m_pRows[3], CAIDlg::IDC_ENABLE));
}

TEST_F(AIListTest, ClearAndResetsReachTheModule) {
  ForEachRecord([](SAnalogChannelParam& p) { p.bAlarm = 1; p.bHistory = 1; });
  // The two modules have their alarms on different channels, so each clear must reach its own
  // module and its own channel.
  SetValue(k3518, qmrmap::bAiAlmStatLow, 2, 1);
  SetValue(k339D, qmrmap::bAiAlmStatLow, 3, 1);
  CAIList* list = MakeList();
  CAIList* list339 = MakeList("QMR-339D-K", k339D);
  ASSERT_TRUE(kiv::test::click(list->m_pRows[2], CAIDlg::IDC_CLEAR));
  ASSERT_TRUE(kiv::test::click(list339->m_pRows[3], CAIDlg::IDC_CLEAR));
  EXPECT_EQ(Value(k3518, qmrmap::bAiAlmStatLow, 2), 0u);
  EXPECT_EQ(Value(k339D, qmrmap::bAiAlmStatLow, 3), 0u);

  // With the module silent both clicks still go through, and each failure leaves one log row, in
  // click order. Only the reset's text names the channel.
  SetSilent(k3518, true);
  ASSERT_TRUE(kiv::test::click(list->m_pRows[4], CAIDlg::IDC_RESET_MAX));
  ASSERT_TRUE(kiv::test::click(list->m_pRows[4], CAIDlg::IDC_CLEAR));
  EXPECT_EQ(LogTexts(), (QStringList{"复位第4通道的历史最大值失败", "清除报警状态失败"}));
}

TEST_F(AIListTest, PictureOfTheListWithHistoryAndAlarms) {
  ForEachRecord([](SAnalogChannelParam& p) { p.bAlarm = 1; p.bHistory = 1; p.bAverage = 1; });
  for (int ch = 0; ch < kChannels; ++ch) {
    m_params[size_t(ch)].fValue = 1.0f + 0.37f * float(ch);
    m_params[size_t(ch)].fHisMax = 4.5f;
    m_params[size_t(ch)].fHisMin = 0.25f;
    // Every third channel is in alarm, so the picture shows lit and unlit lamps side by side.
    m_params[size_t(ch)].byAlarmState = ch % 3 == 0;
  }
  CAIList* list = MakeList();
  list->resize(1100, 700);
  kiv::sendMessage(list, WM_VALUES_READ, 0, 1);
  kiv::sendMessage(list, WM_WAVE_SET_RANGE, 0, 0);
  // The range message reaches the waveform later, so the picture waits until the by-range axis is
  // in place.
  ASSERT_TRUE(kiv::test::waitUntil([&] { return list->m_pWave->DisplayMode() == 0; }));
  EXPECT_TRUE(kiv::test::grabToPng(list, kiv::test::screenFile("ai-live-list.png")));
}
