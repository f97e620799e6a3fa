// The register-level voltage input pages' settings: enables, the alarm-settings dialog and the
// configuration file, on the module's registers.
#include "pages/family_bases/AIModuleConfig.h"
#include "pages/family_bases/CAlarmSettingsDlg.h"
#include "platform/Profile.h"
#include "tests/pages/alarm_voltage/AlarmVoltageFixture.h"
#include "tests/support/FailWritesAt.h"

#include <QComboBox>

using namespace alarmv;
using namespace qmrmap;
namespace hai = kiv::history_ai;

namespace {

// Checks that settings made on the page, in the alarm dialog or by a configuration file reach the
// module as the right requests in the right order, and that refused ones leave module and page in
// agreement. Tests preset registers, open a page, drain the request list, act, and then compare
// requests, stored registers, controls, log rows and message boxes. Message boxes and the import's
// file question go through m_boxes, which records the texts and supplies the path. Limits are
// typed in volts and stored as codes 0..65535 over the channel's range. The import tests share one
// settings file, built by their own fixture.
const hai::SHistoryIds& Ids() { return hai::kEightChannelIds; }
const hai::SAlarmDialogIds& DlgIds() { return hai::kEightChannelAlarmDialogIds; }
const hai::SAlarmIds& AlarmIds() { return hai::kEightChannelAlarmIds; }

// Modbus function codes: 6 writes one register, 15 a run of coils, 16 a run of registers. In an
// expected Request the third field is the value for code 6 but the count for 15 and 16, so what
// the latter two wrote is checked on the module's registers.
constexpr int kWriteSingle = 6, kForceCoils = 15, kWriteRegs = 16;

TEST_F(AlarmVoltage, AnEnableWritesItsMaskWithOneSingleRegisterThenReadsTheAveragingFlags) {
  CAlarmAIPage* p = Open(kV2);
  ASSERT_NE(p, nullptr);
  Requests();
  ASSERT_TRUE(kiv::test::click(p, Ids().enable[3]));
  // All eight channels start enabled, so clearing bit 3 of 0xFF gives 0xF7. The whole mask goes
  // out in one register; the eight averaging coils are then read back.
  EXPECT_EQ(Requests(), (std::vector<Request>{{kWriteSingle, 220, 0xF7}, {1, 1049, 8}}));
  EXPECT_EQ(Value(kV2.address, bAiEnable, 3), 0u);
  EXPECT_EQ(Text(p, Ids().unit[3]), "");
}

TEST_F(AlarmVoltage, AnEnableCopyDownReadsTheAveragingFlagsBackWhetherOrNotTheMaskWasTaken) {
  CAlarmAIPage* p = Open(kV2);
  ASSERT_NE(p, nullptr);
  // The order matters: the write fault attached in the second pass stays on the module, so the
  // accepted case has to run first.
  for (bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "refused" : "taken");
    if (refused)
      WithModule(kV2.address, [](sim::SimModule& m, sim::CallModule&) {
        m.attach(std::make_unique<kiv::test::FailWritesAt>(220, 1));
        return 0;
      });
    ClearLog();
    Requests();
    ASSERT_TRUE(kiv::test::click(p, hai::ids::kEnableCopy));
    // The same two requests are expected in both passes. Channel 0 is enabled, so copying it down
    // gives 0xFF, and a refused mask write must not skip the read of the averaging flags. Only the
    // log row tells the passes apart.
    EXPECT_EQ(Requests(), (std::vector<Request>{{kWriteSingle, 220, 0xFF}, {1, 1049, 8}}));
    EXPECT_EQ(LogTexts(), refused ? QStringList{"修改使能状态失败！"} : QStringList{});
  }
}

