// The AI alarm list, the common-settings list and the range-conversion page against the simulated
// register-level modules.
#include "tests/dialogs/analog/AIListFixture.h"

#include "dialogs/analog/AIAlarmValues.h"
#include "dialogs/analog/AIParamLists.h"
#include "dialogs/analog/CAIAlarm.h"
#include "dialogs/analog/CAIAlarmList.h"
#include "dialogs/analog/CDlgAICommonList.h"
#include "dialogs/analog/CDlgCommonSet.h"
#include "dialogs/analog/CDlgConvert.h"
#include "dialogs/analog/CDlgConvertUpDown.h"
#include "dialogs/analog/CDlgConvertUpDownList.h"
#include "pages/base/StoredValue.h"
#include "platform/Profile.h"
#include "protocol/CallMap.h"

#include <QComboBox>

#include <cfloat>
#include <memory>
#include <thread>
#include <string>

using namespace ailist;
using kiv::batch::IDC_APPLY_ALL;
using kiv::batch::IDC_IMPORT;
using kiv::batch::IDC_SET_ALL;

namespace {
// First holding registers of the alarm mode, upper limit and lower limit blocks on the module at
// k3518. Channel ch sits at base + ch, so row 2's upper limit is read back from 359 + 2 = 361.
constexpr int kMode = 522, kUpper = 359, kLower = 424;
}

