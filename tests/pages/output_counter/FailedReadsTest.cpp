// Output and counter pages whose reads fail: each failure is a row of the operation log, and the
// value is shown empty (no selection), never a zero shown or written back as if read.
#include "OutputPagesFixture.h"

#include "dialogs/analog/CDialogDA.h"
#include "pages/output_counter/CPropertyPage3926CNT.h"
#include "pages/output_counter/CQMR3201.h"
#include "pages/output_counter/CWorkerAOPage.h"
#include "tests/support/ReplyFaults.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSlider>

#include <functional>
#include <mutex>
#include <vector>

namespace aotest {
namespace {

using namespace kiv::output_counter;
using namespace qmrmap;
namespace ids26 = kiv::output_counter::ids3926;
namespace ids28 = kiv::output_counter::ids3928;

class FailedReads : public OutputPages {
 protected:
  void FailSpan(int address, int first, int count) {
    auto spans = kiv::test::FailedReadSpans(*m_bus, address);
    std::lock_guard<std::recursive_mutex> lock(m_bus->mutex());
    spans->emplace_back(first, count);
  }
  void FailBlocks(int address, std::initializer_list<int> blocks) {
    for (int b : blocks) FailSpan(address, blockAddr(b, 0), kBlockStride);
  }
};

TEST_F(FailedReads, OutputPagesShowNoStoredValueOrSlopeTheyCouldNotRead) {
  struct Case {
    const char* name;
    int address;
    std::function<QWidget*()> open;
    QStringList rows;
    std::vector<int> empty, noSelection, setButtons;
  };
  const SAoChannelIds& ao = kModel3357.ids[0];
  const Case cases[] = {
      {"QMR-3357", addr::k3357, [this] { return static_cast<QWidget*>(OpenTimerAO(k3357)); },
       {QStringLiteral("读取上电值失败"), QStringLiteral("读取安全值失败"), QStringLiteral("读取输出斜率失败")},
       {ao.value, ao.powerOnShown, ao.powerOnSet, ao.safeShown, ao.safeSet},
       {ao.slope},
       {ao.setPowerOn, ao.setSafe}},
      {"QMR-3928", addr::k3928, [this] { return static_cast<QWidget*>(Open3928()); },
       {QStringLiteral("获取0通道输出值失败"), QStringLiteral("获取0通道上电值失败"), QStringLiteral("获取0通道安全值失败"),
        QStringLiteral("获取3通道安全值失败"), QStringLiteral("获取输出斜率失败")},
       {ids28::kValue[0], ids28::kPowerOnShown[0], ids28::kSafeShown[0], ids28::kValue[3], ids28::kSafeShown[3]},
       {ids28::kSlope},
       {ids28::kSetPowerOn[0], ids28::kSetSafe[0]}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearLog();
    for (int b : {int(bAoValue), int(bAoPowerOn), int(bAoSafe)}) SetValue(c.address, b, 0, 1000);
    FailBlocks(c.address, {bAoValue, bAoPowerOn, bAoSafe, bAoSlope});
    QWidget* page = c.open();
    ASSERT_NE(page, nullptr);
    for (const QString& row : c.rows) EXPECT_EQ(LogCount(row), 1) << row.toStdString() << " in " << LogTexts().join('|').toStdString();
    for (int id : c.empty) EXPECT_EQ(Text(page, id), QString()) << id;
    for (int id : c.noSelection) EXPECT_EQ(kiv::comboItem(page, id)->currentIndex(), -1) << id;
    SentFrames();
    for (int id : c.setButtons) kiv::test::click(page, id);
    EXPECT_EQ(Writes(), 0) << "nothing written back from a value not read";
    m_boxes.clear();
  }
}

// The QMR-3928's refused range reads: a row per channel, no range shown, no write offered, and the
// channel's other reads still shown.
TEST_F(FailedReads, ARefusedRangeReadIsARowAndShowsNoRange) {
  SetValue(addr::k3928, bAoPowerOn, 0, 1000);
  FailSpan(addr::k3928, 0x3114, 2 * 4);  // the four channels' range registers
  CQMR3928* page = Open3928();
  ASSERT_NE(page, nullptr);
  for (int ch = 0; ch < 4; ++ch) {
    SCOPED_TRACE(ch);
    EXPECT_EQ(LogCount(QStringLiteral("获取%1通道量程失败").arg(ch)), 1) << LogTexts().join('|').toStdString();
    EXPECT_EQ(kiv::comboItem(page, ids28::kRange[size_t(ch)])->currentIndex(), -1);
    EXPECT_FALSE(kiv::isItemEnabled(page, ids28::kSetPowerOn[size_t(ch)]));
  }
  EXPECT_EQ(LogCount(QStringLiteral("获取0通道上电值失败")), 0);
  EXPECT_EQ(page->RangeCode(0), 0);
}

// The six-channel page whose ranges were not read shows each read-back code as it is, not as a
// value of a range the module was never asked for.
TEST_F(FailedReads, TheReadBackOfAChannelWithoutARangeShowsItsCode) {
  FailSpan(addr::k3201, kiv::ao::kFullPanel.rangeRegister, 6);
  auto* page = Open<CQMR3201>(k3201, addr::k3201);
  ASSERT_NE(page, nullptr);
  page->show();
  SetValue(addr::k3201, bAoValue, 2, 4095);  // only a read-back shows it
  EXPECT_TRUE(kiv::test::waitUntil([&] { return kiv::itemText(page->Panel(2), CDialogDA::IDC_VALUE) == "4095"; }))
      << kiv::itemText(page->Panel(2), CDialogDA::IDC_VALUE).toStdString();
  EXPECT_FALSE(page->Panel(2)->Limits().known);
}

// A panel whose output code was not read shows no value and its slider is off; a typed value the
// module takes turns it on.
TEST_F(FailedReads, APanelWithoutItsOutputCodeHasItsSliderOff) {
  FailSpan(addr::k3201, kiv::ao::kFullPanel.outputRegister, 6);
  auto* page = Open<CQMR3201>(k3201, addr::k3201);
  ASSERT_NE(page, nullptr);
  CDialogDA* panel = page->Panel(1);
  EXPECT_EQ(kiv::itemText(panel, CDialogDA::IDC_VALUE), QString());
  EXPECT_FALSE(kiv::itemAs<QSlider>(panel, CDialogDA::IDC_SLIDER)->isEnabled());
  {
    std::lock_guard<std::recursive_mutex> lock(m_bus->mutex());
    kiv::test::FailedReadSpans(*m_bus, addr::k3201)->clear();
  }
  ASSERT_TRUE(kiv::test::type(panel, CDialogDA::IDC_VALUE, QStringLiteral("1")));
  ASSERT_TRUE(kiv::test::click(panel, CDialogDA::IDC_SET));
  EXPECT_TRUE(panel->OutputCode().has_value());
  EXPECT_TRUE(kiv::itemAs<QSlider>(panel, CDialogDA::IDC_SLIDER)->isEnabled());
}

// Opened on a silent module and shown, the six-channel page's output edits stay empty through
// its read-back cycles (no "0" of a code never read).
TEST_F(FailedReads, ASilentSixChannelPageShowsNoOutputThroughItsReadBack) {
  SetSilent(addr::k3201, true);
  auto* page = Open<CQMR3201>(k3201, addr::k3201);
  ASSERT_NE(page, nullptr);
  page->show();
  const int cycles = page->Cycles();
  ASSERT_TRUE(kiv::test::waitUntil([&] { return page->Cycles() >= cycles + 2; }));
  kiv::test::processEvents();
  for (int ch = 0; ch < page->Channels(); ++ch) {
    EXPECT_EQ(kiv::itemText(page->Panel(ch), CDialogDA::IDC_VALUE), QString()) << ch;
    EXPECT_FALSE(kiv::itemAs<QSlider>(page->Panel(ch), CDialogDA::IDC_SLIDER)->isEnabled()) << ch;
  }
}

// A power-on value not read leaves its channel's slider off, the fixed-range voltage channel too;
// a channel whose power-on value was read has its slider on.
TEST_F(FailedReads, ASliderWhosePowerOnValueWasNotReadIsOff) {
  for (bool fail : {true, false}) {
    SCOPED_TRACE(fail);
    auto spans = kiv::test::FailedReadSpans(*m_bus, addr::k3357);
    if (fail) FailBlocks(addr::k3357, {bAoPowerOn});
    CTimerAOPage* page = OpenTimerAO(k3357);
    ASSERT_NE(page, nullptr);
    const int slider = page->AoModel().ids[1].slider;
    EXPECT_EQ(kiv::isItemEnabled(page, slider), !fail);
    {
      std::lock_guard<std::recursive_mutex> lock(m_bus->mutex());
      spans->clear();
    }
    ClosePage(page);
  }
}

// The timer pages whose range or watchdog status read fails: the range combo has no selection,
// the channel shows no value, the status shows nothing (not "0", the module's OK), each a log row.
TEST_F(FailedReads, TimerPagesShowNoRangeOrWatchdogStatusTheyCouldNotRead) {
  FailBlocks(addr::k3631, {bAoRange});
  FailSpan(addr::k3631, scalarAddr(sWdgStatus), 2);
  CTimerAOPage* page = OpenTimerAO(k3631);
  ASSERT_NE(page, nullptr);
  const SAoChannelIds& ids = page->AoModel().ids[0];
  EXPECT_EQ(kiv::comboItem(page, ids.range)->currentIndex(), -1);
  EXPECT_EQ(Text(page, ids.value), QString());
  EXPECT_EQ(Text(page, ids.powerOnShown), QString());
  EXPECT_EQ(Text(page, page->AoModel().watchdog.status), QString());
  EXPECT_EQ(LogCount(QStringLiteral("读取输出模式失败")), 1) << LogTexts().join('|').toStdString();
  EXPECT_EQ(LogCount(QStringLiteral("读取看门狗的状态失败")), 1);
  page->resize(page->sizeHint());
  EXPECT_TRUE(kiv::test::grabToPng(page, kiv::test::screenFile(QStringLiteral("unread_range_status_QMR-3631.png"))));
  SentFrames();
  kiv::test::click(page, ids.setPowerOn);
  EXPECT_EQ(Writes(), 0);
}

// A slope the module refuses puts the combo back on the slope it read, on each output page.
TEST_F(FailedReads, ARefusedSlopePutsItsComboBack) {
  struct Case {
    const char* name;
    int address;
    std::function<QWidget*()> open;
    int slope;  // the combo's id
  };
  const Case cases[] = {
      {"QMR-3631", addr::k3631, [this] { return static_cast<QWidget*>(OpenTimerAO(k3631)); }, kModel3631.ids[0].slope},
      {"QMR-3357", addr::k3357, [this] { return static_cast<QWidget*>(OpenTimerAO(k3357)); }, kModel3357.ids[0].slope},
      {"QMR-3353", addr::k3353C,
       [this] {
         QWidget* w = Open<CWorkerAOPage>(k3353C, addr::k3353C);
         if (w) w->show();  // the current page's handlers act only while shown
         kiv::test::processEvents();
         return w;
       },
       0},
      {"QMR-3928", addr::k3928, [this] { return static_cast<QWidget*>(Open3928()); }, ids28::kSlope},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearLog();
    for (int ch = 0; ch < 4; ++ch) SetValue(c.address, bAoSlope, ch, 2);
    QWidget* page = c.open();
    ASSERT_NE(page, nullptr);
    const int slope = c.slope ? c.slope : static_cast<CWorkerAOPage*>(page)->AoModel().slopeIds[0];
    ASSERT_EQ(kiv::comboItem(page, slope)->currentIndex(), 2);
    FailWrites(c.address, 0, 65535);
    ASSERT_TRUE(kiv::test::choose(page, slope, 5));
    EXPECT_EQ(LogCount(QStringLiteral("设置输出斜率失败")), 1) << LogTexts().join('|').toStdString();
    EXPECT_EQ(kiv::comboItem(page, slope)->currentIndex(), 2) << "the module kept its slope";
    m_boxes.clear();
  }
}

// The QMR-3928's safe-output enables not read: each box shows neither on nor off; a refused
// switch goes back to that, an accepted one shows what the module then holds.
TEST_F(FailedReads, SafeOutputEnablesNotReadAreNeitherOnNorOff) {
  FailSpan(addr::k3928, 0, 65535);  // every read
  CQMR3928* page = Open3928();
  ASSERT_NE(page, nullptr);
  auto state = [&](int ch) { return kiv::itemAs<QCheckBox>(page, ids28::kSafeEnable[size_t(ch)])->checkState(); };
  for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(state(ch), Qt::PartiallyChecked) << ch;
  EXPECT_EQ(LogCount(QStringLiteral("读取紧急输出使能状态失败")), 1);
  FailWrites(addr::k3928, 0, 65535);
  ASSERT_TRUE(kiv::test::click(page, ids28::kSafeEnable[1]));
  EXPECT_EQ(LogCount(QStringLiteral("设置使能功能失败")), 1);
  EXPECT_EQ(state(1), Qt::PartiallyChecked) << "never read: not shown off";
  page->resize(page->sizeHint());
  EXPECT_TRUE(kiv::test::grabToPng(page, kiv::test::screenFile(QStringLiteral("silent_QMR-3928.png"))));
}

// The four-output pages whose start-up reads fail: no stored value, output, slope, watchdog status
// or time-out is shown as if read; a read-back round that answers then shows the outputs, and a
// module-wide range change writes no output it never read.
// Channel 0's range never read gives the other channels nothing: a row, no write.
TEST_F(FailedReads, FollowChannel0WithItsRangeNotReadWritesNothing) {
  FailBlocks(addr::k3353V, {bAoRange});
  auto* page = Open<CWorkerAOPage>(k3353V, addr::k3353V);
  ASSERT_NE(page, nullptr);
  ClearLog();
  SentFrames();
  ASSERT_TRUE(kiv::test::click(page, kiv::output_counter::idsWorkerAO::kFollowChannel0));
  EXPECT_EQ(Writes(), 0);
  EXPECT_EQ(LogCount(QStringLiteral("设置输出模式失败")), 1) << LogTexts().join('|').toStdString();
}

TEST_F(FailedReads, WorkerPagesShowNothingTheyCouldNotReadAtStartUp) {
  namespace wids = kiv::output_counter::idsWorkerAO;
  for (uint32_t code : {k3353C, k3353V}) {
    const int address = code == k3353C ? addr::k3353C : addr::k3353V;
    SCOPED_TRACE(address);
    ClearLog();
    for (int ch = 0; ch < 4; ++ch) SetValue(address, bAoValue, ch, 2048);
    auto spans = kiv::test::FailedReadSpans(*m_bus, address);
    FailBlocks(address, {bAoValue, bAoPowerOn, bAoSafe, bAoSlope});
    FailSpan(address, scalarAddr(sWdgStatus), 2);
    FailSpan(address, scalarAddr(sWdgTimeout), 2);
    auto* page = Open<CWorkerAOPage>(code, address);
    ASSERT_NE(page, nullptr);
    page->show();
    kiv::test::processEvents();
    const SWorkerAOModel& m = page->AoModel();
    for (int ch = 0; ch < 4; ++ch) {
      for (int id : {wids::kPowerOnShown[ch], wids::kPowerOnSet[ch], wids::kSafeShown[ch], wids::kReadBack[ch], m.valueIds[ch]})
        EXPECT_EQ(Text(page, id), QString()) << ch << " " << id;
    }
    EXPECT_EQ(kiv::comboItem(page, m.slopeIds[0])->currentIndex(), -1);
    EXPECT_EQ(Text(page, m.watchdog.status), QString());
    EXPECT_EQ(Text(page, m.watchdog.timeoutMs), QString()) << "neither a time-out read as 0 nor the form's 5000";
    for (const char* row : {"获取上电值失败", "获取斜率类型失败", "获取看门狗状态失败", "获取看门狗时间间隔失败"})
      EXPECT_GE(LogCount(QString::fromUtf8(row)), 1) << row;
    page->resize(page->sizeHint());
    EXPECT_TRUE(kiv::test::grabToPng(page, kiv::test::screenFile(QStringLiteral("unread_start_%1.png").arg(address))));
    if (code == k3353C) {  // a range change with the outputs still unread writes only the range
      SentFrames();
      ASSERT_TRUE(kiv::test::choose(page, m.rangeIds[0], 1));
      EXPECT_EQ(Ao(address, bAoValue, 0), 2048u);
      EXPECT_EQ(Writes(), 1) << "the range only";
    }
    {
      std::lock_guard<std::recursive_mutex> lock(m_bus->mutex());
      spans->clear();
    }
    EXPECT_TRUE(kiv::test::waitUntil([&] { return !Text(page, wids::kReadBack[0]).isEmpty(); }))
        << "the first read-back round that answers shows the outputs";
    m_boxes.clear();
  }
}

// The output read after a range change fails: the value is left empty and nothing is written back.
TEST_F(FailedReads, ARangeChangeWritesNoOutputItCouldNotRead) {
  CQMR3928* page = Open3928();
  ASSERT_NE(page, nullptr);
  ClearLog();
  FailBlocks(addr::k3928, {bAoValue});
  SentFrames();
  ASSERT_TRUE(kiv::test::choose(page, ids28::kRange[1], 0));
  EXPECT_EQ(LogCount(QStringLiteral("获取1通道输出值失败")), 1) << LogTexts().join('|').toStdString();
  EXPECT_EQ(Text(page, ids28::kValue[1]), QString());
  EXPECT_EQ(Writes(), 1) << "the range only";
}

TEST_F(FailedReads, TwoCounterPageShowsNoCounterRecordOrCountItCouldNotRead) {
  FailSpan(addr::k3926, counterField(0, 0), 128);
  FailSpan(addr::k3926, scalarAddr(sLedChannel), 2);
  CQMR3926* page = Open3926();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(LogTexts(), (QStringList{QStringLiteral("读取计数器0参数失败"), QStringLiteral("读取计数器1参数失败"),
                                     QStringLiteral("读取LED显示通道失败")}));
  for (int id : {ids26::kAlarmMode, ids26::kEnable0, ids26::kEnable1, ids26::kLedChannel})
    EXPECT_EQ(kiv::comboItem(page, id)->currentIndex(), -1) << id;
  for (int id : {ids26::kValue0, ids26::kValue1}) EXPECT_EQ(Text(page, id), QString()) << id;
  for (int k = 0; k < 2; ++k) EXPECT_FALSE(kiv::isItemEnabled(page, ids26::kDo[k])) << k;
  for (int n = 0; n < 2; ++n) {
    QWidget* p = page->CounterPage(n);
    for (int id : {ids26::kWorkMode, ids26::kSignalMode, ids26::kGateLevel})
      EXPECT_EQ(kiv::comboItem(p, id)->currentIndex(), -1) << n << " " << id;
    for (int id : {ids26::kInitValue, ids26::kMaxValue, ids26::kHighTrigger, ids26::kLowWidth})
      EXPECT_EQ(Text(p, id), QString()) << n << " " << id;
  }

  // Nothing of the zeroed records goes back to the module.
  SentFrames();
  kiv::test::click(page->CounterPage(0), ids26::kApplyCounter[0]);
  kiv::test::click(page, ids26::kApplyAlarm);
  EXPECT_EQ(Writes(), 0);
  m_boxes.clear();

  // Values typed by hand do not go out with an alarm mode never read: the record asked again and
  // refused again, a row, no write.
  ClearLog();
  for (int id : {ids26::kValue0, ids26::kValue1}) ASSERT_TRUE(kiv::test::type(page, id, QStringLiteral("5")));
  ASSERT_TRUE(kiv::test::click(page, ids26::kApplyAlarm));
  EXPECT_EQ(Writes(), 0);
  EXPECT_EQ(LogTexts(), (QStringList{QStringLiteral("读取计数器0参数失败"), QStringLiteral("设置报警参数失败")}));

  // A new alarm mode is written; its enables and values, not read back, stay empty.
  ClearLog();
  ASSERT_TRUE(kiv::test::choose(page, ids26::kAlarmMode, 1));
  EXPECT_EQ(LogCount(QStringLiteral("读取计数器0参数失败")), 1);
  EXPECT_EQ(kiv::comboItem(page, ids26::kEnable0)->currentIndex(), -1);
  EXPECT_EQ(Text(page, ids26::kUpperUpper), QString());

  // A count not read after a clear is shown empty, not as the count before.
  SetValue(addr::k3926, bCntValue, 0, 42);
  page->OnTimer(k3926ValueTimer[0]);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return !page->PollPending(k3926ValueTimer[0]); }));
  ASSERT_EQ(Text(page, ids26::kValue[0]), "42");
  ClearLog();
  FailBlocks(addr::k3926, {bCntValue});
  ASSERT_TRUE(kiv::test::click(page, ids26::kClear[0]));
  EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("读取计数器0当前值失败")});
  EXPECT_EQ(Text(page, ids26::kValue[0]), QString());
}

