// The two renumbering dialogs.
#include "dialogs/analog/CHandNumber.h"
#include "dialogs/analog/CHandNumber_.h"
#include "core/PageRows.h"
#include "dialogs/analog/CQMR3574.h"
#include "dialogs/analog/HandNumberTemplate.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "tests/support/DialogHook.h"
#include "tests/support/Drive.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <QComboBox>

using namespace kiv::sensors;

namespace {

// An empty text and "abc" count as 0 and "5x" as 5, so only numbers outside 0 ~ 127 are refused.
// 300 is a telling case: cut to eight bits it would be 44 and pass, so the range has to be checked
// on the whole number.
TEST(HandNumber, AcceptsZeroTo127AndKeepsTheDialogOpenOtherwise) {
  kiv::test::app();
  struct Case {
    const char* typed;
    bool accepted;
    int stored;
  };
  const Case cases[] = {{"", true, 0},     {"127", true, 127}, {"5x", true, 5}, {"abc", true, 0},
                        {"128", false, 0}, {"-1", false, 0},   {"300", false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    kiv::DialogHook boxes;
    CQMR3574 page(*kiv::pages::FindPageRow(0x3574), 1, 1);
    page.m_byCurrentNumber = 9;
    page.m_byNewNumber = 0;
    CHandNumber dlg(&page);
    int result = -1;
    // The runner takes the place of the blocking modal loop: DoModal hands it the dialog, and it
    // types, presses OK and returns the result. The dialog is shown first so that isVisible() can
    // tell open from closed.
    SetModalRunner([&](QDialog& d) {
      d.show();
      EXPECT_EQ(kiv::itemText(&d, kOldNumberEditId), "9");
      EXPECT_FALSE(kiv::isItemEnabled(&d, kOldNumberEditId));
      EXPECT_TRUE(kiv::test::type(&d, kNewNumberEditId, QString::fromUtf8(c.typed)));
      EXPECT_TRUE(kiv::test::click(&d, kiv::IDOK));
      EXPECT_EQ(d.isVisible(), !c.accepted);  // a refused number leaves the dialog open
      if (!c.accepted) {
        EXPECT_EQ(kiv::itemText(&d, kNewNumberEditId), "0");
      }
      return d.result() == QDialog::Accepted ? kiv::IDOK : kiv::IDCANCEL;
    });
    result = dlg.DoModal();
    // The runner holds references to this case's locals, so it is removed before they go out of
    // scope.
    SetModalRunner({});
    EXPECT_EQ(result == kiv::IDOK, c.accepted);
    EXPECT_EQ(boxes.messages(), c.accepted ? QStringList() : QStringList{"编号范围应在0~127,请重新输入!"});
    EXPECT_EQ(page.m_byNewNumber, c.stored);
  }
}

// The list starts with no entry chosen, and OK in that state ends as a cancel. Choosing 0 is
// tested separately, so that a real 0 is not mistaken for no choice.
TEST(HandNumber, ChoiceAmongFourAndNoChoiceIsCancel) {
  kiv::test::app();
  struct Case {
    int choose;  // -1: none
    int result, chosen;
  };
  for (const Case& c : {Case{2, kiv::IDOK, 2}, Case{0, kiv::IDOK, 0}, Case{-1, kiv::IDCANCEL, 0}}) {
    SCOPED_TRACE(c.choose);
    CHandNumber_ dlg(1);
    SetModalRunner([&](QDialog& d) {
      d.show();
      QComboBox* combo = kiv::comboItem(&d, kNewNumberComboId);
      EXPECT_TRUE(combo->isVisible());
      EXPECT_EQ(combo->count(), 4);
      EXPECT_EQ(kiv::comboSelection(combo), -1);
      EXPECT_EQ(kiv::itemText(&d, kNewNumberLabelId), "新编号(0~3)");
      EXPECT_EQ(kiv::itemText(&d, kOldNumberEditId), "1");
      if (c.choose >= 0) kiv::test::choose(&d, kNewNumberComboId, c.choose);
      kiv::test::click(&d, kiv::IDOK);
      return d.result() == QDialog::Accepted ? kiv::IDOK : kiv::IDCANCEL;
    });
    EXPECT_EQ(dlg.DoModal(), c.result);
    SetModalRunner({});
    // The chosen number is compared only after OK; the 0 in the cancel case is just a filler.
    if (c.result == kiv::IDOK) {
      EXPECT_EQ(dlg.GetChosenNumber(), c.chosen);
    }
  }
}

}  // namespace
