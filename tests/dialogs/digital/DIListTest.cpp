/*
 * Drives the digital-input row list against a simulated module. A test sizes a vector of channel
 * records, builds the list over that vector's storage, then edits the records in place and
 * triggers a parameter redraw, a value redraw or a button click. Results are read back from the
 * row's texts, enabled flags and lamps, from the simulated module's values and from the log.
 * Because the list works on the records through a raw pointer, the vector must not be resized or
 * replaced while a list built over it is still in use.
 */
#include "dialogs/digital/CDIListDlg.h"
#include "devicelib/QMR8642K_32.h"
#include "platform/DialogBuilder.h"
#include "platform/StatePicture.h"
#include "platform/WindowMessages.h"
#include "tests/dialogs/digital/DigitalRowsFixture.h"
#include "tests/support/Drive.h"

#include <QGroupBox>
#include <QGridLayout>

#include <atomic>
#include <thread>
#include <vector>

using namespace digitaltest;
using kiv::PictureState;
using namespace qmrmap;

namespace {

namespace ids {
// The same ids exist in each row, so a lookup has to start from the row widget and not from the
// list.
constexpr int kMode = 2596, kState = 2534, kLatch = 2535, kClearLatch = 1367, kFrequency = 2597, kHz = 2615,
              kPreset = 1575, kCount = 1356, kClearCount = 2598, kOverflow = 2601, kClearOverflow = 2599,
              kCountEnable = 1572;
}  // namespace ids

// These are enabled in modes 2 and 3, the next set in mode 4 and the third in mode 1. The sets do
// not overlap, so a test can walk all three and expect a control to be enabled exactly when the
// mode's own set holds it.
const int kLatchPart[] = {ids::kClearLatch};
const int kFrequencyPart[] = {ids::kFrequency, ids::kHz};
const int kCounterPart[] = {ids::kClearCount, ids::kClearOverflow, ids::kCountEnable, ids::kCount, ids::kPreset, ids::kOverflow};
// The order matches the four-element boxes arrays in the redraw cases, which are compared index by
// index.
const int kBoxes[] = {ids::kFrequency, ids::kPreset, ids::kCount, ids::kOverflow};

class DIList : public DigitalRows {
 protected:
  // Replaces the records before building the list, which may move the vector's storage. A list
  // from an earlier call must therefore be deleted before this is called again.
  CDIListDlg* List(int count, int address = addr::kSmall) {
    m_records.assign(size_t(count), SDIChannelData{});
    return Host(new CDIListDlg(m_port, Context(), QStringLiteral("QMR-3452N"), address, count, m_records.data(),
                               m_host.get()));
  }
  static PictureState Lamp(CDIDlg* row, int id) { return kiv::itemAs<kiv::StatePicture>(row, id)->state(); }
  static QString Text(CDIDlg* row, int id) { return kiv::itemText(row, id); }
  // Puts a marker in the four value boxes, so that a box the redraw blanked can be told from one
  // it did not touch.
  static void FillBoxes(CDIDlg* row, const QString& text) {
    for (int id : kBoxes) kiv::setItemText(row, id, text);
  }

