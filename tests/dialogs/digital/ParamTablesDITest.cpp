// The DI parameter table against the simulated DI/DO modules: what a row and the all-channel
// buttons write for each mode, what they store, and what a refused write leaves on show.
#include "tests/dialogs/digital/ParamTablesFixture.h"

#include <QComboBox>

using namespace paramtabletest;

namespace {

// Each block is filled with 9 first, a value the row never holds, so a 9 found afterwards means
// the setting was not sent.
TEST_F(ParamTables, DIRowWritesTheSettingsOfTheChosenMode) {
  // These number the positions in blocks[], written[] and typed[], which have to keep one order.
  // Position 0 is the mode, which is checked on its own, so the loops start at kInvert.
  enum { kInvert = 1, kPreset, kFilter, kLow, kHigh };
  struct Case {
    int mode;
    bool invert, preset, filterAndWidths;
  };
  // Mode 1 takes every setting, mode 0 all but the preset, mode 2 only the inversion and mode 4
  // nothing beyond the mode itself.
  const Case cases[] = {{0, true, false, true}, {1, true, true, true}, {2, true, false, false}, {4, false, false, false}};
  const int blocks[] = {0, bDiReverse, bDiCountInit, bDiFilter, bDiWidthLow, bDiWidthHigh};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    for (int s = kInvert; s <= kHigh; ++s) SetValue(addr::kSmall, blocks[s], 1, 9);
    CDIParamSetListDlg* table = DITable(4);
    CParamTableRow* row = table->Row(1);
    // Show() fills the row in the order mode, inversion, preset, filter, low width, high width,
    // without storing it in the record. The record gets the mode only through the click.
    row->Show({c.mode, 1, 77, 1, 5, 6});
    ASSERT_TRUE(kiv::test::click(row, IDC_SET_CHANNEL));
    kiv::test::processEvents();
    const bool written[] = {true, c.invert, c.preset, c.filterAndWidths, c.filterAndWidths, c.filterAndWidths};
    const uint32_t typed[] = {uint32_t(c.mode), 1, 77, 1, 5, 6};
    EXPECT_EQ(Value(addr::kSmall, bDiMode, 1), uint32_t(c.mode));
    // In mode 2, for example, the inversion becomes the typed 1 while preset, filter and both
    // widths still read 9.
    for (int s = kInvert; s <= kHigh; ++s)
      EXPECT_EQ(Value(addr::kSmall, blocks[s], 1), written[s] ? typed[s] : 9u) << s;
    EXPECT_EQ(m_diRecords[1].nMode, c.mode);
    EXPECT_EQ(m_recorder->StoredHeader(kDIKind), table->Header());
  }
}

// One mode, channel 0's stored one, decides for all channels which settings are written. With mode
// 4 the inversion and the preset keep their 9, with mode 1 they become 1 and 50; the widths go out
// in both.
TEST_F(ParamTables, DIApplyToAllDecidesByChannelZerosStoredMode) {
  for (int mode : {4, 1}) {
    SCOPED_TRACE(mode);
    for (int ch = 0; ch < 4; ++ch) {
      SetValue(addr::kSmall, bDiReverse, ch, 9);
      SetValue(addr::kSmall, bDiCountInit, ch, 9);
    }
    CDIParamSetListDlg* table = DITable(4);
    // Filled after DITable(), which replaces the records with new ones. dwKnown with all bits set
    // marks each setting as read, so there are values to apply.
    m_diRecords[0] = {.nMode = mode, .dwCntInit = 50, .bInverted = 1, .bFilter = 1, .nLowWidth = 3, .nHighWidth = 4,
                      .dwKnown = ~0u};
    ASSERT_TRUE(Run(table, IDC_APPLY_ALL));
    for (int ch = 0; ch < 4; ++ch) {
      EXPECT_EQ(Value(addr::kSmall, bDiMode, ch), uint32_t(mode));
      EXPECT_EQ(Value(addr::kSmall, bDiReverse, ch), mode == 4 ? 9u : 1u);
      EXPECT_EQ(Value(addr::kSmall, bDiCountInit, ch), mode == 1 ? 50u : 9u);
      EXPECT_EQ(Value(addr::kSmall, bDiWidthHigh, ch), 4u);  // whatever the mode
    }
    // The last channel's record takes channel 0's width too, so the records agree with the module
    // afterwards.
    EXPECT_EQ(m_diRecords[3].nLowWidth, 3);
    EXPECT_EQ(m_recorder->StoredHeader(kDIKind), table->Header());
  }
}

