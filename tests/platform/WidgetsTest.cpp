/*
 * Checks the widget layer that addresses controls by number, along with its lists, timers, window
 * keys and screen fitting. Tests build a small window, act through the helpers or through
 * simulated input, and compare the widgets' state and signals. A recurring distinction is who
 * acts: some changes made by the program must stay silent where the same change by the user is
 * reported. Lookups must follow the live widget tree, so controls are moved, renumbered and
 * deleted between them.
 */
#include "platform/Controls.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/ReportList.h"
#include "platform/Timers.h"
#include "tests/support/Drive.h"
#include "tests/support/EventLoop.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace kiv;

class WidgetsTest : public ::testing::Test {
 protected:
  // Widgets cannot be created before the application object exists.
  void SetUp() override { test::app(); }
};

TEST_F(WidgetsTest, ControlsAreFoundByNumberButNotInsideChildDialogs) {
  QWidget dlg;
  auto* box = new QGroupBox("串口", &dlg);
  auto* open = makeControl<QPushButton>(1357, QString::fromUtf8("打开"), box);
  auto* edit = makeControl<QLineEdit>(1675, box);
  auto* sub = new QWidget(&dlg);
  // The mark makes sub a search scope of its own: a search from dlg stops at it, while one that
  // starts at sub finds the edit. The QDialog below gets no mark and is closed to the search all
  // the same.
  markDialogRoot(sub);
  auto* inner = makeControl<QLineEdit>(1001, sub);
  auto* modal = new QDialog(&dlg);
  makeControl<QLineEdit>(1002, modal);

  EXPECT_EQ(item(&dlg, 1357), open);
  EXPECT_EQ(itemAs<QLineEdit>(&dlg, 1675), edit);
  // The number exists but belongs to a button, so the typed lookup gives null instead of a wrongly
  // cast pointer.
  EXPECT_EQ(itemAs<QLineEdit>(&dlg, 1357), nullptr) << "wrong kind";
  EXPECT_EQ(item(&dlg, 1001), nullptr) << "inside a child dialog";
  EXPECT_EQ(item(sub, 1001), inner);
  EXPECT_EQ(item(&dlg, 1002), nullptr) << "inside a dialog window";
  EXPECT_EQ(item(&dlg, 4242), nullptr);
  EXPECT_EQ(item(&dlg, IDC_STATIC), nullptr);
  EXPECT_EQ(controlId(open), 1357);
}

TEST_F(WidgetsTest, NumbersFollowTheWidgetsThroughMovesRenumberingAndDestruction) {
  QWidget dlg, other;
  auto* box = new QGroupBox(&dlg);
  auto* deep = makeControl<QLineEdit>(7, box);
  // Created after the nested one and still found first, so depth decides and not the order of
  // creation.
  auto* direct = makeControl<QLineEdit>(7, &dlg);  // one number twice: the direct child first
  EXPECT_EQ(item(&dlg, 7), direct);
  delete direct;
  EXPECT_EQ(item(&dlg, 7), deep) << "a destroyed control is not found";

  // The same number and object now sit under another window, so a result remembered for dlg would
  // be wrong from here on.
  deep->setParent(&other);
  EXPECT_EQ(item(&dlg, 7), nullptr) << "moved to another dialog";
  EXPECT_EQ(item(&other, 7), deep);
  setControlId(deep, 8);
  EXPECT_EQ(item(&other, 7), nullptr);
  EXPECT_EQ(item(&other, 8), deep);
  EXPECT_EQ(controlId(deep), 8);

  auto* sub = new QWidget(&other);
  deep->setParent(sub);
  // The mark is set after the edit was already found from other, so an earlier lookup must not
  // keep the control reachable from outside.
  markDialogRoot(sub);
  EXPECT_EQ(item(&other, 8), nullptr) << "now inside a child dialog";
  EXPECT_EQ(item(sub, 8), deep);
  // Deletes the edit along with its parent. The label made next may get the same address and must
  // be known by its own number and kind.
  delete sub;
  auto* later = makeControl<QLabel>(8, &other);  // may reuse a freed address
  EXPECT_EQ(item(&other, 8), later);
  EXPECT_EQ(controlId(later), 8);
}

