// The eight-relay page: its variant by the module's suffix, relay switching, the lower-case
// masks, the safe-communication time with the status polling it drives, and the watchdog off on
// every way out.
#include "pages/later_series/CQMR3312.h"
#include "tests/pages/later_series/LaterSeriesFixture.h"
#include "tests/support/Drive.h"

using namespace later;
using namespace qmrmap;
using P = CQMR3312;

namespace {

constexpr uint32_t kCode3312 = 0x3312;
constexpr int kD = 30, kDY = 31, kQuiet = 32;  // a D module, a DY module, a D module silent at start
constexpr int kSwitches[] = {1367, 1368, 1369, 1371, 1372, 1373, 1374, 1375};
constexpr int kSafeShown = 1352, kPowerOnShown = 1053, kSafeInput = 1052, kPowerOnInput = 1054, kSetSafe = 1017,
              kSetPowerOn = 1018, kSafeTime = 1283, kSetSafeTime = 1351, kStatus = 1016, kReset = 1014,
              kAutoRead = 1398, kCaption = 1463;
constexpr int kFirstState = 1223;

class RelayPage : public LaterSeries {
 protected:
  RelayPage() {
    m_modules.push_back({kD, kCode3312, "D", ""});
    m_modules.push_back({kDY, kCode3312, "DY", ""});
    m_modules.push_back({kQuiet, kCode3312, "D", ""});
  }
  P* Open(int address) {
    P* p = MakePage<P>(kCode3312, address);
    EXPECT_TRUE(p && kiv::test::waitUntil([&] { return p->StartupShown(); }));
    return p;
  }
  unsigned Relays(int address) { return Mask(address, bDoState, P::kRelays); }
  // Status reads the page has shown from now on, once at least n more have come.
  bool WaitForStatusReads(P* p, int n) {
    const int from = p->StatusReads();
    return kiv::test::waitUntil([&] { return p->StatusReads() >= from + n; });
  }
};

// The suffix decides the variant: its model text, caption and the way the relays are switched
// (coils from 0x10 for DY, the named calls otherwise); a module that does not answer at start is a D.
TEST_F(RelayPage, TheSuffixChoosesTheVariantAndItsRelayCalls) {
  const struct {
    int address;
    const char* model;
    bool coils;
  } cases[] = {{kD, "QMR-3312D", false}, {kDY, "QMR-3312DY", true}, {kQuiet, "QMR-3312D", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model + std::to_string(c.address));
    if (c.address == kQuiet) SetSilent(kQuiet, true);
    P* p = Open(c.address);
    ASSERT_NE(p, nullptr);
    SetSilent(c.address, false);
    EXPECT_EQ(p->m_strModel, QString::fromUtf8(c.model));
    EXPECT_EQ(kiv::itemText(p, kCaption), QString::fromUtf8(c.model) + QStringLiteral(" (8路继电器输出)"));
    EXPECT_EQ(p->IsRegisterVariant(), c.coils);
    ASSERT_TRUE(kiv::test::click(p, kAutoRead));  // no poll frames in the way
    ASSERT_FALSE(p->IsPolling());
    Frames();
    ASSERT_TRUE(kiv::test::click(p, kSwitches[2]));
    EXPECT_EQ(Relays(c.address), 0x04u);
    const std::vector<Frame> frames = Frames();
    ASSERT_FALSE(frames.empty());
    const bool coilWrite = (frames[0].function == 15 || frames[0].function == 5) && frames[0].reg == 0x10;
    EXPECT_EQ(coilWrite, c.coils);
    EXPECT_EQ(kiv::itemText(p, kFirstState + 2), "1");
    EXPECT_EQ(kiv::itemText(p, kSafeInput), "04");
    ClosePage(p);
  }
}

// A typed mask is hexadecimal: "A5" writes 1,0,1,0,0,1,0,1; bits above the relays are dropped;
// a text that is no number is refused with nothing written. Both rows show the mask the module
// took as masks read from it show, in lower case.
TEST_F(RelayPage, TypedMasksAreHexadecimalAndShownInTheModulesCase) {
  for (int ch : {1, 3, 5, 7}) SetValue(kD, bDoSafe, ch, 1);
  SetValue(kD, bDoPowerOn, 4, 1);
  P* p = Open(kD);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(kiv::itemText(p, kSafeShown), "aa");
  EXPECT_EQ(kiv::itemText(p, kPowerOnShown), "10");
  const struct {
    int input, button, shown, block;
    const char* typed;
    unsigned written;  // 0x100: refused
    const char* shownAfter;
  } cases[] = {
      {kSafeInput, kSetSafe, kSafeShown, bDoSafe, "A5", 0xA5, "a5"},
      {kPowerOnInput, kSetPowerOn, kPowerOnShown, bDoPowerOn, "1c3", 0xC3, "c3"},
      {kSafeInput, kSetSafe, kSafeShown, bDoSafe, "zz", 0x100, "a5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    ClearLog();
    m_boxes.clear();
    const unsigned before = Mask(kD, c.block, P::kRelays);
    ASSERT_TRUE(kiv::test::type(p, c.input, QString::fromUtf8(c.typed)));
    ASSERT_TRUE(kiv::test::click(p, c.button));
    if (c.written == 0x100) {
      EXPECT_EQ(Mask(kD, c.block, P::kRelays), before);
      EXPECT_EQ(m_boxes.count(), 1);
      EXPECT_TRUE(LogTexts().isEmpty());
    } else {
      EXPECT_EQ(Mask(kD, c.block, P::kRelays), c.written);
      EXPECT_EQ(LogTexts().size(), 1);
      EXPECT_TRUE(LogTexts().front().endsWith(QStringLiteral("成功")));
    }
    EXPECT_EQ(kiv::itemText(p, c.shown), QString::fromUtf8(c.shownAfter));
    if (c.written != 0x100) {
      EXPECT_EQ(kiv::itemText(p, c.input), QString::fromUtf8(c.shownAfter));
    }
  }
  for (int ch = 0; ch < P::kRelays; ++ch) EXPECT_EQ(Value(kD, bDoSafe, ch), (0xA5u >> ch) & 1) << ch;
}

// Tripped: the start logs "看门狗置位" once and the status polls of the time in force add no more;
// a relay click logs it and switches nothing; after "复位" the relays switch again.
TEST_F(RelayPage, ATrippedWatchdogBlocksTheRelaysAndIsLoggedOncePerTrip) {
  SetScalar(kD, sSafeTime, 50);
  SetScalar(kD, sWdgStatus, 1);
  P* p = Open(kD);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->StatusTimerRuns());
  EXPECT_EQ(kiv::itemText(p, kStatus), "1");
  ASSERT_TRUE(WaitForStatusReads(p, 3));
  EXPECT_EQ(LogCount(QStringLiteral("看门狗置位")), 1);
  ASSERT_TRUE(kiv::test::click(p, kSwitches[0]));
  EXPECT_EQ(LogCount(QStringLiteral("看门狗置位")), 2);
  EXPECT_EQ(Relays(kD), 0u);
  EXPECT_EQ(p->RelayState(0), 0);
  ASSERT_TRUE(kiv::test::click(p, kReset));
  EXPECT_EQ(Scalar(kD, sWdgStatus), 0u);
  // The status reads after the reset run on the page's worker; their result is shown when it comes.
  ASSERT_TRUE(kiv::test::waitUntil([&] { return !p->ResetReadPending(); }));
  EXPECT_EQ(kiv::itemText(p, kStatus), "0");
  ASSERT_TRUE(kiv::test::click(p, kSwitches[0]));
  EXPECT_EQ(Relays(kD), 1u);
  // A new trip is logged again, once.
  SetScalar(kD, sWdgStatus, 1);
  ASSERT_TRUE(WaitForStatusReads(p, 3));
  EXPECT_EQ(LogCount(QStringLiteral("看门狗置位")), 3);
  EXPECT_EQ(kiv::itemText(p, kStatus), "1");
}

// A time of 0 stops the status timer and reads the status once after 500 ms; a nonzero time
// starts it again; a text outside 0..65535 is refused, nothing written, the timer as it was.
TEST_F(RelayPage, TheSafeTimeDrivesTheStatusTimer) {
  SetScalar(kD, sSafeTime, 50);
  P* p = Open(kD);
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(p->StatusTimerRuns());
  ASSERT_TRUE(kiv::test::type(p, kSafeTime, QStringLiteral("0")));
  SetScalar(kD, sWdgStatus, 1);
  // No tick's read under way when the time goes: the only read after it is the one 500 ms later.
  ASSERT_TRUE(kiv::test::waitUntil([&] { return !p->StatusReadPending(); }));
  const int reads = p->StatusReads();
  ASSERT_TRUE(kiv::test::click(p, kSetSafeTime));
  EXPECT_EQ(Scalar(kD, sSafeTime), 0u);
  EXPECT_FALSE(p->StatusTimerRuns());
  EXPECT_FALSE(p->hasTimer(P::kStatusTimer));
  ASSERT_TRUE(p->StatusReadPending());
  ASSERT_TRUE(kiv::test::waitUntil([&] { return !p->StatusReadPending(); }));
  EXPECT_EQ(p->StatusReads(), reads + 1);
  EXPECT_EQ(kiv::itemText(p, kStatus), "1");
  EXPECT_EQ(LogCount(QStringLiteral("看门狗置位")), 1);

  for (const char* refused : {"70000", "abc"}) {
    SCOPED_TRACE(refused);
    m_boxes.clear();
    ASSERT_TRUE(kiv::test::type(p, kSafeTime, QString::fromUtf8(refused)));
    Frames();
    ASSERT_TRUE(kiv::test::click(p, kSetSafeTime));
    EXPECT_EQ(m_boxes.messages(), QStringList{QStringLiteral("请输入0~65535范围内的整数")});
    EXPECT_TRUE(Written().empty());
    EXPECT_FALSE(p->StatusTimerRuns());
  }
  ASSERT_TRUE(kiv::test::type(p, kSafeTime, QStringLiteral("300")));
  ASSERT_TRUE(kiv::test::click(p, kSetSafeTime));
  EXPECT_EQ(Scalar(kD, sSafeTime), 300u);
  EXPECT_TRUE(p->StatusTimerRuns());
  EXPECT_EQ(p->timerInterval(P::kStatusTimer), int(P::kStatusMs));
}

// A start the module did not answer shows no watchdog status and no safe time; status polls that
// fail alike add no row to the start's and leave the edit as it is; the first answered poll shows
// the status, and one row says the module answers again.
TEST_F(RelayPage, AStatusNeverReadShowsNothing) {
  SetScalar(kQuiet, sWdgStatus, 1);
  SetSilent(kQuiet, true);
  P* p = Open(kQuiet);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(LogCount(QStringLiteral("取得看门狗状态失败")), 1);
  EXPECT_EQ(kiv::itemText(p, kStatus), QString());
  EXPECT_EQ(kiv::itemText(p, kSafeTime), QString());
  ASSERT_TRUE(kiv::test::type(p, kSafeTime, QStringLiteral("50")));
  ASSERT_TRUE(kiv::test::click(p, kSetSafeTime));  // refused by the silent module: the polling starts all the same
  ASSERT_TRUE(p->StatusTimerRuns());
  ASSERT_TRUE(WaitForStatusReads(p, 2));
  EXPECT_EQ(LogCount(QStringLiteral("取得看门狗状态失败")), 1) << LogTexts().join('|').toStdString();
  EXPECT_EQ(kiv::itemText(p, kStatus), QString());
  SetSilent(kQuiet, false);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return kiv::itemText(p, kStatus) == "1"; }));
  EXPECT_TRUE(kiv::test::waitUntil([&] { return !LogTexts().filter(QStringLiteral("模块恢复正常应答")).isEmpty(); }));
}

