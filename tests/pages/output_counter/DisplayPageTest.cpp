// The seven-segment display page: the decimal point, typed words sent or refused, reads showing
// their low 16 bits, the mixed read as one call, and each failure's log text.
#include "OutputPagesFixture.h"

#include <QComboBox>

namespace aotest {
namespace {

using namespace kiv::output_counter;
using namespace qmrmap;
namespace ids70 = kiv::output_counter::ids3870;

TEST_F(OutputPages, TheDisplayShowsItsDecimalPointAndWritesTheChosenOne) {
  // Set before the page opens, since the page takes its first selection from the module then. The
  // combo's row is the module's value: row 4 is written as 4.
  SetScalar(addr::k3870, sDecimalPoint, 2);
  CQMR3870* page = Open3870();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(kiv::comboItem(page, ids70::kDecimalPoint)->currentText(), "小数点在百位");
  ASSERT_TRUE(kiv::test::choose(page, ids70::kDecimalPoint, 4));
  EXPECT_EQ(Scalar(addr::k3870, sDecimalPoint), 4u) << "无小数点";
  FailWrites(addr::k3870, scalarAddr(sDecimalPoint), 1);
  ASSERT_TRUE(kiv::test::choose(page, ids70::kDecimalPoint, 1));
  EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("修改小数点位置失败")});
  EXPECT_EQ(kiv::comboItem(page, ids70::kDecimalPoint)->currentIndex(), 4) << "back on the module's position";
  EXPECT_EQ(page->DecimalPoint().ValueOr(-1), 4);
}

// A decimal point the module did not give selects no entry, and the refused read is a log row.
TEST_F(OutputPages, ARefusedDecimalPointReadSelectsNoEntryAndIsALogRow) {
  SetScalar(addr::k3870, sDecimalPoint, 2);
  // The module does hold a 2, so an empty selection can come only from the refused read.
  FailReads(addr::k3870, scalarAddr(sDecimalPoint), 1);
  CQMR3870* page = Open3870();
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(kiv::test::waitUntil([&] { return LogCount(QStringLiteral("读取小数点位置失败")) == 1; }));
  EXPECT_EQ(kiv::comboItem(page, ids70::kDecimalPoint)->currentIndex(), -1);
  EXPECT_FALSE(page->DecimalPoint().IsRead());
  EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("读取小数点位置失败")});
}

TEST_F(OutputPages, TypedDisplayWordsAreSentOrRefusedWithTheirRange) {
  CQMR3870* page = Open3870();
  ASSERT_NE(page, nullptr);
  struct Case {
    const char* typed;
    int32_t sent;     // -1: refused
    const char* shown;
  };
  // Both ends of the rule are here: 65535 goes out, while 70000, -1 and an empty edit are refused
  // and stay as typed. "12ab" counts as 12, in the edit as well as in the module.
  const Case cases[] = {{"12345", 12345, "12345"}, {"", -1, ""},          {"12ab", 12, "12"},  
                        {"65535", 65535, "65535"}, {"70000", -1, "70000"}, {"-1", -1, "-1"}};
  struct Part {
    int edit, button, scalar;
  };
  for (const Part& p : {Part{ids70::kData, ids70::kDisplayData, sDispData},
                        Part{ids70::kSymbols, ids70::kDisplaySymbols, sDispSymbols}}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << p.edit << " " << c.typed);
      // No case sends 777, so a match afterwards proves that this click wrote the word.
      SetScalar(addr::k3870, p.scalar, 777);
      m_boxes.clear();
      // Takes out the frames sent so far, so that Writes() below does not count the write of the
      // case before.
      SentFrames();
      ASSERT_TRUE(kiv::test::type(page, p.edit, QString::fromUtf8(c.typed)));
      ASSERT_TRUE(kiv::test::click(page, p.button));
      EXPECT_EQ(Text(page, p.edit), c.shown);
      if (c.sent < 0) {
        EXPECT_EQ(m_boxes.messages(), QStringList{QStringLiteral("请输入0~65535范围内的整数")});
        EXPECT_EQ(Writes(), 0);
      } else {
        EXPECT_EQ(Scalar(addr::k3870, p.scalar), uint32_t(c.sent));
        EXPECT_TRUE(m_boxes.messages().isEmpty());
      }
    }
  }
  // The mixed part checks both words before it sends.
  ASSERT_TRUE(kiv::test::type(page, ids70::kMixedData, QStringLiteral("42")));
  // The number 42 is valid and the symbol word is one above the range. Were the number sent before
  // the symbol word was checked, Writes() would not be 0.
  ASSERT_TRUE(kiv::test::type(page, ids70::kMixedSymbols, QStringLiteral("65536")));
  SentFrames();
  ASSERT_TRUE(kiv::test::click(page, ids70::kDisplayMixed));
  EXPECT_EQ(Writes(), 0);
  ASSERT_TRUE(kiv::test::type(page, ids70::kMixedSymbols, QStringLiteral("9")));
  ASSERT_TRUE(kiv::test::click(page, ids70::kDisplayMixed));
  EXPECT_EQ(Scalar(addr::k3870, sDispData), 42u);
  EXPECT_EQ(Scalar(addr::k3870, sDispSymbols), 9u);
  EXPECT_TRUE(LogTexts().isEmpty());
}