// Each case types two limits into row 2 and clicks its set button, so the text must pass through
// the channel's display format before it becomes a raw code. A refusal is checked by its box and
// the untouched record, a success by the registers and the record.
TEST_F(AIListTest, AlarmRowChecksLimitsInTheChannelsDisplay) {
  struct Case {
    const char* name;
    // The display format given to every channel; with convert set, the data limits 10..100 are
    // what the typed values are measured against, although the format is raw.
    int format;
    bool convert;
    const char* upper;
    const char* lower;
    // An empty string marks the case as one that must be written. The refused cases leave rawUpper
    // and rawLower out, which makes them zero, and the test does not look at them.
    const char* refusal;  // or the raw codes written
    uint16_t rawUpper, rawLower;
  };
  // Worked numbers: on the custom scale 0..100, 50 is half of 65535, 32767.5, and comes out
  // rounded up as 32768. On the data range 10..100, 10.9 must give code 0, whereas a straight line
  // would give about 0.9 / 90 * 65535 = 655.
  const Case cases[] = {
      {"raw: equal limits are written", kiv::analog::kShowRaw, false, "300", "300", "", 300, 300},
      {"raw: upper below lower", kiv::analog::kShowRaw, false, "200", "300", "上限值不能小于下限值"},
      {"raw: above full scale", kiv::analog::kShowRaw, false, "70000", "0", "超出量程范围"},
      {"by range: 0..5 V", kiv::analog::kShowEngineering, false, "5", "0", "", 65535, 0},
      {"by range: above", kiv::analog::kShowEngineering, false, "5.5", "0", "超出量程范围"},
      {"custom 0..100", kiv::analog::kShowCustom, false, "100", "50", "", 65535, 32768},
      {"converted: data lower + 0.9 is code lower", kiv::analog::kShowRaw, true, "100", "10.9", "", 65535, 0},
      {"converted: below data lower", kiv::analog::kShowRaw, true, "50", "5", "超出量程范围"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both alarm limits start at 1, a value that no case writes, so a record still holding 1 after
    // a refusal proves that nothing was taken over. The converted cases use data 10..100 against
    // code limits 0..5.
    ForEachRecord([&](SAnalogChannelParam& p) {
      p.bAlarm = 1;
      p.bConvert = 1;
      p.wConvertMode = c.convert ? 1 : 0;
      p.fMultiplier = 1;
      p.fDataLower = 10, p.fDataUpper = 100;
      p.fCodeLower = 0, p.fCodeUpper = 5;
      p.wAlarmUpVal = 1, p.wAlarmDownVal = 1;
    });
    for (auto& f : m_formats) f = {.nFormat = c.format, .dMax = 100, .dMin = 0};
    // The list is made after the records and formats are in place, and anew for each case, because
    // its rows start from that state.
    auto* list = MakeBatch<CAIAlarmList>(Args(), CAIAlarmList::Registers{});
    m_boxes.clear();
    ASSERT_TRUE(kiv::test::type(list->Row(2), CAIAlarm::IDC_UPPER, c.upper));
    ASSERT_TRUE(kiv::test::type(list->Row(2), CAIAlarm::IDC_LOWER, c.lower));
    ASSERT_TRUE(kiv::test::click(list->Row(2), CAIAlarm::IDC_SET));
    // One message exactly: a second box for the same click would fail the comparison as well.
    if (*c.refusal) {
      EXPECT_EQ(m_boxes.messages(), QStringList{QString::fromUtf8(c.refusal)});
      EXPECT_EQ(m_params[2].wAlarmUpVal, 1);
    } else {
      EXPECT_TRUE(m_boxes.messages().isEmpty());
      EXPECT_EQ(Holding(k3518, kUpper + 2), c.rawUpper);
      EXPECT_EQ(Holding(k3518, kLower + 2), c.rawLower);
      // The record must follow the register after a successful set, since later displays and block
      // writes start from the records.
      EXPECT_EQ(m_params[2].wAlarmDownVal, c.rawLower);
    }
    m_widgets.clear();
  }
}

// The limits' tooltip: the range in the channel's display, a raw-code range with two decimals once
// the list is shown and with three when a row alone is shown again.
TEST_F(AIListTest, AlarmLimitTooltipsTellTheRangeInTheChannelsDisplay) {
  // Each case names a format and the tooltip text expected on both limit boxes of row 2.
  struct Case {
    const char* name;
    int format;
    bool convert;
    const char* tip;
  };
  const Case cases[] = {
      {"raw code", kiv::analog::kShowRaw, false, "数据范围为0~65535.00"},
      {"by range 0..5 V", kiv::analog::kShowEngineering, false, "数据范围为0.000~5.000"},
      {"custom", kiv::analog::kShowCustom, false, "数据范围为-50.000~100.000"},
      {"converted: data range times the multiplier", kiv::analog::kShowRaw, true, "数据范围为20.000~200.000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The multiplier is 2 here so that the converted case can tell a scaled range from a plain
    // one: data 10..100 becomes 20.000~200.000 in the tooltip.
    ForEachRecord([&](SAnalogChannelParam& p) {
      p.bAlarm = 1;
      p.bConvert = 1;
      p.wConvertMode = c.convert ? 1 : 0;
      p.fFullScale = 65535;
      p.fMultiplier = 2;
      p.fDataLower = 10, p.fDataUpper = 100;
    });
    for (auto& f : m_formats) f = {.nFormat = c.format, .dMax = 100, .dMin = -50};
    auto* list = MakeBatch<CAIAlarmList>(Args(), CAIAlarmList::Registers{});
    // The tooltips are checked after the show because the raw range's decimals depend on it; the
    // block below then shows row 2 by itself and expects the other form.
    list->show();
    for (int id : {CAIAlarm::IDC_UPPER, CAIAlarm::IDC_LOWER})
      EXPECT_EQ(kiv::item(list->Row(2), id)->toolTip(), QString::fromUtf8(c.tip)) << id;
    if (c.format == kiv::analog::kShowRaw && !c.convert) {
      list->Row(2)->hide();
      list->Row(2)->show();
      EXPECT_EQ(kiv::item(list->Row(2), CAIAlarm::IDC_LOWER)->toolTip(), QStringLiteral("数据范围为0~65535.000"));
    }
    m_widgets.clear();
  }
}

// Apply-all copies the settings of record 0 to every channel in separate block writes for mode,
// upper and lower limits. Row 0 is edited but not set, so 900 from the record must arrive and not
// the typed 5000.
TEST_F(AIListTest, AlarmApplyAllUsesRecordZeroAndAFailingBlockLetsTheOthersRun) {
  ForEachRecord([](SAnalogChannelParam& p) { p.bAlarm = 1; });
  for (auto& f : m_formats) f.nFormat = kiv::analog::kShowRaw;
  // Mode 2 differs from the 0 the other records hold, which shows below whether the mode was
  // copied or left alone.
  m_params[0].wAlarmMode = 2, m_params[0].wAlarmUpVal = 900, m_params[0].wAlarmDownVal = 100;
  auto* list = MakeBatch<CAIAlarmList>(Args(), CAIAlarmList::Registers{});
  ASSERT_TRUE(kiv::test::type(list->Row(0), CAIAlarm::IDC_UPPER, "5000"));  // edited, not set
  // Makes the module refuse writes to the mode block, registers 522 onward for all channels, while
  // the two limit blocks stay writable.
  FailWrites(k3518, kMode, kChannels);
  ASSERT_TRUE(kiv::test::click(list, IDC_APPLY_ALL));
  // Checked directly after the click, before waitUntil gives the worker's end a chance to be
  // handled; moving this line below the wait would test nothing.
  EXPECT_FALSE(kiv::isItemEnabled(list->Row(3), CAIAlarm::IDC_SET)) << "a row's set waits for the worker";
  ASSERT_TRUE(kiv::test::waitUntil([&] { return !list->IsBusy(); }));
  EXPECT_TRUE(kiv::isItemEnabled(list->Row(3), CAIAlarm::IDC_SET));
  // One row for the whole failed block, not one per channel.
  EXPECT_EQ(LogTexts(), QStringList{"设置报警模式失败"});
  for (int ch = 0; ch < kChannels; ++ch) {
    SCOPED_TRACE(ch);
    EXPECT_EQ(Holding(k3518, kUpper + ch), 900);
    EXPECT_EQ(Holding(k3518, kLower + ch), 100);
    EXPECT_EQ(m_params[size_t(ch)].wAlarmUpVal, 900);
    // The records follow what the module accepted: the limits are copied everywhere, but the mode
    // stays 0 except in record 0, which had 2 from the start.
    EXPECT_EQ(m_params[size_t(ch)].wAlarmMode, ch == 0 ? 2 : 0);
  }
}

// In a set-all run a bad row must not open a box or stop the others. Row 1 has upper 500 below
// lower 600, so it is reported in the log and its channel keeps the record's 7 and 3, while the
// neighbouring channels take 500.
TEST_F(AIListTest, AlarmSetAllSkipsARefusedRowWithALogRow) {
  ForEachRecord([](SAnalogChannelParam& p) { p.bAlarm = 1; p.wAlarmUpVal = 7; p.wAlarmDownVal = 3; });
  for (auto& f : m_formats) f.nFormat = kiv::analog::kShowRaw;
  // This module uses the fixed register set: the upper limits start at 289 and the lower ones at
  // 306, which the literals below rely on.
  auto* list = MakeBatch<CAIAlarmList>(Args("QMR-339D-K", k339D), CAIAlarmList::kFixedRegisters);
  for (int ch = 0; ch < kChannels; ++ch) ASSERT_TRUE(kiv::test::type(list->Row(ch), CAIAlarm::IDC_UPPER, "500"));
  ASSERT_TRUE(kiv::test::type(list->Row(1), CAIAlarm::IDC_LOWER, "600"));
  ASSERT_TRUE(RunWorker(list, IDC_SET_ALL));
  EXPECT_EQ(LogTexts(), QStringList{"设置AI1报警值失败: 上限值不能小于下限值"});
  EXPECT_EQ(Holding(k339D, 289 + 0), 500);
  // Channel 1 holds its record's upper limit 7, neither the typed 500 nor a gap in the block; its
  // lower limit is likewise 3 and not 600.
  EXPECT_EQ(Holding(k339D, 289 + 1), 7);
  EXPECT_EQ(Holding(k339D, 306 + 1), 3);
  EXPECT_EQ(m_params[1].wAlarmUpVal, 7);
  EXPECT_EQ(m_params[2].wAlarmUpVal, 500);
}

// With the limit setting supported, a row offers two display formats instead of three. While
// conversion is on, showing the list also forces every channel's format to raw and disables the
// choice, so channel 1's custom format must be gone afterwards.
TEST_F(AIListTest, CommonRowsOfferTwoFormatsBesideTheLimitSettingAndLockThemWhileConverting) {
  ForEachRecord([](SAnalogChannelParam& p) { p.bUpDownLimit = 1; p.bConvert = 1; p.wConvertMode = 1; });
  m_formats[1].nFormat = kiv::analog::kShowCustom;
  auto* list = MakeBatch<CDlgAICommonList>(Args(), CDlgAICommonList::kRangeBase);
  EXPECT_EQ(kiv::comboItem(list->Row(0), CDlgCommonSet::IDC_FORMAT)->count(), 2);
  EXPECT_EQ(kiv::comboItem(list->Row(0), CDlgCommonSet::IDC_RANGE)->count(), 3) << "the table ends at code 255";
  // The formats are compared after the show because showing the list is what changes the shared
  // m_formats; they are not merely displayed differently.
  list->show();
  for (int ch = 0; ch < kChannels; ++ch) {
    EXPECT_EQ(m_formats[size_t(ch)].nFormat, kiv::analog::kShowRaw);
    EXPECT_FALSE(kiv::isItemEnabled(list->Row(ch), CDlgCommonSet::IDC_FORMAT));
  }
}

// The display format lives in the program and the range in the module, yet both are set by one
// button. A format, name or scale may therefore change only once the range write has succeeded;
// otherwise the display would no longer match the module's range.
TEST_F(AIListTest, CommonFormatsChangeOnlyWithARangeWriteThatWentThrough) {
  for (auto& f : m_formats) f = {.nFormat = 0, .strUnit = "kPa", .dMax = 9, .dMin = 1};
  auto* list = MakeBatch<CDlgAICommonList>(Args(), CDlgAICommonList::kRangeBase);
  // Range choice 1 stands for range code 12, while the records start at 13, so combo index and
  // code are not interchangeable. Format choice 1 is raw and 2 is custom. Row 1 gets a new format
  // but keeps its range.
  auto edit = [&] {
    ASSERT_TRUE(kiv::test::choose(list->Row(0), CDlgCommonSet::IDC_RANGE, 1));
    ASSERT_TRUE(kiv::test::choose(list->Row(0), CDlgCommonSet::IDC_FORMAT, 2));
    ASSERT_TRUE(kiv::test::type(list->Row(0), CDlgCommonSet::IDC_NAME, "inlet"));
    ASSERT_TRUE(kiv::test::choose(list->Row(1), CDlgCommonSet::IDC_FORMAT, 1));
  };
  edit();
  FailWrites(k3518, 136, kChannels);
  // The first failure comes from the single row's button and the second from the set-all worker;
  // each path has to leave one log row and unchanged formats.
  ASSERT_TRUE(kiv::test::click(list->Row(0), CDlgCommonSet::IDC_SET));
  ASSERT_TRUE(RunWorker(list, IDC_SET_ALL));
  EXPECT_EQ(LogTexts(), (QStringList{"设置AI量程失败", "设置AI量程失败"}));
  EXPECT_EQ(m_formats[0].nFormat, 0);
  EXPECT_EQ(m_formats[1].nFormat, 0);
  EXPECT_EQ(m_params[0].wRange, 13);

  // A count of zero lifts the refusal, so the same edits can now go through.
  FailWrites(k3518, 0, 0);
  edit();  // the rows show the records again after a worker
  ASSERT_TRUE(RunWorker(list, IDC_SET_ALL));
  EXPECT_EQ(Value(k3518, qmrmap::bAiRange, 0), 12u);
  EXPECT_EQ(m_params[0].wRange, 12);
  EXPECT_EQ(m_formats[0].nFormat, kiv::analog::kShowCustom);
  EXPECT_EQ(m_params[0].strName, "inlet");
  // Row 1's range was not changed, but its new format is still taken because the range block that
  // carries its channel was written.
  EXPECT_EQ(m_formats[1].nFormat, kiv::analog::kShowRaw);
  EXPECT_EQ(m_formats[1].strUnit, "kPa") << "a row not in the custom format keeps its custom values";
  // Only row 0 had a name typed, so channel 1's must stay empty.
  EXPECT_EQ(m_params[1].strName, "");
}

// A custom scale decides how alarm limits become codes: one that is no number is refused with
// the range box before anything is written, and the channel keeps its scale.
TEST_F(AIListTest, CommonCustomScaleThatIsNoNumberIsRefusedAndAGoodOneIsTakenAsTyped) {
  // Built with the same function and bounds as the expected box, so the test checks which range is
  // named and not the exact wording.
  const QString box = kiv::StoredRangeText(-FLT_MAX, FLT_MAX);
  struct Case {
    const char* max;
    const char* min;
    bool refused;
    double takenMax, takenMin;
  };
  // The bounds are those of a float: 1e39 reads as a double but exceeds FLT_MAX, about 3.4e38, and
  // is refused. An empty text is refused too, while a leading plus sign or a trailing unit, as in
  // 2.5V, still gives the number.
  const Case cases[] = {{"abc", "-3", true}, {"10", "", true}, {"1e39", "0", true},
                        {"+25.5", "-3", false, 25.5, -3}, {"2.5V", "0", false, 2.5, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.max) + " / " + c.min);
    for (auto& f : m_formats) f = {.nFormat = kiv::analog::kShowEngineering, .dMax = 9, .dMin = 1};
    // Reset for each case, because an accepted case leaves range 12 and the custom format behind.
    m_params[0].wRange = 13;
    auto* list = MakeBatch<CDlgAICommonList>(Args(), CDlgAICommonList::kRangeBase);
    ASSERT_TRUE(kiv::test::choose(list->Row(0), CDlgCommonSet::IDC_RANGE, 1));
    ASSERT_TRUE(kiv::test::choose(list->Row(0), CDlgCommonSet::IDC_FORMAT, kiv::analog::kShowCustom));
    ASSERT_TRUE(kiv::test::type(list->Row(0), CDlgCommonSet::IDC_MAX, QString::fromUtf8(c.max)));
    ASSERT_TRUE(kiv::test::type(list->Row(0), CDlgCommonSet::IDC_MIN, QString::fromUtf8(c.min)));
    m_boxes.clear();
    // Sent hands back the requests since its last call and starts afresh; calling it here drops
    // those made while the list was built, so the checks below see the click's requests alone.
    Sent();
    ASSERT_TRUE(kiv::test::click(list->Row(0), CDlgCommonSet::IDC_SET));
    if (c.refused) {
      EXPECT_EQ(m_boxes.messages(), QStringList{box});
      EXPECT_TRUE(Sent().empty());
      // The range was chosen validly, yet it must not be taken either: a bad scale refuses the
      // whole row, not just its own box.
      EXPECT_EQ(m_params[0].wRange, 13);
      EXPECT_EQ(m_formats[0].nFormat, kiv::analog::kShowEngineering);
      EXPECT_EQ(m_formats[0].dMax, 9);
      EXPECT_EQ(m_formats[0].dMin, 1);
    } else {
      EXPECT_TRUE(m_boxes.messages().isEmpty());
      // The custom scale and format are kept in m_formats and cause no request of their own; the
      // single write is the range block.
      EXPECT_EQ(Sent(), (std::vector<Call>{{true, CDlgAICommonList::kRangeBase}}));
      EXPECT_EQ(m_params[0].wRange, 12);
      EXPECT_EQ(m_formats[0].nFormat, kiv::analog::kShowCustom);
      EXPECT_EQ(m_formats[0].dMax, c.takenMax);
      EXPECT_EQ(m_formats[0].dMin, c.takenMin);
    }
    m_widgets.clear();
  }

  // Set-all: the refused row keeps its channel's range and scale, the others are written.
  for (auto& f : m_formats) f = {.nFormat = kiv::analog::kShowEngineering, .dMax = 9, .dMin = 1};
  m_params[0].wRange = 13;
  auto* list = MakeBatch<CDlgAICommonList>(Args(), CDlgAICommonList::kRangeBase);
  // Both rows pick range choice 2, which is code 14. Row 0's maximum is no number and row 1's is
  // 50, so the two outcomes can be compared within one run.
  for (int ch : {0, 1}) {
    ASSERT_TRUE(kiv::test::choose(list->Row(ch), CDlgCommonSet::IDC_RANGE, 2));
    ASSERT_TRUE(kiv::test::choose(list->Row(ch), CDlgCommonSet::IDC_FORMAT, kiv::analog::kShowCustom));
    ASSERT_TRUE(kiv::test::type(list->Row(ch), CDlgCommonSet::IDC_MAX, ch == 0 ? "abc" : "50"));
  }
  m_boxes.clear();
  ASSERT_TRUE(RunWorker(list, IDC_SET_ALL));
  EXPECT_EQ(m_boxes.messages(), QStringList{box});
  // The module still holds 13 for the refused channel and has 14 for the next one, although both
  // were edited before the same click.
  EXPECT_EQ(Value(k3518, qmrmap::bAiRange, 0), 13u);
  EXPECT_EQ(Value(k3518, qmrmap::bAiRange, 1), 14u);
  EXPECT_EQ(m_formats[0].nFormat, kiv::analog::kShowEngineering);
  EXPECT_EQ(m_formats[0].dMax, 9);
  EXPECT_EQ(m_formats[1].nFormat, kiv::analog::kShowCustom);
  EXPECT_EQ(m_formats[1].dMax, 50);
}

// An imported limit is a raw code: past the channel's full scale it is refused as a typed one is.
TEST_F(AIListTest, AlarmImportRefusesALimitPastTheChannelsFullScale) {
  // The full scale of 4095 replaces the usual 65535, so the file's values fall just around the
  // bound: 4095 is still allowed, 4096 is not. The old upper limit 7 shows which rows were left
  // alone.
  ForEachRecord([](SAnalogChannelParam& p) { p.bAlarm = 1; p.fFullScale = 4095; p.wAlarmUpVal = 7; });
  for (auto& f : m_formats) f.nFormat = kiv::analog::kShowRaw;
  kiv::test::TempDir dir;
  const QString file = dir.file("alarm.ini");
  kiv::Profile ini(file);
  // The section name is the channel number, so section 1 fills row 1 and there is none for row 0.
  // Channels 1 and 2 get an upper limit, channel 3 a lower one, so both keys are checked against
  // the full scale.
  ASSERT_TRUE(ini.writeInt("1", "AlarmUpVal", 5000) && ini.writeInt("2", "AlarmUpVal", 4095) &&
              ini.writeInt("3", "AlarmDownVal", 4096));
  auto* list = MakeBatch<CAIAlarmList>(Args(), CAIAlarmList::Registers{});
  Sent();
  m_boxes.clear();
  // The answer must be queued before the click, because the import asks for the file while the
  // click is being handled.
  m_boxes.answerPath(file);
  ASSERT_TRUE(kiv::test::click(list, IDC_IMPORT));
  EXPECT_TRUE(Sent().empty());
  // Joined into one string so that the checks do not depend on whether the refusals come in one
  // box or several.
  const QString refusals = m_boxes.messages().join('|');
  EXPECT_TRUE(refusals.contains("[1] AlarmUpVal=5000")) << refusals.toStdString();
  EXPECT_TRUE(refusals.contains("[3] AlarmDownVal=4096")) << refusals.toStdString();
  EXPECT_FALSE(refusals.contains("[2]")) << refusals.toStdString();
  EXPECT_EQ(kiv::itemText(list->Row(1), CAIAlarm::IDC_UPPER), "7") << "the row as it was";
  EXPECT_EQ(kiv::itemText(list->Row(2), CAIAlarm::IDC_UPPER), "4095");
  EXPECT_EQ(m_params[2].wAlarmUpVal, 7) << "an import fills the rows only";
}

// An import fills the rows' controls and stops there: no request goes out and the records and
// formats keep their values until the user presses set.
TEST_F(AIListTest, CommonImportShowsTheFileAndWritesNothing) {
  kiv::test::TempDir dir;
  const QString file = dir.file("in.ini");
  kiv::Profile ini(file);
  // Range 14 is a code and not a combo index; the row must find the entry for it, shown as 0~10V.
  // The maximum 50 is shown with two decimals.
  ASSERT_TRUE(ini.writeInt("1", "Range", 14) && ini.writeInt("1", "showType", 2) && ini.writeString("1", "maxVal", "50") &&
              ini.writeString("1", "strChName", "outlet"));
  auto* list = MakeBatch<CDlgAICommonList>(Args(), CDlgAICommonList::kRangeBase);
  Sent();
  m_boxes.answerPath(file);
  ASSERT_TRUE(kiv::test::click(list, IDC_IMPORT));
  EXPECT_TRUE(Sent().empty());
  // Record and format are unchanged although the row already shows the file's values.
  EXPECT_EQ(m_params[1].wRange, 13);
  EXPECT_EQ(m_formats[1].nFormat, 0);
  EXPECT_EQ(kiv::itemText(list->Row(1), CDlgCommonSet::IDC_RANGE), "0~10V");
  EXPECT_EQ(kiv::itemText(list->Row(1), CDlgCommonSet::IDC_MAX), "50.00");
  EXPECT_EQ(kiv::itemText(list->Row(1), CDlgCommonSet::IDC_NAME), "outlet");
}

// Switching conversion on forces the channels' formats to raw, and the window must remember the
// earlier ones to give them back when it is switched off. Channel 2 starts as custom to make the
// round trip visible; channel 3 shows that an ordinary format returns as well.
TEST_F(AIListTest, ConversionWritesModeThenOrderTypeMultiplierAndRestoresFormatsWhenOff) {
  ForEachRecord([](SAnalogChannelParam& p) { p.bConvert = 1; });
  m_formats[2].nFormat = kiv::analog::kShowCustom;
  // The window works directly on the test's records and formats through these pointers, which is
  // why the checks below can look at m_params and m_formats.
  CDlgConvert dlg(m_port, "QMR-3518", k3518, kChannels, m_params.data(), nullptr, m_formats.data());
  dlg.Create(CDlgConvert::IDD, nullptr);
  ASSERT_TRUE(kiv::test::choose(&dlg, CDlgConvert::IDC_MODE, 1));
  ASSERT_TRUE(kiv::test::choose(&dlg, CDlgConvert::IDC_TYPE, 4));
  ASSERT_TRUE(kiv::test::type(&dlg, CDlgConvert::IDC_MULTIPLIER, "2.5"));
  Sent();
  ASSERT_TRUE(kiv::test::click(&dlg, CDlgConvert::IDC_SET));
  // The order on the bus is mode, byte order, data type, multiplier, so register 5102 goes out
  // before 5101.
  EXPECT_EQ(Sent(), (std::vector<Call>{{true, 5100}, {true, 5102}, {true, 5101}, {true, 5103}}));
  EXPECT_EQ(Holding(k3518, 5101), 4);
  // The multiplier belongs to the module as a whole, so a single set updates every channel's
  // record; channel 7 stands for those far from the first.
  EXPECT_FLOAT_EQ(m_params[7].fMultiplier, 2.5f);
  EXPECT_EQ(m_formats[2].nFormat, kiv::analog::kShowRaw);

  ASSERT_TRUE(kiv::test::choose(&dlg, CDlgConvert::IDC_MODE, 0));
  ASSERT_TRUE(kiv::test::click(&dlg, CDlgConvert::IDC_SET));
  // With conversion off, the mode is the one thing written; type, order and multiplier are not
  // sent.
  EXPECT_EQ(Sent(), (std::vector<Call>{{true, 5100}}));
  EXPECT_EQ(m_formats[2].nFormat, kiv::analog::kShowCustom);
  EXPECT_EQ(m_formats[3].nFormat, 0);
}

// Two ways to stop early: a multiplier that is no number is caught before the first request, and a
// refused mode write ends the sequence before order, type and multiplier. It also checks which
// modes a model offers.
TEST_F(AIListTest, ConversionStopsAtARefusedModeOrMultiplier) {
  ForEachRecord([](SAnalogChannelParam& p) { p.bConvert = 1; });
  CDlgConvert dlg(m_port, "QMR-3518", k3518, kChannels, m_params.data(), nullptr, m_formats.data());
  dlg.Create(CDlgConvert::IDD, nullptr);
  ASSERT_TRUE(kiv::test::choose(&dlg, CDlgConvert::IDC_MODE, 1));
  ASSERT_TRUE(kiv::test::type(&dlg, CDlgConvert::IDC_MULTIPLIER, "abc"));
  Sent();
  ASSERT_TRUE(kiv::test::click(&dlg, CDlgConvert::IDC_SET));
  EXPECT_EQ(m_boxes.messages(), QStringList{kiv::StoredRangeText(-FLT_MAX, FLT_MAX)}) << "the box names the range";
  EXPECT_TRUE(Sent().empty());

  // The text is made valid first, so that the failure that follows can come from the module's
  // refusal of register 5100 alone.
  ASSERT_TRUE(kiv::test::type(&dlg, CDlgConvert::IDC_MULTIPLIER, "3"));
  FailWrites(k3518, 5100, 1);
  ASSERT_TRUE(kiv::test::click(&dlg, CDlgConvert::IDC_SET));
  EXPECT_EQ(Sent(), (std::vector<Call>{{true, 5100}}));
  EXPECT_EQ(LogTexts(), QStringList{"设置量程换算使能失败"});
  EXPECT_EQ(m_params[0].wConvertMode, 0);

  m_boxes.clear();
  // The refusal comes as soon as the mode is chosen; no set click is needed.
  ASSERT_TRUE(kiv::test::choose(&dlg, CDlgConvert::IDC_MODE, 2));  // no K/B on this module
  EXPECT_EQ(m_boxes.messages(), QStringList{"本产品不支持KB值换算使能"});
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(&dlg, CDlgConvert::IDC_MODE)), 0) << "back to the module's mode";

  // The address is unchanged and only the model name differs, so the shorter mode list follows
  // from the name.
  CDlgConvert h(m_port, "QMR-3362H", k3518, kChannels, m_params.data(), nullptr, m_formats.data());
  h.Create(CDlgConvert::IDD, nullptr);
  EXPECT_EQ(kiv::comboItem(&h, CDlgConvert::IDC_MODE)->count(), 2);
}