  std::vector<SDIChannelData> m_records;
};

TEST_F(DIList, RowsAreNumberedFromZeroWithHeadingsInTheFirstRowOnly) {
  // 40 lies past the limit: 40 records are handed over, but min(40, 32) = 32 rows are expected.
  for (int count : {1, 4, 32, 40}) {
    SCOPED_TRACE(count);
    CDIListDlg* list = List(count);
    const int rows = std::min(count, 32);
    ASSERT_EQ(list->Count(), rows);
    for (int ch = 0; ch < rows; ++ch) {
      EXPECT_EQ(kiv::itemAs<QGroupBox>(list->Row(ch), 2595)->title(), QStringLiteral("DI%1").arg(ch));
      EXPECT_EQ(kiv::item(list->Row(ch), 1465) != nullptr, ch == 0);
      EXPECT_EQ(Lamp(list->Row(ch), ids::kState), PictureState::Unknown);
      EXPECT_EQ(Lamp(list->Row(ch), ids::kLatch), PictureState::Unknown);
    }
    EXPECT_EQ(kiv::itemText(list->Row(0), 2617), QStringLiteral("计数值溢出"));
    EXPECT_EQ(kiv::itemText(list, 2196), QStringLiteral("参数配置"));
    // Deleted inside the loop because the next List call replaces the records this one points to.
    delete list;
  }
}

TEST_F(DIList, ModeRedrawShowsEachModesTextsControlsAndLamps) {
  struct Case {
    int32_t mode;
    const char* text;
    std::span<const int> enabled;
    const char* boxes[4];  // frequency, preset, counter value, overflow
    PictureState state, latch;
  };
  // The count 4000000000 exceeds the signed 32-bit maximum and must not turn negative, and
  // frequency 1234 is in tenths, giving 123.4. Mode 1 expects an empty overflow box although the
  // record holds -2: the parameter redraw blanks it and the value redraw fills it.
  const Case cases[] = {
      {0, "DI输入", {}, {"", "", "", ""}, PictureState::On, PictureState::Unknown},
      {1, "计数器", kCounterPart, {"", "7", "4000000000", ""}, PictureState::Unknown, PictureState::Unknown},
      {2, "低到高锁存", kLatchPart, {"", "", "", ""}, PictureState::Unknown, PictureState::On},
      {3, "高到低锁存", kLatchPart, {"", "", "", ""}, PictureState::Unknown, PictureState::On},
      {4, "频率", kFrequencyPart, {"123.4", "", "", ""}, PictureState::Unknown, PictureState::Unknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CDIListDlg* list = List(1);
    // With all bits of dwKnown set, each value counts as read, so an empty box here can only come
    // from the mode.
    m_records[0] = {.nMode = c.mode, .nState = 1, .nLatch = 1, .dwFrequency = 1234, .nOverflow = -2, .dwCntInit = 7,
                    .dwCount = 4000000000u, .dwKnown = ~0u};
    CDIDlg* row = list->Row(0);
    FillBoxes(row, QStringLiteral("old"));
    list->RefreshParams();
    EXPECT_EQ(Text(row, ids::kMode), QString::fromUtf8(c.text));
    for (std::span<const int> part : {std::span<const int>(kLatchPart), std::span<const int>(kFrequencyPart),
                                      std::span<const int>(kCounterPart)})
      for (int id : part)
        EXPECT_EQ(kiv::isItemEnabled(row, id), std::find(c.enabled.begin(), c.enabled.end(), id) != c.enabled.end())
            << id;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Text(row, kBoxes[i]), QString::fromUtf8(c.boxes[i])) << kBoxes[i];
    EXPECT_EQ(Lamp(row, ids::kState), c.state);
    EXPECT_EQ(Lamp(row, ids::kLatch), c.latch);
    // The record's counting flag was left at its default, so the button offers to start in each
    // mode.
    EXPECT_EQ(Text(row, ids::kCountEnable), QStringLiteral("开始计数"));
    delete list;
  }
}

// A counter whose mode was read and whose preset, count and overflow were not shows none of them.
TEST_F(DIList, ValuesNeverReadShowNothing) {
  CDIListDlg* list = List(1);
  CDIDlg* row = list->Row(0);
  FillBoxes(row, QStringLiteral("old"));
  // dwKnown keeps its default here. That is what separates a zero that was never read from a real
  // zero, which would have to be printed.
  m_records[0] = {.nMode = 1};
  list->RefreshParams();
  list->RefreshValues();
  for (int id : {ids::kPreset, ids::kCount, ids::kOverflow}) EXPECT_EQ(Text(row, id), "") << id;
  m_records[0] = {.nMode = 4};
  list->RefreshParams();
  list->RefreshValues();
  EXPECT_EQ(Text(row, ids::kFrequency), "");
  delete list;
}

TEST_F(DIList, AnUnknownModeLeavesTheRowAsItWas) {
  CDIListDlg* list = List(1);
  CDIDlg* row = list->Row(0);
  m_records[0] = {.nMode = 1, .dwCntInit = 3, .dwCount = 9, .dwKnown = ~0u};
  list->RefreshParams();
  // Preset, count and mode all differ from the first record, so even a partial redraw for mode 5
  // would show up, for example as a preset of 1 instead of 3.
  m_records[0] = {.nMode = 5, .nState = 1, .nLatch = 1, .dwFrequency = 50, .dwCntInit = 1, .dwCount = 2, .dwKnown = ~0u};
  list->RefreshParams();
  EXPECT_EQ(Text(row, ids::kMode), QStringLiteral("计数器"));
  EXPECT_EQ(Text(row, ids::kPreset), QStringLiteral("3"));
  EXPECT_EQ(Text(row, ids::kCount), QStringLiteral("9"));
  for (int id : kCounterPart) EXPECT_TRUE(kiv::isItemEnabled(row, id)) << id;
  for (int id : kLatchPart) EXPECT_FALSE(kiv::isItemEnabled(row, id)) << id;
}

TEST_F(DIList, ValueRedrawShowsOnlyTheValuesOfTheMode) {
  struct Case {
    int32_t mode;
    const char* boxes[4];
    PictureState latch;
  };
  // Unlike the parameter redraw, the value redraw leaves boxes of other modes alone, hence the
  // surviving "old" texts. The state lamp follows the record in all six cases, even for the
  // unknown mode 5, while the latch lamp is set in modes 2 and 3 only.
  const Case cases[] = {
      {0, {"old", "old", "old", "old"}, PictureState::Unknown},
      {1, {"old", "7", "11", "-2"}, PictureState::Unknown},
      {2, {"old", "old", "old", "old"}, PictureState::Off},
      {3, {"old", "old", "old", "old"}, PictureState::Off},
      {4, {"123.4", "old", "old", "old"}, PictureState::Unknown},
      {5, {"old", "old", "old", "old"}, PictureState::Unknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    CDIListDlg* list = List(1);
    CDIDlg* row = list->Row(0);
    FillBoxes(row, QStringLiteral("old"));
    m_records[0] = {.nMode = c.mode, .nState = 1, .nLatch = 0, .dwFrequency = 1234, .nOverflow = -2, .dwCntInit = 7,
                    .dwCount = 11, .dwKnown = ~0u};
    list->RefreshValues();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Text(row, kBoxes[i]), QString::fromUtf8(c.boxes[i])) << kBoxes[i];
    EXPECT_EQ(Lamp(row, ids::kState), PictureState::On);
    EXPECT_EQ(Lamp(row, ids::kLatch), c.latch);
    delete list;
  }
}

TEST_F(DIList, FrequencyIsUnsigned) {
  CDIListDlg* list = List(1);
  // 0x80000000 is 2147483648 tenths, shown as 214748364.8; read as a signed number it would come
  // out negative.
  m_records[0] = {.nMode = 4, .dwFrequency = 0x80000000u, .dwKnown = ~0u};
  list->RefreshParams();
  EXPECT_EQ(Text(list->Row(0), ids::kFrequency), QStringLiteral("214748364.8"));
  m_records[0].dwFrequency = 0xFFFFFFFFu;
  list->RefreshValues();
  EXPECT_EQ(Text(list->Row(0), ids::kFrequency), QStringLiteral("429496729.5"));
}

TEST_F(DIList, StartStopWritesOneThenZeroAndChangesOnlyAfterTheWrite) {
  CDIListDlg* list = List(4);
  // Only channel 2 becomes a counter, and the redraw that follows is what enables its start/stop
  // button.
  m_records[2].nMode = 1;
  list->RefreshParams();
  CDIDlg* row = list->Row(2);
  // Taken before the first click, to show at the end that the writes did not spill into channel 1.
  const uint32_t neighbour = Value(addr::kSmall, bDiCountRun, 1);
  struct Step {
    bool refused;
    uint32_t module;  // counting flag of channel 2 afterwards
    const char* caption;
    int32_t field7;
    int failures;  // failure rows logged so far
  };
  // The steps share one row, so each starts from the state the previous one left. The failure
  // numbers are running totals: the two refusals raise them to 1 and then 2, and a successful
  // write adds nothing.
  const Step steps[] = {
      {false, 1, "停止", 1, 0},
      {true, 1, "停止", 1, 1},  // a refused stop leaves the row counting
      {false, 0, "开始计数", 0, 1},
      {true, 0, "开始计数", 0, 2},
      {false, 1, "停止", 1, 2},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << s.caption << (s.refused ? " refused" : ""));
    Refuse(addr::kSmall, s.refused);
    ASSERT_TRUE(kiv::test::click(row, ids::kCountEnable));
    EXPECT_EQ(Value(addr::kSmall, bDiCountRun, 2), s.module);
    EXPECT_EQ(Text(row, ids::kCountEnable), QString::fromUtf8(s.caption));
    EXPECT_EQ(m_records[2].bCounting, s.field7);
    EXPECT_EQ(LogCount(QStringLiteral("设置计数器使能失败!")), s.failures);
  }
  EXPECT_EQ(Value(addr::kSmall, bDiCountRun, 1), neighbour);  // only the row's channel
  EXPECT_EQ(LogModel(QStringLiteral("设置计数器使能失败!")), QStringLiteral("QMR-3452N"));
}

