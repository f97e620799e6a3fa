#include "dialogs/analog/CDialogAI.h"

#include "platform/DialogBuilder.h"
#include "tests/dialogs/analog/AIPanelFixture.h"

#include <QCheckBox>
#include <QFile>
#include <QComboBox>
#include <QLabel>

#include <algorithm>

using namespace aitest;
using P = CDialogAI;

namespace {

QComboBox* Combo(QWidget* p, int n) { return kiv::comboItem(p, P::IDC_FIRST_RANGE + n); }
QCheckBox* Check(QWidget* p, int n) { return kiv::itemAs<QCheckBox>(p, P::IDC_FIRST_CHECK + n); }
// Chooses row j of channel n's combo as the user does.
void ChooseRange(P* p, int n, int j) {
  kiv::setComboSelection(Combo(p, n), j);
  p->OnRangeSelChange(n);
}
void ClickCheck(P* p, int n) {
  Check(p, n)->setChecked(!Check(p, n)->isChecked());
  p->OnChannelCheck(n);
}
bool Contains(const std::vector<SentCall>& calls, SentCall c) { return std::find(calls.begin(), calls.end(), c) != calls.end(); }

class AIPanel : public AIPanelTest {};

// Which registers the initial read, a range change of channel 1 and a click on channel 1 use, by family.
TEST_F(AIPanel, DispatchTableDecidesTheCalls) {
  struct Case {
    const char* model;
    int address;
    uint32_t code;
    int rangeReadReg;   // channel 0's initial range read
    int rangeWriteReg;  // channel 1's range write
    bool enablesRead;   // the enables are read from the module
    bool clickWrites;   // a click on channel 1 writes
    bool checksEnabled;
  };
  const Case cases[] = {
      {"QMR-3577", addr::k3577, 0x3577, 200, 201, false, false, false},                         // fixed on
      {"QMR-3908HF", addr::k3908HF, 0x35960381, RangeBlock(0), 201, true, true, true},
      {"QMR-3457R", addr::k3457R, 0x22244C65, 136, 137, false, false, true},                    // software only
      {"QMR-3622", addr::k3622, 0x3622, RangeBlock(0), RangeBlock(1), true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    SetModuleRanges(c.address, 13);
    m_host->shown.clear();
    P* ai = MakeAI(c.address, c.code, 4, QString::fromLatin1(c.model));
    const std::vector<SentCall> init = Sent();
    EXPECT_TRUE(Contains(init, Read(c.rangeReadReg)));
    EXPECT_EQ(Contains(init, Read(EnableBlock(0))), c.enablesRead);
    EXPECT_EQ(m_host->shown.size(), c.enablesRead ? 4u : 0u);
    for (int n = 0; n < 4; ++n) {
      EXPECT_EQ(kiv::comboSelection(Combo(ai, n)), 2) << n;  // "0 ～ 5V"
      EXPECT_TRUE(Check(ai, n)->isChecked());
      EXPECT_EQ(Check(ai, n)->isEnabled(), c.checksEnabled);
    }
    EXPECT_EQ(kiv::itemText(ai, P::IDC_FIRST_UNIT), QStringLiteral("V"));

    ChooseRange(ai, 1, 0);
    EXPECT_EQ(Sent(), std::vector<SentCall>{Write(c.rangeWriteReg)});
    EXPECT_EQ(ai->RangeCode(1).ValueOr(-1), 11);
    EXPECT_EQ(Value(c.address, qmrmap::bAiRange, 1), 11u);

    m_host->shown.clear();
    Check(ai, 1)->setEnabled(true);
    ClickCheck(ai, 1);
    EXPECT_EQ(Sent().size(), c.clickWrites ? 1u : 0u);
    // The page is told in either case; an always-on module's enable stays on (nothing written).
    EXPECT_EQ(m_host->shown, (std::vector<std::pair<int, int>>{{1, 0}}));
    EXPECT_EQ(ai->Enable(1).ValueOr(255), c.code != 0x3577 ? 0 : 1);
    delete ai;
  }
}

TEST_F(AIPanel, SharedRangeWritesChannelZeroAndEveryComboFollows) {
  SetModuleRanges(addr::k3481, 13);
  P* ai = MakeAI(addr::k3481, 0x3481, 8, QStringLiteral("QMR-3481"));
  Sent();
  EXPECT_TRUE(kiv::item(ai, P::IDC_RANGE_LIKE_AI0)->isHidden());
  EXPECT_FALSE(Combo(ai, 3)->isEnabled());
  ChooseRange(ai, 3, 1);
  EXPECT_EQ(Sent(), std::vector<SentCall>{Write(RangeBlock(0))});
  for (int n = 0; n < 8; ++n) {
    EXPECT_EQ(ai->RangeCode(n).ValueOr(-1), 12) << n;
    EXPECT_EQ(kiv::comboSelection(Combo(ai, n)), 1) << n;
  }
}

TEST_F(AIPanel, RangeLikeAI0WritesEveryChannelAndStopsAtTheFirstFailure) {
  SetModuleRanges(addr::k3622, 13);
  P* ai = MakeAI(addr::k3622, 0x3622, 4, QStringLiteral("QMR-3622"));
  kiv::setComboSelection(Combo(ai, 0), 4);  // "0 ～ 2.5V"
  ai->OnBnClickedRangeLikeAI0();
  ASSERT_TRUE(kiv::test::waitUntil([&] { return !ai->IsCopyingRange(); }));
  for (int n = 0; n < 4; ++n) {
    EXPECT_EQ(Value(addr::k3622, qmrmap::bAiRange, n), 15u) << n;
    EXPECT_EQ(kiv::comboSelection(Combo(ai, n)), 4) << n;
  }
  SetSilent(addr::k3622, true);
  kiv::setComboSelection(Combo(ai, 0), 0);
  ai->OnBnClickedRangeLikeAI0();
  ASSERT_TRUE(kiv::test::waitUntil([&] { return !ai->IsCopyingRange(); }));
  EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("AI0修改输入量程失败")});
  EXPECT_EQ(kiv::comboSelection(Combo(ai, 0)), 4);
}

