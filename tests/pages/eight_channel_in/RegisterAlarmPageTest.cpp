// The QMR-3874 page on the module's registers and its alarm-settings dialog.
#include "core/DataUnit.h"
#include "pages/family_bases/AIModuleConfig.h"
#include "tests/pages/eight_channel_in/EightChannelInFixture.h"
#include "tests/support/FailWritesAt.h"

#include <QComboBox>
#include <QTemporaryDir>

#include <set>

using namespace eightin;
using namespace qmrmap;
using kiv::PictureState;
namespace hai = kiv::history_ai;

namespace {

const hai::SHistoryIds& Ids() { return hai::kEightChannelIds; }
const hai::SAlarmDialogIds& DlgIds() { return hai::kEightChannelAlarmDialogIds; }

TEST(RegisterAlarmConversion, ScaleAndTextOfACodeByRangeAndDisplayType) {
  EXPECT_FLOAT_EQ(hai::ScaleCodeToRange(65535, 0, 1500), 1500.0f);
  EXPECT_FLOAT_EQ(hai::ScaleCodeToRange(0, -1500, 1500), -1500.0f);
  // 10 * 32768 / 65535 - 5 without the rounding of single precision in between.
  EXPECT_NEAR(hai::ScaleCodeToRange(32768, -5, 5), 0.0000763, 0.0000001);
  struct Case {
    int32_t range;
    int showType;
    int32_t code;
    const char* text;
  };
  const Case cases[] = {
      {0x75, 0, 32768, "750.0"}, {0x0B, 0, 65535, "20.0000"}, {0x73, 0, 1, "0.00"},
      {0x79, 0, 0, "-1500.0"},   {0x33, 0, 65535, "50.000"},  {0x86, 1, 65535, "65535"},
      {0x01, 0, 65535, ""},  // no such range: value 0, no text
  };
  const hai::SHistoryAIModel& m = kRegisters.row->history;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.range << " type " << c.showType << " code " << std::dec << c.code);
    QString text;
    hai::ConvertCode(m, kRegisters.code, {.range = c.range, .showType = c.showType}, c.code, text);
    EXPECT_EQ(text, QString::fromUtf8(c.text));
  }
  // Every code is in one list only: a combo offers exactly the list of its code.
  std::set<int32_t> codes;
  for (const hai::SHistoryRange& r : m.ranges) EXPECT_TRUE(codes.insert(r.code).second) << r.code;
}

TEST_F(EightChannelIn, RegisterPageOfASilentModuleLogsEachReadAndShowsNothingItDidNotRead) {
  SetSilent(kRegisters.address, true);
  auto* p = MakePage<CAlarmAIPage>(kRegisters.code, kRegisters.address);
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return LogCount(QStringLiteral("结束界面初始化......")) == 1; }));
  EXPECT_EQ(LogTexts(), (QStringList{"进行界面参数初始化......", "获取安全通信时间失败", "获取AI量程状态失败",
                                     "获取AI通道使能状态失败！", "获取AI上限报警状态失败", "获取AI下限报警状态失败",
                                     "获取AI上限报警模式失败", "获取AI下限报警模式失败", "结束界面初始化......"}));
  // Nothing read is shown: no safe time, no range, enables neither on nor off, no unit.
  EXPECT_EQ(Text(p, ids::kSafeTime), "");
  for (int ch = 0; ch < 8; ++ch) {
    SCOPED_TRACE(ch);
    EXPECT_EQ(kiv::isChecked(p, Ids().enable[size_t(ch)]), kiv::BST_INDETERMINATE);
    EXPECT_EQ(kiv::comboSelection(kiv::comboItem(p, Ids().range[size_t(ch)])), -1);
    EXPECT_EQ(Text(p, Ids().unit[size_t(ch)]), "");
  }
  // Start reads them again once the module answers, before it acquires.
  SetSilent(kRegisters.address, false);
  p->show();
  StartAndTake(p, 1);
  EXPECT_EQ(Text(p, ids::kSafeTime), QString::number(Scalar(kRegisters.address, qmrmap::sSafeTime)));
  EXPECT_NE(kiv::comboSelection(kiv::comboItem(p, Ids().range[0])), -1);
  EXPECT_NE(kiv::isChecked(p, Ids().enable[0]), kiv::BST_INDETERMINATE);
  ASSERT_TRUE(kiv::test::click(p, ids::kStop));
}