// With the status records never read, nothing the page did not read or the user did not choose
// goes out: an alarm enable left unchosen, a hidden alarm value never read, a tab's mode left
// unchosen or its filter box neither on nor off are refused with a row (after the record, asked
// again, is refused again), nothing written.
TEST_F(FailedReads, TwoCounterPageSendsNoAlarmOrCounterFieldNeverReadNorChosen) {
  FailSpan(addr::k3926, counterField(0, 0), 128);
  CQMR3926* page = Open3926();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(kiv::test::choose(page, ids26::kAlarmMode, 0));  // taken; its records not read back
  for (int id : {ids26::kValue0, ids26::kValue1}) ASSERT_TRUE(kiv::test::type(page, id, QStringLiteral("5")));
  const QString again = QStringLiteral("读取计数器0参数失败");
  struct AlarmCase {
    const char* what;
    bool chooseEnables;
  };
  for (const AlarmCase& c : {AlarmCase{"no enable chosen", false}, AlarmCase{"the hidden upper value never read", true}}) {
    SCOPED_TRACE(c.what);
    if (c.chooseEnables) {
      for (int id : {ids26::kEnable0, ids26::kEnable1}) ASSERT_TRUE(kiv::test::choose(page, id, 1));
    }
    ClearLog();
    SentFrames();
    ASSERT_TRUE(kiv::test::click(page, ids26::kApplyAlarm));
    EXPECT_EQ(Writes(), 0);
    EXPECT_EQ(LogTexts(), (QStringList{again, QStringLiteral("设置报警参数失败")}));
  }

  QWidget* p = page->CounterPage(0);
  for (int id : {ids26::kInitValue, ids26::kMaxValue, ids26::kHighTrigger, ids26::kLowTrigger, ids26::kHighWidth, ids26::kLowWidth})
    ASSERT_TRUE(kiv::test::type(p, id, QStringLiteral("1")));
  struct CounterCase {
    const char* what;
    bool chooseModes;
  };
  for (const CounterCase& c : {CounterCase{"no mode chosen", false}, CounterCase{"the filter box neither on nor off", true}}) {
    SCOPED_TRACE(c.what);
    if (c.chooseModes) {  // the build time is chosen in the frequency mode, which alone enables it
      const std::pair<int, int> choices[] = {{ids26::kWorkMode, 1}, {ids26::kBuildTime, 0}, {ids26::kWorkMode, 0},
                                             {ids26::kSignalMode, 0}, {ids26::kGateLevel, 0}};
      for (const auto& [id, row] : choices) ASSERT_TRUE(kiv::test::choose(p, id, row)) << id;
    }
    ClearLog();
    SentFrames();
    m_boxes.clear();
    ASSERT_TRUE(kiv::test::click(p, ids26::kApplyCounter[0]));
    EXPECT_EQ(Writes(), 0);
    EXPECT_EQ(LogTexts(), (QStringList{again, QStringLiteral("初始化计数器0参数失败")}));
    EXPECT_TRUE(m_boxes.messages().isEmpty());
  }
}