namespace {
// The threads that put requests for the module on the bus.
class RequestThreads : public sim::ModuleBehaviour {
 public:
  using Threads = std::shared_ptr<std::vector<std::thread::id>>;
  // The vector is shared because the behaviour itself is handed over to the simulated module,
  // while the test still has to read the result.
  explicit RequestThreads(Threads threads) : m_threads(std::move(threads)) {}
  // The first byte of a frame is the module address, so requests for other modules are left out;
  // the length check guards the access. The id is that of the thread delivering the frame. There
  // is no lock, so the vector may be read only after the worker has finished.
  void onBusFrame(sim::SimModule& m, sim::SimTime, const uint8_t* f, size_t n) override {
    if (n >= 2 && f[0] == m.identity.address) m_threads->push_back(std::this_thread::get_id());
  }

 private:
  Threads m_threads;
};
}  // namespace

// 获取 asks the module from a worker, never from the window's thread (a silent module would hold
// the window for four time-outs); 设置 and 获取 wait for it. A value the module refuses keeps the
// one shown, and the others come as the module holds them.
TEST_F(AIListTest, ConversionGetReadsOffTheWindowAndKeepsARefusedValue) {
  ForEachRecord([](SAnalogChannelParam& p) {
    p.bConvert = 1;
    p.wConvertMode = 0;
    p.wDataType = 0;
    p.wByteOrder = 0;
    p.fMultiplier = 2;
  });
  m_formats[2].nFormat = kiv::analog::kShowCustom;
  CDlgConvert dlg(m_port, "QMR-3518", k3518, kChannels, m_params.data(), nullptr, m_formats.data());
  dlg.Create(CDlgConvert::IDD, nullptr);
  // The module's values 1, 4 and 2 differ from the zeros in the records, so each control that
  // changes must have got its value from the read.
  SetHolding(k3518, CDlgConvert::kModeRegister, 1);
  SetHolding(k3518, CDlgConvert::kTypeRegister, 4);
  SetHolding(k3518, CDlgConvert::kOrderRegister, 2);
  const auto threads = std::make_shared<std::vector<std::thread::id>>();
  // Both behaviours are attached after the window is created, so they see the click's reads and
  // not the set-up. Only the multiplier's register refuses its read.
  WithModule(k3518, [&](sim::SimModule& m, sim::CallModule&) {
    m.attach(std::make_unique<kiv::test::FailReadsAt>(CDlgConvert::kMultiplierRegister, 1, 1));
    m.attach(std::make_unique<RequestThreads>(threads));
  });
  Sent();
  ASSERT_TRUE(kiv::test::click(&dlg, CDlgConvert::IDC_GET));
  EXPECT_TRUE(dlg.IsReading());  // its result comes through the window's events
  EXPECT_FALSE(kiv::isItemEnabled(&dlg, CDlgConvert::IDC_SET));
  EXPECT_FALSE(kiv::isItemEnabled(&dlg, CDlgConvert::IDC_GET));
  // Waits for the enabled button as well as for the end of the read, because the results are put
  // into the controls through the window's events.
  ASSERT_TRUE(kiv::test::waitUntil([&] { return !dlg.IsReading() && kiv::isItemEnabled(&dlg, CDlgConvert::IDC_GET); }));
  EXPECT_EQ(Sent(), (std::vector<Call>{{false, 5100}, {false, 5101}, {false, 5102}, {false, 5103}}));
  // Four frames for four reads, so the refused one is not repeated. The assertion also keeps the
  // loop below from passing on an empty vector.
  ASSERT_EQ(threads->size(), 4u);
  for (const std::thread::id t : *threads) EXPECT_NE(t, std::this_thread::get_id());
  EXPECT_EQ(LogTexts(), QStringList{"读取倍率系数失败"});
  const auto selected = [&](int id) { return kiv::comboSelection(kiv::comboItem(&dlg, id)); };
  EXPECT_EQ(selected(CDlgConvert::IDC_MODE), 1);
  EXPECT_EQ(selected(CDlgConvert::IDC_TYPE), 4);
  EXPECT_EQ(selected(CDlgConvert::IDC_ORDER), 2);
  EXPECT_EQ(kiv::itemText(&dlg, CDlgConvert::IDC_MULTIPLIER), QStringLiteral("2.00"));
  // The data type is a setting of the whole module, so the read reaches channel 7's record too,
  // while its multiplier keeps the 2 from before.
  EXPECT_EQ(m_params[7].wDataType, 4);
  EXPECT_FLOAT_EQ(m_params[7].fMultiplier, 2.0f);
  EXPECT_EQ(m_formats[2].nFormat, kiv::analog::kShowRaw) << "conversion on: raw codes";
  EXPECT_TRUE(kiv::isItemEnabled(&dlg, CDlgConvert::IDC_SET));
}