// Reading stores the modes but does not rebuild the recorder's header; a set-all does, even when
// one of its blocks is refused.
TEST_F(ParamTables, DIGetAllLeavesTheHeaderAndSetAllRebuildsIt) {
  // All channels count, channel 0 among them, whose mode decides whether the presets are read at
  // all.
  for (int ch = 0; ch < 4; ++ch) SetValue(addr::kSmall, bDiMode, ch, 1);
  SetValue(addr::kSmall, bDiCountInit, 2, 33);
  CDIParamSetListDlg* table = DITable(4);
  ASSERT_TRUE(Run(table, IDC_GET_ALL));
  EXPECT_EQ(m_diRecords[2].nMode, 1);
  EXPECT_EQ(m_diRecords[2].dwCntInit, 33u);  // channel 0 counts: presets read
  EXPECT_TRUE(m_recorder->StoredHeader(kDIKind).isEmpty());

  table->Row(3)->Show({4, 0, 0, 0, 0, 0});
  // Only writes of the low width are refused. The mode of row 3 must still arrive and be stored,
  // and the failure is logged once.
  Fail(addr::kSmall, bDiWidthLow, true);
  ASSERT_TRUE(Run(table, IDC_SET_ALL));
  EXPECT_EQ(Value(addr::kSmall, bDiMode, 3), 4u);
  EXPECT_EQ(m_diRecords[3].nMode, 4);
  EXPECT_EQ(LogCount("设置低电平宽度失败!"), 1);
  EXPECT_EQ(m_recorder->StoredHeader(kDIKind), table->Header());
}

// When the modes cannot be read, the stored mode of channel 0 stands in for the decision: it is 1,
// so the preset 21 is still fetched, and the failed read leaves the mode at 1.
TEST_F(ParamTables, DIGetAllWithAFailedModeReadDecidesByTheStoredMode) {
  SetValue(addr::kSmall, bDiCountInit, 0, 21);
  Fail(addr::kSmall, bDiMode, false);
  CDIParamSetListDlg* table = DITable(4);
  // Set after DITable(), which would otherwise overwrite it with a new record.
  m_diRecords[0].nMode = 1;
  ASSERT_TRUE(Run(table, IDC_GET_ALL));
  EXPECT_EQ(LogCount("获取DI输入模式失败!"), 1);
  EXPECT_EQ(m_diRecords[0].nMode, 1);
  EXPECT_EQ(m_diRecords[0].dwCntInit, 21u);
}

