// The power-on/safe window, the safe-communication dialog and the power module's settings dialog
// against the simulated modules.
#include "dialogs/analog/CAIChannelSetDialog.h"
#include "dialogs/analog/CDialogAOPowerOnSafeValue.h"
#include "dialogs/analog/CDialogPowerOnSafeSet.h"
#include "dialogs/analog/CDialogSafeCommunicationSet.h"
#include "platform/Messages.h"
#include "platform/WindowMessages.h"
#include "tests/dialogs/analog/AnalogOutputFixture.h"
#include "tests/support/FailWritesAt.h"
#include "tests/support/ReplyFaults.h"

#include <QComboBox>
#include <QTest>

#include <memory>
#include <mutex>
#include <utility>

using namespace aotest;
using namespace qmrmap;

namespace {

// Drives three settings windows through their controls and checks the outcome in up to four
// places: the simulated module's registers, the frames sent, the log and the message boxes. The
// first fixture opens the power-on/safe window and the safe-communication dialog and returns them
// once their worker reads have come in; the second builds a page and opens the power module's
// dialog over it, with a receiver that records what the dialog reports. SentFrames(), ClearLog()
// and m_boxes.clear() drop what came before, so tests call them just ahead of the action they
// measure. Reads finish through the event loop, so a test has to pump events before it looks at
// results.
class SettingsDialogs : public AnalogBlocks {
 protected:
  // Opened, with the module's values shown: they are read on a worker, the rows' buttons waiting.
  std::unique_ptr<CDialogPowerOnSafeSet> Window(int address, uint32_t type, int channels) {
    auto w = std::make_unique<CDialogPowerOnSafeSet>(address, type, channels, m_port, QStringLiteral("QMR-3201"));
    w->OnInitDialog();
    // This has to be checked before any events are pumped. The read is still pending at this point
    // even if the worker has already finished, because its result is delivered by an event. A
    // window with no channels has nothing to read.
    EXPECT_EQ(w->IsReading(), channels > 0) << "the values come through the window's events";
    for (CDialogAOPowerOnSafeValue* row : w->Rows()) EXPECT_FALSE(kiv::isItemEnabled(row, CDialogAOPowerOnSafeValue::IDC_SAFE_SET));
    // waitUntil() runs the event loop, which is what lets the worker's result reach the rows and
    // free their buttons.
    EXPECT_TRUE(kiv::test::waitUntil([&] { return !w->IsReading(); }));
    for (CDialogAOPowerOnSafeValue* row : w->Rows()) EXPECT_TRUE(kiv::isItemEnabled(row, CDialogAOPowerOnSafeValue::IDC_SAFE_SET));
    return w;
  }
  // Opened, with its first reads shown: they run on a worker, 获取 and 设置 waiting for them.
  std::unique_ptr<CDialogSafeCommunicationSet> SafeComm(int address, uint32_t type) {
    auto d = std::make_unique<CDialogSafeCommunicationSet>(address, type, m_port, QStringLiteral("QMR-3905"));
    d->OnInitDialog();
    // These three checks come straight after OnInitDialog(), while no event has been handled yet.
    // A read done directly in OnInitDialog() would already be over here and fail them.
    EXPECT_TRUE(d->IsReading()) << "the result comes through the window's events";
    EXPECT_FALSE(kiv::isItemEnabled(d.get(), CDialogSafeCommunicationSet::IDC_GET));
    EXPECT_FALSE(kiv::isItemEnabled(d.get(), CDialogSafeCommunicationSet::IDC_SET));
    EXPECT_TRUE(kiv::test::waitUntil([&] { return !d->IsReading(); }));
    EXPECT_TRUE(kiv::isItemEnabled(d.get(), CDialogSafeCommunicationSet::IDC_SET));
    return d;
  }
};

TEST_F(SettingsDialogs, FiveChannelsLayOutTwoLeftAndThreeRight) {
  auto w = Window(addr::k3201, 0x3201, 5);
  // Row positions mean something only after the layout has run, so the window gets its size, is
  // shown and has its events handled before any x or y is compared.
  w->resize(w->sizeHint());
  w->show();
  kiv::test::processEvents();
  const auto& rows = w->Rows();
  ASSERT_EQ(rows.size(), 5u);
  // Rows 0 and 1 share the left edge and rows 2 to 4 lie to the right of it. Row 2 starts level
  // with row 0, so the right column begins at the top again instead of continuing below the left
  // one.
  const int leftX = rows[0]->x();
  EXPECT_EQ(rows[1]->x(), leftX);
  for (int ch : {2, 3, 4}) EXPECT_GT(rows[ch]->x(), leftX) << ch;
  EXPECT_EQ(rows[2]->y(), rows[0]->y());
  EXPECT_GT(rows[4]->y(), rows[3]->y());
  EXPECT_TRUE(kiv::test::grabToPng(w.get(), kiv::test::screenFile("ao-poweron-safe-window.png")));
}

TEST_F(SettingsDialogs, PowerOnAndSafeValuesAreTestedAgainstTheRange) {
  // One click on a row: which button and input, the register block it writes, the typed text and
  // the code expected in the module.
  struct Case {
    int button, input, block;
    const char* typed;
    int raw;  // -1: refused
  } cases[] = {
      {CDialogAOPowerOnSafeValue::IDC_POWERON_SET, CDialogAOPowerOnSafeValue::IDC_POWERON_INPUT, bAoPowerOn, "10", 2047},
      {CDialogAOPowerOnSafeValue::IDC_POWERON_SET, CDialogAOPowerOnSafeValue::IDC_POWERON_INPUT, bAoPowerOn, "20", 4095},
      {CDialogAOPowerOnSafeValue::IDC_POWERON_SET, CDialogAOPowerOnSafeValue::IDC_POWERON_INPUT, bAoPowerOn, "20.5", -1},
      {CDialogAOPowerOnSafeValue::IDC_SAFE_SET, CDialogAOPowerOnSafeValue::IDC_SAFE_INPUT, bAoSafe, "5", 1023},
      {CDialogAOPowerOnSafeValue::IDC_SAFE_SET, CDialogAOPowerOnSafeValue::IDC_SAFE_INPUT, bAoSafe, "25", -1},
      // not a number: refused, never the range's lower limit
      {CDialogAOPowerOnSafeValue::IDC_POWERON_SET, CDialogAOPowerOnSafeValue::IDC_POWERON_INPUT, bAoPowerOn, "abc", -1},
      {CDialogAOPowerOnSafeValue::IDC_SAFE_SET, CDialogAOPowerOnSafeValue::IDC_SAFE_INPUT, bAoSafe, "", -1},
  };
  // With 0 to 20 mA over codes 0 to 4095 the fraction is cut off, not rounded: 10 gives 10 / 20 *
  // 4095 = 2047.5 and is written as 2047, and 5 gives 1023.75 and is written as 1023. The limit 20
  // itself is accepted as 4095. The range is set before the window opens because the window reads
  // it then.
  SetValue(addr::k3201, bAoRange, 1, 11);  // 0 ~ 20 mA
  auto w = Window(addr::k3201, 0x3201, 6);
  CDialogAOPowerOnSafeValue* row = w->Rows()[1];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // 7 is none of the expected codes, so a refused value shows as 7 left in place and an accepted
    // one as a changed register. Log and boxes are emptied too, since both are compared whole
    // below.
    SetValue(addr::k3201, c.block, 1, 7);
    ClearLog();
    m_boxes.clear();
    kiv::test::type(row, c.input, QString::fromUtf8(c.typed));
    kiv::test::click(row, c.button);
    EXPECT_EQ(Value(addr::k3201, c.block, 1), uint32_t(c.raw < 0 ? 7 : c.raw));
    // The log wording follows the block: the same sentence is used for both values with only this
    // word exchanged.
    const char* kind = c.block == bAoPowerOn ? "上电值" : "安全值";
    const QString expected = c.raw < 0 ? QStringLiteral("设置失败,1通道%1无效,请确保数值在量程范围内").arg(QString::fromUtf8(kind))
                                       : QStringLiteral("设置1通道%1成功").arg(QString::fromUtf8(kind));
    EXPECT_EQ(LogTexts(), QStringList{expected});
    // A refusal gives both a log row and a box naming the limits, while a success gives the log
    // row alone. Text that is no number gets the same box as a number out of range.
    EXPECT_EQ(m_boxes.messages(), c.raw < 0 ? QStringList{QStringLiteral("请输入0~20范围内的数值")} : QStringList{});
  }
}