TEST_F(AlarmVoltage, TheDialogConvertsLimitsOverTheChannelsRangeAndWritesLowerThenUpper) {
  // Channel 2 is put on -50..50 V while the others use 0..50 V, so the same code or text means
  // something else there: code 0 reads "-50.00" on channel 2 and would read "0.00" on channel 0.
  SetBlock(kV2.address, bAiRange, {101, 101, 103, 101, 101, 101, 101, 101});
  SetBlock(kV2.address, bAiAlmValHi, {32768, 0, 0, 0, 0, 0, 0, 0});
  SetBlock(kV2.address, bAiAlmValLow, {0, 0, 0, 0, 0, 0, 0, 0});
  CAlarmAIPage* p = Open(kV2);
  ASSERT_NE(p, nullptr);
  CAlarmSettingsDlg* d = p->AlarmDialog();
  ASSERT_NE(d, nullptr);
  const int before = d->ReadsShown();
  ASSERT_TRUE(kiv::test::click(p, aid::kAlarmSettings));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return d->ReadsShown() > before; }));
  EXPECT_EQ(Text(d, DlgIds().range[0]), "0 ～ 50V");
  EXPECT_EQ(Text(d, DlgIds().hiValue[0]), "25.00");
  EXPECT_EQ(Text(d, DlgIds().loValue[2]), "-50.00");
  struct Case {
    int ch;
    const char* text;
    int32_t code;  // written to both limits; -1: refused, nothing sent
  };
  // Volts become codes by cutting off, not rounding: 25 of 50 V is 0.5 * 65535 = 32767.5, stored
  // as 32767. On channel 2 the text "0" lies in the middle of -50..50 V and gives 32767 too. -1
  // and 60 are outside their channels' ranges.
  const Case cases[] = {{0, "25.00", 32767}, {0, "50", 65535}, {0, "0", 0},
                        {2, "0", 32767},     {0, "-1", -1},    {2, "60", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ch << " " << c.text);
    m_boxes.clear();
    Requests();
    kiv::setItemText(d, DlgIds().loValue[size_t(c.ch)], QString::fromUtf8(c.text));
    kiv::setItemText(d, DlgIds().hiValue[size_t(c.ch)], QString::fromUtf8(c.text));
    ASSERT_TRUE(kiv::test::click(d, DlgIds().set[size_t(c.ch)]));
    if (c.code < 0) {
      EXPECT_TRUE(Requests().empty());
      // Both limits hold the same bad text, and each is refused with its own box, hence two
      // messages.
      EXPECT_EQ(m_boxes.messages().size(), 2);
      continue;
    }
    // The lower limit's register (424 and up) is written before the upper one's (359 and up), one
    // register each, so the neighbouring channels' limits are not touched.
    EXPECT_EQ(Requests(), (std::vector<Request>{{kWriteRegs, 424 + c.ch, 1}, {kWriteRegs, 359 + c.ch, 1}}));
    EXPECT_EQ(Value(kV2.address, bAiAlmValLow, c.ch), uint32_t(c.code));
    EXPECT_EQ(Value(kV2.address, bAiAlmValHi, c.ch), uint32_t(c.code));
    EXPECT_TRUE(m_boxes.messages().isEmpty());
  }
}

const hai::SAlarmAvgDialogIds& AvgIds() { return hai::kAlarmDialogAvgIds; }

