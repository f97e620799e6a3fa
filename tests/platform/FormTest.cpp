/*
 * Builds form pages from the column tables and row helpers, then looks the controls up by id and
 * by grid position to see that both lead to the same widget. The fixture's page owns the widgets
 * as their parent, and TabOrder walks the real keyboard focus through it, so a test compares the
 * order a user meets with the one it expects. The last test also covers a toggle whose state is
 * set by its owner rather than by the click.
 */
#include "platform/DialogBuilder.h"
#include "platform/Form.h"
#include "platform/StatePicture.h"
#include "tests/support/EventLoop.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace kiv;
namespace f = kiv::form;

namespace {

// A channel table as a page writes one: ids from tables and from a function, texts from a function.
constexpr int kLabelIds[16] = {1129, 1132, 1135, 1138, 1141, 1144, 1147, 1150, 1200, 1201, 1202, 1203, 1204, 1205, 1206, 1207};
// The id ranges must stay apart for a lookup to find one control: with 16 channels these run 1090
// to 1105, 1300 to 1315, 2310 to 2325 and 1400 to 1415, clear of the label ids and the group's
// 1293.
constexpr int ModeId(int ch) { return 1090 + ch; }
constexpr int ValueId(int ch) { return 1300 + ch; }
constexpr int LampId(int ch) { return 2310 + ch; }
constexpr int StartId(int ch) { return 1400 + ch; }

// The position in this list is the column number given to grid.cell(): 0 label, 1 combo, 2 value,
// 3 lamp, 4 toggle, 5 clear button. Moving an entry means changing those numbers in the test too.
std::vector<f::Column> Columns() {
  return {
      {.heading = "通道号", .kind = f::Kind::Value, .width = 40, .ids = kLabelIds,
       .textOf = [](int ch) { return QStringLiteral("DI[%1]").arg(ch); }},
      {.heading = "输入模式", .kind = f::Kind::Combo, .width = 70, .idOf = ModeId,
       .init = [](QWidget* w, int) { static_cast<QComboBox*>(w)->addItems({"输入", "计数"}); }},
      {.heading = "计数值", .kind = f::Kind::Edit, .width = 50, .idOf = ValueId, .align = Qt::AlignRight},
      {.kind = f::Kind::Picture, .width = 12, .height = 12, .idOf = LampId},
      {.kind = f::Kind::Toggle, .idOf = StartId, .text = "开始计数", .onText = "停止计数"},
      {.kind = f::Kind::Button, .text = "清除"},  // unnumbered
  };
}

class FormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::app();
    m_page = std::make_unique<QWidget>();
  }
  // The widgets the Tab key visits from the first control, until it comes round again.
  std::vector<QWidget*> TabOrder(QWidget* first) {
    m_page->show();
    // Keyboard focus is only given in an active window, so the page has to be shown and active
    // before the first setFocus.
    QApplication::setActiveWindow(m_page.get());
    EXPECT_TRUE(QTest::qWaitForWindowActive(m_page.get()));
    first->setFocus(Qt::TabFocusReason);
    std::vector<QWidget*> seen;
    // Ends when focus is back at the first widget. The limit of 200 stops a walk that circles
    // without meeting it again; the largest grid here has 16 channels with 4 stops each, 64 in
    // all.
    for (QWidget* w = QApplication::focusWidget(); w && seen.size() < 200; w = QApplication::focusWidget()) {
      if (!seen.empty() && w == seen.front()) break;
      seen.push_back(w);
      QTest::keyClick(w, Qt::Key_Tab);
    }
    return seen;
  }
  std::unique_ptr<QWidget> m_page;
};

}  // namespace