TEST_F(SettingsDialogs, ValuesShowByRangeAndAnUnknownRangeShowsRawAndTakesNoValue) {
  SetValue(addr::k3905, bAoRange, 0, 14);
  SetValue(addr::k3905, bAoRange, 1, 12);
  SetValue(addr::k3905, bAoRange, 2, 60000);  // no such range
  // All three channels hold the same code, so any difference in what the rows show comes from the
  // channel's own range: 2047 reads as 4.999 in the first and 12.00 in the second.
  for (int ch : {0, 1, 2}) SetValue(addr::k3905, bAoPowerOn, ch, 2047);
  auto w = Window(addr::k3905, 0x3905, 3);
  EXPECT_EQ(kiv::itemText(w->Rows()[0], CDialogAOPowerOnSafeValue::IDC_POWERON_SHOWN), QStringLiteral("4.999"));
  EXPECT_EQ(kiv::itemText(w->Rows()[1], CDialogAOPowerOnSafeValue::IDC_POWERON_SHOWN), QStringLiteral("12.00"));
  CDialogAOPowerOnSafeValue* unknown = w->Rows()[2];
  EXPECT_EQ(kiv::itemText(unknown, CDialogAOPowerOnSafeValue::IDC_POWERON_SHOWN), QStringLiteral("2047"));
  // Drops the frames of the opening reads, so that the check below sees just what the click sent.
  SentFrames();
  kiv::test::type(unknown, CDialogAOPowerOnSafeValue::IDC_POWERON_INPUT, QStringLiteral("0"));
  kiv::test::click(unknown, CDialogAOPowerOnSafeValue::IDC_POWERON_SET);
  // Even 0 is refused here, because without a known range there is no way to turn the typed value
  // into a code. Nothing is written and the register keeps 2047.
  EXPECT_TRUE(RegistersOf(SentFrames(), kWrites).empty());
  EXPECT_EQ(Value(addr::k3905, bAoPowerOn, 2), 2047u);
}