TEST_F(AlarmVoltage, TheDialogReadsTheAveragesRegistersInTheModulesOrderUnderItsMembersCaption) {
  // The alarm modes are read with function 4, though other tests here write the same register
  // numbers with function 16. The channel limits are read with function 3 and the average's limits
  // with function 4 again.
  const std::vector<Request> reads = {{4, 522, 8}, {4, 587, 8}, {4, 655, 1}, {4, 656, 1},
                                      {3, 359, 8}, {3, 424, 8}, {4, 652, 1}, {4, 653, 1}};
  // One title per member, in the order of kMembers. The second member's title really is the plain
  // "Dialog", so this list must not be evened out.
  const char* const captions[] = {"报警设置", "Dialog", "报警设置"};
  for (int k = 0; k < 3; ++k) {
    const Member& m = kMembers[k];
    SCOPED_TRACE(m.model);
    SetBlock(m.address, bAiAvgEnable, {1, 1, 0, 0, 0, 0, 0, 0});
    SetScalar(m.address, sAiAvgAlmModeHi, 2);
    SetScalar(m.address, sAiAvgAlmModeLow, 1);
    SetScalar(m.address, sAiAvgAlmValHi, 32768);
    SetScalar(m.address, sAiAvgAlmValLow, 0);
    CAlarmAIPage* p = Open(m);
    ASSERT_NE(p, nullptr);
    Requests();
    CAlarmSettingsDlg* d = ShowAlarmDialog(p);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(Requests(), reads);
    EXPECT_EQ(d->windowTitle(), QString::fromUtf8(captions[k]));
    // The average over its channels' range (the member's first: 0..F), two decimals.
    EXPECT_EQ(Text(d, AvgIds().range), kiv::comboItem(p, Ids().range[0])->currentText());
    // The expected text is computed from the member's full scale; for 50 V it is 50 * 32768 /
    // 65535 = 25.0004, shown as "25.00".
    EXPECT_EQ(Text(d, AvgIds().hiValue), QString::asprintf("%0.2f", m.fullScale * 32768 / 65535.0));
    EXPECT_EQ(Text(d, AvgIds().loValue), "0.00");
    EXPECT_EQ(kiv::comboSelection(kiv::comboItem(d, AvgIds().hiMode)), 2);
    EXPECT_EQ(kiv::comboSelection(kiv::comboItem(d, AvgIds().loMode)), 1);
    EXPECT_EQ(p->m_AvgHiAlarmMode.ValueOr(-1), 2);
    EXPECT_TRUE(m_boxes.messages().isEmpty());
    d->close();
  }
}

TEST_F(AlarmVoltage, TheAveragesRowWritesItsRegistersAndARefusedModeStaysAsTheModuleKeepsIt) {
  SetBlock(kV2.address, bAiAvgEnable, {1, 1, 0, 0, 0, 0, 0, 0});
  CAlarmAIPage* p = Open(kV2);
  ASSERT_NE(p, nullptr);
  CAlarmSettingsDlg* d = ShowAlarmDialog(p);
  ASSERT_NE(d, nullptr);
  // Limits: the lower one first; an entry off the average's scale is refused, the other written.
  struct Case {
    const char* hi;
    const char* lo;
    std::vector<Request> requests;
    uint32_t hiCode, loCode;
    int boxes;
  };
  // The cases build on each other, since a refused entry leaves the code stored before it. 40 V
  // gives 0.8 * 65535 = 52428 and 10 V gives 13107. In the second case 60 is refused, so the upper
  // code stays 52428 while 50 is stored as 65535. The third case changes neither.
  const Case cases[] = {
      {"40", "10", {{kWriteRegs, 653, 1}, {kWriteRegs, 652, 1}}, 52428, 13107, 0},
      {"60", "50", {{kWriteRegs, 653, 1}}, 52428, 65535, 1},
      {"-1", "abc", {}, 52428, 65535, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hi << " " << c.lo);
    m_boxes.clear();
    Requests();
    kiv::setItemText(d, AvgIds().hiValue, QString::fromUtf8(c.hi));
    kiv::setItemText(d, AvgIds().loValue, QString::fromUtf8(c.lo));
    ASSERT_TRUE(kiv::test::click(d, AvgIds().set));
    EXPECT_EQ(Requests(), c.requests);
    EXPECT_EQ(Scalar(kV2.address, sAiAvgAlmValHi), c.hiCode);
    EXPECT_EQ(Scalar(kV2.address, sAiAvgAlmValLow), c.loCode);
    EXPECT_EQ(m_boxes.messages().size(), c.boxes);
    // A case without boxes has an empty message list, so the first message may be looked at only
    // when one is expected.
    if (c.boxes) {
      EXPECT_EQ(m_boxes.messages()[0], "请输入0~50范围内的数值");
    }
  }
  // A mode goes to its holding register and to the page.
  Requests();
  ASSERT_TRUE(kiv::test::choose(d, AvgIds().loMode, hai::kRealTime));
  EXPECT_EQ(Requests(), (std::vector<Request>{{kWriteRegs, 656, 1}}));
  EXPECT_EQ(Scalar(kV2.address, sAiAvgAlmModeLow), 2u);
  EXPECT_EQ(p->m_AvgLoAlarmMode.ValueOr(-1), 2);
  // Refused: the box names it, the list and the page keep the module's mode.
  Refuse(kV2.address, true);
  m_boxes.clear();
  ASSERT_TRUE(kiv::test::choose(d, AvgIds().loMode, hai::kNoAlarm));
  EXPECT_EQ(m_boxes.messages(), QStringList{"设置平均值下限报警模式失败"});
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(d, AvgIds().loMode)), 2);
  EXPECT_EQ(p->m_AvgLoAlarmMode.ValueOr(-1), 2);
}

