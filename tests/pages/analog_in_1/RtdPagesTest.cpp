// The seven-channel RTD pages (rows of the configurable page): start-up reads and their failures,
// conversion by mode and number format, break flags, the waveform axis rules, enables and ranges,
// the conversion mode, variants and the configuration file.
#include "tests/pages/analog_in_1/EightChannelFixture.h"

#include "core/DataUnit.h"
#include "platform/WindowMessages.h"
#include "protocol/CallMap.h"
#include "tests/support/FailWritesAt.h"

#include "pages/family_bases/AIModuleConfig.h"

#include <QComboBox>
#include <QValueAxis>

using namespace eighttest;
using namespace kiv::analog_in_1;

namespace {

// The bus holds six modules for four codes: MS and NS answer with the codes of M and N and differ
// by address and suffix.
constexpr uint32_t kCode3850 = 0xB937E4FD, kCodeH = 0xC79A2DDF, kCodeM = 0xC79A2DE4, kCodeN = 0x2850;
namespace rtd {
constexpr int k3850 = 1, kH = 2, kM = 3, kN = 4, kMS = 5, kNS = 6;
}
constexpr int kChannels = 7;
// Adding a channel number to this id is valid for channels 0 to 4. The edits of channels 5 and 6
// lie elsewhere and have to be taken from the model row's valueIds.
constexpr int kFirstValue = 1210;  // value edits 1210..1214, 1015, 1016
constexpr int kFirstUnit = 2209;

// Each test sets up its module first, then opens the page, which takes mode, ranges and enables
// from it, and acquires as often as it needs. Values written to a module stay there when a page
// closes, so several tests restore them or rely on what an earlier step left.
class RtdPages : public EightChannel {
 protected:
  void SetUp() override {
    m_creators = PageCreators();
    m_modules = {{rtd::k3850, kCode3850}, {rtd::kH, kCodeH},         {rtd::kM, kCodeM},
                 {rtd::kN, kCodeN},       {rtd::kMS, kCodeM, "MS"}, {rtd::kNS, kCodeN, "NS"}};
    SimulatedPort::SetUp();
  }
  // The page with its start-up read shown (the shared bound: machines are busy).
  CEightChannelAIPage* Open(uint32_t code, int address) {
    auto* page = MakePage<CEightChannelAIPage>(code, address);
    EXPECT_NE(page, nullptr);
    if (page) {
      EXPECT_TRUE(kiv::test::waitUntil([&] { return page->ParamsShown(); }));
    }
    return page;
  }
  void SetMode(int address, int mode) { SetScalar(address, qmrmap::sAiTransformMode, uint32_t(mode)); }
  // Acquires back to back until the page has shown `shown` more readings.
  void Acquire(CEightChannelAIPage* page, int shown = 2) {
    const int from = page->ReadingsShown();
    page->show();
    kiv::setItemText(page, eight_ids::kInterval, QStringLiteral("5"));
    ASSERT_TRUE(kiv::test::click(page, page->ModelRow().ids.start));
    EXPECT_TRUE(kiv::test::waitUntil([&] { return page->ReadingsShown() >= from + shown; }));
    ASSERT_TRUE(kiv::test::click(page, page->ModelRow().ids.stop));
  }
  // The structure lives on the stack. That is enough for a direct call to onMessage, but not for a
  // posted message. Channel kChannels, one past the last, stands for all channels.
  static void Format(CEightChannelAIPage* page, int type, int channel) {
    SChannelFormat f{.nFormat = type, .nChannel = channel, .strUnit = QString(), .dMax = 0, .dMin = 0};
    page->onMessage(WM_FORMAT_CHANGED, WPARAM(&f), 0);
  }
};

TEST_F(RtdPages, StartUpLogsEveryFailedReadAndGoesOn) {
  struct Row {
    uint32_t code;
    int address;
    const char* model;
    bool identity;  // read first: its refusal is a row of its own, under the page's model text
  };
  for (const Row& row : {Row{kCode3850, rtd::k3850, "QMR-3850", false}, Row{kCodeN, rtd::kNS, "QMR-3850N", true}}) {
    const auto [code, address, model, identity] = row;
    SCOPED_TRACE(model);
    ClearLog();
    // Must come before Open, since the start-up reads are the ones meant to fail. Every one of
    // them gets its own row and the pass still reaches its closing row.
    Refuse(address, true);
    auto* page = Open(code, address);
    ASSERT_NE(page, nullptr);
    QStringList expected = {QStringLiteral("进行界面参数初始化......"), QStringLiteral("获取安全通信时间失败"),
                                  QStringLiteral("获取AI通道使能状态失败"),     QStringLiteral("获取AI量程状态失败"),
                                  QStringLiteral("获取数据转换方式失败"),       QStringLiteral("结束界面初始化......")};
    // On this page the identity is read before the parameter pass begins, so its failure row
    // stands even ahead of the opening row.
    if (identity) expected.prepend(QStringLiteral("获取设备信息失败"));
    EXPECT_EQ(LogTexts(), expected);
    // The second module is an NS, but its suffix comes with the identity. With that read refused
    // the page stays at QMR-3850N.
    EXPECT_EQ(page->m_strModel, QString::fromUtf8(model));  // a failed identity read keeps the base text
    EXPECT_TRUE(kiv::isItemEnabled(page, page->ModelRow().ids.start));
    Refuse(address, false);
  }
}

TEST_F(RtdPages, CodesConvertByModeAndEachPagesFormat) {
  struct Case {
    uint32_t code;
    int address;
    int mode;
    double raw;
    const char* text;
  };
  // 40000 of 65535 on Pt100 -200..600 is 288.29; direct mode raw 0 is -2000 tenths (0xF830).
  const Case cases[] = {{kCode3850, rtd::k3850, 0, 40000, "288.3"}, {kCodeN, rtd::kN, 0, 40000, "288.3"},
                        {kCodeH, rtd::kH, 0, 40000, "288.29"},      {kCodeM, rtd::kM, 0, 40000, "288.29"},
                        {kCode3850, rtd::k3850, 1, 0, "-200.0"},    {kCodeH, rtd::kH, 1, 0, "-200.00"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.code << " mode " << c.mode);
    // Mode and raw value are set before the page opens, so that the start-up read already selects
    // the conversion used below.
    SetMode(c.address, c.mode);
    HoldRaw(c.address, c.raw);
    auto* page = Open(c.code, c.address);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, eight_ids::kConvertMode)), c.mode);
    Acquire(page);
    EXPECT_EQ(Text(page, kFirstValue), QString::fromUtf8(c.text));
    EXPECT_EQ(Text(page, kFirstUnit), QStringLiteral("℃"));
    // Degrees shown, degrees plotted in either mode, on the axis the page set for them.
    ASSERT_GT(page->WaveForm()->SampleCount(0), 0);
    const double drawn = page->WaveForm()->Samples(0).back();
    // Compared with the converted value and not with its text, which is rounded to one or two
    // decimals.
    EXPECT_NEAR(drawn, page->m_fValues[0], 0.01);
    EXPECT_GE(drawn, page->WaveForm()->AxisY()->min());
    EXPECT_LE(drawn, page->WaveForm()->AxisY()->max());
    ClosePage(page);
  }
}