// A range or value the window could not read shows nothing (no "0.00 mA"); a value typed then is
// converted only by a range read first, and a range still not given is named in no box.
TEST_F(SettingsDialogs, WhatTheWindowCouldNotReadShowsNothingAndNamesNoRange) {
  using R = CDialogAOPowerOnSafeValue;
  struct Case {
    const char* name;
    // Register spans whose reads fail, as first register and count. {200, 6} covers the range
    // registers of the six channels, and {541, 6} with {547, 6} covers the two value blocks.
    std::vector<std::pair<int, int>> failing;
    const char* powerOn;  // row 1's power-on value shown
    const char* unit;
  } cases[] = {
      {"nothing read", {{0, 65535}}, "", ""},
      {"range not read", {{200, 6}}, "2047", ""},  // the code itself
      {"values not read", {{541, 6}, {547, 6}}, "", "mA"},
  };
  // The span list stays attached to the bus for the whole test. Each case replaces its content
  // instead of attaching another one.
  auto spans = kiv::test::FailedReadSpans(*m_bus, addr::k3201);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetValue(addr::k3201, bAoRange, 1, 11);  // 0 ~ 20 mA
    SetValue(addr::k3201, bAoPowerOn, 1, 2047);
    SetValue(addr::k3201, bAoSafe, 1, 2047);
    {
      // The worker's reads pass through the bus and consult this list, so it is changed under the
      // bus's mutex.
      std::lock_guard<std::recursive_mutex> lock(m_bus->mutex());
      spans->assign(c.failing.begin(), c.failing.end());
    }
    ClearLog();
    m_boxes.clear();
    auto w = Window(addr::k3201, 0x3201, 6);
    R* row = w->Rows()[1];
    EXPECT_EQ(kiv::itemText(row, R::IDC_POWERON_SHOWN), QString::fromUtf8(c.powerOn));
    // The powerOn text serves for both values, because both registers hold 2047 and a case fails
    // either both blocks or neither.
    EXPECT_EQ(kiv::itemText(row, R::IDC_SAFE_SHOWN), QString::fromUtf8(c.powerOn));
    for (int id : R::kUnitIds) EXPECT_EQ(kiv::itemText(row, id), QString::fromUtf8(c.unit)) << id;
    SentFrames();
    kiv::test::type(row, R::IDC_POWERON_INPUT, QStringLiteral("5"));
    kiv::test::click(row, R::IDC_POWERON_SET);
    // A shown unit is the sign that the range was read. In that case 5 can be converted and one
    // write goes out although the old values are unknown; without a range no write may be sent.
    const bool rangeRead = *c.unit != 0;
    EXPECT_EQ(RegistersOf(SentFrames(), kWrites).size(), rangeRead ? 1u : 0u);
    EXPECT_TRUE(m_boxes.messages().isEmpty()) << m_boxes.messages().join('|').toStdString();
    // The rest is about a range that was missing at opening, so the case where only the values
    // failed ends here.
    if (rangeRead) continue;
    EXPECT_EQ(LogCount(QStringLiteral("设置失败,1通道上电值无效,请确保数值在量程范围内")), 1);
    EXPECT_EQ(Value(addr::k3201, bAoPowerOn, 1), 2047u);
    {
      std::lock_guard<std::recursive_mutex> lock(m_bus->mutex());
      // From here the module answers reads again. The window stays open, so a range it now uses
      // must have been read on the click itself.
      spans->clear();
    }
    kiv::test::type(row, R::IDC_SAFE_INPUT, QStringLiteral("25"));  // past the range read now: its box
    kiv::test::click(row, R::IDC_SAFE_SET);
    // 25 is refused, but this time the box can name 0~20, which shows that the range was fetched
    // before the value was tested.
    EXPECT_EQ(m_boxes.messages(), QStringList{QStringLiteral("请输入0~20范围内的数值")});
    kiv::test::type(row, R::IDC_POWERON_INPUT, QStringLiteral("5"));
    kiv::test::click(row, R::IDC_POWERON_SET);
    // 5 becomes 1023 with the range just read. The safe value keeps its 2047 because the 25 was
    // refused, and the units appear without reopening the window.
    EXPECT_EQ(Value(addr::k3201, bAoPowerOn, 1), 1023u);
    EXPECT_EQ(Value(addr::k3201, bAoSafe, 1), 2047u);
    for (int id : R::kUnitIds) EXPECT_EQ(kiv::itemText(row, id), QStringLiteral("mA")) << id;
  }
}