// A refused conversion write leaves its control on what the module holds (the value read before),
// never on the refused choice; the refusal is a row and the other settings still go out.
TEST_F(AIListTest, ARefusedConversionWriteShowsWhatTheModuleHolds) {
  // One case per register, each with the single log row its refusal must produce.
  const struct {
    int reg;
    const char* failure;
  } cases[] = {{CDlgConvert::kModeRegister, "设置量程换算使能失败"}, {CDlgConvert::kTypeRegister, "设置换算数据类型失败"},
               {CDlgConvert::kOrderRegister, "设置字节顺序失败"}, {CDlgConvert::kMultiplierRegister, "设置倍率失败"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failure);
    ForEachRecord([](SAnalogChannelParam& p) {  // read: limits, float, little-endian, 2
      p.bConvert = 1;
      p.wConvertMode = 1;
      p.wDataType = 4;
      p.wByteOrder = 1;
      p.fMultiplier = 2;
    });
    CDlgConvert dlg(m_port, "QMR-3518", k3518, kChannels, m_params.data(), nullptr, m_formats.data());
    dlg.Create(CDlgConvert::IDD, nullptr);
    // A refused mode sends nothing more: every setting goes back on the module's.
    const bool mode = c.reg == CDlgConvert::kModeRegister;
    // The entries 3, 2 and 7 all differ from the held 4, 1 and 2, so each control shows whether it
    // kept the new choice or went back.
    ASSERT_TRUE(kiv::test::choose(&dlg, CDlgConvert::IDC_TYPE, 3));
    ASSERT_TRUE(kiv::test::choose(&dlg, CDlgConvert::IDC_ORDER, 2));
    ASSERT_TRUE(kiv::test::type(&dlg, CDlgConvert::IDC_MULTIPLIER, "7"));
    WithModule(k3518, [&](sim::SimModule& m, sim::CallModule&) {
      m.attach(std::make_unique<FailWritesAt>(c.reg, 1, 1));  // this write once
    });
    Sent();
    ASSERT_TRUE(kiv::test::click(&dlg, CDlgConvert::IDC_SET));
    EXPECT_EQ(LogTexts(), QStringList{QString::fromUtf8(c.failure)});
    if (mode) {
      EXPECT_EQ(Sent(), (std::vector<Call>{{true, CDlgConvert::kModeRegister}}));
    }
    const auto selected = [&](int id) { return kiv::comboSelection(kiv::comboItem(&dlg, id)); };
    EXPECT_EQ(selected(CDlgConvert::IDC_MODE), 1);
    // The refused one back on the module's, the others on what it took.
    EXPECT_EQ(selected(CDlgConvert::IDC_TYPE), mode || c.reg == CDlgConvert::kTypeRegister ? 4 : 3);
    EXPECT_EQ(selected(CDlgConvert::IDC_ORDER), mode || c.reg == CDlgConvert::kOrderRegister ? 1 : 2);
    // Example: with the type refused, the type returns to 4 while the order stays at 2 and the
    // multiplier at 7.00; with the mode refused, all three return.
    EXPECT_EQ(kiv::itemText(&dlg, CDlgConvert::IDC_MULTIPLIER),
              mode || c.reg == CDlgConvert::kMultiplierRegister ? QStringLiteral("2.00") : QStringLiteral("7.00"));
    EXPECT_EQ(m_params[0].wDataType, mode || c.reg == CDlgConvert::kTypeRegister ? 4 : 3);
    // Without this, the next case would also find this case's row in its one-row comparison.
    ClearLog();
  }
}

