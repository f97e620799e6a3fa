/*
 * Drives the list of live DO rows against a simulated module. A test puts a list in the fixture's
 * host window, changes the shared records in place and calls RefreshParams or RefreshValues to
 * have the rows redrawn from them. Clicks go the other way: a row writes to the module through the
 * port and, where the module took the write, updates its record. The tests then compare the
 * module's registers, the records, the controls, the message boxes and the log. The list reads the
 * records through a bare pointer, so a test ends its list before the next one refills the vector.
 */
#include "dialogs/digital/CDOListDlg.h"
#include "dialogs/digital/ChannelReads.h"
#include "pages/base/PageWorker.h"
#include "platform/DialogBuilder.h"
#include "platform/StatePicture.h"
#include "tests/dialogs/digital/DigitalRowsFixture.h"
#include "tests/support/Drive.h"
#include "tests/support/EventLoop.h"

#include <QGroupBox>
#include <QLineEdit>

#include <vector>

using namespace digitaltest;
using kiv::PictureState;
using namespace qmrmap;

namespace {

namespace ids {
constexpr int kMode = 2596, kIcon = 57349, kLowWidth = 1358, kHighWidth = 1359, kPulseCount = 1354, kStart = 2196,
              kStop = 2197, kAppendCount = 1355, kAppend = 2198, kStopAppend = 2200;
}
// The order matters: the parameter redraw test pairs each id with the text at the same index of
// its shown array.
const int kEdits[] = {ids::kLowWidth, ids::kHighWidth, ids::kPulseCount, ids::kAppendCount};
const int kButtons[] = {ids::kStart, ids::kStop, ids::kAppend, ids::kStopAppend};

class DOList : public DigitalRows {
 protected:
  // The list keeps the pointer to the records, so the vector is filled before the list is built
  // and must not be resized while the list lives. Making a second list calls assign again, which
  // may move the storage, as with 4 and then 16 rows in Screens; the earlier list has to be
  // deleted first.
  CDOListDlg* List(int count, int address = addr::kSmall) {
    m_records.assign(size_t(count), SDigitalChannelParam{});
    return Host(new CDOListDlg(m_port, Context(), QStringLiteral("QMR-3452N"), address, count, m_records.data(),
                               m_host.get()));
  }
  static kiv::StatePicture* Icon(CDODlg* row) { return kiv::itemAs<kiv::StatePicture>(row, ids::kIcon); }
  static QString Text(CDODlg* row, int id) { return kiv::itemText(row, id); }
  // A row of channel 1 in pulse mode, its parameters shown.
  CDODlg* PulseRow() {
    CDOListDlg* list = List(2);
    // Setting all bits of dwKnown marks the fields as read. With dwKnown at 0 the row would leave
    // the widths and counts empty, whatever the record holds.
    m_records[1] = {.dwKnown = ~0u, .nMode = 3, .nPulseLowWidth = 10, .nPulseHighWidth = 20};
    list->RefreshParams();
    return list->Row(1);
  }

