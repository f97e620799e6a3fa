#include "pages/dio_older/COlderDOPage.h"
#include "pages/dio_older/CQMR3401.h"
#include "pages/dio_older/CQMR3876.h"
#include "platform/DialogBuilder.h"
#include "platform/StatePicture.h"
#include "tests/pages/dio_older/OlderDioFixture.h"
#include "tests/support/Drive.h"
#include "tests/support/FailWritesAt.h"

#include <QGroupBox>
#include <QPushButton>

#include "platform/Event.h"

using namespace diotest;
using namespace qmrmap;
using namespace kiv::dio;

namespace {

// The members of the output family on the fixture's bus.
struct Member {
  uint32_t code;
  int address;
  const char* model;  // module type of the log rows
  int channels;
  const char* label0;
  const char* description;
  const char* caption;  // outer group box text
};
const Member kMembers[] = {
    {0x3401, addr::k3401, "QMR-3401D", 16, "DO0", "数字量输出", "QMR-3401D(16路隔离集电极开路输出)"},
    {0x3604, addr::k3604, "QMR-3604D", 16, "OUT0", "开关量输出", "QMR-3604D(16路开关量)"},
    {0x3186, addr::k3186, "QMR-3186D", 7, "DO[0]", "继电器输出", "QMR-3186D(7路继电器输出)"},
    {0x3876, addr::k3876, "QMR-3876D", 8, "DO[0]", "继电器常开触点状态", "QMR-3876D (8路继电器输出)"},
    {0x3876, addr::k3876DY, "QMR-3876DY", 8, "DO[0]", "继电器常开触点状态", "QMR-3876DY (8路继电器输出)"},
};

class DoPages : public OlderDio {
 protected:
  COlderDOPage* Open(const Member& m) { return MakePage<COlderDOPage>(m.code, m.address); }
  void SetBlock(int address, int block, std::initializer_list<int> onChannels) {
    WithModule(address, [&](sim::SimModule&, sim::CallModule& c) {
      for (int ch = 0; ch < 16; ++ch) c.value(block, ch) = 0;
      for (int ch : onChannels) c.value(block, ch) = 1;
      return 0;
    });
  }
  // The frames the host sent while act ran.
  std::vector<std::vector<uint8_t>> SentFrames(const std::function<void()>& act) {
    SimulatedPort::SentFrames();  // what came before is not act's
    act();
    std::vector<std::vector<uint8_t>> sent;
    for (const QByteArray& f : SimulatedPort::SentFrames()) sent.emplace_back(f.begin(), f.end());
    return sent;
  }
  static QString Text(QWidget* p, int id) { return kiv::itemText(p, id); }
  static const QPixmap* Image(COlderDOPage* p, int ch) {
    return kiv::itemAs<kiv::StatePicture>(p, p->Model().switchIds[ch])->shownPicture();
  }
  // A status poll tick, and its result shown (the poll's reads run on the page's worker).
  static void Poll(COlderDOPage* p) {
    p->OnTimer(kStatusTimer);
    ASSERT_TRUE(kiv::test::waitUntil([&] { return !p->StatusPollPending(); }));
  }
  // A heartbeat tick, and its call made (on the page's worker).
  static void Beat(COlderDOPage* p) {
    p->OnTimer(kHeartbeatTimer);
    ASSERT_TRUE(kiv::test::waitUntil([&] { return !p->HeartbeatPending(); }));
  }
  static QString Hex(const Member& m, unsigned v) {
    return QStringLiteral("%1").arg(v, m.channels > 8 ? 4 : 2, 16, QLatin1Char('0')).toUpper();
  }
};

TEST_F(DoPages, OpeningShowsOutputsValueSetsAndWatchdogDefaults) {
  for (const Member& m : kMembers) {
    SCOPED_TRACE(m.model);
    SetBlock(m.address, bDoState, {0, 2});
    SetBlock(m.address, bDoSafe, {1});
    SetBlock(m.address, bDoPowerOn, {0, m.channels - 1});
    COlderDOPage* p = Open(m);
    EXPECT_EQ(p->m_strModel, m.model);
    EXPECT_EQ(p->findChild<QGroupBox*>()->title(), QString::fromUtf8(m.caption));
    EXPECT_EQ(Text(p, p->Model().labelIds[0]), QString::fromUtf8(m.label0));
    EXPECT_EQ(Text(p, p->Model().descriptionIds[m.channels - 1]), QString::fromUtf8(m.description));
    for (int ch = 0; ch < m.channels; ++ch) {
      const bool on = ch == 0 || ch == 2;
      EXPECT_EQ(Text(p, p->Model().stateIds[ch]), on ? "1" : "0") << ch;
      EXPECT_EQ(Image(p, ch), on ? m_pictures.m_hbmDOOn : m_pictures.m_hbmDOOff) << ch;
    }
    EXPECT_EQ(Text(p, ids::kSafeInput), Hex(m, 0x5));
    EXPECT_EQ(Text(p, ids::kPowerOnInput), Hex(m, 0x5));
    EXPECT_EQ(Text(p, ids::kSafeShown), Hex(m, 0x2));
    EXPECT_EQ(Text(p, ids::kPowerOnShown), Hex(m, 1u | 1u << (m.channels - 1)));
    EXPECT_EQ(Text(p, ids::kHeartbeatMs), "1000");
    EXPECT_EQ(Text(p, ids::kTimeoutMs), "5000");
    EXPECT_EQ(Text(p, ids::kStatus), "0");
    EXPECT_EQ(Text(p, ids::kStartWatchdog), "启动看门狗");
    EXPECT_EQ(kiv::item(p, ids::kSafeTime) != nullptr, m.code == 0x3401);
  }
  EXPECT_TRUE(LogTexts().isEmpty());
}

// Opened while the module was silent, no output was read: a click first reads them, so the write
// carries the module's states with the one switched (not 0 for the outputs never read); while the
// read fails nothing is written and the failure is a row.
TEST_F(DoPages, AClickAfterAFailedStartWritesOnlyWhatTheModuleGave) {
  for (const Member& m : kMembers) {
    SCOPED_TRACE(m.model);
    SetSilent(m.address, true);
    COlderDOPage* p = Open(m);
    ASSERT_TRUE(kiv::test::waitUntil([&] { return LogCount(QStringLiteral("读取DO数字量输出失败")) == 1; }));
    SetBlock(m.address, bDoState, {1, 3});
    ClearLog();
    // A page of variants asks for the identity first: unknown, nothing is read or written.
    const QString failure = m.code == 0x3876 || m.code == 0x3401 ? QStringLiteral("获取设备信息失败") : QStringLiteral("读取DO数字量输出失败");
    const auto silent = SentFrames([&] { ASSERT_TRUE(kiv::test::click(p, p->Model().switchIds[0])); });
    EXPECT_EQ(silent.size(), 1u);  // the read, no write
    EXPECT_EQ(LogTexts(), QStringList{failure});
    EXPECT_EQ(kiv::itemAs<kiv::StatePicture>(p, p->Model().switchIds[1])->state(), kiv::PictureState::Unknown);
    SetSilent(m.address, false);
    const auto frames = SentFrames([&] { ASSERT_TRUE(kiv::test::click(p, p->Model().switchIds[0])); });
    for (int ch = 0; ch < m.channels; ++ch) EXPECT_EQ(Value(m.address, bDoState, ch), ch <= 1 || ch == 3 ? 1u : 0u) << ch;
    EXPECT_EQ(Text(p, p->Model().stateIds[3]), "1");
    EXPECT_EQ(Image(p, 0), m_pictures.m_hbmDOOn);
    EXPECT_EQ(LogTexts(), QStringList{failure});
    // The variant the module is, told by its identity read now: the DY relays written at their coils.
    ASSERT_FALSE(frames.empty());
    const auto& write = frames.back();
    const bool atRelayCoils = write.size() > 4 && write[1] == 15 && write[2] == 0 && write[3] == CQMR3876::kRelayRegister;
    EXPECT_EQ(atRelayCoils, m.address == addr::k3876DY);
    EXPECT_EQ(p->m_strModel, QString::fromUtf8(m.model));
    ClosePage(p);
    ClearLog();
  }
}

TEST_F(DoPages, AClickSwitchesOneOutputByWritingThemAll) {
  for (const Member& m : kMembers) {
    SCOPED_TRACE(m.model);
    SetBlock(m.address, bDoState, {1});
    COlderDOPage* p = Open(m);
    const int last = m.channels - 1;
    const auto frames = SentFrames([&] { ASSERT_TRUE(kiv::test::click(p, p->Model().switchIds[last])); });
    EXPECT_EQ(Value(m.address, bDoState, last), 1u);
    EXPECT_EQ(Value(m.address, bDoState, 1), 1u);
    EXPECT_EQ(Image(p, last), m_pictures.m_hbmDOOn);
    EXPECT_EQ(Text(p, p->Model().stateIds[last]), "1");
    EXPECT_EQ(Text(p, ids::kSafeInput), Hex(m, 2u | 1u << last));
    // The DY relays are switched at their coils from 0x10 (write-multiple-coils), the others by the named call.
    ASSERT_EQ(frames.size(), 1u);
    const bool atRelayCoils = frames[0].size() > 4 && frames[0][1] == 15 && frames[0][2] == 0 &&
                              frames[0][3] == CQMR3876::kRelayRegister;
    EXPECT_EQ(atRelayCoils, m.address == addr::k3876DY);
    ASSERT_TRUE(kiv::test::click(p, p->Model().switchIds[last]));
    EXPECT_EQ(Value(m.address, bDoState, last), 0u);
    EXPECT_EQ(Image(p, last), m_pictures.m_hbmDOOff);

    // A failed write logs and leaves the output as it was.
    SetSilent(m.address, true);
    ASSERT_TRUE(kiv::test::click(p, p->Model().switchIds[0]));
    EXPECT_EQ(p->ChannelState(0), 0);
    EXPECT_EQ(Image(p, 0), m_pictures.m_hbmDOOff);
    EXPECT_EQ(LogModel("设置开关量DO失败"), m.model);
    SetSilent(m.address, false);
    ClearLog();
  }
}

TEST_F(DoPages, TypedMasksWriteTheModulesOutputBits) {
  struct Case {
    const Member& member;
    const char* typed;
    unsigned expected;  // channel bits written
    const char* shown;
  };
  const Case cases[] = {
      {kMembers[0], "ff", 0x00FF, "00FF"},
      {kMembers[0], "1ffff", 0xFFFF, "FFFF"},  // bit 16 dropped: the mask the module took shown
      {kMembers[0], " 0x8001", 0x8001, "8001"},
      {kMembers[2], "1ff", 0x7F, "7F"},        // seven relays
      {kMembers[3], "a5zz", 0xA5, "A5"},       // conversion stops at the first non-digit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    COlderDOPage* p = Open(c.member);
    kiv::setItemText(p, ids::kSafeInput, c.typed);
    ASSERT_TRUE(kiv::test::click(p, ids::kSetSafe));
    kiv::setItemText(p, ids::kPowerOnInput, c.typed);
    ASSERT_TRUE(kiv::test::click(p, ids::kSetPowerOn));
    for (int ch = 0; ch < c.member.channels; ++ch) {
      EXPECT_EQ(Value(c.member.address, bDoSafe, ch), (c.expected >> ch) & 1) << ch;
      EXPECT_EQ(Value(c.member.address, bDoPowerOn, ch), (c.expected >> ch) & 1) << ch;
    }
    EXPECT_EQ(Text(p, ids::kSafeShown), c.shown);
    EXPECT_EQ(Text(p, ids::kPowerOnShown), c.shown);
    EXPECT_EQ(LogCount("设置安全值成功"), 1);
    EXPECT_EQ(LogCount("设置上电值成功"), 1);
    ClearLog();
    ClosePage(p);
  }
  // Masks shown as the module's width: seven relays all on read 7F, sixteen outputs 0..7 on 00FF.
  SetBlock(addr::k3186, bDoState, {0, 1, 2, 3, 4, 5, 6});
  SetBlock(addr::k3401, bDoState, {0, 1, 2, 3, 4, 5, 6, 7});
  COlderDOPage* relays = Open(kMembers[2]);
  EXPECT_EQ(Text(relays, ids::kSafeInput), "7F");
  EXPECT_EQ(Text(relays, ids::kPowerOnInput), "7F");
  EXPECT_EQ(Text(Open(kMembers[0]), ids::kSafeInput), "00FF");

  COlderDOPage* p = Open(kMembers[1]);
  const QString before = Text(p, ids::kSafeShown);
  SetSilent(kMembers[1].address, true);
  kiv::setItemText(p, ids::kSafeInput, "3");
  kiv::setItemText(p, ids::kPowerOnInput, "3");
  kiv::test::click(p, ids::kSetSafe);
  kiv::test::click(p, ids::kSetPowerOn);
  EXPECT_EQ(Text(p, ids::kSafeShown), before);
  EXPECT_EQ(LogTexts(), QStringList({"设置安全值失败", "设置上电值失败"}));
}

TEST_F(DoPages, WatchdogEnableTripAndResetAsTheModuleReports) {
  for (const Member& m : kMembers) {
    SCOPED_TRACE(m.model);
    SetBlock(m.address, bDoSafe, {0, 1});
    SetBlock(m.address, bDoSafeEnable, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
    SetBlock(m.address, bDoState, {2});
    COlderDOPage* p = Open(m);
    kiv::setItemText(p, ids::kTimeoutMs, "1000");
    ASSERT_TRUE(kiv::test::click(p, ids::kStartWatchdog));
    EXPECT_EQ(Scalar(m.address, sWdgTimeout), 10u);  // units of 100 ms
    EXPECT_EQ(Scalar(m.address, sWdgEnable), 1u);
    EXPECT_EQ(Text(p, ids::kStartWatchdog), "停止看门狗");
    EXPECT_FALSE(kiv::isItemEnabled(p, ids::kTimeoutMs));
    EXPECT_TRUE(p->hasTimer(kStatusTimer));

    // Polls while the host talks: no trip.
    Advance(std::chrono::milliseconds(600));
    Poll(p);
    Advance(std::chrono::milliseconds(600));
    Poll(p);
    EXPECT_EQ(Text(p, ids::kStatus), "0");
    // Silence past the time-out: the module trips to its safe outputs; the poll shows and logs it.
    Advance(std::chrono::milliseconds(1500));
    Poll(p);
    EXPECT_EQ(p->WatchdogStatus(), 1);
    EXPECT_EQ(Text(p, ids::kStatus), "1");
    EXPECT_EQ(LogCount(QString::fromUtf8(kHostLostText)), 1);
    EXPECT_EQ(Image(p, 0), m_pictures.m_hbmDOOn);   // re-read: safe values
    EXPECT_EQ(Image(p, 2), m_pictures.m_hbmDOOff);
    EXPECT_EQ(Text(p, ids::kSafeInput), Hex(m, 0x3));
    Poll(p);
    EXPECT_EQ(LogCount(QString::fromUtf8(kHostLostText)), 2);  // once a poll until reset

    // Tripped: switching is refused without a request.
    ASSERT_TRUE(kiv::test::click(p, p->Model().switchIds[3]));
    EXPECT_EQ(Value(m.address, bDoState, 3), 0u);
    EXPECT_EQ(LogModel(QString::fromUtf8(kWatchdogOverflowText)), m.model);

    ASSERT_TRUE(kiv::test::click(p, ids::kResetWatchdog));
    EXPECT_EQ(Scalar(m.address, sWdgStatus), 0u);
    EXPECT_EQ(Text(p, ids::kStatus), "0");
    ASSERT_TRUE(kiv::test::click(p, p->Model().switchIds[3]));
    EXPECT_EQ(Value(m.address, bDoState, 3), 1u);

    ASSERT_TRUE(kiv::test::click(p, ids::kStartWatchdog));  // stop
    EXPECT_EQ(Scalar(m.address, sWdgEnable), 0u);
    EXPECT_EQ(Text(p, ids::kStartWatchdog), "启动看门狗");
    EXPECT_FALSE(p->hasTimer(kStatusTimer));
    EXPECT_TRUE(kiv::isItemEnabled(p, ids::kTimeoutMs));
    ClearLog();
  }
}

TEST_F(DoPages, StoppingTheRelayWatchdogAlsoClearsATrip) {
  for (const Member& m : {kMembers[2], kMembers[3]}) {
    SCOPED_TRACE(m.model);
    COlderDOPage* p = Open(m);
    ASSERT_TRUE(kiv::test::click(p, ids::kStartWatchdog));
    SetScalar(m.address, sWdgStatus, 1);
    ASSERT_TRUE(kiv::test::click(p, ids::kStartWatchdog));
    EXPECT_EQ(Scalar(m.address, sWdgStatus), m.code == 0x3876 ? 0u : 1u);
    EXPECT_EQ(Text(p, ids::kStatus), "0");
  }
}

TEST_F(DoPages, HeartbeatKeepsTheModuleFromTripping) {
  const Member& m = kMembers[1];
  COlderDOPage* p = Open(m);
  kiv::setItemText(p, ids::kTimeoutMs, "500");
  ASSERT_TRUE(kiv::test::click(p, ids::kStartWatchdog));
  kiv::setItemText(p, ids::kHeartbeatMs, "200");
  ASSERT_TRUE(kiv::test::click(p, ids::kHostIsOk));
  EXPECT_TRUE(p->hasTimer(kHeartbeatTimer));
  EXPECT_FALSE(kiv::isItemEnabled(p, ids::kHeartbeatMs));
  for (int i = 0; i < 10; ++i) {  // 2 s of beats every 200 ms
    Advance(std::chrono::milliseconds(200));
    Beat(p);
  }
  Poll(p);
  EXPECT_EQ(Text(p, ids::kStatus), "0");
  ASSERT_TRUE(kiv::test::click(p, ids::kHostIsOk));  // beats off: the next silence trips
  EXPECT_FALSE(p->hasTimer(kHeartbeatTimer));
  EXPECT_TRUE(kiv::isItemEnabled(p, ids::kHeartbeatMs));
  Advance(std::chrono::milliseconds(800));
  Poll(p);
  EXPECT_EQ(Text(p, ids::kStatus), "1");
}

TEST_F(DoPages, TimeOutTextsAndStatusRule) {
  struct Case {
    const char* typed;
    int64_t sent;  // -1: refused with the range, the watchdog not started
    const char* shown = "";  // the edit once written: a time between two steps takes the next
  };
  // At the top the next step is past what the edit takes: the step below it.
  const Case cases[] = {{"5000", 50, "5000"}, {"150", 2, "200"},  {"99", 1, "100"},
                        {"0", 0, "0"},         {"2147483647", 21474836, "2147483600"},
                        {"", -1},              {"abc", -1},        {"-1", -1}};
  COlderDOPage* p = Open(kMembers[0]);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    m_boxes.clear();
    SetScalar(addr::k3401, sWdgTimeout, 777);
    kiv::setItemText(p, ids::kTimeoutMs, c.typed);
    ASSERT_TRUE(kiv::test::click(p, ids::kStartWatchdog));
    if (c.sent < 0) {
      EXPECT_EQ(Scalar(addr::k3401, sWdgTimeout), 777u);
      EXPECT_EQ(m_boxes.messages(), QStringList{QStringLiteral("请输入0~2147483647范围内的整数")});
      continue;
    }
    EXPECT_EQ(Scalar(addr::k3401, sWdgTimeout), uint32_t(c.sent));
    EXPECT_EQ(Text(p, ids::kTimeoutMs), c.shown);
    ASSERT_TRUE(kiv::test::click(p, ids::kStartWatchdog));
  }
  struct Status {
    uint32_t module;
    const char* shown;
    bool blocksSwitching;
  };
  for (const Status& s : {Status{0, "0", false}, Status{1, "1", true}, Status{2, "0", false}, Status{3, "1", false}}) {
    SetScalar(addr::k3401, sWdgStatus, s.module);
    ASSERT_TRUE(kiv::test::click(p, ids::kReadStatus));
    EXPECT_EQ(Text(p, ids::kStatus), s.shown) << s.module;
    const uint32_t before = Value(addr::k3401, bDoState, 5);
    kiv::test::click(p, p->Model().switchIds[5]);
    EXPECT_EQ(Value(addr::k3401, bDoState, 5) == before, s.blocksSwitching) << s.module;
  }
}

TEST_F(DoPages, ClosingThePageSwitchesTheWatchdogOff) {
  for (const Member& m : kMembers) {
    SCOPED_TRACE(m.model);
    COlderDOPage* p = Open(m);
    ASSERT_TRUE(kiv::test::click(p, ids::kStartWatchdog));
    EXPECT_EQ(Scalar(m.address, sWdgEnable), 1u);
    ClosePage(p);
    EXPECT_EQ(Scalar(m.address, sWdgEnable), 0u);
  }
  // Also when the page never switched it on.
  SetScalar(addr::k3604, sWdgEnable, 1);
  ClosePage(Open(kMembers[1]));
  EXPECT_EQ(Scalar(addr::k3604, sWdgEnable), 0u);
}

TEST_F(DoPages, StartUpFindsATrippedModuleAndFailedReadsLog) {
  for (const Member& m : kMembers) SetScalar(m.address, sWdgStatus, 1);
  const char* tripModel[] = {"QMR-3401D", "QMR-3604D", "QMR-3186", "QMR-3876D", "QMR-3876DY"};
  for (size_t i = 0; i < std::size(kMembers); ++i) {
    SCOPED_TRACE(kMembers[i].model);
    COlderDOPage* p = Open(kMembers[i]);
    EXPECT_EQ(Text(p, ids::kStatus), "1");
    EXPECT_EQ(LogModel(QString::fromUtf8(kWatchdogOverflowText)), tripModel[i]);
    ClearLog();
  }
  struct Failed {
    const Member& member;
    const char* text;
  };
  for (const Failed& f : {Failed{kMembers[0], "读取看门狗状态失败"}, Failed{kMembers[1], "读取看门狗状态失败"},
                          Failed{kMembers[2], "取得看门狗状态失败"}, Failed{kMembers[3], "取得看门狗状态失败"}}) {
    SetSilent(f.member.address, true);
    COlderDOPage* p = Open(f.member);
    QStringList rows{f.text, "获取上电值失败", "获取安全值失败", "读取DO数字量输出失败"};
    if (f.member.code == 0x3401 || f.member.code == 0x3876) rows.prepend("获取设备信息失败");  // the pages with variants
    if (f.member.model == kMembers[0].model) rows << "读取安全通信时间失败";  // the page with the time
    EXPECT_EQ(LogTexts(), rows) << f.member.model;
    EXPECT_EQ(Image(p, 0), m_pictures.m_hbmDONone);  // outputs not read: grey, no state
    EXPECT_EQ(Text(p, p->Model().stateIds[0]), "");
    SetSilent(f.member.address, false);
    ClearLog();
  }
}

TEST_F(DoPages, IdentityChoosesCaptionAndVariant) {
  struct Case {
    uint32_t code;
    int address;
    const char* model;
    const char* caption;
  };
  const Case cases[] = {
      {0x3401, addr::k3401, "QMR-3401D", "QMR-3401D(16路隔离集电极开路输出)"},
      {0x3401, addr::k3401D0, "QMR-3401D", "QMR-3401D0(16路隔离集电极开路输出)"},
      {0x3876, addr::k3876, "QMR-3876D", "QMR-3876D (8路继电器输出)"},
      {0x3876, addr::k3876A, "QMR-3876A", "QMR-3876A (8路继电器输出)"},
      {0x3876, addr::k3876DY, "QMR-3876DY", "QMR-3876DY (8路继电器输出)"},
  };
  for (const Case& c : cases) {
    COlderDOPage* p = MakePage<COlderDOPage>(c.code, c.address);
    EXPECT_EQ(p->m_strModel, c.model);
    EXPECT_EQ(Text(p, ids::kCaption), c.caption);
  }
  SetSilent(addr::k3876A, true);  // no identity: the plain variant
  COlderDOPage* p = MakePage<COlderDOPage>(0x3876, addr::k3876A);
  EXPECT_EQ(p->m_strModel, "QMR-3876D");
}

TEST_F(DoPages, SafeCommunicationTimeOfTheSixteenOutputPage) {
  SetScalar(addr::k3401, sSafeTime, 35);
  COlderDOPage* p = Open(kMembers[0]);
  EXPECT_EQ(Text(p, ids::kSafeTime), "35");
  kiv::setItemText(p, ids::kSafeTime, "120");
  ASSERT_TRUE(kiv::test::click(p, ids::kSetSafeTime));
  EXPECT_EQ(Scalar(addr::k3401, sSafeTime), 120u);
  EXPECT_TRUE(LogTexts().isEmpty());
  // A refused time leaves the edit on the module's; with the module silent, on the time it took last.
  WithModule(addr::k3401, [](sim::SimModule& m, sim::CallModule&) { m.faults.refuseWrites = true; });
  kiv::setItemText(p, ids::kSafeTime, "200");
  ASSERT_TRUE(kiv::test::click(p, ids::kSetSafeTime));
  EXPECT_EQ(Text(p, ids::kSafeTime), "120");
  EXPECT_EQ(Scalar(addr::k3401, sSafeTime), 120u);
  EXPECT_EQ(LogTexts(), QStringList({"设置安全通信时间失败"}));
  WithModule(addr::k3401, [](sim::SimModule& m, sim::CallModule&) { m.faults.refuseWrites = false; });
  ClearLog();
  SetSilent(addr::k3401, true);
  kiv::setItemText(p, ids::kSafeTime, "300");
  ASSERT_TRUE(kiv::test::click(p, ids::kSetSafeTime));
  EXPECT_EQ(Text(p, ids::kSafeTime), "120");
  EXPECT_EQ(LogTexts(), QStringList({"设置安全通信时间失败"}));
  ClosePage(p);
  // A time not read leaves the edit empty (not 0, which reads as "disabled") and is a log row.
  ClearLog();
  WithModule(addr::k3401, [](sim::SimModule& m, sim::CallModule&) { m.faults.silent = false; m.faults.exception = 4; });
  p = Open(kMembers[0]);
  EXPECT_EQ(Text(p, ids::kSafeTime), "");
  EXPECT_EQ(LogCount(QStringLiteral("读取安全通信时间失败")), 1);
}

TEST_F(DoPages, PicturesOfThePages) {
  const Member shown[] = {kMembers[0], kMembers[1], kMembers[2], kMembers[3]};
  for (const Member& m : shown) {
    SetBlock(m.address, bDoState, {0, 3, 5});
    SetBlock(m.address, bDoSafe, {1});
    COlderDOPage* p = Open(m);
    p->show();
    kiv::test::processEvents();
    EXPECT_TRUE(kiv::test::grabToPng(p, PngPath(QStringLiteral("page_%1").arg(m.model))));
  }
}

}  // namespace