// A limit row bounds no code limit by a range the module never gave, and a refused write puts the
// row back on the limits the module holds, with its row.
TEST_F(AIListTest, ALimitRowKeepsNoRefusedWriteAndNoUnreadRangeBoundsIt) {
  ForEachRecord([](SAnalogChannelParam& p) {
    p.bConvert = 1;
    p.wConvertMode = 1;
    p.wRange = 13;  // 0..5 V, were it read
  });
  // The record still contains 13, but its known bit is cleared, so the value must not be used as a
  // bound. The other channels stay known.
  m_params[2].dwKnown &= ~kiv::known::kBit<&SAnalogChannelParam::wRange>;
  auto* list = MakeBatch<CDlgConvertUpDownList>(Args());
  CBatchRow* row = list->Row(2);
  // Types data upper, data lower, code upper and code lower in that order, stopping at the first
  // control that does not take its text.
  const auto typeLimits = [&](const char* du, const char* dl, const char* cu, const char* cl) {
    return kiv::test::type(row, CDlgConvertUpDown::IDC_DATA_UPPER, du) &&
           kiv::test::type(row, CDlgConvertUpDown::IDC_DATA_LOWER, dl) &&
           kiv::test::type(row, CDlgConvertUpDown::IDC_CODE_UPPER, cu) &&
           kiv::test::type(row, CDlgConvertUpDown::IDC_CODE_LOWER, cl);
  };
  ASSERT_TRUE(typeLimits("100", "0", "7", "6"));  // past 5 V: taken as typed, the range not known
  ASSERT_TRUE(kiv::test::click(row, CDlgConvertUpDown::IDC_SET));
  EXPECT_FLOAT_EQ(m_params[2].fCodeLower, 6.0f);
  EXPECT_FLOAT_EQ(m_params[2].fCodeUpper, 7.0f);
  // The refusal is set at offset 16, where channel 2 begins with eight registers to a channel. It
  // takes effect after the first set has succeeded, so the row has written limits to go back to.
  WithModule(k3518, [](sim::SimModule& m, sim::CallModule&) {
    m.attach(std::make_unique<FailWritesAt>(CDlgConvertUpDownList::kBase + 16, 1, 1));
  });
  // These limits are in order and within 5 V, so a failure here can come from the module alone.
  ASSERT_TRUE(typeLimits("50", "10", "3", "2"));
  ASSERT_TRUE(kiv::test::click(row, CDlgConvertUpDown::IDC_SET));
  EXPECT_EQ(LogTexts(), QStringList{"设置上下限值失败"});
  // The first set's 100 and 6 come back, not the refused 50 and 2.
  EXPECT_EQ(kiv::itemText(row, CDlgConvertUpDown::IDC_DATA_UPPER), QStringLiteral("100.00"));
  EXPECT_EQ(kiv::itemText(row, CDlgConvertUpDown::IDC_CODE_LOWER), QStringLiteral("6.00"));
}

