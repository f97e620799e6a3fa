/*
 * Checks that controls registered with an anchor helper grow with their dialog according to a pair
 * of codes. Controls are laid out first, then registered with AddControl, which records their
 * rectangles, and Resize then moves the edges by the change in dialog size. The dialog must still
 * have its starting size while controls are registered, because the expected sizes are measured
 * from it.
 */
#include "pages/base/CControlChange.h"

#include "platform/DialogBuilder.h"
#include "tests/support/EventLoop.h"

#include <QGroupBox>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

struct AnchorCase {
  int id, horizontal, vertical;
  bool followsWidth, followsHeight;
};

TEST(ControlChange, RightAndBottomEdgesFollowTheirCodes) {
  kiv::test::app();
  QWidget dialog;
  dialog.resize(400, 300);
  // Neither code decides alone: horizontal 0 stretches the width with vertical 0 or 3 but not with
  // 1, and horizontal 2 does so only beside vertical 3.
  const AnchorCase cases[] = {
      {1001, 0, 0, true, false},   // stretches to the right
      {1002, 0, 3, true, true},    // right and down
      {1003, 2, 3, true, true},
      {1004, 1, 1, false, false},  // any other pair stays where it was recorded
      {1005, 2, 0, false, false},
      {1006, 0, 1, false, false},
  };
  int y = 10;
  for (const AnchorCase& c : cases) {
    auto* edit = new QLineEdit(&dialog);
    kiv::setControlId(edit, c.id);
    edit->setGeometry(20, y, 100, 24);
    y += 40;
  }
  CControlChange anchors(&dialog);
  for (const AnchorCase& c : cases) anchors.AddControl(c.id, c.horizontal, c.vertical);
  ASSERT_EQ(anchors.Controls().size(), std::size(cases));
  EXPECT_EQ(anchors.Controls()[0].nFixed0, 0);
  EXPECT_EQ(anchors.Controls()[0].nFixed1, 1);

  // Growth counts from the recorded 400x300, not from the previous step: after 500x350, the size
  // 380x290 must give a width of 80 and a height of 14.
  for (QSize size : {QSize(500, 300), QSize(500, 350), QSize(380, 290)}) {
    dialog.resize(size);
    anchors.Resize(size.width(), size.height());
    const int dx = size.width() - 400, dy = size.height() - 300;
    for (const AnchorCase& c : cases) {
      const QRect r = kiv::item(&dialog, c.id)->geometry();
      // The reference points into the array, so the subtraction yields the row index; the third
      // control sits at 10 + 40 * 2 = 90.
      const int top = 10 + 40 * int(&c - cases);
      EXPECT_EQ(r.left(), 20) << c.id;
      EXPECT_EQ(r.top(), top) << c.id;
      EXPECT_EQ(r.width(), 100 + (c.followsWidth ? dx : 0)) << c.id << " at " << size.width();
      EXPECT_EQ(r.height(), 24 + (c.followsHeight ? dy : 0)) << c.id << " at " << size.height();
    }
  }
}

TEST(ControlChange, ControlInsideAGroupKeepsItsPlaceInTheGroup) {
  kiv::test::app();
  QWidget dialog;
  dialog.resize(400, 300);
  auto* group = new QGroupBox(&dialog);
  group->setGeometry(10, 50, 300, 200);
  auto* edit = new QLineEdit(group);
  kiv::setControlId(edit, 1100);
  edit->setGeometry(15, 30, 120, 24);
  CControlChange anchors(&dialog);
  anchors.AddControl(1100, 0, 0);
  // Recorded in dialog coordinates: group offset plus place in the group, 10 + 15 = 25 and 50 + 30
  // = 80.
  EXPECT_EQ(anchors.Controls()[0].nLeft, 25);
  EXPECT_EQ(anchors.Controls()[0].nTop, 80);
  anchors.Resize(450, 300);
  EXPECT_EQ(edit->geometry(), QRect(15, 30, 170, 24));
}

TEST(ControlChange, MissingControlsAreSkipped) {
  kiv::test::app();
  QWidget dialog;
  dialog.resize(200, 100);
  CControlChange anchors(&dialog);
  anchors.AddControl(4242, 0, 0);
  EXPECT_TRUE(anchors.Controls().empty());
  anchors.Resize(300, 100);  // nothing to move, nothing fails
}

}  // namespace
