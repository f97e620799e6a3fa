// The timer-polled output pages: first reads shown and nothing written, slider and range writes,
// power-on and safe values refused outside the range, the watchdog group, the read-back off the UI thread.
#include "OutputPagesFixture.h"

#include "pages/family_bases/OlderWatchdog.h"
#include "pages/base/StoredValue.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSlider>

namespace aotest {
namespace {

using namespace kiv::output_counter;
using namespace qmrmap;

// The same codes are shown by both page models, with three decimals on one and two on the other.
// The registers are set before opening, since the page reads them then.
TEST_F(OutputPages, OpeningShowsThePowerOnValuesAndWritesNothing) {
  struct Case {
    uint32_t code;
    int address;
    const char* shown;  // ch 0, 0~20 mA, power-on code 1000
    const char* safe;   // safe code 4095
  };
  // Codes run from 0 to 4095 over the range, so 1000 on 0~20 mA is 20 * 1000 / 4095 = 4.884, and
  // 4095 is the full 20.
  for (const Case& c : {Case{k3631, addr::k3631, "4.884", "20.000"}, Case{k3357, addr::k3357, "4.88", "20.00"}}) {
    SCOPED_TRACE(c.shown);
    SetValue(c.address, bAoPowerOn, 0, 1000);
    SetValue(c.address, bAoSafe, 0, 4095);
    SetScalar(c.address, sWdgStatus, 1);
    SentFrames();
    CTimerAOPage* page = OpenTimerAO(c.code);
    ASSERT_NE(page, nullptr);
    const SAoChannelIds& ids = page->AoModel().ids[0];
    EXPECT_EQ(Text(page, ids.value), c.shown);
    EXPECT_EQ(Text(page, ids.powerOnShown), c.shown);
    EXPECT_EQ(Text(page, ids.powerOnSet), c.shown);
    EXPECT_EQ(Text(page, ids.safeShown), c.safe);
    // The slider counts in millionths of the unit: 1000 / 4095 * 20000000 rounds to 4884005, while
    // the text 4.884 would have given 4884000.
    EXPECT_EQ(kiv::itemAs<QSlider>(page, ids.slider)->value(), 4884005);  // the value, not its text
    EXPECT_EQ(kiv::comboItem(page, ids.range)->currentIndex(), 0);
    EXPECT_EQ(Text(page, page->AoModel().watchdog.status), "1");  // tripped before: shown, not logged
    EXPECT_EQ(Text(page, page->AoModel().watchdog.timeoutMs), "5000");
    // Opening starts the read-back timer, which is why tests that tick it themselves stop it
    // first.
    EXPECT_EQ(page->timerInterval(kReadBackTimer), int(kReadBackMs));
    EXPECT_EQ(Writes(), 0);
    EXPECT_TRUE(LogTexts().isEmpty());
  }
}

TEST_F(OutputPages, ChannelsShowTheirModulesRanges) {
  CTimerAOPage* p3631 = OpenTimerAO(k3631);
  CTimerAOPage* p3357 = OpenTimerAO(k3357);
  ASSERT_TRUE(p3631 && p3357);
  // The control ids differ between the two page models, so they are taken from each page's own
  // table.
  auto combo = [](CTimerAOPage* p, int ch) { return kiv::comboItem(p, p->AoModel().ids[size_t(ch)].range); };
  // 3631: 0~20 mA, 0~10 V, 4~20 mA, 0~5 V; a voltage combo holds only the module's range.
  EXPECT_EQ(combo(p3631, 2)->currentIndex(), 1);
  EXPECT_EQ(combo(p3631, 3)->count(), 1);
  EXPECT_EQ(combo(p3631, 3)->currentText(), "0 ～ 5V");
  // The middle label is half of the range, 5 V / 2.
  EXPECT_EQ(Text(p3631, p3631->AoModel().ids[3].labels[1]), "2.5V");
  // 5 V in millionths, so the slider's limits follow the range too.
  EXPECT_EQ(kiv::itemAs<QSlider>(p3631, p3631->AoModel().ids[3].slider)->maximum(), 5000000);
  // 3357: the voltage channel is 0~10 V, never read.
  EXPECT_EQ(combo(p3357, 1)->currentText(), "0～10V");
  // A fifth of 10000000, which is 10 V in the slider's units.
  EXPECT_EQ(kiv::itemAs<QSlider>(p3357, p3357->AoModel().ids[1].slider)->pageStep(), 2000000);
  // Sliders given no page size page by a fifth of their range.
  auto page = [](CTimerAOPage* p, int ch) { return kiv::itemAs<QSlider>(p, p->AoModel().ids[size_t(ch)].slider)->pageStep(); };
  // 20 mA is 20000000 steps, a fifth of which is 4000000; the 5 V channel below gives 1000000 in
  // the same way.
  EXPECT_EQ(page(p3631, 0), 4000000);
  EXPECT_EQ(page(p3631, 3), 1000000);
  EXPECT_EQ(page(p3357, 0), 4000000);
}

TEST_F(OutputPages, AnUnknownRangeShowsNothingAndRefusesWrites) {
  // 77 is no range code the page knows, so it cannot turn codes into values or back.
  SetValue(addr::k3631, bAoRange, 0, 77);
  CTimerAOPage* page = OpenTimerAO(k3631);
  ASSERT_NE(page, nullptr);
  const SAoChannelIds& ids = page->AoModel().ids[0];
  // Index -1 means that no entry is selected, so the page does not pretend to a range.
  EXPECT_EQ(kiv::comboItem(page, ids.range)->currentIndex(), -1);
  EXPECT_EQ(Text(page, ids.value), "");
  EXPECT_FALSE(kiv::isItemEnabled(page, ids.slider));
  // The click helper reports false here, as the button cannot be pressed.
  EXPECT_FALSE(kiv::test::click(page, ids.setPowerOn));
  // Called directly, past the disabled slider: the handler itself must refuse to write without a
  // known range.
  page->OnEnChangeOutputValue(0);
  EXPECT_EQ(Writes(), 0);
}

TEST_F(OutputPages, TheSliderWritesTheCodeOfItsValueText) {
  CTimerAOPage* page = OpenTimerAO(k3631);
  ASSERT_NE(page, nullptr);
  const SAoChannelIds& ids = page->AoModel().ids[2];  // 4~20 mA
  // 12002000 is 12.002 mA. On 4~20 mA that is (12.002 - 4) / 16 * 4095 = 2048.01, and the fraction
  // is dropped.
  kiv::itemAs<QSlider>(page, ids.slider)->setValue(12002000);
  EXPECT_EQ(Text(page, ids.value), "12.002");
  EXPECT_EQ(Ao(addr::k3631, bAoValue, 2), 2048u);
  EXPECT_EQ(page->LastWrittenCode(2), 2048);
}

TEST_F(OutputPages, ARangeChangeWritesTheMinimumAndARefusedOneIsPutBack) {
  CTimerAOPage* page = OpenTimerAO(k3631);
  ASSERT_NE(page, nullptr);
  const SAoChannelIds& ids = page->AoModel().ids[0];
  // A code other than 0, so that the minimum written after the range change can be seen in the
  // register.
  SetValue(addr::k3631, bAoValue, 0, 3000);
  ASSERT_TRUE(kiv::test::choose(page, ids.range, 1));
  // The combo index is not the range code: entry 1, 4~20 mA, is code 12 in the module.
  EXPECT_EQ(Ao(addr::k3631, bAoRange, 0), 12u);
  EXPECT_EQ(Text(page, ids.value), "4.000");
  // The minimum of any range is code 0, here 4 mA.
  EXPECT_EQ(Ao(addr::k3631, bAoValue, 0), 0u);
  EXPECT_EQ(Text(page, ids.labels[0]), "4mA");

  // The range registers of channel 0 refuse writes while the value registers still accept them, so
  // a minimum sent by mistake would get through.
  FailWrites(addr::k3631, BlockRegister(bAoRange, 0), 2);
  SetValue(addr::k3631, bAoValue, 0, 3000);
  SentFrames();
  ASSERT_TRUE(kiv::test::choose(page, ids.range, 0));
  EXPECT_EQ(LogCount("设置输出模式失败"), 1);
  EXPECT_EQ(kiv::comboItem(page, ids.range)->currentIndex(), 1);
  // The page must go on converting by the range the module still has, not just show it in the
  // combo.
  EXPECT_EQ(page->RangeCode(0), 12);
  // The output is untouched: after a refused range no minimum is sent.
  EXPECT_EQ(Ao(addr::k3631, bAoValue, 0), 3000u);
}

// The stored values shown are the module's codes under the range it holds: a range it took
// shows them under the new range (not by the range before), a value it took shows the code written.
TEST_F(OutputPages, StoredValuesFollowTheRangeAndTheValueTheModuleTook) {
  // Expected texts for both page models, which differ in their decimals alone.
  struct Case {
    uint32_t code;
    int address;
    const char *powerOn, *safe;  // power-on code 1000, safe code 2047 under 4~20 mA
    const char* taken;           // "8" taken: code 1023
  };
  // Under 4~20 mA code 1000 is 4 + 16 * 1000 / 4095 = 7.907, and 2047 is 11.998. Typing 8 gives
  // 1023.75, cut to 1023, which reads back as 7.997.
  for (const Case& c : {Case{k3631, addr::k3631, "7.907", "11.998", "7.997"}, Case{k3357, addr::k3357, "7.91", "12.00", "8.00"}}) {
    SCOPED_TRACE(c.code);
    SetValue(c.address, bAoPowerOn, 0, 1000);
    SetValue(c.address, bAoSafe, 0, 2047);
    CTimerAOPage* page = OpenTimerAO(c.code);
    ASSERT_NE(page, nullptr);
    const SAoChannelIds& ids = page->AoModel().ids[0];
    // The stored codes do not change with the range; what they mean does, so all four texts must
    // be worked out again.
    ASSERT_TRUE(kiv::test::choose(page, ids.range, 1));  // 0~20 -> 4~20 mA
    ASSERT_EQ(Ao(c.address, bAoRange, 0), 12u);
    for (int id : {ids.powerOnShown, ids.powerOnSet}) EXPECT_EQ(Text(page, id), c.powerOn) << id;
    for (int id : {ids.safeShown, ids.safeSet}) EXPECT_EQ(Text(page, id), c.safe) << id;
    ASSERT_TRUE(kiv::test::type(page, ids.powerOnSet, QStringLiteral("8")));
    ASSERT_TRUE(kiv::test::click(page, ids.setPowerOn));
    EXPECT_EQ(Ao(c.address, bAoPowerOn, 0), 1023u);
    // The shown value comes from the code and not from the entry, so it tells what the module
    // really holds.
    EXPECT_EQ(Text(page, ids.powerOnShown), c.taken);
    EXPECT_EQ(Text(page, ids.powerOnSet), "8") << "the entry stays as typed";
    ClosePage(page);
  }
}

TEST_F(OutputPages, PowerOnAndSafeValuesOutsideTheRangeAreRefused) {
  CTimerAOPage* page = OpenTimerAO(k3631);
  ASSERT_NE(page, nullptr);
  struct Case {
    int ch;
    bool powerOn;
    const char* typed;
    const char* box;  // empty: written
    uint32_t code;
  };
  // Values are checked against the range of their own channel: 21 is above 20, 3.9 is below 4, and
  // empty text is no value. Both ends of a range are allowed. On 0~5 V, 5 is the full 4095, where
  // a 10 V span would give 2047; 2.5 of 10 V is 1023.75, cut to 1023.
  const Case cases[] = {
      {0, true, "21", "设置失败！\r\n请重新输入与当前量程匹配的上电值，0~20", 0},
      {2, false, "", "设置失败！\r\n请重新输入与当前量程匹配的安全值，4~20", 0},
      {2, true, "3.9", "设置失败！\r\n请重新输入与当前量程匹配的上电值，4~20", 0},
      {0, true, "20", "", 4095},
      {3, false, "5", "", 4095},  // 0~5 V uses the 5 V span
      {1, true, "2.5", "", 1023},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    m_boxes.clear();
    ClearLog();
    const SAoChannelIds& ids = page->AoModel().ids[size_t(c.ch)];
    const int edit = c.powerOn ? ids.powerOnSet : ids.safeSet;
    const int block = c.powerOn ? bAoPowerOn : bAoSafe;
    // A marker no case produces, so the register tells a refused value, still 7, from a written
    // one.
    SetValue(addr::k3631, block, c.ch, 7);
    ASSERT_TRUE(kiv::test::type(page, edit, QString::fromUtf8(c.typed)));
    ASSERT_TRUE(kiv::test::click(page, c.powerOn ? ids.setPowerOn : ids.setSafe));
    if (*c.box) {
      EXPECT_EQ(m_boxes.messages(), QStringList{QString::fromUtf8(c.box)});
      // The refused text stays and is selected, so the next key typed replaces it.
      EXPECT_EQ(kiv::itemAs<QLineEdit>(page, edit)->selectedText(), QString::fromUtf8(c.typed));
      EXPECT_EQ(Ao(addr::k3631, block, c.ch), 7u);
      EXPECT_TRUE(LogTexts().isEmpty());
    } else {
      EXPECT_TRUE(m_boxes.messages().isEmpty());
      EXPECT_EQ(Ao(addr::k3631, block, c.ch), c.code);
      // A written value logs exactly one row, of success, whereas a value refused by the page logs
      // nothing and shows a box.
      EXPECT_EQ(LogTexts(), QStringList{c.powerOn ? "设置上电值成功" : "设置安全值成功"});
    }
  }
}

// A refused power-on or safe value puts its edit back on the value the module holds.
TEST_F(OutputPages, ARefusedPowerOnOrSafeValueGoesBackToTheModulesValue) {
  for (const uint32_t code : {k3631, k3357}) {
    SCOPED_TRACE(code);
    CTimerAOPage* page = OpenTimerAO(code);
    ASSERT_NE(page, nullptr);
    const int address = code == k3631 ? addr::k3631 : addr::k3357;
    for (const bool powerOn : {true, false}) {
      SCOPED_TRACE(powerOn);
      const SAoChannelIds& ids = page->AoModel().ids[0];
      const int edit = powerOn ? ids.powerOnSet : ids.safeSet;
      // What the edit showed at opening stands for the module's value, as nothing has been written
      // since.
      const QString held = kiv::itemText(page, edit);
      ASSERT_FALSE(held.isEmpty());
      ClearLog();
      // 5 lies inside the range, so the page sends it and the refusal comes from the module.
      ASSERT_TRUE(kiv::test::type(page, edit, QStringLiteral("5")));
      // Switched on just for the click and off again after it, so the next round starts with a
      // module that accepts writes.
      WithModule(address, [](sim::SimModule& m, sim::CallModule&) { return m.faults.refuseWrites = true; });
      ASSERT_TRUE(kiv::test::click(page, powerOn ? ids.setPowerOn : ids.setSafe));
      WithModule(address, [](sim::SimModule& m, sim::CallModule&) { return m.faults.refuseWrites = false; });
      EXPECT_EQ(LogTexts(), QStringList{powerOn ? "设置上电值失败" : "设置安全值失败"});
      EXPECT_EQ(kiv::itemText(page, edit), held);
    }
  }
}

TEST_F(OutputPages, TheWatchdogTimeOutIsSentInTenthsUpToWhatItsRegisterHoldsAndBadTextIsRefused) {
  CTimerAOPage* page = OpenTimerAO(k3357);
  ASSERT_NE(page, nullptr);
  const kiv::WatchdogControls& w = page->AoModel().watchdog;
  // A typed time in milliseconds, what the register must then hold in steps of 100 ms, and the
  // text left in the edit.
  struct Case {
    const char* typed;
    int64_t sent;  // -1: refused
    const char* shown = "";  // the edit once written: a time between two steps takes the next
  };
  // The register holds the time over 100: up to 6,553,500 ms.
  for (const Case& c : {Case{"5000", 50, "5000"}, Case{"150", 2, "200"}, Case{"50", 1, "100"},
                        Case{"70000", 700, "70000"}, Case{"6553401", 65535, "6553500"}, Case{"6553500", 65535, "6553500"},
                        Case{"6553501", -1}, Case{"-1", -1}, Case{"abc", -1}}) {
    SCOPED_TRACE(c.typed);
    m_boxes.clear();
    // A marker that no accepted case sends, so a refused entry can be seen to leave the register
    // alone.
    SetScalar(addr::k3357, sWdgTimeout, 999);
    ASSERT_TRUE(kiv::test::type(page, w.timeoutMs, QString::fromUtf8(c.typed)));
    SentFrames();
    ASSERT_TRUE(kiv::test::click(page, w.startStop));
    // A refused entry leaves the watchdog stopped, so there is nothing to stop before the next
    // case.
    if (c.sent < 0) {
      EXPECT_EQ(m_boxes.messages(), QStringList{QStringLiteral("请输入0~6553500范围内的整数")});
      EXPECT_EQ(Writes(), 0);
      EXPECT_EQ(Scalar(addr::k3357, sWdgTimeout), 999u);
      EXPECT_FALSE(page->Watchdog().Running());
      continue;
    }
    // Times are rounded up, never down: 150 ms becomes 2 steps and 6553401 becomes 65535, the most
    // the register holds. 6553501 would need one step more.
    EXPECT_EQ(Scalar(addr::k3357, sWdgTimeout), uint32_t(c.sent));
    // The edit takes the time really in force, the steps times 100.
    EXPECT_EQ(Text(page, w.timeoutMs), c.shown);
    EXPECT_TRUE(page->Watchdog().Running());
    EXPECT_EQ(page->timerInterval(kStatusTimer), 1000);
    // The same button stops the watchdog again; left running, the next case's click would stop it
    // instead of starting it.
    ASSERT_TRUE(kiv::test::click(page, w.startStop));  // stop
    EXPECT_FALSE(page->Watchdog().Running());
  }
}

TEST_F(OutputPages, AFailedStartPollsNothingAndATripIsLoggedEveryTick) {
  CTimerAOPage* page = OpenTimerAO(k3631);
  ASSERT_NE(page, nullptr);
  const kiv::WatchdogControls& w = page->AoModel().watchdog;
  // The enable register refuses the write, so the start fails at switching on.
  FailWrites(addr::k3631, scalarAddr(sWdgEnable), 2);
  ASSERT_TRUE(kiv::test::click(page, w.startStop));
  EXPECT_EQ(LogTexts(), QStringList{"启动看门狗失败"});
  // -1 means the timer is not running: status polls begin after a successful start.
  EXPECT_EQ(page->timerInterval(kStatusTimer), -1);
  // The time-out can be edited again, so that the start can be tried once more.
  EXPECT_TRUE(kiv::isItemEnabled(page, w.timeoutMs));
}

TEST_F(OutputPages, StatusPollsLogEachTripAndResetShowsZero) {
  CTimerAOPage* page = OpenTimerAO(k3631);
  ASSERT_NE(page, nullptr);
  const kiv::WatchdogControls& w = page->AoModel().watchdog;
  ASSERT_TRUE(kiv::test::click(page, w.startStop));
  // The page's own ticks would add log rows and upset the counts below.
  page->KillTimer(kStatusTimer);  // ticks from the test only
  SetScalar(addr::k3631, sWdgStatus, 1);
  const QString tripped = QString::fromUtf8(kiv::kHostLostText);
  // The status stays at 1 between the two ticks, and still each of them adds a row: a lasting trip
  // is logged again at every poll.
  for (int tick = 1; tick <= 2; ++tick) {
    page->OnTimer(kStatusTimer);
    // The poll is answered later than the tick returns, so its result is awaited before the log
    // and the status are checked.
    ASSERT_TRUE(kiv::test::waitUntil([&] { return !page->Watchdog().StatusPollPending(); }));
    EXPECT_EQ(LogCount(tripped), tick);
    EXPECT_EQ(Text(page, w.status), "1");
  }
  ASSERT_TRUE(kiv::test::click(page, w.reset));
  // The reset clears the status in the module, not just the text on the page.
  EXPECT_EQ(Scalar(addr::k3631, sWdgStatus), 0u);
  EXPECT_EQ(Text(page, w.status), "0");
  // Tripped and polled once more, so that the page shows 1 before the reset that is going to fail.
  SetScalar(addr::k3631, sWdgStatus, 1);
  page->OnTimer(kStatusTimer);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return !page->Watchdog().StatusPollPending(); }));
  ASSERT_EQ(Text(page, w.status), "1");
  // The range covers practically the whole register space, so the reset is refused whichever
  // register it writes.
  FailWrites(addr::k3631, 0, 65535);  // a reset the module refuses keeps the status it gave
  ASSERT_TRUE(kiv::test::click(page, w.reset));
  EXPECT_EQ(LogCount("复位看门狗失败"), 1);
  EXPECT_EQ(Text(page, w.status), "1");
}