// Conversion settings and ranges never read: the window selects and shows none of them and writes
// none not entered; an alarm limit is shown and taken as a raw code only where its meaning is known.
TEST_F(AIListTest, ConversionAndRangesNeverReadShowNothingAndAreNotWritten) {
  using R = SAnalogChannelParam;
  // The four bits that tell whether mode, data type, byte order and multiplier have been read;
  // clearing them leaves the values in the record but makes them unusable.
  constexpr uint32_t kConversion = kiv::known::kBit<&R::wConvertMode> | kiv::known::kBit<&R::wDataType> |
                                   kiv::known::kBit<&R::wByteOrder> | kiv::known::kBit<&R::fMultiplier>;
  ForEachRecord([](R& p) { p.bConvert = 1; p.dwKnown &= ~kConversion; });
  CDlgConvert dlg(m_port, "QMR-3518", k3518, kChannels, m_params.data(), nullptr, m_formats.data());
  dlg.Create(CDlgConvert::IDD, nullptr);
  // An index of -1 means nothing is selected; index 0 would present an unread setting as if the
  // module had it.
  for (int id : {CDlgConvert::IDC_MODE, CDlgConvert::IDC_TYPE, CDlgConvert::IDC_ORDER})
    EXPECT_EQ(kiv::comboSelection(kiv::comboItem(&dlg, id)), -1) << id;
  EXPECT_EQ(kiv::itemText(&dlg, CDlgConvert::IDC_MULTIPLIER), QString());
  ASSERT_TRUE(kiv::test::choose(&dlg, CDlgConvert::IDC_MODE, 1));
  Sent();
  ASSERT_TRUE(kiv::test::click(&dlg, CDlgConvert::IDC_SET));
  EXPECT_EQ(Sent(), (std::vector<Call>{{true, 5100}})) << "the mode only";
  EXPECT_TRUE(m_boxes.messages().isEmpty());
  // A skipped setting is reported rather than silently dropped, in the same sequence in which the
  // writes would have gone out.
  EXPECT_EQ(LogTexts(), (QStringList{"字节顺序未读取也未输入,未设置", "换算数据类型未读取也未输入,未设置",
                                     "倍率未读取也未输入,未设置"}));
  ASSERT_TRUE(kiv::test::choose(&dlg, CDlgConvert::IDC_TYPE, 2));
  ASSERT_TRUE(kiv::test::type(&dlg, CDlgConvert::IDC_MULTIPLIER, "4"));
  ASSERT_TRUE(kiv::test::click(&dlg, CDlgConvert::IDC_SET));
  // The byte order is still neither read nor entered, so 5102 is missing between the mode and the
  // type.
  EXPECT_EQ(Sent(), (std::vector<Call>{{true, 5100}, {true, 5101}, {true, 5103}}));
  // A value that was written counts as known from then on, just like one that was read.
  EXPECT_TRUE(kiv::known::Is<&R::fMultiplier>(m_params[3]));
  EXPECT_FLOAT_EQ(m_params[3].fMultiplier, 4.0f);

  // Channel 1's range never read, the module converting by limits.
  ForEachRecord([](R& p) { p.bAlarm = 1; p.wAlarmUpVal = 900; p.wAlarmDownVal = 100; });
  // Conversion by limits is already on from the set above, so the alarm limits are no longer plain
  // codes and need the range to be understood. Channel 1 lacks it, while channel 2 has it and
  // still shows its limit.
  m_params[1].dwKnown &= ~kiv::known::kBit<&R::wRange>;
  auto* list = MakeBatch<CAIAlarmList>(Args(), CAIAlarmList::Registers{});
  EXPECT_EQ(kiv::itemText(list->Row(1), CAIAlarm::IDC_UPPER), QString());
  EXPECT_NE(kiv::itemText(list->Row(2), CAIAlarm::IDC_UPPER), QString());
  ASSERT_TRUE(kiv::test::type(list->Row(1), CAIAlarm::IDC_UPPER, "50"));
  ASSERT_TRUE(kiv::test::type(list->Row(1), CAIAlarm::IDC_LOWER, "20"));
  Sent();
  // 50 and 20 are in order, so the refusal is due to the unknown range and nothing else.
  ASSERT_TRUE(kiv::test::click(list->Row(1), CAIAlarm::IDC_SET));
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(m_boxes.messages(), QStringList{QString::fromUtf8(kiv::analog::kConversionNotRead)});
}