TEST_F(RtdPages, OpenSensorShowsTheMarkAndKeepsTheValue) {
  for (const auto& [code, address] : {std::pair{kCode3850, rtd::k3850}, std::pair{kCodeN, rtd::kN}}) {
    SCOPED_TRACE(address);
    HoldRaw(address, 40000);
    auto* page = Open(code, address);
    ASSERT_NE(page, nullptr);
    Acquire(page);
    // The last good value of channel 2, about 288.29. It has to survive the break below unchanged.
    const float before = page->m_fValues[2];
    EXPECT_NEAR(before, 288.29, 0.01);
    SetValue(address, qmrmap::bAiBurnout, 2, 1);
    // Raw 0 would convert to -200, so a page that went on converting channel 2 would visibly
    // overwrite the stored value. Channel 1 has no break and does go to -200.0.
    HoldRaw(address, 0);
    Acquire(page);
    EXPECT_EQ(Text(page, kFirstValue + 2), QStringLiteral("8888.88"));
    EXPECT_EQ(page->m_fValues[2], before);
    EXPECT_EQ(Text(page, kFirstValue + 1), QStringLiteral("-200.0"));  // the others go on
    SetValue(address, qmrmap::bAiBurnout, 2, 0);
    ClosePage(page);
  }
}

// The break flag decides between a temperature and the open-sensor mark: while its read is
// refused no channel shows a temperature (nor is one recorded), and they come back with it.
TEST_F(RtdPages, ARefusedBreakFlagReadShowsNoTemperature) {
  struct Case {
    uint32_t code;
    int address;
    int function, reg;  // the break flags' request
  };
  // The two pages fetch the break flags with different requests. The refusal is aimed at that
  // function and register, so the readings themselves still succeed and the missing flags alone
  // must blank the temperatures.
  const Case cases[] = {{kCode3850, rtd::k3850, 3, qmrmap::blockAddr(qmrmap::bAiBurnout, 0)},
                        {kCodeN, rtd::kN, 2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    HoldRaw(c.address, 40000);
    auto* page = Open(c.code, c.address);
    ASSERT_NE(page, nullptr);
    Acquire(page);
    // Shows that the page displayed a temperature before the refusal. Without this the empty box
    // further down would prove nothing.
    ASSERT_EQ(Text(page, kFirstValue), QStringLiteral("288.3"));
    WithModule(c.address, [&](sim::SimModule& m, sim::CallModule&) {
      m.faults.refuseFunction = c.function;
      m.faults.refuseRegister = c.reg;
    });
    ClearLog();
    Acquire(page);
    // Acquire waits for two more shown readings, yet there is one row: a failure that goes on is
    // logged once for the run.
    EXPECT_EQ(LogCount(QStringLiteral("获取断偶状态失败!")), 1);
    // A default ReadText is the state without a value. The loop checks all seven channels here
    // because the edit ids aren't consecutive.
    for (int ch = 0; ch < kChannels; ++ch) EXPECT_EQ(page->m_Values[size_t(ch)], kiv::ReadText()) << ch;
    EXPECT_EQ(Text(page, kFirstValue), QString());
    WithModule(c.address, [](sim::SimModule& m, sim::CallModule&) { m.faults.refuseFunction = m.faults.refuseRegister = 0; });
    Acquire(page);
    EXPECT_EQ(Text(page, kFirstValue), QStringLiteral("288.3"));
    ClosePage(page);
  }
}

TEST_F(RtdPages, RawChannelsShowTheCodeAndHaveNoUnitInTheHeader) {
  HoldRaw(rtd::kN, 40000);
  auto* page = Open(kCodeN, rtd::kN);
  ASSERT_NE(page, nullptr);
  Format(page, kShowRaw, 1);
  // Going raw empties the unit brackets of AI1 in the header, and the unit box next to the value
  // is cleared to match.
  EXPECT_EQ(page->CsvHeader(), Fields({"Time", "AI0(℃)", "AI1()", "AI2(℃)", "AI3(℃)", "AI4(℃)", "AI5(℃)", "AI6(℃)"}));
  Acquire(page);
  EXPECT_EQ(Text(page, kFirstValue + 1), QStringLiteral("40000"));
  EXPECT_EQ(Text(page, kFirstUnit + 1), QString());
}

// The axis record (linear mapping: posted; direct mode: the panel's Y range, nothing posted).
TEST_F(RtdPages, WaveAxisFollowsModeTypesAndRanges) {
  struct Case {
    const char* name;
    int mode;
    bool allRaw;
    int32_t otherRange;  // channel 3's range
    SWaveRange record;
  };
  // One range in degrees gives 600 and -200. Raw codes in direct mode are tenths with a margin of
  // 10: 600 * 10 + 10 = 6010 and -200 * 10 - 10 = -2010. Channel 3 at code 33 makes the ranges
  // mixed, which clears both code fields and gives 6510.
  const Case cases[] = {
      {"linear, one range", 0, false, 32, {0, 32, int32_t(kCodeN), 600, -200}},
      {"direct, engineering", 1, false, 32, {0, 32, int32_t(kCodeN), 600, -200}},
      {"direct, all raw", 1, true, 32, {1, 32, int32_t(kCodeN), 6010, -2010}},
      {"direct, mixed ranges", 1, false, 33, {1, 0, 0, 6510, -2010}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Mode and channel 3's range go to the module first; the page opened next works out its axis
    // from what it reads.
    SetMode(rtd::kN, c.mode);
    SetValue(rtd::kN, qmrmap::bAiRange, 3, uint32_t(c.otherRange));
    auto* page = Open(kCodeN, rtd::kN);
    ASSERT_NE(page, nullptr);
    if (c.allRaw) Format(page, kShowRaw, kChannels);
    const SWaveRange r = page->WaveAxisRecord();
    EXPECT_EQ(r.nMode, c.record.nMode);
    EXPECT_EQ(r.nReserved1, c.record.nReserved1);
    EXPECT_EQ(r.nReserved2, c.record.nReserved2);
    EXPECT_EQ(r.fMax, c.record.fMax);
    EXPECT_EQ(r.fMin, c.record.fMin);
    // Direct mode has already set the axis when the page is open, so it can be compared at once.
    // In linear mode the record is posted and reaches the panel later, hence the wait for its
    // range code 32.
    if (c.mode) {
      EXPECT_EQ(page->WaveForm()->AxisY()->max(), c.record.fMax);
      EXPECT_EQ(page->WaveForm()->AxisY()->min(), c.record.fMin);
    } else {
      EXPECT_TRUE(kiv::test::waitUntil([&] { return page->WaveForm()->RangeRecord().nReserved1 == 32; }));
    }
    ClosePage(page);
  }
  // Linear mapping with mixed ranges keeps the record and only switches to raw codes.
  SetMode(rtd::kN, 0);
  auto* page = Open(kCodeN, rtd::kN);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->WaveAxisRecord().nMode, kShowRaw);
}

TEST_F(RtdPages, EnableAllFollowsTheSumOfTheEnables) {
  auto* page = Open(kCodeN, rtd::kN);
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(Checked(page, 1398));
  ASSERT_TRUE(kiv::test::click(page, eight_ids::kFirstEnable + 3));
  EXPECT_EQ(Value(rtd::kN, qmrmap::bAiEnable, 3), 0u);
  EXPECT_FALSE(Checked(page, 1398));
  // Six channel columns are left, since the disabled channel is dropped from the header.
  EXPECT_EQ(page->CsvHeader().count(QStringLiteral("AI")), 6);
  ASSERT_TRUE(kiv::test::click(page, eight_ids::kFirstEnable + 3));
  EXPECT_TRUE(Checked(page, 1398));
  // With all seven on again the box is checked, so this click means all off.
  ASSERT_TRUE(kiv::test::click(page, 1398));  // all off
  for (int ch = 0; ch < kChannels; ++ch) {
    EXPECT_EQ(Value(rtd::kN, qmrmap::bAiEnable, ch), 0u);
    EXPECT_FALSE(Checked(page, eight_ids::kFirstEnable + ch));
  }
  // A refused single enable puts its box back.
  Refuse(rtd::kN, true);
  // The box is off after the click on "all", so this asks for on. The module refuses and the box
  // must return to off.
  ASSERT_TRUE(kiv::test::click(page, eight_ids::kFirstEnable + 2));
  EXPECT_FALSE(Checked(page, eight_ids::kFirstEnable + 2));
  EXPECT_EQ(LogTexts().last(), QStringLiteral("改变通道AI使能状态失败"));
}

TEST_F(RtdPages, CopyButtonsOfTheNamedCallPageWriteEveryChannel) {
  auto* page = Open(kCode3850, rtd::k3850);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(kiv::test::click(page, eight_ids::kFirstEnable));  // AI0 off
  // Carries AI0's state, just switched off, to every channel. The modules start enabled, so seven
  // zeros can't be left over from before.
  ASSERT_TRUE(kiv::test::click(page, 2295));
  for (int ch = 0; ch < kChannels; ++ch) EXPECT_EQ(Value(rtd::k3850, qmrmap::bAiEnable, ch), 0u) << ch;
  // Entry 4 stands for code 36. It is written to channel 0 by the choice and to the rest by the
  // copy button, after which the other combos must follow.
  ASSERT_TRUE(kiv::test::choose(page, eight_ids::kFirstRange, 4));  // Pt100 0..600
  EXPECT_EQ(Value(rtd::k3850, qmrmap::bAiRange, 0), 36u);
  ASSERT_TRUE(kiv::test::click(page, 2288));
  for (int ch = 0; ch < kChannels; ++ch) EXPECT_EQ(Value(rtd::k3850, qmrmap::bAiRange, ch), 36u) << ch;
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, eight_ids::kFirstRange + 6)), 4);
  EXPECT_EQ(kiv::comboItem(page, eight_ids::kFirstRange)->count(), 10);
}