TEST_F(SettingsDialogs, GetReadsTheChannelsRegisterAndLogsTheResult) {
  SetValue(addr::k3905, bAoRange, 3, 11);
  auto w = Window(addr::k3905, 0x3905, 4);
  // Changed after the window has read everything, so the 20.00 expected below can come only from
  // the read that the click starts.
  SetValue(addr::k3905, bAoSafe, 3, 4095);
  SentFrames();
  // A row's 获取 reads on a worker; the row's four buttons wait for it.
  CDialogAOPowerOnSafeValue* row = w->Rows()[3];
  // Has to be called right after the click, before events are handled, or the reading state it
  // expects first may already be over. It returns when the result has been shown and the safe
  // value's set button is free again.
  const auto waitForRead = [&] {
    EXPECT_TRUE(row->IsReading());
    for (int id : {CDialogAOPowerOnSafeValue::IDC_SAFE_SET, CDialogAOPowerOnSafeValue::IDC_POWERON_GET})
      EXPECT_FALSE(kiv::isItemEnabled(row, id)) << id;
    EXPECT_TRUE(kiv::test::waitUntil([&] { return !row->IsReading(); }));
    EXPECT_TRUE(kiv::isItemEnabled(row, CDialogAOPowerOnSafeValue::IDC_SAFE_SET));
  };
  kiv::test::click(row, CDialogAOPowerOnSafeValue::IDC_SAFE_GET);
  waitForRead();
  // One register is read, the channel's own: the safe block starts at 921 and channel 3 gives 924.
  // The other channels are not fetched again.
  EXPECT_EQ(RegistersOf(SentFrames(), kReads), std::vector<int>{921 + 3});
  EXPECT_EQ(kiv::itemText(row, CDialogAOPowerOnSafeValue::IDC_SAFE_SHOWN), QStringLiteral("20.00"));
  EXPECT_EQ(LogCount(QStringLiteral("获取3通道安全值成功")), 1);
  SetSilent(addr::k3905, true);
  kiv::test::click(row, CDialogAOPowerOnSafeValue::IDC_POWERON_GET);
  waitForRead();
  EXPECT_EQ(LogCount(QStringLiteral("获取3通道上电值失败")), 1);
  // The failed power-on read leaves the safe value that was shown before it untouched.
  EXPECT_EQ(kiv::itemText(row, CDialogAOPowerOnSafeValue::IDC_SAFE_SHOWN), QStringLiteral("20.00"));
}

