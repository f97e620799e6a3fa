// The configurable eight-channel pages: conversions, start-up reads, acquisition into the CSV file,
// the waveform axis rule, the safe time, the QMR-3639PL variants and the module-owned enables.
#include "tests/pages/analog_in_1/EightChannelFixture.h"

#include "core/DataUnit.h"
#include "platform/WindowMessages.h"
#include "protocol/CallMap.h"

#include <QLabel>

#include <cstring>

using namespace eighttest;
using namespace kiv::analog_in_1;

namespace {

// Pins the rule that turns one raw code into text and a float, per model and display type. A
// reading is code / divisor * span + bottom: range 143 at code 65535 gives 65535 / 65536 * 40 - 20
// = 19.99939. No fixture is needed, since ConvertSample works on its arguments alone.
TEST(EightChannelConversion, EachModelsRuleByDisplayType) {
  struct Case {
    const char* name;
    const SEightChannelModel& model;
    int fullScale;
    SChannelShow show;
    int32_t raw;
    const char* text;
    float value;
  };
  // The PA rows tell two divisors apart: a range divides by 65536 and never reaches its top,
  // custom limits divide by 65535 and do. The text is the finer check, because "19.999" differs
  // from "20.000" while the floats differ by only 0.0006, inside the 1e-3 tolerance. The BH rows
  // use the PL model with full scale 4095, so 4095 / 4095 * 50 gives 50.
  const Case cases[] = {
      {"143 top divides by 65536", kModel3639PA, 65535, {.range = 143}, 65535, "19.999", 19.99939f},
      {"143 bottom", kModel3639PA, 65535, {.range = 143}, 0, "-20.000", -20},
      {"141 half", kModel3639PA, 65535, {.range = 141}, 32768, "10.000", 10},
      {"code outside the table", kModel3639PA, 65535, {.range = 9}, 40000, "", 0},
      {"custom divides by 65535", kModel3639PA, 65535, {.range = 143, .showType = 2, .max = 100, .min = 0}, 65535, "100.000", 100},
      {"raw code", kModel3639PA, 65535, {.range = 143, .showType = 1}, 1234, "1234", -1},
      {"PL 16-bit -10..10", kModel3639PL, 65535, {.range = 9}, 65535, "10.000", 10},
      {"BH 12-bit 0..10", kModel3639PL, 4095, {.range = 14}, 4095, "10.000", 10},
      {"open thermocouple", kModel3639PL, 65535, {.range = 17}, 0, "8888.8 ℃", 8888.8f},
      {"thermocouple with a code", kModel3639PL, 65535, {.range = 17}, 1, "", 0},
      {"PL custom", kModel3639PL, 65535, {.range = 9, .showType = 2, .max = 100, .min = 0}, 65535, "100.000", 100},
      {"BH custom", kModel3639PL, 4095, {.range = 9, .showType = 2, .max = 50, .min = 0}, 4095, "50.000", 50},
      {"S2 range formatter", kModel3204S2, 65535, {.range = 8}, 65535, "5.000", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Seeds that differ from most expected results, so an output left alone shows up. An unlisted
    // range code must really write an empty text and 0, whereas the raw-code row expects the -1
    // seed back beside its text "1234".
    float value = -1;
    QString text = QStringLiteral("before");
    EXPECT_TRUE(ConvertSample(c.model, c.fullScale, c.show, c.raw, value, text));
    EXPECT_EQ(text, QString::fromUtf8(c.text));
    EXPECT_NEAR(value, c.value, 1e-3);
  }
  float value = 7;
  QString text = QStringLiteral("kept");
  // A display type with no rule returns false and must leave both outputs as they were, so a
  // caller can keep what it had.
  EXPECT_FALSE(ConvertSample(kModel3639PA, 65535, {.range = 143, .showType = 5}, 100, value, text));
  EXPECT_EQ(text, QStringLiteral("kept"));
  EXPECT_EQ(value, 7);
}

// The channel grid heads its value column as the model's template does; the QMR-3204S2's unit
// statics hold their placeholder until a start-up empties them (so a page without a port keeps it).
TEST(EightChannelGrid, ValueHeadingAndUnitPlaceholderFollowTheModel) {
  // Qt widgets need an application object before the first one is built, and this plain TEST has
  // no fixture behind it.
  kiv::test::app();
  const struct {
    const SEightChannelModel* model;
    uint32_t code;
    const char* heading;
    const char* unit;
  } cases[] = {
      {&kModel3639, 0x3639, "采样值", ""},      {&kModel3639P, 0x2639, "采集值", ""},
      {&kModel3909N, 0xC79A2E68, "数据", ""},   {&kModel3204S2, kCodeS2, "数值", "静态"},
      {&kModel3639PA, kCodePA, "数值", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model->caption);
    const kiv::pages::PageRow* row = kiv::pages::FindPageRow(c.code);
    ASSERT_NE(row, nullptr);
    CEightChannelAIPage page(*c.model, *row, 77, 1);  // no port has COM 77
    page.Create(row->templateId, nullptr);
    QStringList texts;
    // The heading is searched among all the labels of the page rather than by control id, so the
    // check holds wherever the model's template puts it.
    for (const QLabel* l : page.findChildren<QLabel*>()) texts << l->text();
    EXPECT_TRUE(texts.contains(QString::fromUtf8(c.heading))) << texts.join('|').toStdString();
    // The other models' headings must be absent too; finding the right one alone would not notice
    // a second heading left on the page.
    for (const char* other : {"数值", "采样值", "采集值", "数据"}) {
      if (std::strcmp(other, c.heading) != 0) {
        EXPECT_FALSE(texts.contains(QString::fromUtf8(other))) << other;
      }
    }
    for (int id : c.model->ids.unitIds) EXPECT_EQ(kiv::itemText(&page, id), QString::fromUtf8(c.unit)) << id;
    page.resize(page.sizeHint());
    EXPECT_TRUE(kiv::test::grabToPng(&page, kiv::test::screenFile(QStringLiteral("noport_%1.png").arg(row->model))));
    page.DestroyWindow();
  }
}

TEST_F(EightChannel, StartUpShowsTheModulesSafeTimeRangesAndUnits) {
  // The module's values are set before Open, because Open returns only after the start-up read has
  // been shown; a value set later would not be in what is checked here.
  SetScalar(addr::kPA, qmrmap::sSafeTime, 300);
  // Channel 1 gets 142, the second row of the range box, hence selection 1 below. Channel 3 gets
  // 200, which no row holds, hence selection -1 and an empty unit in 1593.
  const int32_t codes[] = {141, 142, 143, 200, 143, 143, 143, 143};
  for (int ch = 0; ch < kEightChannels; ++ch) SetValue(addr::kPA, qmrmap::bAiRange, ch, uint32_t(codes[ch]));
  auto* page = Open(kCodePA, addr::kPA);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Text(page, eight_ids::kSafeTime), QStringLiteral("300"));
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, eight_ids::kFirstRange + 1)), 1);
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, eight_ids::kFirstRange + 3)), -1);  // not in the table
  EXPECT_EQ(Text(page, 1590), QStringLiteral("V"));
  EXPECT_EQ(Text(page, 1593), QString());
  for (int ch = 0; ch < kEightChannels; ++ch) EXPECT_TRUE(Checked(page, eight_ids::kFirstEnable + ch)) << ch;
  EXPECT_TRUE(kiv::isItemEnabled(page, 1125));
  EXPECT_FALSE(kiv::isItemEnabled(page, 1127));
  // A start-up with every read answered leaves no log row on this model. The QMR-3204S2 differs:
  // it logs a row at the beginning and one at the end.
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
}

