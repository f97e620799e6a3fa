// A row's own set button and set-all in the AI alarm, common-settings, unit and line-resistance
// lists against the simulated register-level module: a refused write puts the row back on what the module holds, and
// a value neither read nor entered is not written, with its row.
#include "tests/dialogs/analog/AIListFixture.h"

#include "dialogs/analog/CAIAlarm.h"
#include "dialogs/analog/CAIAlarmList.h"
#include "dialogs/analog/CDlgAIConvertUnit.h"
#include "dialogs/analog/CDlgAIConvertUnitList.h"
#include "dialogs/analog/CDlgAICommonList.h"
#include "dialogs/analog/CDlgCommonSet.h"
#include "dialogs/analog/CDlgResistanceCompensationList.h"

#include <functional>

using namespace ailist;

class AIListRowSet : public AIListTest {
 public:
  template <class List, class... Extra>
  CBatchList* Make(Extra... extra) {
    return MakeBatch<List>(Args(), extra...);
  }
};

namespace {
namespace ai_list_row_set {

using R = SAnalogChannelParam;

// One list's row: how it is made, its edit, and what a set with that edit refused looks like.
struct RowCase {
  const char* name;
  std::function<CBatchList*(AIListRowSet&)> make;
  int failFrom;        // holding register of channel 0 whose write is refused
  uint32_t unreadBit;  // the record's field made unread for the second part, its control and register
  int unreadId;
  int unreadReg;
  std::function<bool(QWidget* row)> edit;
  std::function<QString(QWidget* row)> shown;
  const char* module;  // what the row shows after the refusal
  const char* failure;
  const char* notSet;  // the row of channel 1 with that field never read nor entered
};

}  // namespace ai_list_row_set
}  // namespace

TEST_F(AIListRowSet, ARefusedRowSetShowsTheModulesValueAndAValueNeverReadIsNotWrittenWithARow) {
  using namespace ai_list_row_set;
  const auto text = [](int id) { return [id](QWidget* row) { return kiv::itemText(row, id); }; };
  const RowCase cases[] = {
      {"alarm upper limit", [](AIListRowSet& t) { return t.Make<CAIAlarmList>(CAIAlarmList::Registers{}); }, 359,
       kiv::known::kBit<&R::wAlarmMode>, CAIAlarm::IDC_MODE, 522, [](QWidget* row) { return kiv::test::type(row, CAIAlarm::IDC_UPPER, "500"); },
       text(CAIAlarm::IDC_UPPER), "7", "设置上限报警值失败", "AI1报警模式未读取也未输入,未设置"},
      {"range", [](AIListRowSet& t) { return t.Make<CDlgAICommonList>(CDlgAICommonList::kRangeBase); }, 136,
       kiv::known::kBit<&R::wRange>, CDlgCommonSet::IDC_RANGE, 136, [](QWidget* row) { return kiv::test::choose(row, CDlgCommonSet::IDC_RANGE, 1); },
       [](QWidget* row) {
         return kiv::itemText(row, CDlgCommonSet::IDC_RANGE) + " " + kiv::itemText(row, CDlgCommonSet::IDC_MAX);
       },
       "0~5V 5.00", "设置AI量程失败", "AI1量程未读取也未输入,未设置"},
      {"line resistance", [](AIListRowSet& t) { return t.Make<CDlgResistanceCompensationList>(); }, 5008,
       kiv::known::kBit<&R::wLineResistance>, CDlgResistanceCompensation::IDC_VALUE, 5008,
       [](QWidget* row) { return kiv::test::type(row, CDlgResistanceCompensation::IDC_VALUE, "40"); },
       text(CDlgResistanceCompensation::IDC_VALUE), "-5", "设置线阻补偿失败", "AI1未读取也未输入,未设置"},
  };
  for (const RowCase& c : cases) {
    SCOPED_TRACE(c.name);
    ForEachRecord([](R& p) {
      p.dwKnown = ~0u;
      p.bAlarm = 1;
      p.wAlarmMode = 1;
      p.wAlarmUpVal = 7;
      p.wAlarmDownVal = 3;
      p.wRange = 13;  // 0~5V
      p.wLineResistance = -5;
    });
    for (auto& f : m_formats) f.nFormat = kiv::analog::kShowRaw;
    m_params[1].dwKnown &= ~c.unreadBit;
    CBatchList* list = c.make(*this);
    ASSERT_TRUE(c.edit(list->Row(0)));
    FailWrites(k3518, c.failFrom, kChannels);
    ASSERT_TRUE(kiv::test::click(list->Row(0), CAIBatchRow::IDC_SET));
    EXPECT_EQ(LogTexts(), QStringList{QString::fromUtf8(c.failure)});
    EXPECT_EQ(c.shown(list->Row(0)), QString::fromUtf8(c.module));
    FailWrites(k3518, 0, 0);
    ClearLog();

    // Channel 1's field never read and nothing entered: the other fields of the row still go out.
    EXPECT_EQ(kiv::itemText(list->Row(1), c.unreadId), QString()) << "a field never read shows nothing";
    Sent();
    ASSERT_TRUE(kiv::test::click(list->Row(1), CAIBatchRow::IDC_SET));
    for (const Call& call : Sent()) EXPECT_NE(call.reg, c.unreadReg + 1) << "the field never read is not written";
    EXPECT_EQ(LogTexts(), QStringList{QString::fromUtf8(c.notSet)});
    ClearLog();
    m_boxes.clear();
    m_widgets.clear();
  }
}