// A refused display write puts its edits back on what the module holds: nothing before the page
// read or wrote it, then the value read, then the value last taken (one number and one symbol word
// in the module, for both parts).
TEST_F(OutputPages, ARefusedDisplayWriteDrawsItsEditsBackOnTheModulesWords) {
  struct Part {
    const char* name;
    std::vector<int> edits;
    int button, read;
    // Texts in the order of the edits list, so the mixed part has two of each; the similar name
    // without the underscore is the read button's id.
    std::vector<const char*> read_, taken;  // what each edit shows after the read, after the write taken
  };
  const Part parts[] = {
      {"single data", {ids70::kData}, ids70::kDisplayData, ids70::kReadData, {"1234"}, {"40"}},
      {"single symbols", {ids70::kSymbols}, ids70::kDisplaySymbols, ids70::kReadSymbols, {"1"}, {"40"}},
      {"mixed", {ids70::kMixedData, ids70::kMixedSymbols}, ids70::kDisplayMixed, ids70::kReadMixed, {"1234", "1"}, {"40", "40"}},
  };
  for (const Part& p : parts) {
    SCOPED_TRACE(p.name);
    // Set again for each part, because the part before left 40 in the module.
    SetScalar(addr::k3870, sDispData, 1234);
    SetScalar(addr::k3870, sDispSymbols, 1);
    CQMR3870* page = Open3870();
    ASSERT_NE(page, nullptr);
    // An empty list means that every edit must be blank. An ASSERT that fails in here leaves only
    // the lambda, and the test goes on after the call.
    const auto refused = [&](const std::vector<const char*>& back) {
      FailWrites(addr::k3870, scalarAddr(sDispData), 4);  // the number and the symbol word
      ClearLog();
      // 77 is none of the expected texts, so an edit that was not put back is noticed.
      for (int id : p.edits) ASSERT_TRUE(kiv::test::type(page, id, QStringLiteral("77")));
      ASSERT_TRUE(kiv::test::click(page, p.button));
      EXPECT_EQ(LogTexts().size(), 1);
      for (size_t i = 0; i < p.edits.size(); ++i) EXPECT_EQ(Text(page, p.edits[i]), back.empty() ? "" : back[i]) << i;
      // A count of 0 lifts the refusal; without it the write of 40 below would fail as well.
      FailWrites(addr::k3870, 0, 0);
    };
    // The module already holds 1234 and 1, but this page has neither read nor written them, so
    // blank is expected. The read and the accepted write that follow each change what the next
    // refusal goes back to.
    refused({});
    ASSERT_TRUE(kiv::test::click(page, p.read));
    refused(p.read_);
    for (int id : p.edits) ASSERT_TRUE(kiv::test::type(page, id, QStringLiteral("40")));
    ASSERT_TRUE(kiv::test::click(page, p.button));
    refused(p.taken);
    // The single symbols part is checked on the symbol word, the other two on the number.
    EXPECT_EQ(Scalar(addr::k3870, p.edits.size() == 2 || p.button == ids70::kDisplayData ? sDispData : sDispSymbols), 40u);
    // The next part needs a page that knows no words yet, or its first refusal would not end
    // blank.
    ClosePage(page);
  }
}

TEST_F(OutputPages, DisplayReadsShowTheLow16BitsAndAFailedReadChangesNothing) {
  CQMR3870* page = Open3870();
  ASSERT_NE(page, nullptr);
  // 0x12345 is 74565; its low 16 bits are 0x2345, shown as 9029. 0xFFFF fits whole and stays
  // 65535.
  SetScalar(addr::k3870, sDispData, 0x12345);
  SetScalar(addr::k3870, sDispSymbols, 0xFFFF);
  ASSERT_TRUE(kiv::test::click(page, ids70::kReadData));
  ASSERT_TRUE(kiv::test::click(page, ids70::kReadSymbols));
  ASSERT_TRUE(kiv::test::click(page, ids70::kReadMixed));
  EXPECT_EQ(Text(page, ids70::kData), "9029");
  EXPECT_EQ(Text(page, ids70::kSymbols), "65535");
  EXPECT_EQ(Text(page, ids70::kMixedData), "9029");
  EXPECT_EQ(Text(page, ids70::kMixedSymbols), "65535");

  // Changed before the module goes silent, so a read that still got through would show 1 instead
  // of 9029.
  SetScalar(addr::k3870, sDispData, 1);
  SetSilent(addr::k3870, true);
  struct Failed {
    int button;
    const char* text;
  };
  for (const Failed& f : {Failed{ids70::kReadData, "单显部分 读取数据失败"}, Failed{ids70::kReadSymbols, "单显部分 读特殊符号失败"},
                          Failed{ids70::kReadMixed, "混显部分 读数据及特殊符号失败"},
                          Failed{ids70::kDisplayData, "单显部分 显示数据失败"},
                          Failed{ids70::kDisplaySymbols, "单显部分 显示特殊符号失败"},
                          Failed{ids70::kDisplayMixed, "混显部分 显示数据及特殊符号失败"}}) {
    SCOPED_TRACE(f.text);
    ClearLog();
    ASSERT_TRUE(kiv::test::click(page, f.button));
    // The whole log is compared, so a failed mixed call must leave one row, not one for each word.
    EXPECT_EQ(LogTexts(), QStringList{QString::fromUtf8(f.text)});
  }
  // Checked after the failed mixed write too, which also leaves the edits on the words last read.
  EXPECT_EQ(Text(page, ids70::kMixedData), "9029") << "a failed read changes neither edit";
  EXPECT_EQ(Text(page, ids70::kMixedSymbols), "65535");
  // Six failed calls in a row must not leave the page busy.
  EXPECT_FALSE(page->IsBusy());
}

}  // namespace
}  // namespace aotest