TEST_F(EightChannel, SilentModuleAtStartUpReportsEachRead) {
  struct Case {
    uint32_t code;
    int address;
    QStringList log;
    QStringList boxes;
  };
  // Rows are compared whole and in order, so they also fix the sequence of the reads. The first
  // two models raise a box for the range read only; the QMR-3204S2 reports to the log alone.
  const Case cases[] = {
      {kCodePA, addr::kPA, {"获取安全通信时间失败", "获取AD量程失败"}, {"获取AD量程失败"}},
      {kCodePL, addr::kPL, {"获取AD量程失败", "获取设备信息失败"}, {"获取AD量程失败"}},
      {kCodeS2, addr::kS2,
       {"进行界面参数初始化......", "获取安全通信时间失败", "获取AI通道使能状态失败", "获取AI量程状态失败",
        "结束界面初始化......"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    // Log and boxes pile up over the loop, and the comparisons below are exact, so each case has
    // to start with both empty.
    ClearLog();
    m_boxes.clear();
    SetSilent(c.address, true);
    auto* page = Open(c.code, c.address);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(LogTexts(), c.log);
    EXPECT_EQ(m_boxes.messages(), c.boxes);
    for (int ch = 0; ch < kEightChannels; ++ch)
      EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, eight_ids::kFirstRange + ch)), -1);
    // Failed reads must not lock the page: Start stays usable, and no range row is selected that
    // the module never reported.
    EXPECT_TRUE(kiv::isItemEnabled(page, page->ModelRow().ids.start));
    SetSilent(c.address, false);
  }
}