// Set-all with a refused row keeps that channel's values, but a value the module never gave is
// not kept: the row's entry goes out instead of whatever the record held before.
TEST_F(AIListRowSet, SetAllKeepsNoValueNeverReadForARefusedRow) {
  using namespace ai_list_row_set;
  struct Case {
    const char* name;
    std::function<CBatchList*(AIListRowSet&)> make;
    uint32_t unreadBit;
    std::function<bool(QWidget* row)> edit;  // channel 1: a value chosen, a refused one typed
    int reg;                                 // channel 1's register of the value chosen
    uint16_t chosen;
  };
  const Case cases[] = {
      {"alarm mode", [](AIListRowSet& t) { return t.Make<CAIAlarmList>(CAIAlarmList::Registers{}); },
       kiv::known::kBit<&R::wAlarmMode>,
       [](QWidget* row) {
         return kiv::test::choose(row, CAIAlarm::IDC_MODE, 1) && kiv::test::type(row, CAIAlarm::IDC_UPPER, "600") &&
                kiv::test::type(row, CAIAlarm::IDC_LOWER, "700");
       },
       522 + 1, 1},
      {"range", [](AIListRowSet& t) { return t.Make<CDlgAICommonList>(CDlgAICommonList::kRangeBase); },
       kiv::known::kBit<&R::wRange>,
       [](QWidget* row) {
         return kiv::test::choose(row, CDlgCommonSet::IDC_RANGE, 1) &&
                kiv::test::choose(row, CDlgCommonSet::IDC_FORMAT, kiv::analog::kShowCustom) &&
                kiv::test::type(row, CDlgCommonSet::IDC_MAX, "abc");
       },
       CDlgAICommonList::kRangeBase + 1, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ForEachRecord([](R& p) {
      p.dwKnown = ~0u;
      p.bAlarm = 1;
      p.wAlarmMode = 2;  // channel 1's: an earlier module's, never read from this one
      p.wAlarmUpVal = 7;
      p.wAlarmDownVal = 3;
      p.wRange = 14;
    });
    for (auto& f : m_formats) f.nFormat = kiv::analog::kShowRaw;
    m_params[1].dwKnown &= ~c.unreadBit;
    CBatchList* list = c.make(*this);
    ASSERT_TRUE(c.edit(list->Row(1)));
    ASSERT_TRUE(RunWorker(list, kiv::batch::IDC_SET_ALL));
    EXPECT_EQ(Holding(k3518, c.reg), c.chosen);
    EXPECT_EQ(Holding(k3518, c.reg + 1), c.name == std::string("range") ? 14 : 2) << "channel 2 as read";
    ClearLog();
    m_boxes.clear();
    m_widgets.clear();
  }
}

// A unit never read with nothing typed is not written by the row's set nor by set-all, with its row;
// one typed empty over a unit read is (an empty unit).
TEST_F(AIListRowSet, AUnitNeverReadNorTypedIsNotWritten) {
  using namespace ai_list_row_set;
  ForEachRecord([](R& p) {
    p.bConvert = 1;
    p.wConvertMode = 2;
    p.nUnitBytes = 4;
    p.strUnit = "V";
  });
  m_params[1].dwKnown &= ~kiv::known::kBit<&R::strUnit>;
  auto* list = MakeBatch<CDlgAIConvertUnitList>(Args());
  ASSERT_EQ(kiv::itemText(list->Row(1), CDlgAIConvertUnit::IDC_UNIT), QString());
  Sent();
  ASSERT_TRUE(kiv::test::click(list->Row(1), CAIBatchRow::IDC_SET));
  ASSERT_TRUE(RunWorker(list, kiv::batch::IDC_SET_ALL));
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(LogTexts(), (QStringList{"AI1单位未读取也未输入,未设置", "AI1单位未读取也未输入,未设置"}));
  ClearLog();
  ASSERT_TRUE(kiv::test::type(list->Row(0), CDlgAIConvertUnit::IDC_UNIT, ""));
  ASSERT_TRUE(kiv::test::click(list->Row(0), CAIBatchRow::IDC_SET));
  EXPECT_EQ(Sent().size(), 1u);
  EXPECT_EQ(m_params[0].strUnit, "");
  EXPECT_TRUE(LogTexts().isEmpty());
}