// A channel box of the named-call page writes all seven enables from the page's: a channel the
// module switched off behind the page's back is switched on again with the click.
TEST_F(RtdPages, AChannelBoxOfTheNamedCallPageWritesEverySevenEnables) {
  auto* page = Open(kCode3850, rtd::k3850);
  ASSERT_NE(page, nullptr);
  // Done after the page has read its parameters, so the page still holds channel 5 as on. Writing
  // all seven from its own copy therefore turns 5 back to 1, and 2 becomes the one zero.
  SetValue(rtd::k3850, qmrmap::bAiEnable, 5, 0);
  ASSERT_TRUE(kiv::test::click(page, eight_ids::kFirstEnable + 2));  // AI2 off
  for (int ch = 0; ch < kChannels; ++ch) EXPECT_EQ(Value(rtd::k3850, qmrmap::bAiEnable, ch), ch == 2 ? 0u : 1u) << ch;
}

TEST_F(RtdPages, RangeListsAndWritesOfTheRegisterPages) {
  // H: eleven entries, boxes never usable; "follow AI0" writes all seven.
  SetValue(rtd::kH, qmrmap::bAiRange, 0, 49);
  auto* h = Open(kCodeH, rtd::kH);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(kiv::comboItem(h, eight_ids::kFirstRange)->count(), 11);
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(h, eight_ids::kFirstRange)), 10);
  for (int ch = 0; ch < kChannels; ++ch) EXPECT_FALSE(kiv::isItemEnabled(h, eight_ids::kFirstRange + ch));
  ASSERT_TRUE(kiv::test::click(h, 2217));
  for (int ch = 0; ch < kChannels; ++ch) EXPECT_EQ(Value(rtd::kH, qmrmap::bAiRange, ch), 49u) << ch;
  // Stopping an acquisition gives controls back to the user. The range boxes of this page must
  // stay locked even then.
  Acquire(h, 1);
  for (int ch = 0; ch < kChannels; ++ch) EXPECT_FALSE(kiv::isItemEnabled(h, eight_ids::kFirstRange + ch));
  // N: ten entries, code 49 selects nothing; a single write sets only its channel.
  SetValue(rtd::kN, qmrmap::bAiRange, 2, 49);
  auto* n = Open(kCodeN, rtd::kN);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(kiv::comboItem(n, eight_ids::kFirstRange)->count(), 10);
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(n, eight_ids::kFirstRange + 2)), -1);
  // The combo can't show the code, but the page must keep it and not replace it by a default.
  EXPECT_EQ(n->m_Ranges[2].ValueOr(-1), 49);
  // Entry 1 writes code 33, whose maximum of 100 the page takes over. Channels 3 and 5 are checked
  // as neighbours to show that the write covers one channel.
  ASSERT_TRUE(kiv::test::choose(n, eight_ids::kFirstRange + 4, 1));
  EXPECT_EQ(Value(rtd::kN, qmrmap::bAiRange, 4), 33u);
  EXPECT_EQ(Value(rtd::kN, qmrmap::bAiRange, 3), 32u);
  EXPECT_EQ(Value(rtd::kN, qmrmap::bAiRange, 5), 32u);
  EXPECT_EQ(n->m_fMax[4], 100);
  Refuse(rtd::kN, true);
  // Refused, so the combo has to go back from entry 0 to entry 1, the range the module still has.
  ASSERT_TRUE(kiv::test::choose(n, eight_ids::kFirstRange + 4, 0));
  EXPECT_EQ(LogTexts().last(), QStringLiteral("设置AI量程失败"));
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(n, eight_ids::kFirstRange + 4)), 1);
}