TEST_F(OutputPages, ClosingSwitchesTheModulesWatchdogOff) {
  CTimerAOPage* page = OpenTimerAO(k3631);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(kiv::test::click(page, page->AoModel().watchdog.startStop));
  // Asserted, because the 0 after closing proves nothing unless the watchdog was on before.
  ASSERT_EQ(Scalar(addr::k3631, sWdgEnable), 1u);
  ClosePage(page);
  EXPECT_EQ(Scalar(addr::k3631, sWdgEnable), 0u);
}

TEST_F(OutputPages, TheReadBackRunsOffTheWindowAndAFailedRoundShowsNothingAndIsLoggedOnce) {
  CTimerAOPage* page = OpenTimerAO(k3631);
  ASSERT_NE(page, nullptr);
  // From here the read-back rounds are started by the test, so their number is known.
  page->KillTimer(kReadBackTimer);
  // Code 2048 is 10 * 2048 / 4095 = 5.0012 V, shown with three decimals as 5.001.
  SetValue(addr::k3631, bAoValue, 1, 2048);  // 0~10 V
  page->OnTimer(kReadBackTimer);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return !page->ReadBackPending(); }));
  EXPECT_EQ(Text(page, page->AoModel().ids[1].readBack), "5.001");

  // The module no longer replies, so a round ends when its requests time out.
  SetSilent(addr::k3631, true);
  QElapsedTimer clock;
  clock.start();
  page->OnTimer(kReadBackTimer);
  page->OnTimer(kReadBackTimer);  // skipped: the round is under way
  // Both ticks together must take less than a single time-out; reading in the tick itself would
  // take at least one.
  EXPECT_LT(clock.elapsed(), m_timeoutMs) << "a tick waits for no reply";
  // The round is still under way after the ticks have returned.
  EXPECT_TRUE(page->ReadBackPending());
  ASSERT_TRUE(kiv::test::waitUntil([&] { return !page->ReadBackPending(); }));
  // A round that failed shows no read-back (not the last one) and is one log row; the rounds
  // that fail the same way after it add none.
  for (int ch = 0; ch < page->Channels(); ++ch) EXPECT_EQ(Text(page, page->AoModel().ids[size_t(ch)].readBack), "") << ch;
  // The count of one also shows that the second tick did not start a round of its own.
  EXPECT_EQ(LogCount("获取AO输出值失败"), 1);
  // A second full round that fails in the same way: the log row marks the change from working to
  // failing, not each failure.
  page->OnTimer(kReadBackTimer);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return !page->ReadBackPending(); }));
  EXPECT_EQ(LogCount("获取AO输出值失败"), 1);

  SetSilent(addr::k3631, false);
  page->OnTimer(kReadBackTimer);
  // One good round brings the value back, without the page being reopened.
  ASSERT_TRUE(kiv::test::waitUntil([&] { return Text(page, page->AoModel().ids[1].readBack) == "5.001"; }));
}

}  // namespace
}  // namespace aotest