  std::vector<SDigitalChannelParam> m_records;
};

TEST_F(DOList, RowsAreNumberedFromZeroWithHeadingsInTheFirstRowOnly) {
  CDOListDlg* list = List(4);
  ASSERT_EQ(list->Count(), 4);
  for (int ch = 0; ch < 4; ++ch) {
    EXPECT_EQ(kiv::itemAs<QGroupBox>(list->Row(ch), 2595)->title(), QStringLiteral("DO%1").arg(ch));
    EXPECT_EQ(kiv::item(list->Row(ch), 2280) != nullptr, ch == 0);
    // The records are still value-initialised, so dwKnown is 0 and the state counts as never read,
    // which is neither On nor Off.
    EXPECT_EQ(Icon(list->Row(ch))->state(), PictureState::Unknown);
  }
}

// A row's form frames the state icon (2621) and the pulse parameters (2610), each round its own
// controls, behind them.
TEST_F(DOList, TheRowFramesTheIconAndThePulseParameters) {
  CDOListDlg* list = List(2);
  // The geometry checks need the window shown: before that the layouts have not given the controls
  // their final places and sizes.
  Show();
  const struct {
    int frame;
    std::vector<int> inside, outside;
  } cases[] = {{2621, {ids::kIcon}, {ids::kMode, ids::kLowWidth}},
               {2610, {ids::kLowWidth, ids::kHighWidth, ids::kPulseCount, ids::kStart, ids::kAppend, ids::kStopAppend},
                {ids::kMode, ids::kIcon}}};
  for (int ch : {0, 1}) {
    CDODlg* row = list->Row(ch);
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << "row " << ch << " frame " << c.frame);
      auto* frame = kiv::itemAs<QGroupBox>(row, c.frame);
      ASSERT_NE(frame, nullptr);
      EXPECT_TRUE(frame->title().isEmpty());
      // Frame and controls are both mapped into the row's coordinates, so their rectangles can be
      // compared whichever widget is the direct parent.
      const QRect box(frame->mapTo(row, QPoint(0, 0)), frame->size());
      const auto rect = [&](int id) { QWidget* w = kiv::item(row, id); return QRect(w->mapTo(row, QPoint(0, 0)), w->size()); };
      for (int id : c.inside) EXPECT_TRUE(box.contains(rect(id))) << id;
      // A control outside must not touch the frame at all; testing for not contained would let one
      // pass that lies half inside.
      for (int id : c.outside) EXPECT_FALSE(box.intersects(rect(id))) << id;
    }
  }
}

TEST_F(DOList, ParameterRedrawShowsTheModeAndItsPulseControls) {
  struct Case {
    int32_t mode;
    const char* text;
    bool pulse;
  };
  const Case cases[] = {
      {0, "立即输出", false}, {1, "低到高延时输出", false}, {2, "高到低延时输出", false}, {3, "脉冲输出", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CDOListDlg* list = List(1);
    CDODlg* row = list->Row(0);
    // The filler text shows that the redraw really clears the edits outside pulse mode; edits that
    // were empty from the start would prove nothing.
    for (int id : kEdits) kiv::setItemText(row, id, QStringLiteral("old"));
    // The count of -1 has all 32 bits set, so as an unsigned number the edit must show 4294967295.
    m_records[0] = {.dwKnown = ~0u, .nMode = c.mode, .nState = 1, .nPulseLowWidth = 3, .nPulseHighWidth = 1, .nPulseCount = -1,
                    .nPulseAppendCount = 8};
    list->RefreshParams();
    EXPECT_EQ(Text(row, ids::kMode), QString::fromUtf8(c.text));
    EXPECT_EQ(Icon(row)->state(), PictureState::On);
    const char* shown[] = {"3", "1", "4294967295", "8"};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(kiv::isItemEnabled(row, kEdits[i]), c.pulse) << kEdits[i];
      EXPECT_EQ(Text(row, kEdits[i]), c.pulse ? QString::fromUtf8(shown[i]) : QString()) << kEdits[i];
    }
    for (int id : kButtons) EXPECT_EQ(kiv::isItemEnabled(row, id), c.pulse) << id;
    // The widths are for display and stay read-only even in pulse mode, where the edits are
    // enabled; the count can be typed.
    EXPECT_TRUE(kiv::itemAs<QLineEdit>(row, ids::kLowWidth)->isReadOnly());
    EXPECT_FALSE(kiv::itemAs<QLineEdit>(row, ids::kPulseCount)->isReadOnly());
    // Widths and counts never read show nothing.
    m_records[0] = {.nMode = c.mode, .nState = 1, .nPulseLowWidth = 3, .nPulseHighWidth = 1};
    // The assignment before this replaced the whole record, so dwKnown is 0 again. The widths 3
    // and 1 are in the record but must not appear, even in pulse mode.
    list->RefreshParams();
    for (int id : kEdits) EXPECT_EQ(Text(row, id), QString()) << id;
    // A mode without a row leaves the controls; the icon follows the state.
    m_records[0] = {.dwKnown = ~0u, .nMode = 7, .nState = 0};
    list->RefreshParams();
    EXPECT_EQ(Text(row, ids::kMode), QString::fromUtf8(c.text));
    EXPECT_EQ(kiv::isItemEnabled(row, ids::kStart), c.pulse);
    EXPECT_EQ(Icon(row)->state(), PictureState::Off);
    // The list must end before the next case calls List, which refills the records it points to.
    delete list;
  }
}