TEST_F(DIList, ClearButtonsClearTheModuleAndTheirBoxOrLogAndKeepBoth) {
  struct Case {
    int button;
    const char* failure;
    const char* countAfter;     // counter value box after a successful clear
    const char* overflowAfter;  // overflow box
  };
  const Case cases[] = {
      {ids::kClearCount, "清除计数器失败!", "", "-2"},
      {ids::kClearOverflow, "清除计数器溢出标志失败!", "11", "0"},
      {ids::kClearLatch, "清除锁存状态失败!", "11", "-2"},
  };
  for (const Case& c : cases) {
    for (bool refused : {true, false}) {
      SCOPED_TRACE(testing::Message() << c.failure << (refused ? " refused" : ""));
      ClearLog();
      // Nonzero starting values make a refused clear visible: the overflow flag must still read 3
      // afterwards, while an accepted clear leaves 0.
      SetValue(addr::kSmall, bDiOverflow, 1, 3);
      SetValue(addr::kSmall, bDiLatch, 1, 1);
      CDIListDlg* list = List(2);
      CDIDlg* row = list->Row(1);
      // The latch button is tried in mode 2 and the two counter buttons in mode 1.
      m_records[1] = {.nMode = c.button == ids::kClearLatch ? 2 : 1, .nOverflow = -2, .dwCount = 11, .dwKnown = ~0u};
      list->RefreshParams();
      // Needed after the parameter redraw, which leaves the overflow box blank; this call puts the
      // -2 there that a refused clear must keep.
      list->RefreshValues();
      // Every clear button works in its mode.
      kiv::enableItem(row, c.button, true);
      Refuse(addr::kSmall, refused);
      ASSERT_TRUE(kiv::test::click(row, c.button));
      Refuse(addr::kSmall, false);
      // In latch mode the counter boxes are blank, so their texts are compared for the two counter
      // buttons only.
      if (m_records[1].nMode == 1) {
        EXPECT_EQ(Text(row, ids::kCount), refused ? QStringLiteral("11") : QString::fromUtf8(c.countAfter));
        EXPECT_EQ(Text(row, ids::kOverflow), refused ? QStringLiteral("-2") : QString::fromUtf8(c.overflowAfter));
      }
      EXPECT_EQ(LogTexts(), refused ? QStringList{QString::fromUtf8(c.failure)} : QStringList{});
      if (c.button == ids::kClearOverflow) {
        EXPECT_EQ(Value(addr::kSmall, bDiOverflow, 1), refused ? 3u : 0u);
      }
      if (c.button == ids::kClearLatch) {
        EXPECT_EQ(Value(addr::kSmall, bDiLatch, 1), refused ? 1u : 0u);
      }
      delete list;
    }
  }
}