// A refused write puts the row back on what the module holds: the record read before, none where
// it was never read (the preset of a channel read in input mode); a setting the module took keeps
// what was typed. Each refusal is a log row.
TEST_F(ParamTables, DIRefusedWritesPutTheRowBackOnTheModulesValues) {
  enum { kMode, kInvert, kPreset, kFilter, kLow, kHigh };
  struct Case {
    int button;
    int refusedBlock;  // 0: every write refused
  };
  // The refusals of one block last: its behaviour stays on the module.
  const Case cases[] = {{IDC_SET_ALL, 0}, {IDC_SET_CHANNEL, 0}, {IDC_SET_ALL, bDiReverse}, {IDC_SET_CHANNEL, bDiReverse}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.button << " block " << c.refusedBlock);
    // The module is put back to known values in each pass, as accepted writes of an earlier pass
    // would remain on it. The preset 40 is there to show that an unread value is not made up from
    // the module.
    for (int ch = 0; ch < 4; ++ch) {
      for (int block : {bDiMode, bDiReverse, bDiFilter}) SetValue(addr::kSmall, block, ch, 0);
      SetValue(addr::kSmall, bDiCountInit, ch, 40);
      SetValue(addr::kSmall, bDiWidthLow, ch, 7);
      SetValue(addr::kSmall, bDiWidthHigh, ch, 8);
    }
    CDIParamSetListDlg* table = DITable(4);
    ASSERT_TRUE(Run(table, IDC_GET_ALL));  // input mode: no preset read
    // The get-all read no presets in input mode, so the other rows are given one by hand and only
    // row 1 is under test.
    for (int ch : {0, 2, 3}) kiv::setItemText(table->Row(ch), CDIParamSetDlg::IDC_PRESET, QStringLiteral("40"));
    CParamTableRow* row = table->Row(1);
    // Each value differs from the module's: mode 1 for 0, inversion 1 for 0, preset 55 for 40,
    // filter 1 for 0, widths 3 and 4 for 7 and 8. Whichever is on show later tells where it came
    // from.
    row->Show({1, 1, 55, 1, 3, 4});
    if (c.refusedBlock) Fail(addr::kSmall, c.refusedBlock, true);
    else WithModule(addr::kSmall, [](sim::SimModule& m, sim::CallModule&) { return m.faults.refuseWrites = true; });
    // The log runs on through the passes, so the counts are taken before the click and compared by
    // their growth.
    const int failures = LogCount("设置反向信号失败!"), modeFailures = LogCount("设置DI输入模式失败!");
    if (c.button == IDC_SET_CHANNEL) ASSERT_TRUE(kiv::test::click(row, IDC_SET_CHANNEL));
    else ASSERT_TRUE(Run(table, IDC_SET_ALL));
    kiv::test::processEvents();

    // The inversion is refused in all four cases, so these three checks hold for each of them.
    EXPECT_EQ(kiv::isChecked(row, CDIParamSetDlg::IDC_INVERT), kiv::BST_UNCHECKED);
    EXPECT_EQ(LogCount("设置反向信号失败!"), failures + 1);
    EXPECT_EQ(m_diRecords[1].bInverted, 0);
    const bool all = c.refusedBlock == 0;
    EXPECT_EQ(kiv::comboSelection(kiv::comboItem(row, CDIParamSetDlg::IDC_MODE)), all ? 0 : 1);
    EXPECT_EQ(m_diRecords[1].nMode, all ? 0 : 1);
    EXPECT_EQ(kiv::isChecked(row, CDIParamSetDlg::IDC_FILTER), all ? kiv::BST_UNCHECKED : kiv::BST_CHECKED);
    // With everything refused the preset goes blank and not to 40: the record never had one. With
    // only the inversion refused, the typed 55 was accepted and stays.
    EXPECT_EQ(Text(row, CDIParamSetDlg::IDC_PRESET), all ? "" : "55");
    EXPECT_EQ(Text(row, CDIParamSetDlg::IDC_WIDTH_LOW), all ? "7" : "3");
    EXPECT_EQ(Text(row, CDIParamSetDlg::IDC_WIDTH_HIGH), all ? "8" : "4");
    // The preset is open only in counter mode, so it closes when the refused mode falls back to 0.
    EXPECT_EQ(kiv::isItemEnabled(row, CDIParamSetDlg::IDC_PRESET), !all) << "the enabling follows the mode shown";
    EXPECT_EQ(LogCount("设置DI输入模式失败!"), all ? modeFailures + 1 : modeFailures);
    m_di.reset();
    // Lets the next pass prepare the module and write again. A FailBlock is not undone by this,
    // hence the order of the cases.
    WithModule(addr::kSmall, [](sim::SimModule& m, sim::CallModule&) { return m.faults.refuseWrites = false; });
  }
}

// choose() and click() act as a user does, so the row has to update its enabling at once, with no
// write in between.
TEST_F(ParamTables, DIRowEnablesWhatTheModeUses) {
  CDIParamSetListDlg* table = DITable(1);
  CParamTableRow* row = table->Row(0);
  row->Show({0, 0, 0, 0, 0, 0});
  ASSERT_TRUE(kiv::test::choose(row, CDIParamSetDlg::IDC_MODE, 1));
  EXPECT_TRUE(kiv::isItemEnabled(row, CDIParamSetDlg::IDC_PRESET));
  EXPECT_FALSE(kiv::isItemEnabled(row, CDIParamSetDlg::IDC_WIDTH_LOW));  // filter not ticked
  ASSERT_TRUE(kiv::test::click(row, CDIParamSetDlg::IDC_FILTER));
  EXPECT_TRUE(kiv::isItemEnabled(row, CDIParamSetDlg::IDC_WIDTH_LOW));
  // The filter is still ticked here, yet the widths close: the mode outweighs the tick.
  ASSERT_TRUE(kiv::test::choose(row, CDIParamSetDlg::IDC_MODE, 4));
  for (int id : {CDIParamSetDlg::IDC_PRESET, CDIParamSetDlg::IDC_INVERT, CDIParamSetDlg::IDC_FILTER,
                 CDIParamSetDlg::IDC_WIDTH_LOW, CDIParamSetDlg::IDC_WIDTH_HIGH})
    EXPECT_FALSE(kiv::isItemEnabled(row, id)) << id;
}

}  // namespace
