// What the DO and DI parameter tables and the batch lists show and send of settings the module
// never gave: nothing computed from them, no silent refusal.
#include "tests/dialogs/digital/ParamTablesFixture.h"

#include "dialogs/digital/CBatchRow.h"
#include "dialogs/digital/CDlgDO_DOModeList.h"
#include "dialogs/digital/CDlgDO_SafeAndPowerList.h"

using namespace paramtabletest;

namespace {

// The output frequency and duty come from both widths: while one was never read nor typed they
// show nothing, neither while typing nor after the row's write.
TEST_F(ParamTables, DOFrequencyAndDutyAreNotMadeFromAWidthNeverRead) {
  CDOParamSetListDlg* table = DOTable(2);
  CParamTableRow* row = table->Row(1);
  const auto derived = [&] {
    return QStringList{Text(row, CDOParamSetDlg::IDC_FREQUENCY), Text(row, CDOParamSetDlg::IDC_DUTY)};
  };
  ASSERT_TRUE(kiv::test::choose(row, CDOParamSetDlg::IDC_MODE, 3));
  ASSERT_TRUE(kiv::test::type(row, CDOParamSetDlg::IDC_WIDTH_HIGH, "5"));
  EXPECT_EQ(derived(), (QStringList{"", ""})) << "while typing";
  m_boxes.clear();
  ASSERT_TRUE(kiv::test::click(row, IDC_SET_CHANNEL));
  EXPECT_EQ(Value(addr::kSmall, bDoWidthHigh, 1), 5u);
  EXPECT_EQ(m_boxes.messages(), QStringList{"DO1未读取也未输入,未设置"});
  EXPECT_EQ(derived(), (QStringList{"", ""})) << "after the write";

  ASSERT_TRUE(kiv::test::type(row, CDOParamSetDlg::IDC_WIDTH_LOW, "15"));
  EXPECT_EQ(derived(), (QStringList{"50.000", "25.000"}));
  m_boxes.clear();
  ASSERT_TRUE(kiv::test::click(row, IDC_SET_CHANNEL));
  EXPECT_TRUE(m_boxes.messages().isEmpty());
  EXPECT_EQ(derived(), (QStringList{"50.0000", "25.0000"}));
}

// A mode never read and not chosen sends nothing, and says so: apply-to-all (channel 0's record),
// a row's own write and set-all (the rows).
TEST_F(ParamTables, AModeNeverReadIsRefusedWithARow) {
  struct Press {
    bool di;
    int button;  // 0: row 1's own button
    const char* said;
  } const presses[] = {
      {false, IDC_APPLY_ALL, "DO0未读取,未应用到所有通道"},
      {false, 0, "DO1未读取也未输入,未设置"},
      {false, IDC_SET_ALL, "DO0、DO1未读取也未输入,未设置"},
      {true, IDC_APPLY_ALL, "DI0未读取,未应用到所有通道"},
      {true, 0, "DI1未读取也未输入,未设置"},
      {true, IDC_SET_ALL, "DI0、DI1未读取也未输入,未设置"},
  };
  for (const Press& p : presses) {
    SCOPED_TRACE(p.said);
    CParamTableDlg* table = p.di ? static_cast<CParamTableDlg*>(DITable(2)) : DOTable(2);
    SentFrames();
    m_boxes.clear();
    ClearLog();
    ASSERT_TRUE(p.button ? kiv::test::click(table, p.button) : kiv::test::click(table->Row(1), IDC_SET_CHANNEL));
    kiv::test::processEvents();
    EXPECT_TRUE(SentFrames().empty());
    EXPECT_EQ(m_boxes.messages(), QStringList{QString::fromUtf8(p.said)});
    EXPECT_EQ(LogTexts(), QStringList{QString::fromUtf8(p.said)});
    EXPECT_FALSE(table->IsBusy());
  }
}

// The lists whose values have no known flag (a mode, a safe or power-on state of -1): a value
// never read nor chosen is applied and set nowhere, and each press says so.
TEST_F(ParamTables, AListsValueNeverReadIsNotSentAndSaysSo) {
  struct Press {
    bool modes;  // else the safe and power-on list
    int button;  // 0: row 1's own button
    const char* said;
  } const presses[] = {
      {true, kiv::batch::IDC_APPLY_ALL, "DO0未读取,未应用到所有通道"},
      {true, kiv::batch::IDC_SET_ALL, "DO0、DO1未读取也未输入,未设置"},
      {true, 0, "DO1未读取也未输入,未设置"},
      {false, kiv::batch::IDC_APPLY_ALL, "DO0未读取,未应用到所有通道"},
      {false, kiv::batch::IDC_SET_ALL, "DO0、DO1未读取也未输入,未设置"},
  };
  for (const Press& p : presses) {
    SCOPED_TRACE(p.said);
    std::vector<SDigitalChannelParam> records(2);
    std::unique_ptr<CBatchList> list;
    if (p.modes) list = std::make_unique<CDlgDO_DOModeList>(m_port, Model(), addr::kSmall, 2, records.data());
    else list = std::make_unique<CDlgDO_SafeAndPowerList>(m_port, Model(), addr::kSmall, 2, records.data());
    list->Create(0, nullptr);
    SentFrames();
    m_boxes.clear();
    ClearLog();
    QWidget* target = p.button ? static_cast<QWidget*>(list.get()) : list->Row(1);
    ASSERT_TRUE(kiv::test::click(target, p.button ? p.button : kiv::batch::IDC_SET_CHANNEL));
    kiv::test::processEvents();
    EXPECT_TRUE(SentFrames().empty());
    EXPECT_EQ(LogTexts(), QStringList{QString::fromUtf8(p.said)});
    EXPECT_EQ(m_boxes.messages(), LogTexts());
    EXPECT_FALSE(list->IsBusy());
  }
}

}  // namespace
