// The one-channel page on the simulator: HC and HV variants (scale, ranges, mode combo), sample
// rate, active upload, interface mode with its warning and its failure, the interval rule and what
// acquisition locks.
#include "tests/pages/analog_in_2/AveragingAIFixture.h"

#include "pages/analog_in_2/CQMR3575H.h"
#include "pages/base/CDialogWaveForm.h"
#include "protocol/CallMap.h"
#include "protocol/SystemRegisters.h"
#include "tests/support/FailWritesAt.h"

#include <QComboBox>

using namespace avgtest;

namespace {

QStringList Items(QComboBox* combo) {
  QStringList items;
  for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
  return items;
}

// HC: 12-bit codes (full scale 4096, waveform 0..4095); HV: 16-bit. The same code of 2048 reads about 10 mA
// on the HC's 0..20 mA and near the bottom of the HV's -20..20 mV.
TEST_F(AveragingAI, TheSuffixChoosesScaleRangesAndModeCombo) {
  struct Case {
    int address;
    bool hc;
    int waveMax;
    const char* label;
    QStringList items;
    const char* value;
  };
  const Case cases[] = {
      {addr::k3575HC, true, 4095, "主动上传", {QStringLiteral("不使能"), QStringLiteral("使能")}, "10.002"},
      {addr::k3575HV, false, 65535, "通讯模式", {QStringLiteral("RS485"), QStringLiteral("RS232")}, "-18.750"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto* page = dynamic_cast<CQMR3575H*>(MakeAvg(0x3575, c.address));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->IsHC(), c.hc);
    EXPECT_EQ(page->WaveForm()->m_nRawMax, c.waveMax);
    EXPECT_EQ(kiv::itemText(page, CQMR3575H::IDC_MODE_LABEL), QString::fromUtf8(c.label));
    EXPECT_EQ(Items(kiv::comboItem(page, CQMR3575H::IDC_COMM_MODE)), c.items);
    HoldRaw(c.address, 0, 2048);
    ASSERT_TRUE(Start(page));
    ASSERT_TRUE(WaitReadings(page, 2));
    const int shown = page->Displays();
    ASSERT_TRUE(kiv::test::waitUntil([&] { return page->Displays() > shown; }));
    EXPECT_EQ(ValueText(page, 0), QString::fromUtf8(c.value));
    ASSERT_TRUE(kiv::test::click(page, Ids(page).stop));
    ClosePage(page);
  }
}

TEST_F(AveragingAI, TheSampleRateComboShowsAndSetsTheModulesRate) {
  SetScalar(addr::k3575HV, qmrmap::sSampleRate, 5);  // code = index + 4
  auto* page = dynamic_cast<CQMR3575H*>(MakeAvg(0x3575, addr::k3575HV));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, CQMR3575H::IDC_SAMPLE_RATE)), 1);
  ASSERT_TRUE(kiv::test::choose(page, CQMR3575H::IDC_SAMPLE_RATE, 2));
  EXPECT_EQ(Scalar(addr::k3575HV, qmrmap::sSampleRate), 6u);
  EXPECT_TRUE(LogTexts().isEmpty());
  SetSilent(addr::k3575HV, true);
  ASSERT_TRUE(kiv::test::choose(page, CQMR3575H::IDC_SAMPLE_RATE, 0));
  EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("设置采样速率失败")});
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, CQMR3575H::IDC_SAMPLE_RATE)), 2);  // the module's
}