TEST_F(WidgetsTest, TypedHelpersReadAndSetEachControlKind) {
  QWidget dlg;
  auto* edit = makeControl<QLineEdit>(1, &dlg);
  makeControl<QLabel>(2, &dlg);
  auto* check = makeControl<QCheckBox>(3, "on", &dlg);
  auto* combo = makeControl<QComboBox>(4, &dlg);
  auto* spin = makeControl<QSpinBox>(5, &dlg);
  auto* group = makeControl<QGroupBox>(6, &dlg);
  // A group box has a check state only when it is checkable, which the setCheck call on number 6
  // needs.
  group->setCheckable(true);

  QSignalSpy textChanged(edit, &QLineEdit::textChanged);
  EXPECT_TRUE(setItemText(&dlg, 1, QString::fromUtf8("温度")));
  EXPECT_EQ(textChanged.count(), 1) << "program changes notify like user changes";
  // A label holds only text, so the number is stored as "-300" and parsed again when read.
  EXPECT_TRUE(setItemInt(&dlg, 2, -300));
  EXPECT_EQ(itemText(&dlg, 1), QString::fromUtf8("温度"));
  EXPECT_EQ(itemInt(&dlg, 2), -300);

  // Surrounding spaces are accepted, but an empty text or trailing letters give 0 with ok false.
  // The flag is what tells these from a real zero.
  struct IntCase { const char* text; long long value; bool ok; };
  const IntCase ints[] = {{" 255 ", 255, true}, {"", 0, false}, {"12a", 0, false}, {"-7", -7, true}};
  for (const IntCase& c : ints) {
    setItemText(&dlg, 1, c.text);
    // Starts as the opposite of the expected flag, so a helper that never wrote it would be
    // noticed.
    bool ok = !c.ok;
    EXPECT_EQ(itemInt(&dlg, 1, &ok), c.value) << c.text;
    EXPECT_EQ(ok, c.ok) << c.text;
  }

  EXPECT_TRUE(setCheck(&dlg, 3, BST_CHECKED));
  EXPECT_TRUE(check->isChecked());
  EXPECT_EQ(isChecked(&dlg, 3), BST_CHECKED);
  // The test never makes the box tristate, yet the third state must be stored and read back.
  setCheck(&dlg, 3, BST_INDETERMINATE);
  EXPECT_EQ(isChecked(&dlg, 3), BST_INDETERMINATE);
  setCheck(&dlg, 6, BST_CHECKED);
  EXPECT_EQ(isChecked(&dlg, 6), BST_CHECKED);

  EXPECT_TRUE(setSpinRange(&dlg, 5, 1, 247));
  // The value is cut to the range, so 300 becomes 247, and the call still reports success because
  // the control exists.
  EXPECT_TRUE(setItemInt(&dlg, 5, 300));
  EXPECT_EQ(spin->value(), 247);

  EXPECT_TRUE(enableItem(&dlg, 4, false));
  EXPECT_FALSE(isItemEnabled(&dlg, 4));
  EXPECT_FALSE(combo->isEnabled());
  EXPECT_TRUE(showItem(&dlg, 4, false));
  // Asks for isHidden() because the window is never shown: isVisible() would be false even without
  // the call.
  EXPECT_TRUE(combo->isHidden());
  // An unknown number is reported as false and changes nothing.
  EXPECT_FALSE(enableItem(&dlg, 99, true));
  EXPECT_FALSE(setItemText(&dlg, 99, "x"));
}