TEST_F(RtdPages, ConversionModeIsWrittenOrPutBack) {
  auto* page = Open(kCodeN, rtd::kN);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(kiv::test::choose(page, eight_ids::kConvertMode, 1));
  EXPECT_EQ(Scalar(rtd::kN, qmrmap::sAiTransformMode), 1u);
  EXPECT_EQ(page->m_ConvertMode.ValueOr(-1), 1);
  EXPECT_EQ(page->WaveForm()->AxisY()->max(), 600);  // direct, engineering: degrees
  WithModule(rtd::kN, [](sim::SimModule& m, sim::CallModule&) {
    // Makes the write of the mode fail while the module otherwise answers, so the page must
    // restore the combo from the mode it already holds.
    m.attach(std::make_unique<kiv::test::FailWritesAt>(135, 1));
    return 0;
  });
  ASSERT_TRUE(kiv::test::choose(page, eight_ids::kConvertMode, 0));
  EXPECT_EQ(LogTexts().last(), QStringLiteral("设置数据转换方式失败"));
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, eight_ids::kConvertMode)), 1);
  EXPECT_EQ(Scalar(rtd::kN, qmrmap::sAiTransformMode), 1u);
}

TEST_F(RtdPages, VariantsCarryTheirModelTextEverywhere) {
  struct Case {
    uint32_t code;
    int address;
    const char* model;
    const char* caption;
  };
  const Case cases[] = {{kCodeM, rtd::kMS, "QMR-3850MS", "QMR-3850MS (7路热电阻输入)"},
                        {kCodeN, rtd::kNS, "QMR-3850NS", "QMR-3850NS（8路模拟量采集）"},
                        {kCodeM, rtd::kM, "QMR-3850M", "QMR-3850M (7路热电阻输入)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    // Leaves just this page's rows, because the loop below expects each of them to carry this
    // case's model.
    m_log.Clear();
    auto* page = Open(c.code, c.address);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Text(page, eight_ids::kCaption), QString::fromUtf8(c.caption));
    const QString model = QString::fromUtf8(c.model);
    EXPECT_TRUE(page->Recorder()->GetPath(CSaveFile::kSingle).contains(model))
        << page->Recorder()->GetPath(CSaveFile::kSingle).toStdString();
    EXPECT_EQ(page->WaveForm()->m_strModelText, model);
    const auto rows = m_log.Rows();
    // A copy of the rows. The check for empty matters, as the loop would pass without comparing
    // anything.
    ASSERT_FALSE(rows.empty());
    for (const auto& row : rows) EXPECT_EQ(row.model, model) << row.text.toStdString();
    ClosePage(page);
  }
}