TEST_F(DOList, IconClickWritesTheOtherStateAndShowsItOnlyWhenTheModuleTookIt) {
  CDOListDlg* list = List(4);
  CDODlg* row = list->Row(2);
  struct Step {
    bool refused;
    uint32_t module;  // output 2 afterwards
    PictureState icon;
  };
  // The module holds 1 while the record holds an unread 0. A first click that trusted the record
  // would write 1; one that reads the module first writes 0, which is what the first step expects.
  SetValue(addr::kSmall, bDoState, 2, 1);
  const Step steps[] = {
      {false, 0, PictureState::Off},  // never read: reads the module's 1 first, writes 0
      {true, 0, PictureState::Off},
      {false, 1, PictureState::On},   // green: writes 1
      {false, 0, PictureState::Off},  // red: writes 0
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << int(s.icon) << (s.refused ? " refused" : ""));
    // The refusal covers just the click, so the next step starts with a module that answers. The
    // refused step would have switched 0 to 1; module, icon and record must all stay at 0.
    Refuse(addr::kSmall, s.refused);
    ASSERT_TRUE(kiv::test::click(row, ids::kIcon));
    Refuse(addr::kSmall, false);
    EXPECT_EQ(Value(addr::kSmall, bDoState, 2), s.module);
    EXPECT_EQ(Icon(row)->state(), s.icon);
    EXPECT_EQ(m_records[2].nState, int32_t(s.module));
  }
  EXPECT_EQ(LogTexts(), QStringList{"设置DO输出状态失败!"});  // the refused write, once
}

TEST_F(DOList, DoubleClickSwitchesOnceAndAsksForASingleClickOutsidePulseMode) {
  // Mode 1 stands for the modes that answer a double click with a message, mode 3 for pulse mode,
  // which shows none. The output is switched in both.
  for (int32_t mode : {1, 3}) {
    SCOPED_TRACE(mode);
    m_boxes.clear();
    CDOListDlg* list = List(1);
    CDODlg* row = list->Row(0);
    m_records[0] = {.dwKnown = ~0u, .nMode = mode, .nState = 0};
    list->RefreshParams();
    list->show();  // a list added to the shown window
    // The double click is sent to the window at a position, so the row must be laid out and
    // exposed for the event to reach the icon.
    Show();
    DoubleClick(Icon(row));
    // A double click also delivers an ordinary first click. If both parts switched the output it
    // would go from 0 to 1 and back to 0, so a 1 proves a single switch.
    EXPECT_EQ(Value(addr::kSmall, bDoState, 0), 1u);
    EXPECT_EQ(Icon(row)->state(), PictureState::On);
    EXPECT_EQ(m_boxes.messages(), mode == 3 ? QStringList{} : QStringList{QStringLiteral("请单击操作")});
    // The module outlives the list; its output goes back to 0 so that the next mode starts from
    // the state its record claims.
    SetValue(addr::kSmall, bDoState, 0, 0);
    delete list;
  }
}