// A module that needs its pause between the channels' writes: the click returns after channel 0
// and the copy goes on after each pause, the window serving its events meanwhile; a second click
// while it runs starts nothing.
TEST_F(AIPanel, RangeLikeAI0PausesBetweenChannelsWithoutHoldingTheWindow) {
  SetModuleRanges(addr::k3457R, 13);
  P* ai = MakeAI(addr::k3457R, 0x22244C65, 4, QStringLiteral("QMR-3457R"));
  Sent();
  kiv::setComboSelection(Combo(ai, 0), 0);
  ai->OnBnClickedRangeLikeAI0();
  EXPECT_TRUE(ai->IsCopyingRange());
  EXPECT_EQ(Sent(), std::vector<SentCall>{Write(136)});
  ai->OnBnClickedRangeLikeAI0();
  EXPECT_TRUE(Sent().empty());
  ASSERT_TRUE(kiv::test::waitUntil([&] { return !ai->IsCopyingRange(); }));
  EXPECT_EQ(Sent(), (std::vector<SentCall>{Write(137), Write(138), Write(139)}));
  for (int n = 0; n < 4; ++n) EXPECT_EQ(kiv::comboSelection(Combo(ai, n)), 0) << n;
  delete ai;
}

// A rejected range: the failure is logged, the combo shows the module's range again, and the
// waveform still gets the record.
TEST_F(AIPanel, RejectedRangeRestoresTheComboAndStillPostsTheWaveRecord) {
  SetModuleRanges(addr::k3622, 13);
  CDialogWaveForm* wave = MakeWave(4);
  P* ai = MakeAI(addr::k3622, 0x3622, 4, QStringLiteral("QMR-3622"), wave);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return wave->RangeRecord().fMax == 5.0f; }));
  EXPECT_EQ(wave->RangeRecord().nMode, 0);
  EXPECT_EQ(wave->RangeRecord().nReserved1, 13);

  SetSilent(addr::k3622, true);
  ChooseRange(ai, 2, 0);
  EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("修改输入量程失败")});
  EXPECT_EQ(kiv::comboSelection(Combo(ai, 2)), 2);
  EXPECT_EQ(ai->RangeCode(2).ValueOr(-1), 13);
  // The record changes only when posted: make it differ first.
  wave->onMessage(WM_WAVE_SET_RANGE, 0, LPARAM(&static_cast<const SWaveRange&>(SWaveRange{.nMode = 1})));
  ChooseRange(ai, 2, 0);
  EXPECT_TRUE(kiv::test::waitUntil([&] { return wave->RangeRecord().nMode == 0; }));
}