// A start on a silent module leaves the user stuck nowhere: the first poll the module answers
// asks again for what the start could not read (the identity with its variant, the status, the
// time, both masks and the mask entries), each failure of the start a row.
TEST_F(RelayPage, TheFirstAnswerAfterAFailedStartReadsWhatItCouldNot) {
  SetScalar(kDY, sSafeTime, 70);
  SetValue(kDY, bDoSafe, 1, 1);
  SetValue(kDY, bDoPowerOn, 4, 1);
  SetValue(kDY, bDoState, 2, 1);
  SetSilent(kDY, true);
  P* p = Open(kDY);
  ASSERT_NE(p, nullptr);
  for (const char* row : {"获取设备信息失败", "取得看门狗状态失败", "获取安全通信时间失败", "获取上电值失败", "获取安全值失败"})
    EXPECT_EQ(LogCount(QString::fromUtf8(row)), 1) << row;
  for (int id : {kSafeTime, kStatus, kSafeShown, kPowerOnShown, kSafeInput, kPowerOnInput})
    EXPECT_EQ(kiv::itemText(p, id), QString()) << id;
  EXPECT_FALSE(p->IsRegisterVariant());
  SetSilent(kDY, false);
  EXPECT_TRUE(kiv::test::waitUntil([&] { return p->IsRegisterVariant() && !kiv::itemText(p, kSafeShown).isEmpty(); }));
  EXPECT_EQ(p->m_strModel, QStringLiteral("QMR-3312DY"));
  EXPECT_EQ(kiv::itemText(p, kSafeTime), QStringLiteral("70"));
  EXPECT_EQ(kiv::itemText(p, kStatus), QStringLiteral("0"));
  EXPECT_EQ(kiv::itemText(p, kSafeShown), QStringLiteral("02"));
  EXPECT_EQ(kiv::itemText(p, kPowerOnShown), QStringLiteral("10"));
  EXPECT_EQ(kiv::itemText(p, kSafeInput), QStringLiteral("04"));
  EXPECT_EQ(kiv::itemText(p, kPowerOnInput), QStringLiteral("04"));
  EXPECT_EQ(LogCount(QStringLiteral("获取设备信息失败")), 1) << "asked again once, answered";
  ClosePage(p);
}