TEST_F(EightChannelIn, RegisterPageOffersEachChannelTheListOfItsRangeAndCopiesPositions) {
  // Channels 0..5 in the 1500 mA list, 6 in the single 35 V AC entry, 7 in the 20 mA list.
  SetBlock(kRegisters.address, bAiRange, {0x75, 0x75, 0x75, 0x75, 0x75, 0x75, 0x32, 0x0B});
  CAlarmAIPage* p = Open(kRegisters);
  ASSERT_EQ(p->ControlState(), 1);
  const int counts[] = {3, 3, 3, 3, 3, 3, 1, 4};
  for (int ch = 0; ch < 8; ++ch) EXPECT_EQ(kiv::comboItem(p, Ids().range[size_t(ch)])->count(), counts[ch]) << ch;
  EXPECT_EQ(Text(p, Ids().unit[7]), "mA");
  // One channel: the entry of its list, at holding 136 + channel.
  ASSERT_TRUE(kiv::test::choose(p, Ids().range[7], 3));
  EXPECT_EQ(Value(kRegisters.address, bAiRange, 7), 0x80u);
  // The copy-down: position 1 of each channel's own list; the one-entry list keeps its code.
  ASSERT_TRUE(kiv::test::choose(p, Ids().range[0], 1));
  ASSERT_TRUE(kiv::test::click(p, ids::kRangeCopy));
  const uint32_t copied[] = {0x78, 0x78, 0x78, 0x78, 0x78, 0x78, 0x32, 0x0C};
  for (int ch = 0; ch < 8; ++ch) {
    EXPECT_EQ(Value(kRegisters.address, bAiRange, ch), copied[ch]) << ch;
    EXPECT_EQ(kiv::comboItem(p, Ids().range[size_t(ch)])->currentData().toInt(), int(copied[ch])) << ch;
  }
  // Refused: logged, the combo goes back to the module's range.
  Refuse(kRegisters.address, true);
  ASSERT_TRUE(kiv::test::choose(p, Ids().range[1], 2));
  EXPECT_EQ(LogCount(QStringLiteral("设置AI量程失败！")), 1);
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(p, Ids().range[1])), 1);
  ASSERT_TRUE(kiv::test::click(p, ids::kRangeCopy));
  EXPECT_EQ(LogCount(QStringLiteral("修改AI量程失败！")), 1);
}

TEST_F(EightChannelIn, RegisterPageShowsValuesHistoriesAndLampsFromItsRegisters) {
  // Latched alarms keep the states set here (the values stay inside the module's limits).
  SetBlock(kRegisters.address, bAiEnable, {1, 1, 1, 1, 1, 1, 1, 0});
  SetBlock(kRegisters.address, bAiAlmModeHi, {1, 0, 1, 1, 0, 0, 0, 1});
  SetBlock(kRegisters.address, bAiAlmStatHi, {1, 1, 0, 1, 0, 0, 0, 1});
  CAlarmAIPage* p = Open(kRegisters);
  p->show();
  HoldRaw(kRegisters.address, 0, 32768);
  StartAndTake(p, 3);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return Text(p, Ids().value[0]) == "750.0" && !Text(p, Ids().histMax[0]).isEmpty(); }));
  EXPECT_EQ(Text(p, Ids().value[7]), "");  // disabled
  const auto& hi = hai::kEightChannelAlarmIds.hiLamp;
  // Raised and on: red; mode 0: grey; quiet and on: green; on but the channel disabled: grey.
  const PictureState shown[] = {PictureState::On, PictureState::Unknown, PictureState::Off, PictureState::On};
  for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(Lamp(p, hi[size_t(ch)]), shown[ch]) << ch;
  EXPECT_EQ(Lamp(p, hi[7]), PictureState::Unknown);
  // A clear is its coil written 0, usable while running: the lamp turns green.
  ASSERT_TRUE(kiv::test::click(p, hai::kEightChannelAlarmIds.clearHi[3]));
  EXPECT_EQ(Value(kRegisters.address, bAiAlmStatHi, 3), 0u);
  EXPECT_EQ(Lamp(p, hi[3]), PictureState::Off);
  ASSERT_TRUE(kiv::test::click(p, ids::kStop));
  // A refused clear is logged, not boxed.
  Refuse(kRegisters.address, true);
  ASSERT_TRUE(kiv::test::click(p, hai::kEightChannelAlarmIds.clearLo[2]));
  EXPECT_EQ(LogCount(QStringLiteral("清除设备AI下限报警状态失败")), 1);
  EXPECT_TRUE(m_boxes.messages().isEmpty());
}