// A box that a page's worker raises names its module; while the page is hidden (the user is on
// another module's page, or the host has not shown it yet) the box waits for the page's next show.
TEST_F(EightChannel, AWorkersBoxNamesItsModuleAndWaitsForItsPageToBeShown) {
  SetSilent(addr::kPL, true);
  // MakePage is used instead of Open because the page has to stay hidden. The wait on KeptBoxCount
  // then proves that the read has failed and its box is being held.
  auto* page = MakePage<CEightChannelAIPage>(kCodePL, addr::kPL, true);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return page->KeptBoxCount() == 1; }));
  // Lets queued events run first, so that a box raised too early would be seen by the check that
  // follows.
  kiv::test::processEvents();
  EXPECT_TRUE(m_boxes.messages().isEmpty()) << "a box of a hidden page";
  page->show();
  ASSERT_TRUE(kiv::test::waitUntil([&] { return m_boxes.count() == 1; }));
  const kiv::DialogRequest box = m_boxes.requests().front();
  EXPECT_EQ(box.text, QStringLiteral("获取AD量程失败"));
  EXPECT_EQ(box.caption, QStringLiteral("QMR-3639PL 地址%1 (COM%2)").arg(addr::kPL).arg(kCom));
  EXPECT_EQ(page->KeptBoxCount(), 0);
  SetSilent(addr::kPL, false);
}

// The CSV file's header names the enabled channels with their units; each row their values.
TEST_F(EightChannel, RecordedHeaderAndRowsFollowTheEnabledChannels) {
  struct Case {
    const char* name;
    std::vector<int> enabled;
    QString header;
    QStringList values;
  };
  const Case cases[] = {
      {"channels 0 and 2", {0, 2}, Fields({"Time", "AI0(V)", "AI2(V)"}), {"10.000", "10.000"}},
      {"none", {}, Fields({"Time"}), {}},
  };
  for (int ch = 0; ch < kEightChannels; ++ch) SetValue(addr::kPA, qmrmap::bAiRange, ch, 141);
  HoldRaw(addr::kPA, 32768);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both cases record to the same path. Old lines left there would satisfy the line count in
    // AcquireLines before the new run had written anything.
    QFile::remove(m_dir.filePath(QStringLiteral("rows.csv")));
    auto* page = Open(kCodePA, addr::kPA);
    ASSERT_NE(page, nullptr);
    // A fresh page has its channels switched on, so the case's set is reached by clicking off the
    // ones it does not list. Clicking a listed one would turn it off.
    for (int ch = 0; ch < kEightChannels; ++ch)
      if (std::find(c.enabled.begin(), c.enabled.end(), ch) == c.enabled.end()) {
        ASSERT_TRUE(kiv::test::click(page, eight_ids::kFirstEnable + ch));
      }
    EXPECT_EQ(Text(page, 1133 + 1), QStringLiteral(" "));  // switched off: one blank
    const QString path = Record(page);
    AcquireLines(page, path, 3);
    const QStringList lines = FileLines(path);
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], c.header);
    // Each heading takes 20 bytes in code page 936, counted in bytes and not characters. Time plus
    // two channels gives 20 * 3 = 60; with no channel enabled, Time alone gives 20.
    EXPECT_EQ(kiv::codepage::toCp936(lines[0]).size(), 20 * (c.enabled.size() + 1));
    for (int i = 1; i < 3; ++i) {
      const QStringList fields = lines[i].split(QLatin1Char(','));
      // Rows end in a comma, so split yields an empty last piece. Two channels make 4 fields:
      // time, two values and that piece; no channel makes 2.
      ASSERT_EQ(fields.size(), c.values.size() + 2) << lines[i].toStdString();  // time, values, trailing
      for (int v = 0; v < c.values.size(); ++v) EXPECT_EQ(fields[v + 1].trimmed(), c.values[v]);
    }
    ClosePage(page);
  }
}