TEST_F(AlarmVoltage, ApplyingChannel0WritesFourBlocksThenTheAveragesFourRegisters) {
  SetBlock(kV2.address, bAiAvgEnable, {1, 1, 0, 0, 0, 0, 0, 0});
  CAlarmAIPage* p = Open(kV2);
  ASSERT_NE(p, nullptr);
  CAlarmSettingsDlg* d = ShowAlarmDialog(p);
  ASSERT_NE(d, nullptr);
  // These four entries of channel 0 are the source for everything applied below. They differ from
  // one another, so a swap of upper and lower, in modes or in limits, would show up in the stored
  // values.
  kiv::setComboSelection(kiv::comboItem(d, DlgIds().hiMode[0]), hai::kRealTime);
  kiv::setComboSelection(kiv::comboItem(d, DlgIds().loMode[0]), hai::kLatched);
  kiv::setItemText(d, DlgIds().hiValue[0], QStringLiteral("50"));
  kiv::setItemText(d, DlgIds().loValue[0], QStringLiteral("25.00"));
  m_boxes.clear();
  Requests();
  ASSERT_TRUE(kiv::test::click(d, DlgIds().applyAll));
  // Modes go before limits, first for the eight channels and then for the average. Within the
  // modes the upper one comes first, within the limits the lower one.
  EXPECT_EQ(Requests(), (std::vector<Request>{{kWriteRegs, 522, 8},
                                              {kWriteRegs, 587, 8},
                                              {kWriteRegs, 424, 8},
                                              {kWriteRegs, 359, 8},
                                              {kWriteRegs, 655, 1},
                                              {kWriteRegs, 656, 1},
                                              {kWriteRegs, 653, 1},
                                              {kWriteRegs, 652, 1}}));
  EXPECT_TRUE(m_boxes.messages().isEmpty());
  // Channel 7 is checked because it is the far end of each block: it can hold channel 0's settings
  // only if all eight registers were filled. 25 V is stored as 32767 because the code is cut off,
  // not rounded.
  EXPECT_EQ(Value(kV2.address, bAiAlmModeHi, 7), 2u);
  EXPECT_EQ(Value(kV2.address, bAiAlmValLow, 7), 32767u);
  EXPECT_EQ(Scalar(kV2.address, sAiAvgAlmModeHi), 2u);
  EXPECT_EQ(Scalar(kV2.address, sAiAvgAlmModeLow), 1u);
  EXPECT_EQ(Scalar(kV2.address, sAiAvgAlmValHi), 65535u);
  EXPECT_EQ(Scalar(kV2.address, sAiAvgAlmValLow), 32767u);
  EXPECT_EQ(Text(d, AvgIds().loValue), "25.00");
  EXPECT_EQ(p->m_AvgHiAlarmMode.ValueOr(-1), 2);
  EXPECT_EQ(p->m_AvgLoAlarmMode.ValueOr(-1), 1);
}