// Adds the file dialogs. The path is queued in m_boxes before the click because the dialog is
// answered while the click is handled.
class RtdConfig : public RtdPages {
 protected:
  QString Export(CEightChannelAIPage* page) {
    const QString path = m_dir.filePath(QStringLiteral("rtd.ini"));
    m_boxes.answerPath(path);
    EXPECT_TRUE(kiv::test::click(page, eight_ids::kExport));
    return path;
  }
  void Import(CEightChannelAIPage* page, const QString& path) {
    m_boxes.answerPath(path);
    ASSERT_TRUE(kiv::test::click(page, eight_ids::kImport));
  }
};

TEST_F(RtdConfig, ExportImportRoundTripAndAnotherModelsFile) {
  auto* page = Open(kCode3850, rtd::k3850);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(kiv::test::choose(page, eight_ids::kFirstRange + 1, 5));  // Cu50
  ASSERT_TRUE(kiv::test::click(page, eight_ids::kFirstEnable + 6));     // AI6 off
  Format(page, kShowRaw, 2);
  const QString path = Export(page);
  EXPECT_EQ(LogTexts().last(), QStringLiteral("导出配置文件成功"));
  // The file is written in code page 936 and has to be decoded before it is searched. If it can't
  // be opened the text is empty and the check for the count key fails.
  const QString text = kiv::codepage::fromCp936([&] {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }());
  EXPECT_TRUE(text.contains(QStringLiteral("AIChannelCount=7"))) << text.toStdString();
  // Undoes all three changes: range, enable and display type. Otherwise the import would find
  // everything in place and the checks after it would pass without it.
  ASSERT_TRUE(kiv::test::choose(page, eight_ids::kFirstRange + 1, 0));
  ASSERT_TRUE(kiv::test::click(page, eight_ids::kFirstEnable + 6));
  ASSERT_TRUE(kiv::test::click(page, eight_ids::kRestoreDisplay));
  Import(page, path);
  EXPECT_EQ(LogTexts().last(), QStringLiteral("导入配置文件成功"));
  EXPECT_EQ(Value(rtd::k3850, qmrmap::bAiRange, 1), 64u);
  EXPECT_EQ(Value(rtd::k3850, qmrmap::bAiEnable, 6), 0u);
  EXPECT_FALSE(Checked(page, eight_ids::kFirstEnable + 6));
  EXPECT_EQ(page->m_nShowType[2], kShowRaw);
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, eight_ids::kFirstRange + 1)), 5);
  // The same file on another model's page has no section for it.
  auto* other = Open(kCodeN, rtd::kN);
  ASSERT_NE(other, nullptr);
  Import(other, path);
  EXPECT_EQ(LogTexts().last(), QStringLiteral("导入配置文件失败"));
  EXPECT_EQ(LogCount(QStringLiteral("导入配置文件失败")), 1);
  // The file holds code 64 for channel 1, so 32 shows that nothing was taken from the other
  // model's section.
  EXPECT_EQ(Value(rtd::kN, qmrmap::bAiRange, 1), 32u);
}