TEST_F(EightChannel, ShownPageDisplaysEnabledChannelsOnly) {
  for (int ch = 0; ch < kEightChannels; ++ch) SetValue(addr::kBH, qmrmap::bAiRange, ch, 14);
  // 4095 is the top code of this 12-bit variant, so range 14 must read 10.000. With the 16-bit
  // full scale it would come out near 0.625.
  HoldRaw(addr::kBH, 4095);
  auto* page = Open(kCodePL, addr::kBH);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(kiv::test::click(page, eight_ids::kFirstEnable + 7));
  page->show();
  kiv::setItemText(page, eight_ids::kInterval, QStringLiteral("5"));
  ASSERT_TRUE(kiv::test::click(page, 1125));
  EXPECT_TRUE(kiv::test::waitUntil([&] { return Text(page, 1133) == QStringLiteral("10.000"); }));
  // 1140 is 1133 + 7, the value of the channel switched off before the run. It is checked after
  // channel 0 has shown a reading, so an empty text is not just a run that has yet to deliver.
  EXPECT_EQ(Text(page, 1140), QString());
  // Range boxes are locked during a run and open again after Stop, so the range cannot be changed
  // from them under readings being converted.
  EXPECT_FALSE(kiv::isItemEnabled(page, eight_ids::kFirstRange));
  ASSERT_TRUE(kiv::test::click(page, 1127));
  EXPECT_TRUE(kiv::isItemEnabled(page, eight_ids::kFirstRange));
  EXPECT_EQ(page->WaveForm()->SampleCount(0), page->WaveForm()->SampleCount(1));
  EXPECT_GT(page->WaveForm()->SampleCount(0), 0);
}

TEST_F(EightChannel, WaveAxisTakesTheFirstEnabledChannelWhenTheRuleHolds) {
  struct Case {
    const char* name;
    std::vector<int> disabled;
    int otherRange;  // channel 6's range code
    int otherType;   // channel 6's display type
    int modePA, modePL;
  };
  // Mode 0 takes the axis from the range the enabled channels share; mode 1 means no common axis.
  // Both models ignore the range of a disabled channel. They part on display type: the PA looks at
  // enabled channels only, while the PL wants one type on all eight, so channel 6 set to type 1
  // gives mode 1 there even when disabled.
  const Case cases[] = {
      {"all alike", {}, 9, 0, 0, 0},
      {"an enabled channel in another range", {}, 8, 0, 1, 1},
      {"another range on a disabled channel", {6}, 8, 0, 0, 0},
      {"another type on a disabled channel", {6}, 9, 1, 0, 1},
      {"no channel enabled", {0, 1, 2, 3, 4, 5, 6, 7}, 9, 0, 1, 1},
  };
  // Both pages serve all cases. That works because each case overwrites enables, ranges, types and
  // limits for every channel, leaving nothing from the case before.
  auto* pa = Open(kCodePA, addr::kPA);
  auto* pl = Open(kCodePL, addr::kPL);
  ASSERT_TRUE(pa && pl);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (auto [page, mode] : {std::pair{pa, c.modePA}, {pl, c.modePL}}) {
      CEightChannelAIPage::Channels<uint8_t> enables{};
      for (int ch = 0; ch < kEightChannels; ++ch)
        enables[size_t(ch)] = std::find(c.disabled.begin(), c.disabled.end(), ch) == c.disabled.end();
      page->m_Enables = kiv::ReadOf(enables);
      for (int ch = 0; ch < kEightChannels; ++ch) {
        page->m_Ranges[size_t(ch)] = kiv::ReadOf(int32_t(ch == 6 ? c.otherRange : 9));
        page->m_nShowType[size_t(ch)] = ch == 6 ? c.otherType : 0;
        page->m_fMax[size_t(ch)] = 10;
        page->m_fMin[size_t(ch)] = -10;
      }
      const SWaveRange r = page->WaveAxisRecord();
      EXPECT_EQ(r.nMode, mode) << page->m_strModel.toStdString();
      if (mode == 0) {
        EXPECT_EQ(r.nReserved1, 9);
        EXPECT_EQ(r.fMax, 10);
      }
    }
  }
  // Custom limits of the first enabled channel set the axis.
  CEightChannelAIPage::Channels<uint8_t> enables{};
  // Channels 3 to 7 are enabled, and only channel 3 has the upper limit 250; the others have 1.
  // Differing limits do not stop the axis from being custom (mode 2): the first enabled channel
  // decides, and m_nFirstEnabled holds its index after the call.
  for (int ch = 0; ch < kEightChannels; ++ch) enables[size_t(ch)] = ch >= 3;
  pa->m_Enables = kiv::ReadOf(enables);
  for (int ch = 0; ch < kEightChannels; ++ch) {
    pa->m_nShowType[size_t(ch)] = 2;
    pa->m_Ranges[size_t(ch)] = kiv::ReadOf(int32_t(143));
    pa->m_fMax[size_t(ch)] = ch == 3 ? 250 : 1;
  }
  const SWaveRange r = pa->WaveAxisRecord();
  EXPECT_EQ(r.nMode, 2);
  EXPECT_EQ(r.fMax, 250);
  EXPECT_EQ(pa->m_nFirstEnabled, 3);
}