TEST_F(SettingsDialogs, SafeCommunicationUsesEachModelsRegisters) {
  SetScalar(addr::k3201, sSafeTime, 30);
  auto d3201 = SafeComm(addr::k3201, 0x3201);
  EXPECT_EQ(kiv::itemText(d3201.get(), CDialogSafeCommunicationSet::IDC_TIME), QStringLiteral("30"));
  // This model has no mode to choose: the list is disabled, and both reading and writing touch the
  // time register 576 alone.
  EXPECT_FALSE(kiv::isItemEnabled(d3201.get(), CDialogSafeCommunicationSet::IDC_MODE));
  EXPECT_EQ(RegistersOf(SentFrames(), kReads), std::vector<int>{576});
  kiv::test::type(d3201.get(), CDialogSafeCommunicationSet::IDC_TIME, QStringLiteral("3"));  // kept as typed
  kiv::test::click(d3201.get(), CDialogSafeCommunicationSet::IDC_SET);
  EXPECT_EQ(RegistersOf(SentFrames(), kWrites), std::vector<int>{576});
  EXPECT_EQ(Scalar(addr::k3201, sSafeTime), 3u);

  SetScalar(addr::k3905, sSafeTime, 50);
  SetScalar(addr::k3905, sSafeMode, 1);
  auto d3905 = SafeComm(addr::k3905, 0x3905);
  // Here the time in 514 comes first and the mode in 513 second. The order is compared as well,
  // and the write below keeps it.
  EXPECT_EQ(RegistersOf(SentFrames(), kReads), (std::vector<int>{514, 513}));
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(d3905.get(), CDialogSafeCommunicationSet::IDC_MODE)), 1);
  kiv::test::choose(d3905.get(), CDialogSafeCommunicationSet::IDC_MODE, 0);
  kiv::test::type(d3905.get(), CDialogSafeCommunicationSet::IDC_TIME, QStringLiteral("100"));
  kiv::test::click(d3905.get(), CDialogSafeCommunicationSet::IDC_SET);
  EXPECT_EQ(RegistersOf(SentFrames(), kWrites), (std::vector<int>{514, 513}));
  EXPECT_EQ(Scalar(addr::k3905, sSafeTime), 100u);
  EXPECT_EQ(Scalar(addr::k3905, sSafeMode), 0u);
  EXPECT_TRUE(kiv::test::grabToPng(d3905.get(), kiv::test::screenFile("safe-communication-dialog.png")));
}

TEST_F(SettingsDialogs, AFailedTimeReadSkipsTheModeAndAnEmptyTimeIsRefused) {
  // Silent before the dialog opens, so its very first read fails. Only 514 appears among the
  // reads: after the time has failed the mode in 513 is not tried.
  SetSilent(addr::k3981, true);
  auto d = SafeComm(addr::k3981, 0x3981);
  EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("获取安全通信时间失败")});
  EXPECT_EQ(RegistersOf(SentFrames(), kReads), std::vector<int>{514});
  SetSilent(addr::k3981, false);
  // A time the dialog has not seen. If the refused click wrote anything or read the time back, 77
  // would be lost or would show up in the edit.
  SetScalar(addr::k3981, sSafeTime, 77);
  kiv::test::type(d.get(), CDialogSafeCommunicationSet::IDC_TIME, QString());
  kiv::test::click(d.get(), CDialogSafeCommunicationSet::IDC_SET);
  EXPECT_EQ(m_boxes.count(), 1);
  EXPECT_TRUE(SentFrames().empty());
  EXPECT_EQ(Scalar(addr::k3981, sSafeTime), 77u);
  EXPECT_EQ(kiv::itemText(d.get(), CDialogSafeCommunicationSet::IDC_TIME), QString()) << "no time was read";

  // The mode was never read and none is chosen: the time goes, the mode does not.
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(d.get(), CDialogSafeCommunicationSet::IDC_MODE)), -1);
  // Mode 1 in the module makes an unwanted write visible: a missing choice sent as 0 would change
  // it.
  SetScalar(addr::k3981, sSafeMode, 1);
  ClearLog();
  kiv::test::type(d.get(), CDialogSafeCommunicationSet::IDC_TIME, QStringLiteral("100"));
  kiv::test::click(d.get(), CDialogSafeCommunicationSet::IDC_SET);
  EXPECT_EQ(RegistersOf(SentFrames(), kWrites), std::vector<int>{514});
  EXPECT_EQ(Scalar(addr::k3981, sSafeMode), 1u);
  EXPECT_EQ(LogTexts(), (QStringList{"设置安全通信时间成功", "安全通信模式未读取也未输入,未设置"}));
}