// The poll shows the relays the module switched; "自动读取" off stops it, on starts it again.
TEST_F(RelayPage, ThePollShowsTheRelaysUntilAutoReadIsOff) {
  P* p = Open(kDY);
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(p->IsPolling());
  SetValue(kDY, bDoState, 6, 1);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return kiv::itemText(p, kFirstState + 6) == "1"; }));
  EXPECT_EQ(kiv::itemText(p, kSafeInput), "00");  // the mask entries keep what they showed
  ASSERT_TRUE(kiv::test::click(p, kAutoRead));
  EXPECT_FALSE(p->IsPolling());
  const int polls = p->Polls();
  SetValue(kDY, bDoState, 6, 0);
  kiv::test::processEvents();
  EXPECT_EQ(p->Polls(), polls);
  ASSERT_TRUE(kiv::test::click(p, kAutoRead));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return kiv::itemText(p, kFirstState + 6) == "0"; }));
}

// The relay poll pauses 100 ms of the page's clock after each read before the next.
TEST_F(RelayPage, ThePollPausesAfterEachRead) {
  const kiv::pages::PageRow* row = kiv::pages::FindPageRow(kCode3312);
  ASSERT_NE(row, nullptr);
  auto* p = new P(*row, kCom, kDY);
  p->SetContext(ClockedContext(), row);
  p->Create(row->templateId, nullptr);
  m_pages.push_back(p);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return p->StartupShown() && p->IsPolling() && p->Polls() >= 1; }));
  const kiv::Clock::time_point read = m_pageClock.now();  // the manual clock stands while the page reads
  ASSERT_TRUE(kiv::test::waitUntil([&] { return m_pageClock.nextDeadline() != kiv::Clock::time_point::max(); }));
  EXPECT_EQ(m_pageClock.nextDeadline() - read, std::chrono::milliseconds(P::kPollMs));
  EXPECT_EQ(P::kPollMs, 100);
  const int polls = p->Polls();
  kiv::test::processEvents();
  EXPECT_EQ(p->Polls(), polls) << "no read inside the pause";
  m_pageClock.set(m_pageClock.nextDeadline());
  EXPECT_TRUE(kiv::test::waitUntil([&] { return p->Polls() > polls; }));
}

// Closing switches the module's watchdog off even when the page set no time.
TEST_F(RelayPage, ClosingSwitchesTheWatchdogOff) {
  P* p = Open(kD);
  ASSERT_NE(p, nullptr);
  SetScalar(kD, sWdgEnable, 1);
  ClosePage(p);
  EXPECT_EQ(Scalar(kD, sWdgEnable), 0u);
}

}  // namespace