TEST_F(FormTest, AChannelGridFromOneTableForAnyChannelCount) {
  for (int channels : {4, 16}) {
    SCOPED_TRACE(channels);
    // A new page for each count deletes the old one with its controls, so the ids of the 4-channel
    // round cannot answer for the 16-channel one.
    m_page = std::make_unique<QWidget>();
    QGroupBox* outer = f::outerGroup(m_page.get(), "DI", 1293);
    const std::vector<f::Column> columns = Columns();
    f::Grid grid = f::channelGrid(outer, columns, channels, {.rowLabel = "[%1]", .rowHeight = 14});
    outer->setLayout(grid.layout());
    EXPECT_EQ(item(m_page.get(), 1293), outer);
    ASSERT_EQ(grid.count(), channels);

    std::vector<QWidget*> expectedTabs;
    for (int ch = 0; ch < channels; ++ch) {
      SCOPED_TRACE(ch);
      auto* label = itemAs<QLineEdit>(m_page.get(), kLabelIds[ch]);
      ASSERT_NE(label, nullptr);
      EXPECT_EQ(label->text(), QStringLiteral("DI[%1]").arg(ch));
      EXPECT_TRUE(label->isReadOnly());
      EXPECT_FALSE(label->focusPolicy() & Qt::TabFocus);
      EXPECT_EQ(itemAs<QComboBox>(m_page.get(), ModeId(ch))->count(), 2);
      auto* value = itemAs<QLineEdit>(m_page.get(), ValueId(ch));
      EXPECT_FALSE(value->isReadOnly());
      // The mask drops the vertical bits, which would otherwise make the comparison fail.
      EXPECT_EQ(value->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
      EXPECT_NE(itemAs<StatePicture>(m_page.get(), LampId(ch)), nullptr);
      EXPECT_EQ(f::toggleItem(m_page.get(), StartId(ch))->text(), "开始计数");
      EXPECT_EQ(grid.cell(ch, 0), label);
      // A column without ids leaves its cells at id 0, so they are reached through the grid and
      // not by number.
      EXPECT_EQ(controlId(grid.cell(ch, 5)), 0);
      EXPECT_EQ(grid.cellAs<QPushButton>(ch, 5)->text(), "清除");
      // The row label and the controls of a channel share one grid row, below the headings.
      EXPECT_EQ(qobject_cast<QLabel*>(grid.layout()->itemAtPosition(ch + 1, 0)->widget())->text(),
                QStringLiteral("[%1]").arg(ch));
      // Layout positions are one further than cell numbers both ways, for the heading row and the
      // row label column: the value edit of channel 2 is cell (2, 2) but lies at (3, 3).
      EXPECT_EQ(grid.layout()->itemAtPosition(ch + 1, 3)->widget(), value);
      // Reading order is tab order: combo, value edit, toggle, clear; the lamp and the read-only
      // edit are skipped.
      for (int c : {1, 2, 4, 5}) expectedTabs.push_back(grid.cell(ch, c));
    }
    EXPECT_EQ(qobject_cast<QLabel*>(grid.layout()->itemAtPosition(0, 2)->widget())->text(), "输入模式");
    EXPECT_EQ(TabOrder(expectedTabs.front()), expectedTabs);
  }
}

TEST_F(FormTest, RowHelpersAndTheToggleThatKeepsItsState) {
  auto* box = new QGroupBox(m_page.get());
  auto* grid = new QGridLayout(box);
  const f::MaskRow safe = f::hexMaskRow(grid, 0, "原安全值", 1352, 1052, 1017, "设置安全值", 40);
  auto* period = f::edit(1417, box, 40, Qt::AlignRight, "1000");
  // The caption takes column 0 and the controls follow from column 1. A null entry uses up its
  // column, so period is in 1, 2 stays empty and the unit label comes in 3.
  f::labelledRow(grid, 1, "间隔时间", {period, nullptr, new QLabel("mS", box)});
  EXPECT_EQ(item(m_page.get(), 1352), safe.shown);
  EXPECT_EQ(item(m_page.get(), 1052), safe.input);
  EXPECT_EQ(item(m_page.get(), 1017), safe.set);
  EXPECT_TRUE(safe.shown->isReadOnly());
  EXPECT_FALSE(safe.input->isReadOnly());
  EXPECT_EQ(qobject_cast<QLabel*>(grid->itemAtPosition(0, 0)->widget())->text(), "原安全值");
  EXPECT_EQ(grid->itemAtPosition(1, 1)->widget(), period);
  EXPECT_EQ(grid->itemAtPosition(1, 2), nullptr);
  EXPECT_EQ(itemText(m_page.get(), 1417), "1000");
  // The read-only edit and the labels are passed over, and the walk goes on from one row to the
  // next.
  EXPECT_EQ(TabOrder(safe.input), (std::vector<QWidget*>{safe.input, safe.set, period}));

  // Both captions alike: only the kept state tells start from stop.
  f::Toggle toggle("计数", "计数");
  EXPECT_FALSE(toggle.isOn());
  toggle.click();
  EXPECT_FALSE(toggle.isOn()) << "a click only reports";
  toggle.setOn(true);
  EXPECT_TRUE(toggle.isOn());
  // With two different captions the text follows the state: on shows the second, off the first.
  f::Toggle read("开始读取", "停止读取");
  read.setOn(true);
  EXPECT_EQ(read.text(), "停止读取");
  read.setOn(false);
  EXPECT_EQ(read.text(), "开始读取");
}