// Enter (either key) in the time edit, the mode list or on a focused button does what OK does:
// the dialog closes accepted; neither "获取" nor "设置" is pressed by it.
TEST_F(SettingsDialogs, EnterInTheSafeCommunicationDialogDoesOk) {
  auto d = SafeComm(addr::k3905, 0x3905);
  SentFrames();
  ClearLog();
  const int controls[] = {CDialogSafeCommunicationSet::IDC_TIME, CDialogSafeCommunicationSet::IDC_MODE,
                          CDialogSafeCommunicationSet::IDC_GET, CDialogSafeCommunicationSet::IDC_SET};
  for (int id : controls)
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
      SCOPED_TRACE(testing::Message() << id << " " << key);
      // The previous round ended accepted, so the result is set back first; otherwise that old
      // result could satisfy the check. The dialog was closed as well and has to be shown again.
      d->setResult(QDialog::Rejected);
      d->show();
      QWidget* control = kiv::item(d.get(), id);
      control->setFocus();
      // Qt reports the Enter key of the number pad with KeypadModifier, so the simulated key
      // carries it as a real one would.
      QTest::keyClick(control, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
      EXPECT_FALSE(d->isVisible());
      EXPECT_EQ(d->result(), QDialog::Accepted);
      // 获取 would read and 设置 would write, so an empty frame list shows that the key reached
      // neither button, even when that button had the focus.
      EXPECT_TRUE(SentFrames().empty());
    }
  EXPECT_TRUE(LogTexts().isEmpty());
}

// The page the settings dialog reports to.
class Receiver : public kiv::MessageTarget {
 public:
  LRESULT onMessage(unsigned msg, WPARAM w, LPARAM l) override {
    // Messages are kept in the order they arrive, with both parameters narrowed to int, so that
    // tests can compare the whole sequence.
    got.push_back({msg, int(w), int(l)});
    return 1;
  }
  struct Msg {
    unsigned msg;
    int w, l;
    // Lets gtest compare single messages and whole vectors of them with EXPECT_EQ.
    bool operator==(const Msg&) const = default;
  };
  std::vector<Msg> got;
};

// The window over a page of its module, whose log gets the window's failure rows.
class PowerSettings : public AnalogBlocks {
 protected:
  void TearDown() override {
    // The page works with the fixture's context, so it must go before the base class takes its
    // surroundings down. Left to the member's destructor it would live past that call.
    m_page.reset();
    AnalogBlocks::TearDown();
  }
  std::unique_ptr<CAIChannelSetDialog> Dialog() {
    m_page = std::make_unique<CBaseDlgClass>();
    m_page->SetContext(Context());
    m_page->m_nComPort = kCom;
    m_page->m_nAddress = addr::k3672;
    m_page->Create(0, nullptr);
    auto d = std::make_unique<CAIChannelSetDialog>(m_page.get(), &m_receiver, addr::k3672, m_port);
    // The confirmed values the dialog starts from: transform mode 0, voltage range 400, time 30
    // and period row 6 are what the fields return to in the tests below.
    d->SetValues(0, 400, 50, 30, 6);
    // Creating the page and the dialog may have put frames on the bus; they are dropped so that
    // each test counts its own.
    SentFrames();
    return d;
  }
  Receiver m_receiver;
  std::unique_ptr<CBaseDlgClass> m_page;
};