TEST_F(WidgetsTest, ComboRowsCarryDataAndProgramSelectionIsNoUserAction) {
  QComboBox combo;
  // The return value is the new row, counted from 0.
  EXPECT_EQ(addComboItem(&combo, "1200", 1200), 0);
  EXPECT_EQ(addComboItem(&combo, "115200", 115200), 1);
  addComboItem(&combo, QString::fromUtf8("无校验"), -1);
  // Replaces only the number kept with the row; its text stays "1200".
  setComboItemData(&combo, 0, 2400);
  EXPECT_EQ(comboItemData(&combo, 0), 2400);
  EXPECT_EQ(comboItemData(&combo, 2), -1);

  // Qt emits activated only for a choice by the user, so the count must stay 0 through both
  // selections below.
  QSignalSpy activated(&combo, &QComboBox::activated);
  setComboSelection(&combo, 1);
  EXPECT_EQ(comboSelection(&combo), 1);
  setComboSelection(&combo, 7);
  EXPECT_EQ(comboSelection(&combo), -1) << "out of range clears, as CB_SETCURSEL";
  EXPECT_EQ(activated.count(), 0);
  EXPECT_EQ(findComboText(&combo, QString::fromUtf8("无校验")), 2);
  // "11520" is the beginning of "115200", so a prefix search would wrongly give row 1.
  EXPECT_EQ(findComboText(&combo, "11520"), -1) << "exact text only";
}

TEST_F(WidgetsTest, DialogUnitsScaleWithTheFont) {
  QFont small;
  small.setPixelSize(12);
  QFont large;
  large.setPixelSize(24);
  const QSize a = dluToPixels(small, QSize(100, 80));
  const QSize b = dluToPixels(large, QSize(100, 80));
  EXPECT_GT(a.width(), 100);  // base width of a 12 px font exceeds 4 px
  // A dialog unit is a quarter of the base width and an eighth of the base height. 100 units are
  // thus 25 base widths and 80 units are 10 base heights, so one pixel of rounding in the base
  // moves the results by 25 and 10, within the tolerances of 30 and 12.
  EXPECT_NEAR(b.width(), 2 * a.width(), 30);
  EXPECT_NEAR(b.height(), 2 * a.height(), 12);
  EXPECT_EQ(dluY(small, 8), QFontMetrics(small).height());
}

TEST_F(WidgetsTest, NumberedTimersFireUntilKilled) {
  // Counts the calls by timer number, so the two timers can be told apart.
  struct Window : TimerHost {
    std::map<unsigned, int> fired;
    void OnTimer(unsigned id) override {
      ++fired[id];
      // The timer is removed while its own call is still running, so the host must stand a kill
      // from inside OnTimer. The count has to stop at exactly 3.
      if (id == 2 && fired[id] == 3) KillTimer(2);  // killed from its own handler
    }
  } w;
  w.SetTimer(1, 5);
  w.SetTimer(2, 0);  // period 0 runs at 10 ms
  EXPECT_TRUE(w.hasTimer(1));
  ASSERT_TRUE(test::waitUntil([&] { return w.fired[1] >= 5 && !w.hasTimer(2); }));
  EXPECT_TRUE(w.KillTimer(1));
  // The second kill finds no such timer and says so.
  EXPECT_FALSE(w.KillTimer(1));
  const auto snapshot = w.fired;
  // The condition is never true, so this just lets events run for 50 ms, ten periods of the 5 ms
  // timer.
  test::waitUntil([] { return false; }, 50);
  EXPECT_EQ(w.fired, snapshot) << "no timer fires after KillTimer";
  EXPECT_EQ(snapshot.at(2), 3);
}

