// The renumbering dialog of the eight-bus sensor page.
#include "pages/temperature_weighing/CHandNumber.h"
#include "core/PageRows.h"
#include "dialogs/analog/HandNumberTemplate.h"
#include "pages/temperature_weighing/CQMR3574.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "tests/support/DialogHook.h"
#include "tests/support/Drive.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

using namespace kiv::sensors;

namespace {

TEST(HandNumber, AcceptsZeroTo127AndKeepsTheDialogOpenOtherwise) {
  kiv::test::app();
  struct Case {
    const char* typed;
    bool accepted;
    // Refused texts leave the preset 0, which typing "0" also stores; only the result and the box
    // tell these apart.
    int stored;
  };
  // A text that is no number is no sensor number (it was read as 0 once).
  const Case cases[] = {{"", false, 0},    {"127", true, 127}, {"5x", true, 5},    {"abc", false, 0},
                        {"128", false, 0}, {"-1", false, 0},   {"300", false, 0}, {"0", true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    kiv::DialogHook boxes;
    CQMR3574 page(*kiv::pages::FindPageRow(0x3574), 1, 1);
    page.m_byCurrentNumber = 9;
    page.m_byNewNumber = 0;
    CHandNumber dlg(&page);
    int result = -1;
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
      // After a refusal nothing has accepted the dialog, so DoModal gets IDCANCEL.
      return d.result() == QDialog::Accepted ? kiv::IDOK : kiv::IDCANCEL;
    });
    result = dlg.DoModal();
    // The runner captures this iteration's locals by reference, so it must not outlive them.
    SetModalRunner({});
    EXPECT_EQ(result == kiv::IDOK, c.accepted);
    // Comparing whole lists also catches a second box.
    EXPECT_EQ(boxes.messages(), c.accepted ? QStringList() : QStringList{"编号范围应在0~127,请重新输入!"});
    EXPECT_EQ(page.m_byNewNumber, c.stored);
  }
}

}  // namespace