TEST_F(AlarmVoltage, AnAveragingBoxWritesItsOwnCoilAndADisabledChannelIsRefused) {
  // Channel 3 is the only disabled one. Channel 7 starts with averaging on and is never clicked,
  // so it shows whether a write spills over to other coils.
  SetBlock(kV2.address, bAiEnable, {1, 1, 1, 0, 1, 1, 1, 1});
  SetBlock(kV2.address, bAiAvgEnable, {1, 0, 0, 0, 0, 0, 0, 1});
  CAlarmAIPage* p = Open(kV2);
  ASSERT_NE(p, nullptr);
  struct Case {
    int ch;
    bool checked;   // the box after the click
    uint32_t coil;  // the channel's coil after it
    const char* log;
  };
  const Case cases[] = {
      {2, true, 1, nullptr},
      {0, false, 0, nullptr},
      {3, false, 0, "请设置通道AI使能状态"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ch);
    ClearLog();
    Requests();
    ASSERT_TRUE(kiv::test::click(p, AlarmIds().avgEnable[size_t(c.ch)]));
    // The request is expected for the disabled channel too: the single coil is still sent, and
    // afterwards the box, the page's flag and the coil are all off and a log row asks for the
    // enable state.
    EXPECT_EQ(Requests(), (std::vector<Request>{{kForceCoils, 1049 + c.ch, 1}}));
    EXPECT_EQ(Checked(p, AlarmIds().avgEnable[size_t(c.ch)]), c.checked);
    EXPECT_EQ(p->AvgEnabled(c.ch), c.checked ? 1 : 0);
    EXPECT_EQ(Value(kV2.address, bAiAvgEnable, c.ch), c.coil);
    EXPECT_EQ(LogTexts(), c.log ? QStringList{QString::fromUtf8(c.log)} : QStringList{});
  }
  // The other channels' coils are the module's own.
  EXPECT_EQ(Value(kV2.address, bAiAvgEnable, 7), 1u);
}

TEST_F(AlarmVoltage, ARefusedAveragingWritePutsTheBoxTheFlagAndTheAveragesRangeBack) {
  // Channel 1 alone is averaged, so the average's range comes from it. The first and third steps
  // would both switch it off, and the refusal has to bring back the range, its unit and its code
  // along with the box.
  SetBlock(kV2.address, bAiAvgEnable, {0, 1, 0, 0, 0, 0, 0, 0});
  CAlarmAIPage* p = Open(kV2);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(Text(p, aid::kAvgRange), "0 ～ 50V");
  Refuse(kV2.address, true);
  // A box unchecked, one checked, then channel 0's unchecked state copied down.
  for (int id : {AlarmIds().avgEnable[1], AlarmIds().avgEnable[0], aid::kAvgEnableCopy}) {
    SCOPED_TRACE(id);
    // The boxes are noted anew before each click and not once for the test, so every step is
    // compared with the state it really started from.
    std::vector<bool> before;
    for (int box : AlarmIds().avgEnable) before.push_back(Checked(p, box));
    ClearLog();
    ASSERT_TRUE(kiv::test::click(p, id));
    EXPECT_EQ(LogTexts(), QStringList{"设置通道AI平均使能状态失败"});
    for (size_t ch = 0; ch < before.size(); ++ch) {
      EXPECT_EQ(Checked(p, AlarmIds().avgEnable[ch]), before[ch]) << ch;
      EXPECT_EQ(p->AvgEnabled(int(ch)), before[ch] ? 1 : 0) << ch;
    }
    EXPECT_EQ(Text(p, aid::kAvgRange), "0 ～ 50V");
    EXPECT_EQ(Text(p, aid::kAvgUnit), "V");
    EXPECT_EQ(p->m_AvgRangeCode, kiv::ReadOf(int32_t(101)));
  }
}