// The hint (5~65535) is no check, the register is: 3 is written, 70000 is refused with the range
// box instead of being cut to 4464.
TEST_F(EightChannel, SafeTimeIsWrittenToItsRegisterAndAWiderNumberIsRefused) {
  auto* page = Open(kCodePA, addr::kPA);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(kiv::test::type(page, eight_ids::kSafeTime, QStringLiteral("3")));
  ASSERT_TRUE(kiv::test::click(page, eight_ids::kSetSafeTime));
  EXPECT_EQ(Scalar(addr::kPA, qmrmap::sSafeTime), 3u);
  ASSERT_TRUE(kiv::test::type(page, eight_ids::kSafeTime, QStringLiteral("70000")));
  ASSERT_TRUE(kiv::test::click(page, eight_ids::kSetSafeTime));
  EXPECT_EQ(Scalar(addr::kPA, qmrmap::sSafeTime), 3u);
  EXPECT_EQ(m_boxes.messages(), QStringList{QStringLiteral("请输入0~65535范围内的整数")});
  ASSERT_TRUE(kiv::test::type(page, eight_ids::kSafeTime, QStringLiteral("65535")));
  // Set only now, so that 65535, the largest number the register takes, passes the page's own
  // check and fails at the module. The single log row below also shows that the earlier 70000 was
  // stopped with a box and no log entry.
  Refuse(addr::kPA, true);
  ASSERT_TRUE(kiv::test::click(page, eight_ids::kSetSafeTime));
  EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("设置安全通信时间失败")});
  EXPECT_EQ(kiv::itemText(page, eight_ids::kSafeTime), QStringLiteral("3")) << "the module's time, not the refused one";
}

TEST_F(EightChannel, RangeBoxWritesTheModuleAndARefusalPutsItBack) {
  struct Case {
    uint32_t code;
    int address;
    int module;  // the module's code before
    int row;     // the row chosen
    int32_t chosen;
    const char* failure;
  };
  // The row is a position in the model's own range list, not a code: code 14 is row 5 on the
  // QMR-3639PL but row 12 on the QMR-3204S2.
  const Case cases[] = {
      {kCodePA, addr::kPA, 143, 0, 141, "修改量程失败"},
      {kCodePL, addr::kPL, 9, 5, 14, "修改量程失败"},
      {kCodeS2, addr::kS2, 8, 12, 14, "设置AI量程失败"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    auto* page = Open(c.code, c.address);
    ASSERT_NE(page, nullptr);
    ClearLog();
    // Taken before the refusal, as the row the box must return to. The refused choice comes first,
    // so the accepted one afterwards also proves that the page still works after a failure.
    const int moduleRow = kiv::comboSelection(kiv::comboItem(page, eight_ids::kFirstRange + 2));
    Refuse(c.address, true);
    ASSERT_TRUE(kiv::test::choose(page, eight_ids::kFirstRange + 2, c.row));
    EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, eight_ids::kFirstRange + 2)), moduleRow);
    EXPECT_EQ(page->m_Ranges[2].ValueOr(-1), c.module);
    EXPECT_EQ(LogTexts(), QStringList{QString::fromUtf8(c.failure)});
    Refuse(c.address, false);
    ASSERT_TRUE(kiv::test::choose(page, eight_ids::kFirstRange + 2, c.row));
    EXPECT_EQ(page->m_Ranges[2].ValueOr(-1), c.chosen);
    EXPECT_EQ(Value(c.address, qmrmap::bAiRange, 2), uint32_t(c.chosen));
    // The neighbouring channel keeps its code, so a choice writes one channel and not the whole
    // block.
    EXPECT_EQ(Value(c.address, qmrmap::bAiRange, 3), uint32_t(c.module));
  }
}