TEST_F(DOList, PulseButtonsWriteTheCountsOrLogTheirFailure) {
  struct Case {
    int button;
    const char* typed;  // text of the button's edit
    int block;
    uint32_t written;
    const char* failure;
  };
  // Start writes the typed count, and a 0 has its own failure text because it means continuous
  // output. The two stop buttons ignore what is typed: stop writes 1 to the pulse count although 7
  // is typed, and stop-append writes 0 to the added count although 9 is typed.
  const Case cases[] = {
      {ids::kStart, "5", bDoPulseCount, 5, "设置DO脉冲输出个数失败!"},
      {ids::kStart, "0", bDoPulseCount, 0, "设置DO脉冲连续输出失败!"},
      {ids::kStop, "7", bDoPulseCount, 1, "停止DO脉冲输出失败!"},
      {ids::kAppend, "9", bDoPulseAdd, 9, "设置DO脉冲输出增加个数失败!"},
      {ids::kStopAppend, "9", bDoPulseAdd, 0, "设置DO脉冲输出增加个数失败!"},
  };
  for (const Case& c : cases) {
    for (bool refused : {true, false}) {
      SCOPED_TRACE(testing::Message() << c.button << " " << c.typed << (refused ? " refused" : ""));
      ClearLog();
      // No case writes 77, so finding it afterwards proves that the refused write changed nothing.
      SetValue(addr::kSmall, c.block, 1, 77);
      CDODlg* row = PulseRow();
      const SDigitalChannelParam before = m_records[1];
      const int edit = c.block == bDoPulseCount ? ids::kPulseCount : ids::kAppendCount;
      kiv::setItemText(row, edit, QString::fromUtf8(c.typed));
      Refuse(addr::kSmall, refused);
      ASSERT_TRUE(kiv::test::click(row, c.button));
      Refuse(addr::kSmall, false);
      EXPECT_EQ(Value(addr::kSmall, c.block, 1), refused ? 77u : c.written);
      EXPECT_EQ(LogTexts(), refused ? QStringList{QString::fromUtf8(c.failure)} : QStringList{});
      // Just start and append keep their number in the record. The stop buttons write to the
      // module and leave the record as it was, as does any refused write.
      const bool stores = !refused && (c.button == ids::kStart || c.button == ids::kAppend);
      const SDigitalChannelParam& r = m_records[1];
      EXPECT_EQ(r.nPulseCount, stores && c.button == ids::kStart ? int32_t(c.written) : before.nPulseCount);
      // Starting with 0 stores the count but does not mark it as set, so a continuous output never
      // has its count shown by the value redraw.
      EXPECT_EQ(r.bPulseCountSet, stores && c.button == ids::kStart && c.written != 0 ? 1 : 0);
      EXPECT_EQ(r.nPulseAppendCount, stores && c.button == ids::kAppend ? int32_t(c.written) : before.nPulseAppendCount);
      EXPECT_EQ(r.bAppendCountSet, stores && c.button == ids::kAppend ? 1 : 0);
      // The list is two parents above its row. Deleting it here lets the next PulseRow refill the
      // records and gives each pass fresh controls.
      delete row->parentWidget()->parentWidget();
    }
  }
  // A count that is not a number is refused with the range box: 0 would start a continuous output.
  for (auto [button, typed] : {std::pair{int(ids::kStart), "abc"}, std::pair{int(ids::kAppend), "-1"}}) {
    SCOPED_TRACE(typed);
    ClearLog();
    m_boxes.clear();
    const int block = button == ids::kStart ? bDoPulseCount : bDoPulseAdd;
    // The module would accept a write here, as no refusal is set. If 77 is still there, the row
    // itself stopped the bad text before sending anything.
    SetValue(addr::kSmall, block, 1, 77);
    CDODlg* row = PulseRow();
    kiv::setItemText(row, button == ids::kStart ? ids::kPulseCount : ids::kAppendCount, QString::fromUtf8(typed));
    ASSERT_TRUE(kiv::test::click(row, button));
    EXPECT_EQ(m_boxes.messages(), QStringList{QStringLiteral("请输入0~4294967295范围内的整数")});
    EXPECT_EQ(Value(addr::kSmall, block, 1), 77u);
    EXPECT_EQ(LogTexts(), QStringList{});
    delete row->parentWidget()->parentWidget();
  }
}

TEST_F(DOList, ValueRedrawShowsACountOnlyAfterItWasSetNonzero) {
  CDODlg* row = PulseRow();
  // PulseRow returns just the row; the list that owns it is its grandparent and is needed for
  // RefreshValues.
  CDOListDlg* list = static_cast<CDOListDlg*>(row->parentWidget()->parentWidget());
  kiv::setItemText(row, ids::kPulseCount, QStringLiteral("5"));
  ASSERT_TRUE(kiv::test::click(row, ids::kStart));
  m_records[1].nPulseCount = 4;  // the page's poll counts down
  // While a set count is running the redraw owns the edit: this text must give way to the 4 in the
  // record.
  kiv::setItemText(row, ids::kPulseCount, QStringLiteral("typing"));
  list->RefreshValues();
  EXPECT_EQ(Text(row, ids::kPulseCount), QStringLiteral("4"));

  kiv::setItemText(row, ids::kPulseCount, QStringLiteral("0"));
  ASSERT_TRUE(kiv::test::click(row, ids::kStart));
  EXPECT_EQ(Value(addr::kSmall, bDoPulseCount, 1), 0u);
  // After a start with 0 the redraw must leave the edit alone, so the 12 typed here survives it.
  kiv::setItemText(row, ids::kPulseCount, QStringLiteral("12"));
  list->RefreshValues();
  EXPECT_EQ(Text(row, ids::kPulseCount), QStringLiteral("12"));

  // Outside pulse mode a set count is not shown either.
  m_records[1].nMode = 0;
  // The flag is set by hand to show that the mode alone is enough to hold the redraw back.
  m_records[1].bPulseCountSet = 1;
  list->RefreshValues();
  EXPECT_EQ(Text(row, ids::kPulseCount), QStringLiteral("12"));
}