TEST_F(DIList, APageWorkerFillsTheRecordsAndAsksForRedrawsWhileItWaits) {
  CDIListDlg* list = List(4);
  // Each channel gets its own number as its mode, so the four rows must end up with four different
  // captions.
  WithModule(addr::kSmall, [](sim::SimModule&, sim::CallModule& c) {
    for (int ch = 0; ch < 4; ++ch) c.value(bDiMode, ch) = uint32_t(ch);
    c.value(bDiCountInit, 1) = 25;
    return 0;
  });
  // The page's side: read the modes and values into the records, then a synchronous redraw.
  std::atomic<bool> done{false};
  // The worker fills the records completely before it sends a message, so the redraw on the other
  // thread finds finished values without a lock.
  std::thread worker([&] {
    int32_t modes[4] = {}, states[4] = {};
    QMR8642K_DIGetMode(m_port->m_hDevice, addr::kSmall, modes, 0, 3, 2);
    QMR8642K_DIGetStat(m_port->m_hDevice, addr::kSmall, states, 0, 3);
    int32_t presets[4] = {};
    QMR8642K_DIGetCntInitVal(m_port->m_hDevice, addr::kSmall, presets, 0, 3, 4);
    for (int ch = 0; ch < 4; ++ch) {
      m_records[size_t(ch)].nMode = modes[ch];
      m_records[size_t(ch)].nState = states[ch];
      m_records[size_t(ch)].dwCntInit = uint32_t(presets[ch]);
      m_records[size_t(ch)].dwKnown = ~0u;
    }
    // Sent to the list, this redraws the parameters of all rows; the next message goes to row 3
    // alone and redraws just that row's values.
    kiv::sendMessage(list, WM_PARAM_REFRESH);
    kiv::sendMessage(list->Row(3), WM_PAGE_REFRESH);
    done = true;
  });
  // Keeps this thread's event loop running until the worker is done. The worker blocks in its
  // synchronous messages until they are handled here, so joining first would leave both threads
  // waiting for each other.
  EXPECT_TRUE(kiv::test::waitUntil([&] { return done.load(); }));
  worker.join();
  const char* texts[] = {"DI输入", "计数器", "低到高锁存", "高到低锁存"};
  for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(Text(list->Row(ch), ids::kMode), QString::fromUtf8(texts[ch]));
  EXPECT_EQ(Text(list->Row(1), ids::kPreset), QStringLiteral("25"));
  // Rows 2 and 3 are both in a latch mode, where the parameter redraw leaves the state lamp
  // unknown. Only row 3 received the value redraw, so only its lamp shows a state.
  EXPECT_EQ(Lamp(list->Row(3), ids::kState), PictureState::Off);  // the value redraw of row 3 alone
  EXPECT_EQ(Lamp(list->Row(2), ids::kState), PictureState::Unknown);
}

TEST_F(DIList, ParamConfigAsksThePage) {
  CDIListDlg* list = List(2);
  int asked = 0;
  QObject::connect(list, &CDIListDlg::openParamConfig, [&] { ++asked; });
  ASSERT_TRUE(kiv::test::click(list, 2196));
  EXPECT_EQ(asked, 1);
}

TEST_F(DIList, Screens) {
  for (int count : {4, 16}) {
    CDIListDlg* list = List(count, addr::kWide);
    // ch % 5 runs through the five modes; with 4 channels it stops at mode 3, so the frequency
    // mode appears only in the 16-channel picture.
    for (int ch = 0; ch < count; ++ch)
      m_records[size_t(ch)] = {.nMode = ch % 5, .nState = ch % 2, .nLatch = 1, .dwFrequency = 5000, .dwCntInit = 10,
                               .dwCount = uint32_t(100 + ch), .dwKnown = ~0u};
    list->RefreshParams();
    list->RefreshValues();
    list->resize(list->sizeHint());
    EXPECT_TRUE(kiv::test::grabToPng(list, kiv::test::screenFile(QStringLiteral("di-live-rows-%1.png").arg(count))));
    delete list;
  }
}

}  // namespace