TEST_F(EightChannel, IdentitySuffixSelectsTheVariant) {
  struct Case {
    int address;
    const char* model;
    const char* caption;
    int fullScale;
  };
  // A listed suffix replaces the caption with the model name and a trailing blank; an unlisted one
  // keeps the template's caption. Only BH changes the scale, to 4095 = 2^12 - 1, and the
  // waveform's raw maximum has to follow it or the curve would be drawn on the wrong scale.
  const Case cases[] = {
      {addr::kAH, "QMR-3639AH", "QMR-3639AH ", 65535},
      {addr::kBH, "QMR-3639BH", "QMR-3639BH ", 4095},
      {addr::kPBlank, "QMR-3639PL", "QMR-3639PL ", 65535},
      {addr::kPL, "QMR-3639PL", "QMR-3639PL(8路模拟量输入)", 65535},  // a suffix the page does not list
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    auto* page = Open(kCodePL, c.address);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->m_strModel, QString::fromUtf8(c.model));
    EXPECT_EQ(Text(page, eight_ids::kCaption), QString::fromUtf8(c.caption));
    EXPECT_EQ(page->m_fFullScale, c.fullScale);
    EXPECT_EQ(page->WaveForm()->m_nRawMax, c.fullScale);
    m_boxes.answerPath(QString());
    ASSERT_TRUE(kiv::test::click(page, eight_ids::kExport));
    // The suggested export name follows the variant found at start-up, not the code the page was
    // made with: all four cases share one code.
    EXPECT_EQ(m_boxes.requests().last().file.fileName, QString::fromUtf8(c.model) + QStringLiteral(".ini"));
  }
}

TEST_F(EightChannel, ModuleOwnedEnablesWriteTheClickedChannelAlone) {
  auto* page = Open(kCodeS2, addr::kS2);
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(Checked(page, 1398));
  EXPECT_TRUE(kiv::isItemEnabled(page, 1216));  // Stop is usable before the first start
  // Called for its side effect: it takes away the frames of the start-up read, so the next call
  // returns just what the click sent.
  SentFrames();
  ASSERT_TRUE(kiv::test::click(page, eight_ids::kFirstEnable + 4));
  const auto frames = SentFrames();
  ASSERT_EQ(frames.size(), 1u);
  const int reg = qmrmap::blockAddr(qmrmap::bAiEnable, 4);
  // Builds the start of a Modbus "write multiple registers" request: module address 06, function
  // 10 hex, the register of channel 4 in four hex digits, then 00 02 for two registers, one
  // channel's value. A write of all eight channels would carry a larger count.
  const QByteArray head = QByteArray::fromHex(QStringLiteral("%1 10 %2 00 02").arg(addr::kS2, 2, 16, QLatin1Char('0'))
                                                  .arg(reg, 4, 16, QLatin1Char('0')).toLatin1());
  EXPECT_TRUE(frames[0].startsWith(head)) << frames[0].toHex(' ').toStdString();
  for (int ch = 0; ch < kEightChannels; ++ch) EXPECT_EQ(Value(addr::kS2, qmrmap::bAiEnable, ch), ch == 4 ? 0u : 1u);
  // 1398 is the box for all channels: it clears as soon as one channel is off and is set again
  // once all are on.
  EXPECT_FALSE(Checked(page, 1398));
  ASSERT_TRUE(kiv::test::click(page, eight_ids::kFirstEnable + 4));
  EXPECT_TRUE(Checked(page, 1398));
  // A refused write leaves the module's state on the box and in the page.
  Refuse(addr::kS2, true);
  ASSERT_TRUE(kiv::test::click(page, eight_ids::kFirstEnable + 1));
  EXPECT_TRUE(Checked(page, eight_ids::kFirstEnable + 1));
  EXPECT_EQ(page->Enabled(1), 1);
  ASSERT_TRUE(kiv::test::click(page, 1398));
  EXPECT_TRUE(Checked(page, 1398));
  // Only the last two rows are compared, because this model's start-up rows are still in the log.
  // The single-channel box and the all-channels box each have their own failure text.
  EXPECT_EQ(LogTexts().mid(LogTexts().size() - 2),
            (QStringList{QStringLiteral("改变通道AI使能状态失败"), QStringLiteral("设置AI使能状态失败")}));
}