TEST_F(PowerSettings, ThePeriodRowIsWrittenInTenMillisecondUnitsHighByteFirst) {
  auto d = Dialog();
  struct Case {
    int row;
    uint32_t value;
  } cases[] = {{0, 4}, {96, 100}, {6, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    ASSERT_TRUE(kiv::test::choose(d.get(), CAIChannelSetDialog::IDC_PERIOD, c.row));
    const auto frames = SentFrames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(HeadOf(frames[0]).reg, 0x106);
    // In a Modbus frame that writes several registers the data follows address, function, start,
    // count and byte count, so the register's high byte is at index 7 and its low byte at 8. For
    // 100 these are 0 and 100.
    EXPECT_EQ(uint8_t(frames[0][7]), c.value >> 8);
    EXPECT_EQ(uint8_t(frames[0][8]), c.value & 0xFF);
    EXPECT_EQ(Scalar(addr::k3672, sSampleRate), c.value);
    // The page is told the row and not the register value: row 96 is reported as 96 although 100
    // was written.
    EXPECT_EQ(m_receiver.got.back(), (Receiver::Msg{WM_SAMPLE_PERIOD_SET, c.row, 0}));
  }
}

TEST_F(PowerSettings, RangesAndTimeAreWrittenAndReportedAndBadTextIsRefused) {
  auto d = Dialog();
  kiv::test::type(d.get(), CAIChannelSetDialog::IDC_VOLTAGE, QStringLiteral("250"));
  kiv::test::click(d.get(), CAIChannelSetDialog::IDC_SET_VOLTAGE);
  kiv::test::type(d.get(), CAIChannelSetDialog::IDC_CURRENT, QStringLiteral("20"));
  kiv::test::click(d.get(), CAIChannelSetDialog::IDC_SET_CURRENT);
  kiv::test::type(d.get(), CAIChannelSetDialog::IDC_WDG_TIME, QStringLiteral("3"));
  kiv::test::click(d.get(), CAIChannelSetDialog::IDC_SET_WDG_TIME);
  EXPECT_EQ(Scalar(addr::k3672, sVoltRange), 250u);
  EXPECT_EQ(Scalar(addr::k3672, sCurrRange), 20u);
  EXPECT_EQ(Scalar(addr::k3672, sSafeTime), 3u);
  // Voltage and current share one message and are told apart by the second parameter, 0 for
  // voltage and 1 for current. The first parameter is the value written.
  EXPECT_EQ(m_receiver.got, (std::vector<Receiver::Msg>{
                                {WM_AI_RANGES_SET, 250, 0}, {WM_AI_RANGES_SET, 20, 1}, {WM_WDG_TIME_SET, 3, 0}}));
  SentFrames();
  for (int id : {CAIChannelSetDialog::IDC_VOLTAGE, CAIChannelSetDialog::IDC_CURRENT}) {
    kiv::test::type(d.get(), id, QStringLiteral("x"));
  }
  kiv::test::click(d.get(), CAIChannelSetDialog::IDC_SET_VOLTAGE);
  kiv::test::click(d.get(), CAIChannelSetDialog::IDC_SET_CURRENT);
  kiv::test::type(d.get(), CAIChannelSetDialog::IDC_WDG_TIME, QString());
  kiv::test::click(d.get(), CAIChannelSetDialog::IDC_SET_WDG_TIME);
  EXPECT_EQ(m_boxes.count(), 3);
  EXPECT_TRUE(SentFrames().empty());
  // The fields return to the last value the module accepted, 250 and 3 from the writes above, and
  // not to the 400 and 30 the dialog opened with.
  EXPECT_EQ(kiv::itemText(d.get(), CAIChannelSetDialog::IDC_VOLTAGE), QStringLiteral("250"));
  EXPECT_EQ(kiv::itemText(d.get(), CAIChannelSetDialog::IDC_WDG_TIME), QStringLiteral("3"));
  // Still the three messages from before: a refused entry is not reported to the page.
  EXPECT_EQ(m_receiver.got.size(), 3u);
}

// Each failed write is a box over the window and a row of the page's log.
TEST_F(PowerSettings, AFailedWriteShowsItsBoxAndTheConfirmedValueAgainAndIsLogged) {
  auto d = Dialog();
  SetSilent(addr::k3672, true);
  kiv::test::type(d.get(), CAIChannelSetDialog::IDC_VOLTAGE, QStringLiteral("600"));
  kiv::test::click(d.get(), CAIChannelSetDialog::IDC_SET_VOLTAGE);
  kiv::test::choose(d.get(), CAIChannelSetDialog::IDC_TRANSFORM, 1);
  kiv::test::choose(d.get(), CAIChannelSetDialog::IDC_PERIOD, 20);
  // Each control goes back to what the dialog was given at opening: 600 becomes 400, transform
  // mode 1 becomes 0 and period row 20 becomes 6.
  EXPECT_EQ(kiv::itemText(d.get(), CAIChannelSetDialog::IDC_VOLTAGE), QStringLiteral("400"));
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(d.get(), CAIChannelSetDialog::IDC_TRANSFORM)), 0);
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(d.get(), CAIChannelSetDialog::IDC_PERIOD)), 6);
  // The voltage box also asks to try again, while its log row has just the failure; for the other
  // two, box and log carry the same text.
  EXPECT_EQ(m_boxes.messages(), (QStringList{QStringLiteral("设置电压量程失败，请重试!"),
                                             QStringLiteral("设置数据转换方式失败"), QStringLiteral("设置采样周期失败")}));
  EXPECT_EQ(LogTexts(), (QStringList{QStringLiteral("设置电压量程失败"), QStringLiteral("设置数据转换方式失败"),
                                     QStringLiteral("设置采样周期失败")}));
  EXPECT_TRUE(m_receiver.got.empty());
}