TEST_F(AIPanel, RejectedEnablePutsTheStoredStateBackAndTellsThePageNothing) {
  P* ai = MakeAI(addr::k3622, 0x3622, 4, QStringLiteral("QMR-3622"));
  m_host->shown.clear();
  SetSilent(addr::k3622, true);
  ClickCheck(ai, 1);
  EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("AI1修改使能状态失败")});
  EXPECT_TRUE(m_host->shown.empty());
  EXPECT_TRUE(Check(ai, 1)->isChecked());
  EXPECT_EQ(ai->Enable(1).ValueOr(255), 1);

  kiv::setCheck(ai, P::IDC_ENABLE_ALL, kiv::BST_UNCHECKED);
  ai->OnBnClickedEnableAll();
  EXPECT_EQ(LogTexts().last(), QStringLiteral("AI修改使能状态失败"));
  EXPECT_EQ(kiv::isChecked(ai, P::IDC_ENABLE_ALL), kiv::BST_CHECKED);
}

TEST_F(AIPanel, EnableAllWritesEveryChannelAndTellsThePage) {
  P* ai = MakeAI(addr::k3622, 0x3622, 4, QStringLiteral("QMR-3622"));
  m_host->shown.clear();
  kiv::setCheck(ai, P::IDC_ENABLE_ALL, kiv::BST_UNCHECKED);
  ai->OnBnClickedEnableAll();
  for (int n = 0; n < 4; ++n) {
    EXPECT_EQ(Value(addr::k3622, qmrmap::bAiEnable, n), 0u) << n;
    EXPECT_FALSE(Check(ai, n)->isChecked());
  }
  EXPECT_EQ(m_host->shown.size(), 4u);
}

// Nothing of a failed first read is shown as the module's: no range, no unit, enables neither on nor
// off, no value converted; the export writes no file of it; the next Start's read fills them in.
TEST_F(AIPanel, FailedInitialReadShowsNoRangeAndIsLogged) {
  SetSilent(addr::k3622, true);
  P* ai = MakeAI(addr::k3622, 0x3622, 2, QStringLiteral("QMR-3622"));
  for (int n = 0; n < 2; ++n) {
    EXPECT_EQ(kiv::comboSelection(Combo(ai, n)), -1) << n;
    EXPECT_EQ(Check(ai, n)->checkState(), Qt::PartiallyChecked) << n;
    EXPECT_FALSE(ai->ConvertsChannel(n)) << n;
    EXPECT_EQ(ai->Feed()->Current()->channels[size_t(n)].nShowType, -1) << n;
  }
  EXPECT_EQ(kiv::isChecked(ai, P::IDC_ENABLE_ALL), kiv::BST_INDETERMINATE);
  ai->resize(700, 160);
  ai->show();
  kiv::test::processEvents();
  EXPECT_TRUE(kiv::test::grabToPng(ai, kiv::test::screenFile(QStringLiteral("ai-panel-not-read.png"))));
  EXPECT_EQ(LogTexts(), (QStringList{QStringLiteral("AI读取使能状态失败"), QStringLiteral("AI0读取输入量程失败"),
                                     QStringLiteral("AI1读取输入量程失败")}));
  ai->OnBnClickedRestoreDefault();
  EXPECT_EQ(kiv::itemText(ai, P::IDC_FIRST_UNIT), QString());  // no unit of a range never read

  kiv::test::TempDir dir;
  const QString path = dir.file("QMR-3622.ini");
  EXPECT_FALSE(ai->SaveChannelIni(path));
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_EQ(LogTexts().last(), QStringLiteral("导出配置文件失败"));

  SetSilent(addr::k3622, false);
  SetModuleRanges(addr::k3622, 13);
  EXPECT_TRUE(ai->ReadUnread());
  for (int n = 0; n < 2; ++n) {
    EXPECT_EQ(Check(ai, n)->checkState(), Qt::Checked) << n;
    EXPECT_TRUE(ai->ConvertsChannel(n)) << n;
  }
  EXPECT_EQ(kiv::itemText(ai, P::IDC_FIRST_UNIT), QStringLiteral("V"));
  EXPECT_EQ(kiv::isChecked(ai, P::IDC_ENABLE_ALL), kiv::BST_CHECKED);
  Check(ai, 1)->click();  // shown on or off, a box toggles between the two
  Check(ai, 1)->click();
  EXPECT_EQ(Check(ai, 1)->checkState(), Qt::Checked);
}