TEST_F(EightChannel, FormatNoticeSetsTypeUnitAndLimits) {
  auto* page = Open(kCodePA, addr::kPA);
  ASSERT_NE(page, nullptr);
  // The channel index counts from 0, so 3 is the unit static 1593; 8, one past the last index,
  // addresses all of them. The notice carries a pointer to this local, which stays alive through
  // the direct onMessage call.
  SChannelFormat custom{.nFormat = 2, .nChannel = 3, .strUnit = QStringLiteral("kPa"), .dMax = 100, .dMin = 0};
  EXPECT_EQ(page->onMessage(WM_FORMAT_CHANGED, WPARAM(&custom), 0), 1);
  SChannelFormat raw{.nFormat = 1, .nChannel = 8};  // every channel
  EXPECT_EQ(page->m_nShowType[3], 2);
  EXPECT_EQ(Text(page, 1593), QStringLiteral("kPa"));
  EXPECT_EQ(page->m_fMax[3], 100);
  EXPECT_EQ(page->onMessage(WM_FORMAT_CHANGED, WPARAM(&raw), 0), 1);
  for (int ch = 0; ch < kEightChannels; ++ch) EXPECT_EQ(page->m_nShowType[size_t(ch)], 1);
  EXPECT_EQ(Text(page, 1593), QString());
  // Restoring drops both formats: the type returns to 0 and the unit comes back from the channel's
  // range, not from the "kPa" set earlier.
  ASSERT_TRUE(kiv::test::click(page, eight_ids::kRestoreDisplay));
  EXPECT_EQ(page->m_nShowType[3], 0);
  EXPECT_EQ(Text(page, 1593), QStringLiteral("V"));
}

}  // namespace

// After Stop the value column holds the last reading: a channel given another range shows nothing
// (its code was taken on the old one), a channel given another display format shows the same code
// in the new format.
TEST_F(EightChannel, AfterStopARangeChangeEmptiesItsValueAndAFormatChangeShowsTheCodeAgain) {
  const struct {
    uint32_t code;
    int address;
    int row;  // a range row other than the module's
  } cases[] = {{kCodePA, addr::kPA, 0}, {kCodePL, addr::kPL, 5}, {kCodeS2, addr::kS2, 12}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    // All inputs hold the same code, and channels 1 and 3 are on the same range, so they read
    // alike. That is why channel 3's text can serve below as the expected value for channel 1.
    HoldRaw(c.address, 40000);
    auto* page = Open(c.code, c.address);
    ASSERT_NE(page, nullptr);
    const auto& values = page->ModelRow().ids.valueIds;
    Acquire(page);
    for (int ch : {1, 2, 3}) ASSERT_FALSE(Text(page, values[size_t(ch)]).isEmpty()) << ch;
    const QString third = Text(page, values[3]);
    ASSERT_TRUE(kiv::test::choose(page, eight_ids::kFirstRange + 2, c.row));
    EXPECT_EQ(Text(page, values[2]), QString()) << "a code of the old range";
    SChannelFormat raw{.nFormat = 1, .nChannel = 1, .strUnit = QString(), .dMax = 0, .dMin = 0};
    page->onMessage(WM_FORMAT_CHANGED, WPARAM(&raw), 0);
    // The page keeps the last raw codes after Stop, so a format change can convert again without a
    // new reading.
    EXPECT_EQ(Text(page, values[1]), QString::number(page->m_nCodes[1]));
    EXPECT_EQ(Text(page, values[3]), third) << "the other channels keep theirs";
    ASSERT_TRUE(kiv::test::click(page, eight_ids::kRestoreDisplay));
    EXPECT_EQ(Text(page, values[1]), third) << "back in engineering units";
    // Restoring the display must not bring channel 2 back: its code belongs to the former range,
    // and converting it on the new one would show a wrong reading.
    EXPECT_EQ(Text(page, values[2]), QString());
    ClosePage(page);
  }
}