// Renders the common list, the alarm list and the conversion window to PNG files; the checks tell
// whether each picture could be saved, not what it shows. It also fixes the number of registered
// parameter list makers at eight.
TEST_F(AIListTest, PicturesOfTheThreeLists) {
  ForEachRecord([](SAnalogChannelParam& p) { p.bAlarm = 1; p.bConvert = 1; p.fMultiplier = 1; p.wAlarmUpVal = 60000; });
  // Channel 1 gets a custom scale of 0..250 kPa so that the pictures contain a row differing from
  // the others.
  m_formats[1] = {.nFormat = kiv::analog::kShowCustom, .strUnit = "kPa", .dMax = 250, .dMin = 0};
  // Here the windows work beside a live AI list and get its rows, where the conversion tests above
  // pass a null pointer instead.
  CAIList* live = MakeList();
  const std::pair<const char*, QWidget*> lists[] = {
      {"ai-common-list.png", MakeBatch<CDlgAICommonList>(Args("QMR-3518", k3518, live), CDlgAICommonList::kRangeBase)},
      {"ai-alarm-list.png", MakeBatch<CAIAlarmList>(Args("QMR-3518", k3518, live), CAIAlarmList::Registers{})},
  };
  for (const auto& [name, list] : lists) {
    list->resize(760, 420);
    list->show();
    EXPECT_TRUE(kiv::test::grabToPng(list, kiv::test::screenFile(name)));
  }
  CDlgConvert dlg(m_port, "QMR-3518", k3518, kChannels, m_params.data(), live->m_pRows.data(), m_formats.data());
  dlg.Create(CDlgConvert::IDD, nullptr);
  dlg.resize(420, 220);
  EXPECT_TRUE(kiv::test::grabToPng(&dlg, kiv::test::screenFile("ai-convert.png")));
  EXPECT_EQ(kiv::dialogs_analog::ParamListMakers().size(), 8u);
}