namespace {

TEST_F(DoPages, WatchdogCommandsLogTheirFailures) {
  for (const Member& m : {kMembers[0], kMembers[4]}) {
    SCOPED_TRACE(m.model);
    COlderDOPage* p = Open(m);
    SetScalar(m.address, sWdgStatus, 1);
    ASSERT_TRUE(kiv::test::click(p, ids::kReadStatus));
    ASSERT_EQ(p->WatchdogStatus(), 1);
    ClearLog();
    SetSilent(m.address, true);
    struct Case {
      std::function<void()> act;
      QStringList logged;
      const char* status;  // shown after it
    };
    const Case cases[] = {
        {[&] { kiv::test::click(p, ids::kStartWatchdog); }, {"设置看门狗溢出时间失败"}, "1"},
        {[&] { kiv::test::click(p, ids::kResetWatchdog); }, {"复位看门狗失败"}, "1"},  // still the module's
        // A status read or poll that fails leaves the status unread: empty, not the last one.
        {[&] { kiv::test::click(p, ids::kReadStatus); }, {"取得看门狗状态失败"}, ""},
        {[&] { Poll(p); }, {"取得看门狗状态失败"}, ""},
    };
    for (const Case& c : cases) {
      ClearLog();
      c.act();
      EXPECT_EQ(LogTexts(), c.logged);
      EXPECT_EQ(Text(p, ids::kStatus), c.status);
    }
    EXPECT_EQ(Text(p, ids::kStartWatchdog), "启动看门狗");  // the failed start changed nothing
    EXPECT_TRUE(kiv::isItemEnabled(p, ids::kTimeoutMs));
    SetSilent(m.address, false);
    ClearLog();
  }
}

TEST_F(DoPages, ASilentTrippedModuleIsPolledOffTheUiThreadAndLoggedOncePerRun) {
  const Member& m = kMembers[0];
  COlderDOPage* p = Open(m);
  SetScalar(m.address, sWdgStatus, 1);
  ASSERT_TRUE(kiv::test::click(p, ids::kReadStatus));
  ClearLog();
  SetSilent(m.address, true);
  for (int poll = 0; poll < 3; ++poll) {
    p->OnTimer(kStatusTimer);
    EXPECT_TRUE(p->StatusPollPending()) << "the tick returns before the reads time out";
    p->OnTimer(kStatusTimer);  // a tick while the poll is under way polls nothing more
    ASSERT_TRUE(kiv::test::waitUntil([&] { return !p->StatusPollPending(); }));
  }
  // The status is not read: no trip is told, and the field is empty.
  EXPECT_EQ(LogTexts(), QStringList{"取得看门狗状态失败"});
  EXPECT_EQ(Text(p, ids::kStatus), "");
  SetSilent(m.address, false);
  Poll(p);  // the module answers again: one row says so with the run's count, and the trip is told
  EXPECT_EQ(LogCount("模块恢复正常应答（取得看门狗状态失败，连续3次）"), 1);
  EXPECT_EQ(LogCount(QString::fromUtf8(kHostLostText)), 1);
  EXPECT_EQ(Text(p, ids::kStatus), "1");
}

// A status poll answered after failed ones shows the module's status again (not only a trip): the
// field is empty while the polls fail, then the module's.
TEST_F(DoPages, AStatusAnsweredAfterFailedPollsIsShownAgain) {
  for (const Member& m : kMembers) {
    SCOPED_TRACE(m.model);
    COlderDOPage* p = Open(m);
    ASSERT_TRUE(kiv::test::waitUntil([&] { return Text(p, ids::kStatus) == "0"; }));
    SetSilent(m.address, true);
    Poll(p);
    EXPECT_EQ(Text(p, ids::kStatus), "");
    SetSilent(m.address, false);
    Poll(p);
    EXPECT_EQ(Text(p, ids::kStatus), "0");
    ClosePage(p);
    ClearLog();
  }
}

}  // namespace