// A refused time read back as another than the page gave: the window and the page take the
// module's time (the page's next opening of the window shows it, not the one it read before).
TEST_F(PowerSettings, ARefusedTimeTellsThePageTheTimeTheModuleHolds) {
  auto d = Dialog();  // the page gave 30
  // 45 differs from both the 30 the page gave and the 60 typed below, so wherever it turns up it
  // must have been read from the module.
  SetScalar(addr::k3672, sSafeTime, 45);
  // The span covers all 65536 register addresses, so any write is refused while reads are still
  // answered. That is what lets the dialog ask for the time after its write has failed.
  WithModule(addr::k3672, [](sim::SimModule& m, sim::CallModule&) { m.attach(std::make_unique<kiv::test::FailWritesAt>(0, 0x10000)); });
  kiv::test::type(d.get(), CAIChannelSetDialog::IDC_WDG_TIME, QStringLiteral("60"));
  kiv::test::click(d.get(), CAIChannelSetDialog::IDC_SET_WDG_TIME);
  EXPECT_EQ(Scalar(addr::k3672, sSafeTime), 45u);
  EXPECT_EQ(kiv::itemText(d.get(), CAIChannelSetDialog::IDC_WDG_TIME), QStringLiteral("45"));
  EXPECT_EQ(d->WdgTime().ValueOr(-1), 45);
  EXPECT_EQ(m_boxes.count(), 1);
  // The failed write still produces a message, carrying the 45 read back and not the 60 that was
  // typed.
  EXPECT_EQ(m_receiver.got, (std::vector<Receiver::Msg>{{WM_WDG_TIME_SET, 45, 0}}));
}

TEST_F(PowerSettings, TheDisplayFormatOnlyTellsThePageAndTransformModeIsWritten) {
  auto d = Dialog();
  kiv::test::choose(d.get(), CAIChannelSetDialog::IDC_DISPLAY, 1);
  // The display format concerns just the page, so choosing it sends nothing to the module. The
  // transform mode below is written first and reported as well.
  EXPECT_TRUE(SentFrames().empty());
  kiv::test::choose(d.get(), CAIChannelSetDialog::IDC_TRANSFORM, 1);
  EXPECT_EQ(Scalar(addr::k3672, sAiTransformMode), 1u);
  EXPECT_EQ(m_receiver.got, (std::vector<Receiver::Msg>{{WM_AI_DISPLAY_FORMAT, 1, 0}, {WM_AI_TRANSFORM_MODE, 1, 0}}));
  d->resize(d->sizeHint());
  EXPECT_TRUE(kiv::test::grabToPng(d.get(), kiv::test::screenFile("ai-channel-settings-dialog.png")));
}

}  // namespace