// Opened on a silent module: the Start after it answers asks again for the rate, the mode and the
// safe time the start pass could not read.
TEST_F(AveragingAI, TheNextStartAsksTheQMR3575HAgainForWhatTheStartPassCouldNotRead) {
  SetScalar(addr::k3575HV, qmrmap::sSampleRate, 5);
  SetSilent(addr::k3575HV, true);
  auto* page = dynamic_cast<CQMR3575H*>(MakeAvg(0x3575, addr::k3575HV));
  ASSERT_NE(page, nullptr);
  QComboBox* rate = kiv::comboItem(page, CQMR3575H::IDC_SAMPLE_RATE);
  QComboBox* mode = kiv::comboItem(page, CQMR3575H::IDC_COMM_MODE);
  EXPECT_EQ(kiv::comboSelection(rate), -1);
  EXPECT_EQ(kiv::comboSelection(mode), -1);
  EXPECT_EQ(kiv::itemText(page, Ids(page).safeTime), QString());
  SetSilent(addr::k3575HV, false);
  ASSERT_TRUE(Start(page));
  EXPECT_TRUE(kiv::test::waitUntil([&] { return kiv::comboSelection(rate) == 1 && kiv::comboSelection(mode) == 0; }));
  EXPECT_TRUE(kiv::test::waitUntil([&] { return !kiv::itemText(page, Ids(page).safeTime).isEmpty(); }));
  ASSERT_TRUE(kiv::test::click(page, Ids(page).stop));
}

// RS232 succeeds with the long warning, RS485 quietly; a failed switch is boxed and the combo goes
// back to the mode the module keeps.
TEST_F(AveragingAI, TheInterfaceModeWarnsOnRS232AndFallsBackWhenNotSwitched) {
  auto* page = dynamic_cast<CQMR3575H*>(MakeAvg(0x3575, addr::k3575HV));
  ASSERT_NE(page, nullptr);
  QComboBox* mode = kiv::comboItem(page, CQMR3575H::IDC_COMM_MODE);
  auto moduleMode = [&] { return WithModule(addr::k3575HV, [](sim::SimModule& m, sim::CallModule&) { return int(m.commMode); }); };
  EXPECT_EQ(kiv::comboSelection(mode), 0);
  ASSERT_TRUE(kiv::test::choose(page, CQMR3575H::IDC_COMM_MODE, 1));
  ASSERT_EQ(m_boxes.messages().size(), 1);
  EXPECT_TRUE(m_boxes.messages()[0].startsWith(QStringLiteral("模块通讯模式已经修改为RS232，"))) << m_boxes.messages()[0].toStdString();
  EXPECT_EQ(moduleMode(), 1);
  m_boxes.clear();
  ASSERT_TRUE(kiv::test::choose(page, CQMR3575H::IDC_COMM_MODE, 0));
  EXPECT_EQ(m_boxes.count(), 0);
  EXPECT_EQ(moduleMode(), 0);
  WithModule(addr::k3575HV, [](sim::SimModule& m, sim::CallModule&) {
    m.attach(std::make_unique<kiv::test::FailWritesAt>(qmr::reg::kCommMode, 1));
    return 0;
  });
  ASSERT_TRUE(kiv::test::choose(page, CQMR3575H::IDC_COMM_MODE, 1));
  EXPECT_EQ(m_boxes.messages(), QStringList{QStringLiteral("设置模块通讯模式失败")});
  EXPECT_EQ(LogCount(QStringLiteral("设置模块通讯模式失败")), 1) << "the box is a row too";
  EXPECT_EQ(kiv::comboSelection(mode), 0);
  EXPECT_EQ(moduleMode(), 0);
}

// The HV reads its interface mode before and after the safe time: a first read refused, the second
// shows the module's mode. A module that gives neither rate nor mode shows neither.
TEST_F(AveragingAI, TheInterfaceModeIsReadTwiceAndAnUnreadOneShowsNoMode) {
  WithModule(addr::k3575HV, [](sim::SimModule& m, sim::CallModule&) {
    m.commMode = 1;
    m.attach(std::make_unique<kiv::test::FailReadsAt>(qmr::reg::kCommMode, 1, 1));
    return 0;
  });
  auto* page = dynamic_cast<CQMR3575H*>(MakeAvg(0x3575, addr::k3575HV));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, CQMR3575H::IDC_COMM_MODE)), 1) << "RS232, from the second read";
  ClosePage(page);
  SetSilent(addr::k3575HV, true);
  page = dynamic_cast<CQMR3575H*>(MakeAvg(0x3575, addr::k3575HV));
  SetSilent(addr::k3575HV, false);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, CQMR3575H::IDC_COMM_MODE)), -1) << "not RS485";
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, CQMR3575H::IDC_SAMPLE_RATE)), -1) << "not 500 Hz";
  WithModule(addr::k3575HV, [](sim::SimModule& m, sim::CallModule&) {
    m.attach(std::make_unique<kiv::test::FailWritesAt>(qmr::reg::kCommMode, 1));
    return 0;
  });
  ASSERT_TRUE(kiv::test::choose(page, CQMR3575H::IDC_COMM_MODE, 0));
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, CQMR3575H::IDC_COMM_MODE)), -1) << "refused: still not known";
  ClosePage(page);
}