TEST_F(EightChannelIn, RegisterPageResetsWriteTheChannelCoilsOnlyAndARefusedReadBackEmptiesTheEdits) {
  ExpectRegisterResets(kRegisters.code, kRegisters.address, false);
}

TEST_F(EightChannelIn, RegisterPageSafeTimeIsCheckedThenWrittenAndReadAtItsRegister) {
  CAlarmAIPage* p = Open(kRegisters);
  SetScalar(kRegisters.address, sSafeTime, 99);
  struct Case {
    const char* text;
    uint32_t stored;
    bool box;
  };
  const Case cases[] = {{"70000", 99, true}, {"abc", 99, true}, {"3", 3, false}, {"0", 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    m_boxes.clear();
    kiv::setItemText(p, ids::kSafeTime, QString::fromUtf8(c.text));
    ASSERT_TRUE(kiv::test::click(p, ids::kSetSafeTime));
    EXPECT_EQ(m_boxes.messages(), c.box ? QStringList{"请输入0~65535范围内的整数"} : QStringList{});
    EXPECT_EQ(Scalar(kRegisters.address, sSafeTime), c.stored);
  }
}

class RegisterImport : public EightChannelIn {
 protected:
  // A settings file of the QMR-3874: the channels of `mask` enabled, one range, alarm values.
  QString File(const QString& name, uint32_t mask, int32_t range) {
    SAIModuleConfig cfg;
    cfg.strModel = QStringLiteral("QMR-3874");
    cfg.nChannelCount = 8;
    for (int ch = 0; ch < 8; ++ch) {
      cfg.byEnable[ch] = (mask >> ch) & 1;
      cfg.nRange[ch] = range;
      cfg.nUpAlarmMode[ch] = 1;
      cfg.nUpAlarmVal[ch] = 60000;
      cfg.nDownAlarmVal[ch] = 1000;
    }
    const QString path = m_dir.filePath(name);
    EXPECT_TRUE(WriteAIModuleConfigIni(path, cfg));
    return path;
  }
  QTemporaryDir m_dir;
};

TEST_F(RegisterImport, TheEnableBitsGoFirstAndARefusalStopsTheImportWithNothingApplied) {
  CAlarmAIPage* p = Open(kRegisters);
  // Taken: holding 220 = 5 (channels 0 and 2), then ranges, modes and values; the page refilled.
  m_boxes.answerPath(File(QStringLiteral("a.ini"), 0x05, 0x0B));
  ASSERT_TRUE(kiv::test::click(p, aid::kImport));
  EXPECT_EQ(LogTexts().last(), "导入配置文件成功");
  uint32_t mask = 0;
  for (int ch = 0; ch < 8; ++ch) mask |= Value(kRegisters.address, bAiEnable, ch) << ch;
  EXPECT_EQ(mask, 5u);
  for (int ch = 0; ch < 8; ++ch) {
    SCOPED_TRACE(ch);
    EXPECT_EQ(Value(kRegisters.address, bAiRange, ch), 0x0Bu);
    EXPECT_EQ(Value(kRegisters.address, bAiAlmModeHi, ch), 1u);
    EXPECT_EQ(Value(kRegisters.address, bAiAlmValHi, ch), 60000u);
    EXPECT_EQ(Value(kRegisters.address, bAiAlmValLow, ch), 1000u);
  }
  EXPECT_EQ(p->ControlState(), 1);
  EXPECT_FALSE(Checked(p, Ids().enable[1]));
  EXPECT_EQ(kiv::comboItem(p, Ids().range[0])->count(), 4);
  EXPECT_EQ(Text(p, Ids().unit[0]), "mA");
  // Refused enables: logged, nothing else written, the page keeps what the module has.
  WithModule(kRegisters.address, [](sim::SimModule& m, sim::CallModule&) {
    m.attach(std::make_unique<kiv::test::FailWritesAt>(220, 1));
    return 0;
  });
  m_boxes.answerPath(File(QStringLiteral("b.ini"), 0xFF, 0x75));
  ASSERT_TRUE(kiv::test::click(p, aid::kImport));
  EXPECT_EQ(LogTexts().last(), "设置通道AI使能状态失败");
  EXPECT_EQ(LogCount(QStringLiteral("导入配置文件成功")), 1);
  EXPECT_EQ(p->m_Enables.ValueOr({}), (std::vector<int32_t>{1, 0, 1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(p->RangeCodes(), std::vector<int32_t>(8, 0x0B));
  EXPECT_EQ(Value(kRegisters.address, bAiRange, 0), 0x0Bu);
  EXPECT_FALSE(Checked(p, Ids().enable[1]));
}

// The dialog of the page, refreshed and shown by "报警设置", its first read shown.
class RegisterAlarmDialog : public EightChannelIn {
 protected:
  CAlarmSettingsDlg* Show(CAlarmAIPage* p) {
    CAlarmSettingsDlg* d = p->AlarmDialog();
    EXPECT_NE(d, nullptr);
    if (!d) return nullptr;
    const int before = d->ReadsShown();
    EXPECT_TRUE(kiv::test::click(p, aid::kAlarmSettings));
    EXPECT_TRUE(kiv::test::waitUntil([&] { return d->ReadsShown() > before; }));
    EXPECT_TRUE(d->isVisible());
    return d;
  }
};

TEST_F(RegisterAlarmDialog, ValuesAreCodesOverTheChannelsScaleAndAnEntryOffItIsRefused) {
  SetBlock(kRegisters.address, bAiRange, {0x75, 0x75, 0x75, 0x75, 0x75, 0x75, 0x75, 0x33});
  SetBlock(kRegisters.address, bAiAlmValHi, {65535, 0, 0, 0, 0, 0, 0, 0});
  SetBlock(kRegisters.address, bAiAlmValLow, {0, 0, 0, 0, 0, 0, 0, 0});
  CAlarmAIPage* p = Open(kRegisters);
  SChannelFormat custom{.nFormat = 2, .nChannel = 1, .strUnit = QStringLiteral("kPa"), .dMax = 10, .dMin = -10};
  p->OnFormatChanged(&custom, 0);
  CAlarmSettingsDlg* d = Show(p);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(Text(d, DlgIds().range[0]), "0 ～ 1500mA");
  EXPECT_EQ(Text(d, DlgIds().custom[1]), "-10.00 ~ 10.00");
  EXPECT_EQ(Text(d, DlgIds().hiValue[0]), "1500.00");
  EXPECT_EQ(Text(d, DlgIds().loValue[1]), "-10.00");
  struct Case {
    int ch;
    const char* text;
    int32_t code;       // written to the lower value register; -1: refused
    const char* box;
  };
  const Case cases[] = {
      {0, "750", 32767, nullptr},    {1, "10", 65535, nullptr},  {1, "-10", 0, nullptr},
      {0, "2000", -1, "请输入0~1500范围内的数值"}, {0, "-1", -1, "请输入0~1500范围内的数值"},
      {0, "abc", -1, "请输入0~1500范围内的数值"},  {1, "10.5", -1, "请输入-10~10范围内的数值"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ch << " " << c.text);
    m_boxes.clear();
    SetValue(kRegisters.address, bAiAlmValLow, c.ch, 4321);
    kiv::setItemText(d, DlgIds().loValue[size_t(c.ch)], QString::fromUtf8(c.text));
    kiv::setItemText(d, DlgIds().hiValue[size_t(c.ch)], QString::fromUtf8(c.text));
    ASSERT_TRUE(kiv::test::click(d, DlgIds().set[size_t(c.ch)]));
    EXPECT_EQ(Value(kRegisters.address, bAiAlmValLow, c.ch), c.code < 0 ? 4321u : uint32_t(c.code));
    if (c.code >= 0) {
      EXPECT_EQ(Value(kRegisters.address, bAiAlmValHi, c.ch), uint32_t(c.code));
    }
    const QStringList boxes = c.box ? QStringList{c.box, c.box} : QStringList{};
    EXPECT_EQ(m_boxes.messages(), boxes);
  }
  // Closing only hides it.
  d->close();
  EXPECT_FALSE(d->isVisible());
  EXPECT_EQ(p->AlarmDialog(), d);
}

TEST_F(RegisterAlarmDialog, ModesGoToTheirRegistersAndThePageAndApplyToAllCopiesChannelZero) {
  SetBlock(kRegisters.address, bAiRange, {0x0B, 0x0B, 0x0B, 0x0B, 0x75, 0x75, 0x75, 0x75});
  SetBlock(kRegisters.address, bAiAlmStatHi, {0, 0, 0, 1, 0, 0, 0, 0});
  CAlarmAIPage* p = Open(kRegisters);
  CAlarmSettingsDlg* d = Show(p);
  ASSERT_NE(d, nullptr);
  const auto& hiLamp = hai::kEightChannelAlarmIds.hiLamp;
  ASSERT_EQ(Lamp(p, hiLamp[3]), PictureState::Unknown);
  // Latched on AI3: holding 525 = 1; the page takes the mode, the lamp waits for the next states.
  ASSERT_TRUE(kiv::test::choose(d, DlgIds().hiMode[3], hai::kLatched));
  EXPECT_EQ(Value(kRegisters.address, bAiAlmModeHi, 3), 1u);
  EXPECT_EQ(CAlarmAIPage::ChannelEntry(p->m_HiAlarmMode, 3), 1);
  EXPECT_EQ(Lamp(p, hiLamp[3]), PictureState::Unknown);
  // Refused: a box, the list back to the module's mode, nothing stored.
  Refuse(kRegisters.address, true);
  ASSERT_TRUE(kiv::test::choose(d, DlgIds().loMode[3], hai::kRealTime));
  EXPECT_EQ(m_boxes.messages(), QStringList{"设置下限报警模式失败"});
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(d, DlgIds().loMode[3])), 0);
  Refuse(kRegisters.address, false);
  // Channel 0's lower 4 mA on 0..20 mA is 13107, written as that code to every channel's register.
  ASSERT_TRUE(kiv::test::choose(d, DlgIds().hiMode[0], hai::kRealTime));
  kiv::setItemText(d, DlgIds().loValue[0], QStringLiteral("4"));
  kiv::setItemText(d, DlgIds().hiValue[0], QStringLiteral("16"));
  ASSERT_TRUE(kiv::test::click(d, DlgIds().applyAll));
  for (int ch = 0; ch < 8; ++ch) {
    EXPECT_EQ(Value(kRegisters.address, bAiAlmValLow, ch), 13107u) << ch;
    EXPECT_EQ(Value(kRegisters.address, bAiAlmValHi, ch), 52428u) << ch;
    EXPECT_EQ(Value(kRegisters.address, bAiAlmModeHi, ch), 2u) << ch;
    EXPECT_EQ(Text(d, DlgIds().loValue[size_t(ch)]), "4") << ch;
  }
  EXPECT_EQ(p->m_HiAlarmMode.ValueOr({}), std::vector<int32_t>(8, 2));
}

}  // namespace