// One refused read of the first pass, or a refused watchdog switch, while the module answers the
// rest: a log row each, the field not read stays empty, the button keeps the state the module has
// (the DO page and a combined input/output page).
TEST_F(DoPages, OneRefusedStartReadOrWatchdogSwitchIsLogged) {
  enum Kind { Read, Enable, Close };
  struct Case {
    const char* name;
    uint32_t code;
    int address;
    Kind kind;
    int reg;  // the request refused
    const char* row;
    int emptyId;  // 0: none
  };
  const Case cases[] = {
      {"identity", 0x3401, addr::k3401D0, Read, 9000, "获取设备信息失败", 0},
      {"power-on values", 0x3401, addr::k3401, Read, blockAddr(bDoPowerOn, 0), "获取上电值失败", ids::kPowerOnShown},
      {"safe values", 0x3857, addr::k3857, Read, blockAddr(bDoSafe, 0), "获取安全值失败", ids::kSafeShown},
      {"outputs", 0x3857, addr::k3857, Read, blockAddr(bDoState, 0), "读取DO数字量输出失败", ids::kSafeInput},
      {"enable", 0x3401, addr::k3401, Enable, scalarAddr(sWdgEnable), "启动看门狗失败", 0},
      {"close", 0x3857, addr::k3857, Close, scalarAddr(sWdgEnable), "停止看门狗失败", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto refuse = [&] {
      WithModule(c.address, [&](sim::SimModule& m, sim::CallModule&) {
        if (c.kind == Read)
          m.attach(std::make_unique<kiv::test::FailReadsAt>(c.reg, 1));
        else
          m.attach(std::make_unique<kiv::test::FailWritesAt>(c.reg, 1));
        return 0;
      });
    };
    ClearLog();
    if (c.kind == Read) refuse();
    CBaseDlgClass* p = MakePage<CBaseDlgClass>(c.code, c.address);
    ASSERT_NE(p, nullptr);
    if (c.kind == Close) {
      ASSERT_TRUE(kiv::test::click(p, ids::kStartWatchdog));
    }
    if (c.kind != Read) {
      refuse();
      ClearLog();
      ASSERT_TRUE(kiv::test::click(p, ids::kStartWatchdog));
      EXPECT_EQ(Text(p, ids::kStartWatchdog), c.kind == Enable ? "启动看门狗" : "停止看门狗");
      EXPECT_EQ(Scalar(c.address, sWdgEnable), c.kind == Enable ? 0u : 1u);
    }
    EXPECT_EQ(LogTexts(), QStringList{QString::fromUtf8(c.row)});
    if (c.emptyId) {
      EXPECT_EQ(Text(p, c.emptyId), QString());
    }
    WithModule(c.address, [&](sim::SimModule& m, sim::CallModule&) {
      m.attach(std::make_unique<kiv::test::FailWritesAt>(0, 0));
      return 0;
    });
    ClosePage(p);
  }
}