TEST_F(WidgetsTest, ReportListRowsTextsDataChecksAndColours) {
  ReportList list;
  list.insertColumn(0, "A", 80);
  // C gets its right alignment at index 1 and is pushed to index 2 by the insertion of B; the
  // alignment must move with it, as checked further down.
  list.insertColumn(1, "C", 80, ColumnAlign::Right);
  list.insertColumn(1, "B");  // between: existing cells move right
  EXPECT_EQ(list.columnCount(), 3);

  EXPECT_EQ(list.appendRow({"a0", "b0", "c0"}, 100), 0);
  // Inserting at 0 moves the row "a0" to index 1 together with its data 100. The index 99 is past
  // the end, so that row is appended as index 2.
  EXPECT_EQ(list.insertItem(0, "first"), 0);
  EXPECT_EQ(list.insertItem(99, "last"), 2);
  EXPECT_EQ(list.itemCount(), 3);
  EXPECT_EQ(list.itemText(1, 0), "a0");
  EXPECT_EQ(list.itemData(1), 100);
  EXPECT_TRUE(list.setItemText(2, 2, "z"));
  EXPECT_EQ(list.itemText(2, 2), "z");
  EXPECT_EQ(list.itemText(2, 1), "");
  // Outside the table a write reports false and a read gives an empty text, so callers need no
  // range check of their own.
  EXPECT_FALSE(list.setItemText(5, 0, "x"));
  EXPECT_FALSE(list.setItemText(0, 3, "x"));
  EXPECT_EQ(list.itemText(-1, 0), "");

  list.setCheckBoxes(true);
  QSignalSpy toggled(&list, &ReportList::checkToggled);
  // Checking a row from code stays silent, while the same change made through the model below, as
  // a click does it, emits the signal with the row number.
  list.setCheck(1, true);
  EXPECT_TRUE(list.check(1));
  EXPECT_EQ(toggled.count(), 0) << "only the user's click reports";
  const QModelIndex cell = list.model()->index(0, 0);
  EXPECT_TRUE(cell.flags() & Qt::ItemIsUserCheckable);
  list.model()->setData(cell, Qt::Checked, Qt::CheckStateRole);  // what a click does
  ASSERT_EQ(toggled.count(), 1);
  EXPECT_EQ(toggled[0][0].toInt(), 0);

  list.setCellColors(1, 2, RGB(255, 0, 0), RGB(0, 0, 255));
  EXPECT_EQ(list.model()->index(1, 2).data(Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
  EXPECT_EQ(list.model()->index(1, 2).data(Qt::BackgroundRole).value<QColor>(), QColor(0, 0, 255));
  // The colours belong to one cell: its neighbour in the same row has none and falls back to the
  // default.
  EXPECT_FALSE(list.model()->index(1, 1).data(Qt::ForegroundRole).isValid());
  EXPECT_EQ(list.model()->index(0, 2).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));

  list.setRowHeight(30);
  EXPECT_EQ(list.rowHeightPx(), 30);
  // Two rows of 30 pixels lie above row 2, so it starts at 60.
  EXPECT_EQ(list.rowViewportPosition(2), 60);

  list.setSelectedRow(2);
  EXPECT_EQ(list.selectedRow(), 2);
  // Removing row 0 shifts the selected row from 2 to 1; keeping the old index would point past the
  // end.
  EXPECT_TRUE(list.deleteItem(0));
  EXPECT_EQ(list.selectedRow(), 1) << "selection follows its row";
  EXPECT_EQ(list.itemText(0, 0), "a0");
  EXPECT_FALSE(list.deleteItem(7));
  list.deleteAllItems();
  EXPECT_EQ(list.itemCount(), 0);
  EXPECT_EQ(list.selectedRow(), -1);
}

TEST_F(WidgetsTest, ReportListInPlaceEditOnlyInEditableColumns) {
  ReportList list;
  list.insertColumn(0, "Name");
  list.insertColumn(1, "Value");
  list.setColumnEditable(1, true);
  list.appendRow({"k", "1"});
  QSignalSpy edited(&list, &ReportList::itemEdited);
  // The refused edit must not emit itemEdited either, as the count below expects the single signal
  // of the Value column.
  EXPECT_FALSE(list.model()->setData(list.model()->index(0, 0), "x", Qt::EditRole));
  EXPECT_TRUE(list.model()->setData(list.model()->index(0, 1), "2", Qt::EditRole));
  EXPECT_EQ(list.itemText(0, 1), "2");
  ASSERT_EQ(edited.count(), 1);
  // The third argument of the signal is the new text.
  EXPECT_EQ(edited[0][2].toString(), "2");
}

TEST_F(WidgetsTest, PictureClicksEnterPerControlAndBusyState) {
  QWidget page;
  auto* lamp = makeControl<ClickableLabel>(2608, &page);
  lamp->setFixedSize(20, 20);
  auto* edit = makeControl<QLineEdit>(1675, &page);
  int clicks = 0, enters = 0;
  QObject::connect(lamp, &ClickableLabel::clicked, [&] { ++clicks; });
  // Return and the keypad Enter are different keys in Qt, and both must count. Other keys must
  // still reach the edit, so the letter typed below appears in it.
  onEnterKey(edit, [&] { ++enters; });
  page.show();
  // Of the three clicks only this one counts: the next uses the right button and the last meets a
  // disabled label.
  QTest::mouseClick(lamp, Qt::LeftButton);
  QTest::mouseClick(lamp, Qt::RightButton);
  lamp->setEnabled(false);
  QTest::mouseClick(lamp, Qt::LeftButton);
  EXPECT_EQ(clicks, 1);
  QTest::keyClick(edit, Qt::Key_Return);
  QTest::keyClick(edit, Qt::Key_Enter);
  QTest::keyClick(edit, Qt::Key_A);
  EXPECT_EQ(enters, 2);
  EXPECT_EQ(edit->text(), "a");

  endBusy(&page);  // ending while not busy is harmless
  EXPECT_FALSE(isBusyCursor());
  beginBusy(&page);
  EXPECT_TRUE(isBusyCursor());
  endBusy(&page);
  EXPECT_FALSE(isBusyCursor());
}

TEST_F(WidgetsTest, TestDriverActsOnlyOnUsableControlsWithUserNotifications) {
  QWidget dlg;
  auto* button = makeControl<QPushButton>(1, "设置", &dlg);
  auto* combo = makeControl<QComboBox>(2, &dlg);
  combo->addItems({"9600", "19200"});
  auto* edit = makeControl<QLineEdit>(3, &dlg);
  // Set from code, so textEdited would not fire for it; that signal marks typing by a user. The
  // driver later has to replace this text, not add to it.
  edit->setText("old");
  int clicks = 0, activated = -1, edits = 0;
  QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
  QObject::connect(combo, &QComboBox::activated, [&](int i) { activated = i; });
  QObject::connect(edit, &QLineEdit::textEdited, [&] { ++edits; });

  EXPECT_TRUE(test::click(&dlg, 1));
  EXPECT_TRUE(test::choose(&dlg, 2, 1));
  // The combo has two rows, so row 5 is refused and activated keeps the value 1 from the choice
  // before.
  EXPECT_FALSE(test::choose(&dlg, 2, 5));
  EXPECT_TRUE(test::type(&dlg, 3, QString::fromUtf8("温度1")));
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(activated, 1);
  EXPECT_EQ(edit->text(), QString::fromUtf8("温度1"));
  EXPECT_GT(edits, 0);

  // The driver must look at the effective state, since the controls were never disabled
  // themselves.
  dlg.setEnabled(false);  // a disabled parent disables its controls
  EXPECT_FALSE(test::click(&dlg, 1));
  EXPECT_FALSE(test::type(&dlg, 3, "x"));
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(test::click(&dlg, 99));
}

// Enter and Esc as a window was given them, pressed in an edit of the window or on a child that
// keeps no keys: which button is pressed, or whether the window is accepted, rejected or kept.
TEST_F(WidgetsTest, WindowKeysPressTheDefaultOrCancelButtonOrEndTheWindow) {
  using kiv::WindowKey;
  // OkAndCancel and DisabledOk differ only in whether the OK button is enabled. A disabled one
  // must swallow Enter instead of letting it accept the window, as happens when there are no
  // buttons.
  enum Buttons { None, OkAndCancel, DefaultAndCancel, DisabledOk };
  struct Case {
    const char* name;
    WindowKey enter, esc;
    Buttons buttons;
    bool pressEnter;
    const char* pressed;  // "" = no button
    int result;           // -1: still shown, else the dialog's result
  } cases[] = {
      {"Enter, no buttons: accepted", WindowKey::Ok, WindowKey::Cancel, None, true, "", QDialog::Accepted},
      {"Esc, no buttons: rejected", WindowKey::Ok, WindowKey::Cancel, None, false, "", QDialog::Rejected},
      {"Enter presses IDOK", WindowKey::Ok, WindowKey::Cancel, OkAndCancel, true, "ok", -1},
      {"Esc presses IDCANCEL", WindowKey::Ok, WindowKey::Cancel, OkAndCancel, false, "cancel", -1},
      {"Enter presses the default before IDOK", WindowKey::Ok, WindowKey::Cancel, DefaultAndCancel, true, "default",
       -1},
      {"a disabled IDOK is not pressed and ends nothing", WindowKey::Ok, WindowKey::Cancel, DisabledOk, true, "", -1},
      {"Enter that does nothing", WindowKey::Nothing, WindowKey::Cancel, OkAndCancel, true, "", -1},
      {"Esc that does nothing", WindowKey::Ok, WindowKey::Nothing, None, false, "", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QDialog dlg;
    kiv::setWindowKeys(&dlg, {c.enter, c.esc});
    auto* edit = new QLineEdit(&dlg);
    auto* layout = new QVBoxLayout(&dlg);
    layout->addWidget(edit);
    QString pressed;
    // The buttons record their name and do nothing else, so a press leaves the window open. That
    // separates a pressed button from a window ended by the key.
    auto add = [&](int id, const char* name) {
      auto* b = kiv::makeControl<QPushButton>(id, QString::fromLatin1(name), &dlg);
      layout->addWidget(b);
      QObject::connect(b, &QPushButton::clicked, [&pressed, name] { pressed = QString::fromLatin1(name); });
      return b;
    };
    if (c.buttons == OkAndCancel || c.buttons == DisabledOk) add(kiv::IDOK, "ok")->setEnabled(c.buttons == OkAndCancel);
    if (c.buttons == DefaultAndCancel) {
      add(kiv::IDOK, "ok");
      // With both buttons present, Enter must go to the one marked as default, although the other
      // carries the IDOK number.
      add(1357, "default")->setDefault(true);
    }
    if (c.buttons != None) add(kiv::IDCANCEL, "cancel");
    dlg.show();
    kiv::test::processEvents();
    // A dialog's result starts as 0, which is also QDialog::Rejected. Setting -1 first means a 0
    // read later can only come from a real rejection.
    dlg.setResult(-1);
    // The key goes to the edit, so it has to travel from the focused child to the window's
    // handling.
    QTest::keyClick(edit, c.pressEnter ? Qt::Key_Return : Qt::Key_Escape);
    EXPECT_EQ(pressed, QString::fromLatin1(c.pressed));
    EXPECT_EQ(c.result == -1 ? dlg.isVisible() : !dlg.isVisible(), true);
    if (c.result != -1) {
      EXPECT_EQ(dlg.result(), c.result);
    }
    EXPECT_EQ(kiv::windowKeysOf(&dlg), (kiv::WindowKeys{c.enter, c.esc}));
  }
  QWidget plain;
  // A window never given keys has no setting at all, which differs from one whose keys are set to
  // do nothing.
  EXPECT_FALSE(kiv::windowKeysOf(&plain).has_value());
  EXPECT_FALSE(kiv::inWindowWithKeys(&plain));
}

// A window higher than the usable screen is cut to it (its frame to come included) and kept on it.
TEST_F(WidgetsTest, WindowsAreCutToTheUsableScreen) {
  const QRect usable = kiv::usableScreenArea(nullptr);
  ASSERT_FALSE(usable.isEmpty());
  QWidget tall;
  // Asks for 300 pixels more than there is. On a usable height of 800 the request is 1100 and the
  // result 764, while the width stays as asked.
  tall.resize(600, usable.height() + 300);
  kiv::fitToUsableArea(&tall);
  EXPECT_EQ(tall.size(), QSize(600, usable.height() - 30 - 6));  // a title bar and a bottom border
  QWidget placed;
  // Starts about 100 pixels from the right edge with a width of 400, and 200 below the top at full
  // height, so it sticks out on two sides and must be both cut and moved.
  placed.setGeometry(usable.right() - 100, usable.top() + 200, 400, usable.height());
  kiv::fitToUsableArea(&placed);
  // The geometry leaves out the frame, so the rectangle is extended 30 pixels upwards to demand
  // room for the title bar too.
  EXPECT_TRUE(usable.contains(placed.geometry().adjusted(0, -30, 0, 0))) << placed.geometry().x() << ","
                                                                         << placed.geometry().y();
}