// A page opened while its status records could not be read is not stuck: a start, a tab's submit
// or the alarm submit once the module answers asks for the record again and draws it (the
// submits writing nothing); the page then shows what one opened on the answering module shows.
TEST_F(FailedReads, TwoCounterPageAsksForAStatusRecordNotReadAgain) {
  struct Case {
    const char* what;
    int counter;
    bool page, writes;
    int id;
  };
  const Case cases[] = {{"start", 0, false, true, ids26::kStart[0]},
                        {"tab submit", 1, true, false, ids26::kApplyCounter[1]},
                        {"alarm submit", 0, false, false, ids26::kApplyAlarm}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WithModule(addr::k3926, [&](sim::SimModule&, sim::CallModule& m) { return m.counterField(c.counter, 5) = 70 + c.counter; });
    WithModule(addr::k3926, [&](sim::SimModule&, sim::CallModule& m) { return m.counterField(0, 13) = 1; });
    FailSpan(addr::k3926, counterField(0, 0), 128);
    CQMR3926* page = Open3926();
    ASSERT_NE(page, nullptr);
    QWidget* tab = page->CounterPage(c.counter);
    ASSERT_EQ(Text(tab, ids26::kHighWidth), QString());
    {
      auto spans = kiv::test::FailedReadSpans(*m_bus, addr::k3926);
      std::lock_guard<std::recursive_mutex> lock(m_bus->mutex());
      spans->clear();
    }
    SentFrames();
    ASSERT_TRUE(kiv::test::click(c.page ? tab : static_cast<QWidget*>(page), c.id));
    EXPECT_EQ(Text(tab, ids26::kHighWidth), QString::number(70 + c.counter));
    EXPECT_EQ(kiv::comboItem(tab, ids26::kWorkMode)->currentIndex(), 0);
    if (c.counter == 0) {
      EXPECT_EQ(kiv::comboItem(page, ids26::kAlarmMode)->currentIndex(), 1);
    }
    if (!c.writes) {
      EXPECT_EQ(Writes(), 0);
    }
    ClosePage(page);
  }
}

}  // namespace
}  // namespace aotest