TEST_F(AlarmVoltage, ASafeTimeIsWrittenAsTypedUnlessItIsNoNumberOrPastTheRegister) {
  CAlarmAIPage* p = Open(kV2);
  ASSERT_NE(p, nullptr);
  // Set after the page is open, so 99 is a marker on the module: as long as it is still there,
  // nothing was written. The refused texts therefore have to come before "3" and "0", which
  // overwrite it.
  SetScalar(kV2.address, sSafeTime, 99);
  struct Case {
    const char* text;
    uint32_t stored;
    bool box;
  };
  // The label's 5~65535 is a note: 3 is written; 0 switches the watchdog off.
  const Case cases[] = {{"70000", 99, true}, {"abc", 99, true}, {"", 99, true}, {"3", 3, false}, {"0", 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    m_boxes.clear();
    kiv::setItemText(p, ids::kSafeTime, QString::fromUtf8(c.text));
    ASSERT_TRUE(kiv::test::click(p, ids::kSetSafeTime));
    EXPECT_EQ(m_boxes.messages(), c.box ? QStringList{"请输入0~65535范围内的整数"} : QStringList{});
    EXPECT_EQ(Scalar(kV2.address, sSafeTime), c.stored);
  }
}

class VoltageImport : public AlarmVoltage {
 protected:
  // A settings file of the QMR-3874V2: channels 0..5 enabled on -50..50 V, averaging on 0 and 1,
  // channel 1 in a user scale.
  QString File() {
    // Fields not set here keep the defaults of SAIModuleConfig. Channels 6 and 7 are disabled but
    // still get a range and alarm settings, which lets a test see that the import writes whole
    // blocks.
    SAIModuleConfig cfg;
    cfg.strModel = QStringLiteral("QMR-3874V2");
    cfg.nChannelCount = 8;
    for (int ch = 0; ch < 8; ++ch) {
      cfg.byEnable[ch] = ch < 6;
      cfg.nRange[ch] = 103;
      cfg.nAvgEnable[ch] = ch < 2;
      cfg.nUpAlarmMode[ch] = 1;
      cfg.nUpAlarmVal[ch] = 60000;
      cfg.nDownAlarmVal[ch] = 1000;
    }
    cfg.nShowType[1] = 2;
    cfg.strUnit[1] = QStringLiteral("kPa");
    cfg.fMax[1] = 10;
    cfg.fMin[1] = -10;
    cfg.nAvgUpAlarmMode = 2;
    cfg.nAvgUpAlarmVal = 50000;
    const QString path = m_dir.file(QStringLiteral("QMR-3874V2.ini"));
    // EXPECT and not ASSERT: googletest's ASSERT macros return without a value and so do not
    // compile in a function that returns a QString.
    EXPECT_TRUE(WriteAIModuleConfigIni(path, cfg));
    return path;
  }
  // A member and not a local of File(), so the directory object is still there when the import
  // reads the returned path.
  kiv::test::TempDir m_dir;
};

TEST_F(VoltageImport, TheFileIsWrittenInTheModulesOrderAndTheUserScaleStays) {
  CAlarmAIPage* p = Open(kV2);
  ASSERT_NE(p, nullptr);
  m_boxes.answerPath(File());
  ClearLog();
  Requests();
  ASSERT_TRUE(kiv::test::click(p, aid::kImport));
  // Six enabled channels give the mask 0x3F (bits 0 to 5). It goes out first, then ranges,
  // averaging coils, modes and limits; the ranges come before the limits, whose codes have a
  // meaning only over a range.
  EXPECT_EQ(Requests(), (std::vector<Request>{{kWriteSingle, 220, 0x3F},
                                              {kWriteRegs, 136, 8},
                                              {kForceCoils, 1049, 8},
                                              {kWriteRegs, 522, 8},
                                              {kWriteRegs, 587, 8},
                                              {kWriteRegs, 655, 1},
                                              {kWriteRegs, 656, 1},
                                              {kWriteRegs, 424, 8},
                                              {kWriteRegs, 359, 8},
                                              {kWriteRegs, 653, 1},
                                              {kWriteRegs, 652, 1}}));
  EXPECT_EQ(LogTexts(), QStringList{"导入配置文件成功"});
  // Channel 7 is disabled in the file, yet its range register is written along with the block of
  // eight.
  EXPECT_EQ(Value(kV2.address, bAiRange, 7), 103u);
  EXPECT_EQ(Value(kV2.address, bAiAvgEnable, 1), 1u);
  EXPECT_EQ(Scalar(kV2.address, sAiAvgAlmValHi), 50000u);
  EXPECT_EQ(p->ControlState(), 1);
  EXPECT_FALSE(Checked(p, Ids().enable[6]));
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(p, Ids().range[0])), 2);
  // Channel 1 shows the user unit from the file and channel 0 the plain "V", so the display
  // settings are taken over per channel even though none of the requests above carries them.
  EXPECT_EQ(Text(p, Ids().unit[1]), "kPa");
  EXPECT_EQ(Text(p, Ids().unit[0]), "V");
  EXPECT_TRUE(m_boxes.messages().isEmpty());
}