// A pulse count set and then polled shows the module's count; while its poll fails it is not
// read (empty), not the count of the poll before.
TEST_F(DOList, APulseCountWhosePollFailsShowsNone) {
  CDODlg* row = PulseRow();
  CDOListDlg* list = static_cast<CDOListDlg*>(row->parentWidget()->parentWidget());
  QStringList rows;
  const auto poll = [&] {  // one poll of the page's, its result taken into the records
    // The worker runs one cycle and polls both channels of the list, as the page would, instead of
    // the test writing the record itself.
    kiv::PageWorker<int, kiv::digital::SChannelPoll> worker(
        list, kiv::WorkerMode::Once, [this](const int&, kiv::WorkerCycle& cycle) {
          return kiv::digital::PollChannels({m_port->m_hDevice, addr::kSmall, 2}, true, false,
                                            kiv::digital::kNeedPulses, cycle);
        });
    worker.setLog([&](const QString& text) { rows << text; });
    // The optional is empty until the worker hands over its result, so it doubles as the sign that
    // the poll is done. A poll whose calls failed must deliver a result too, or the wait would run
    // out.
    std::optional<kiv::digital::SChannelPoll> polled;
    worker.onRow([&](const kiv::digital::SChannelPoll& r) { polled = r; });
    worker.start(0);
    // A failed assertion in a lambda leaves the lambda and not the test; the checks after the poll
    // still run.
    ASSERT_TRUE(kiv::test::waitUntil([&] { return polled.has_value(); }));
    kiv::digital::TakeChannelPoll(*polled, m_records, {}, [] {});
    list->RefreshValues();
  };
  kiv::setItemText(row, ids::kPulseCount, QStringLiteral("5"));
  ASSERT_TRUE(kiv::test::click(row, ids::kStart));
  // The record still holds the 5 that was started, so a 4 in the edit can have come only through
  // the poll.
  SetValue(addr::kSmall, bDoPulseCount, 1, 4);
  poll();
  EXPECT_EQ(Text(row, ids::kPulseCount), QStringLiteral("4"));
  Refuse(addr::kSmall, true);
  poll();
  EXPECT_EQ(Text(row, ids::kPulseCount), QString());
  EXPECT_TRUE(rows.contains(QStringLiteral("获取DO脉冲输出个数失败!"))) << rows.join('|').toStdString();
  Refuse(addr::kSmall, false);
  poll();
  // The count returns without a new start: a failed poll makes it unread but does not forget that
  // it was set.
  EXPECT_EQ(Text(row, ids::kPulseCount), QStringLiteral("4"));
}

TEST_F(DOList, Screens) {
  for (int count : {4, 16}) {
    CDOListDlg* list = List(count, addr::kWide);
    // The remainder by 4 takes the rows through the four modes, and every third row is on. Among
    // 16 rows the pulse rows appear in both states: row 3 is on, row 7 is off.
    for (int ch = 0; ch < count; ++ch)
      m_records[size_t(ch)] = {.dwKnown = ~0u, .nMode = ch % 4, .nState = ch % 3 == 0, .nPulseLowWidth = 500, .nPulseHighWidth = 250,
                               .nPulseCount = 10, .nPulseAppendCount = 0};
    list->RefreshParams();
    // The list is never shown here, so it takes its preferred size explicitly before it is drawn
    // into the picture.
    list->resize(list->sizeHint());
    EXPECT_TRUE(kiv::test::grabToPng(list, kiv::test::screenFile(QStringLiteral("do-live-rows-%1.png").arg(count))));
    delete list;
  }
}

}  // namespace