TEST_F(RtdConfig, RefusedImportShowsItsBoxesAndLogsNoSuccess) {
  auto* page = Open(kCodeN, rtd::kN);
  ASSERT_NE(page, nullptr);
  Format(page, kShowRaw, 0);
  const QString path = Export(page);
  // Puts channel 0 back from raw, so the display type found at the end must come from the import.
  ASSERT_TRUE(kiv::test::click(page, eight_ids::kRestoreDisplay));
  Refuse(rtd::kN, true);
  Import(page, path);
  // Enables and ranges are tried independently: the refusal of the first doesn't keep the second
  // from being written, and each gives its own box and log row.
  EXPECT_EQ(m_boxes.messages(), (QStringList{QStringLiteral("导入AI使能参数失败"), QStringLiteral("导入AI量程参数失败")}));
  EXPECT_FALSE(LogTexts().contains(QStringLiteral("导入配置文件成功")));
  EXPECT_EQ(LogTexts().mid(LogTexts().size() - 2),
            (QStringList{QStringLiteral("导入AI使能参数失败"), QStringLiteral("导入AI量程参数失败")}));
  EXPECT_EQ(page->m_nShowType[0], kShowRaw);  // the display types are the page's own: applied
}

// A file whose count differs sets only the channels it and the page both have.
TEST_F(RtdConfig, ImportedChannelCountIsClampedToThePage) {
  auto* page = Open(kCodeN, rtd::kN);
  ASSERT_NE(page, nullptr);
  for (int count : {3, 9}) {
    SCOPED_TRACE(count);
    SAIModuleConfig cfg;
    cfg.strModel = QStringLiteral("QMR-3850N");
    cfg.nChannelCount = count;
    // Fills count channels, for 9 also two that the page doesn't have, to see that they do no
    // harm.
    for (int ch = 0; ch < count; ++ch) {
      cfg.byEnable[ch] = 1;
      cfg.nRange[ch] = 35;
    }
    const QString path = m_dir.filePath(QStringLiteral("count%1.ini").arg(count));
    ASSERT_EQ(WriteAIModuleConfigIni(path, cfg), 1);
    for (int ch = 0; ch < kChannels; ++ch) SetValue(rtd::kN, qmrmap::bAiRange, ch, 32);
    // The same page serves both passes. Its own copy of the ranges must go back to 32 together
    // with the module's, or the second import would start from the 35s of the first.
    for (int ch = 0; ch < kChannels; ++ch) page->m_Ranges[size_t(ch)] = kiv::ReadOf(int32_t(32));
    Import(page, path);
    // A count past the page's is a refused key: its row, and no success told.
    if (count <= kChannels) EXPECT_EQ(LogTexts().last(), QStringLiteral("导入配置文件成功"));
    else EXPECT_TRUE(LogTexts().last().contains(QStringLiteral("AIChannelCount=%1").arg(count)));
    // The log isn't cleared between the passes. The first adds one success row and the second must
    // add none, so the count is 1 both times.
    EXPECT_EQ(LogCount(QStringLiteral("导入配置文件成功")), 1);
    for (int ch = 0; ch < kChannels; ++ch)
      EXPECT_EQ(Value(rtd::kN, qmrmap::bAiRange, ch), ch < count ? 35u : 32u) << ch;
  }
}