// A mode code the combo has no row for shows no mode on either variant (not the first row's), as
// a rate code without a row shows no rate.
TEST_F(AveragingAI, AModeOrRateCodeWithoutARowShowsNone) {
  for (int address : {addr::k3575HC, addr::k3575HV}) {
    SCOPED_TRACE(address);
    WithModule(address, [](sim::SimModule& m, sim::CallModule&) {
      m.commMode = 2;
      return 0;
    });
    SetScalar(address, qmrmap::sSampleRate, 9);
    auto* page = dynamic_cast<CQMR3575H*>(MakeAvg(0x3575, address));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, CQMR3575H::IDC_COMM_MODE)), -1) << "not the first row";
    EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, CQMR3575H::IDC_SAMPLE_RATE)), -1);
    ClosePage(page);
  }
}

TEST_F(AveragingAI, TheActiveUploadSwitchOfTheCurrentVariant) {
  auto* page = dynamic_cast<CQMR3575H*>(MakeAvg(0x3575, addr::k3575HC));
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(kiv::test::choose(page, CQMR3575H::IDC_COMM_MODE, 1));
  EXPECT_EQ(Scalar(addr::k3575HC, qmrmap::sAutoUpload), 1u);
  ASSERT_TRUE(kiv::test::choose(page, CQMR3575H::IDC_COMM_MODE, 0));
  EXPECT_EQ(Scalar(addr::k3575HC, qmrmap::sAutoUpload), 0u);
  EXPECT_EQ(m_boxes.count(), 0);
  SetSilent(addr::k3575HC, true);
  ASSERT_TRUE(kiv::test::choose(page, CQMR3575H::IDC_COMM_MODE, 1));
  EXPECT_EQ(m_boxes.messages(), QStringList{QStringLiteral("修改主动上传使能状态失败")});
  EXPECT_EQ(LogCount(QStringLiteral("修改主动上传使能状态失败")), 1) << "the box is a row too";
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, CQMR3575H::IDC_COMM_MODE)), 0);
}

// Rate and mode only while idle; an interval that is no integer is boxed and the last one kept.
TEST_F(AveragingAI, AcquiringLocksRateAndModeAndANonIntegerIntervalKeepsTheLastOne) {
  auto* page = dynamic_cast<CQMR3575H*>(MakeAvg(0x3575, addr::k3575HV));
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(Start(page, QStringLiteral("250")));
  for (int id : {CQMR3575H::IDC_SAMPLE_RATE, CQMR3575H::IDC_COMM_MODE, Ids(page).interval})
    EXPECT_FALSE(kiv::isItemEnabled(page, id)) << id;
  EXPECT_FALSE(kiv::isItemEnabled(page->AIPanel(), CAIPanel::IDC_FIRST_RANGE));
  ASSERT_TRUE(kiv::test::click(page, Ids(page).stop));
  for (int id : {CQMR3575H::IDC_SAMPLE_RATE, CQMR3575H::IDC_COMM_MODE, Ids(page).interval})
    EXPECT_TRUE(kiv::isItemEnabled(page, id)) << id;
  EXPECT_EQ(m_boxes.count(), 0);
  ASSERT_TRUE(Start(page, QStringLiteral("abc")));
  EXPECT_EQ(m_boxes.messages(), QStringList{QStringLiteral("请输入一个整数。")});
  EXPECT_EQ(page->ReadInterval(), 250);
  EXPECT_TRUE(page->IsRunning());
  ASSERT_TRUE(kiv::test::click(page, Ids(page).stop));
}

}  // namespace