// An averaging flag that is neither off nor on, and an alarm mode or value past its register, are
// refused and named in the import's box; their channel's coil and registers get what the page held
// (a value the page never read is not sent).
TEST_F(VoltageImport, AValueNoCoilOrRegisterHoldsIsNamedAndThePagesOwnIsWritten) {
  CAlarmAIPage* p = Open(kV2);
  ASSERT_NE(p, nullptr);
  const QString path = File();
  kiv::Profile ini(path);
  struct Bad {
    const char* section;
    const char* key;
    const char* value;
  };
  // 65536 is one more than a 16-bit register holds and would turn into 0 if it were cut to size,
  // so it must be caught before the write. The flag 2 would fit a register but is neither off nor
  // on. The empty section name addresses the keys that belong to the whole module.
  const Bad bad[] = {{"AI2", "AvgChannelEnable", "65536"}, {"AI3", "AvgChannelEnable", "2"},
                     {"AI4", "UpAlarmVal", "65536"},       {"AI5", "DownAlarmMode", "65536"},
                     {"", "AvgUpAlarmVal", "70000"}};
  for (const Bad& b : bad) ASSERT_TRUE(ini.writeString(b.section, b.key, b.value));
  // The modes were read at opening, the alarm values were not.
  ASSERT_TRUE(p->m_LoAlarmMode.IsRead());
  // This is the condition the rest of the test stands on. Opening reads the modes but not the
  // limits, so a refused mode can be replaced by the page's own while a refused upper limit has
  // nothing to replace it.
  ASSERT_FALSE(p->m_HiAlarmValue || p->m_AvgHiAlarmValue);
  const std::vector<int32_t> heldLoModes = p->m_LoAlarmMode.Value();
  // Noted before the import. Channel 3's upper limit is valid in the file, but it shares a block
  // with channel 4's refused one and so must stay unchanged as well.
  const uint32_t moduleHi3 = Value(kV2.address, bAiAlmValHi, 3), moduleHi4 = Value(kV2.address, bAiAlmValHi, 4),
                 moduleAvgHi = Scalar(kV2.address, sAiAvgAlmValHi);
  m_boxes.answerPath(path);
  ClearLog();
  ASSERT_TRUE(kiv::test::click(p, aid::kImport));
  const QStringList boxes = m_boxes.messages();
  ASSERT_EQ(boxes.size(), 1) << boxes.join(" | ").toStdString();
  EXPECT_TRUE(boxes[0].contains(path));
  for (const Bad& b : bad) {
    const QString line = QStringLiteral("[%1] %2=%3").arg(b.section, b.key, b.value);
    EXPECT_TRUE(boxes[0].contains(line)) << line.toStdString();
  }
  // The refused keys are a row too, and the import of the rest is not told as a success; a block
  // holding a value neither read nor in the file is not sent, with its failure row.
  ASSERT_EQ(LogTexts().size(), 3) << LogTexts().join(" | ").toStdString();
  EXPECT_EQ(LogTexts().mid(1), (QStringList{"设置上限报警值失败！", "设置平均值上限报警值失败！"}));
  for (const Bad& b : bad)
    EXPECT_TRUE(LogTexts()[0].contains(QStringLiteral("[%1] %2=%3").arg(b.section, b.key, b.value))) << b.key;
  EXPECT_EQ(Value(kV2.address, bAiAvgEnable, 1), 1u) << "the file's own flags are written";
  EXPECT_EQ(Value(kV2.address, bAiAvgEnable, 2), 0u);
  EXPECT_EQ(Value(kV2.address, bAiAvgEnable, 3), 0u);
  // The low modes had been read, so this block is sent, with channel 5 holding the page's earlier
  // mode in place of the refused 65536.
  EXPECT_EQ(Value(kV2.address, bAiAlmModeLow, 5), uint32_t(heldLoModes[5]));
  // A value the page never read is not sent as the module's: its block stays as the module has it.
  EXPECT_EQ(Value(kV2.address, bAiAlmValHi, 3), moduleHi3);
  EXPECT_EQ(Value(kV2.address, bAiAlmValHi, 4), moduleHi4);
  EXPECT_EQ(Scalar(kV2.address, sAiAvgAlmValHi), moduleAvgHi);
}