// A first read run again (a page asking for what it lacks) that fails keeps what was read before:
// the ranges stay on their combos, units and conversions, each failure a row.
TEST_F(AIPanel, FailedReadAgainKeepsTheRangesReadBefore) {
  SetModuleRanges(addr::k3622, 13);
  P* ai = MakeAI(addr::k3622, 0x3622, 2, QStringLiteral("QMR-3622"));
  ASSERT_TRUE(ai->IsRangeKnown(1));
  SetSilent(addr::k3622, true);
  ai->ShowFirstRead(ai->FirstReadStep()());
  EXPECT_EQ(LogTexts(), (QStringList{QStringLiteral("AI读取使能状态失败"), QStringLiteral("AI0读取输入量程失败"),
                                     QStringLiteral("AI1读取输入量程失败")}));
  for (int n = 0; n < 2; ++n) {
    EXPECT_EQ(kiv::comboSelection(Combo(ai, n)), 2) << n;  // "0 ～ 5V"
    EXPECT_EQ(ai->RangeCode(n).ValueOr(-1), 13) << n;
    EXPECT_TRUE(ai->ConvertsChannel(n)) << n;
    EXPECT_EQ(Check(ai, n)->checkState(), Qt::Checked) << n;
  }
  EXPECT_EQ(kiv::itemText(ai, P::IDC_FIRST_UNIT), QStringLiteral("V"));
  delete ai;
}

TEST_F(AIPanel, ValueTextsShowOnlyForCheckedChannels) {
  P* ai = MakeAI(addr::k3457R, 0x22244C65, 4, QStringLiteral("QMR-3457R"));
  ClickCheck(ai, 2);  // software only: succeeds without a call
  const kiv::ReadText texts[] = {kiv::ReadOf(QStringLiteral("1")), kiv::ReadOf(QStringLiteral("2")),
                                 kiv::ReadOf(QStringLiteral("3")), kiv::ReadOf(QStringLiteral("4"))};
  ai->ShowValueTexts(texts);
  EXPECT_EQ(kiv::itemText(ai, P::IDC_FIRST_VALUE + 1), QStringLiteral("2"));
  EXPECT_EQ(kiv::itemText(ai, P::IDC_FIRST_VALUE + 2), QString());
}

// Columns of two rows up to four channels, else of four; no more columns side by side than the page
// host's width holds (two), so sixteen channels stand in two columns of eight.
TEST_F(AIPanel, ChannelsStandInColumns) {
  struct Case {
    int channels, columns;
  };
  SetModuleRanges(addr::k3622, 13);
  for (const Case c : {Case{2, 1}, Case{4, 2}, Case{8, 2}, Case{12, 2}, Case{16, 2}}) {
    SCOPED_TRACE(c.channels);
    P* ai = MakeAI(addr::k3622, 0x3622, c.channels, QStringLiteral("QMR-3622"));
    ai->resize(1300, 200);
    ai->show();
    kiv::test::processEvents();
    std::vector<int> xs;
    for (int n = 0; n < c.channels; ++n) {
      const int x = Check(ai, n)->x();
      if (std::find(xs.begin(), xs.end(), x) == xs.end()) xs.push_back(x);
    }
    EXPECT_EQ(int(xs.size()), c.columns);
    EXPECT_TRUE(kiv::test::grabToPng(ai, kiv::test::screenFile(QStringLiteral("ai-panel-%1ch.png").arg(c.channels))));
    delete ai;
  }
}

}  // namespace