// Built on EightChannel and not on RtdPages, so it uses the demo modules and the common Open
// instead of the six modules above.
class RtdDemoBus : public EightChannel {
 protected:
  RtdDemoBus() { m_demoBus = true; }
};

TEST_F(RtdDemoBus, EveryPageAcquiresFromItsModuleAndIsSaved) {
  struct Shown {
    uint32_t code;
    int address;
    const char* name;
    int openChannel;  // the module's broken sensor, or -1
  };
  // The module at 211 is an MS: the page opened with M's code has to take its name from the
  // module's identity.
  const Shown pages[] = {{kCode3850, 210, "QMR-3850", 5}, {kCodeM, 211, "QMR-3850MS", -1}, {kCodeN, 212, "QMR-3850N", 2}};
  for (const Shown& s : pages) {
    SCOPED_TRACE(s.name);
    auto* page = Open(s.code, s.address);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->m_strModel, QString::fromUtf8(s.name));
    // Gives the page its full size before it is shown, since it is saved as a picture below.
    page->resize(page->sizeHint());
    page->show();
    kiv::setItemText(page, eight_ids::kInterval, QStringLiteral("50"));
    ASSERT_TRUE(kiv::test::click(page, page->ModelRow().ids.start));
    EXPECT_TRUE(kiv::test::waitUntil([&] { return page->ReadingsShown() >= 4; }));
    ASSERT_TRUE(kiv::test::click(page, page->ModelRow().ids.stop));
    kiv::test::processEvents();
    if (s.openChannel >= 0) {
      // Taken from the id list, because channel 5 lies outside the consecutive value edits.
      EXPECT_EQ(Text(page, page->ModelRow().ids.valueIds[size_t(s.openChannel)]), QStringLiteral("8888.88"));
    }
    EXPECT_FALSE(Text(page, kFirstValue).isEmpty());
    EXPECT_TRUE(kiv::test::grabToPng(page, kiv::test::screenFile(QStringLiteral("demo_%1.png").arg(s.name))));
  }
  // Over all three pages no reading may have failed and no message box may have appeared. The
  // collected log is printed to show which row was in the way.
  EXPECT_EQ(LogCount(QStringLiteral("AI数据读取失败!")), 0) << LogTexts().join('|').toStdString();
  EXPECT_EQ(m_boxes.count(), 0);
}

}  // namespace