TEST_F(VoltageImport, ASilentModuleGetsOnlyTheMaskAndThePageKeepsWhatItShowed) {
  CAlarmAIPage* p = Open(kV2);
  ASSERT_NE(p, nullptr);
  SetSilent(kV2.address, true);
  m_boxes.answerPath(File());
  ClearLog();
  Requests();
  ASSERT_TRUE(kiv::test::click(p, aid::kImport));
  EXPECT_EQ(LogTexts(), QStringList{"设置通道AI使能状态失败"});
  // Any repeat of the mask write passes, but no other request does: without an answer to the mask
  // the import ends there, while a refused limit block in the test above does not stop it.
  for (const Request& r : Requests()) EXPECT_EQ(r, (Request{kWriteSingle, 220, 0x3F}));
  // The file asks for range 103, six enabled channels and a user scale on channel 1. None of it
  // may show, as the module took none of it; the page keeps code 101, all eight enables and show
  // type 0.
  EXPECT_EQ(p->RangeCodes(), std::vector<int32_t>(8, 101));
  EXPECT_EQ(p->m_Enables.ValueOr({}), std::vector<int32_t>(8, 1));
  EXPECT_EQ(p->m_nShowTypes[1], 0);
  EXPECT_TRUE(Checked(p, Ids().enable[7]));
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(p, Ids().range[0])), 0);
}

}  // namespace

// Alarm modes the module would not give at opening are not the page's to write: an import whose
// mode of one channel is refused sends no mode block (its failure row instead), and no lamp
// takes a mode as if the module had it.
TEST_F(VoltageImport, ModesTheModuleDidNotGiveAreNeitherWrittenNorShownAfterAnImport) {
  WithModule(kV2.address, [](sim::SimModule& m, sim::CallModule&) {
    // The read fault is attached before the page opens, so the upper modes are never read. The
    // lower modes at 587 are not affected and serve as the contrast at the end.
    m.attach(std::make_unique<kiv::test::FailReadsAt>(522, 1));  // the channels' high modes
    return 0;
  });
  CAlarmAIPage* p = Open(kV2);
  ASSERT_NE(p, nullptr);
  ASSERT_FALSE(p->m_HiAlarmMode.IsRead());
  const QString path = File();
  // One refused mode is enough to hold back the block: channel 2 then has neither a value from the
  // file nor one read from the module, and the eight modes are sent together or not at all.
  ASSERT_TRUE(kiv::Profile(path).writeString("AI2", "UpAlarmMode", "65536"));
  m_boxes.answerPath(path);
  ClearLog();
  Requests();
  ASSERT_TRUE(kiv::test::click(p, aid::kImport));
  for (const Request& r : Requests(true)) EXPECT_NE(r.start, 522) << "a high mode block was sent";
  EXPECT_TRUE(LogTexts().contains("设置上限报警模式失败")) << LogTexts().join(" | ").toStdString();
  // The file holds valid upper modes for the other seven channels, but since none was written the
  // page must still count them as unread, and their lamps stay unknown.
  EXPECT_FALSE(p->m_HiAlarmMode.IsRead());
  EXPECT_TRUE(p->m_LoAlarmMode.IsRead());
  for (int ch = 0; ch < 8; ++ch) EXPECT_EQ(Lamp(p, AlarmIds().hiLamp[size_t(ch)]), kiv::PictureState::Unknown) << ch;
}
