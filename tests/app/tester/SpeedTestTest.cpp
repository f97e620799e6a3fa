// The speed test: statistics text, report names and contents, the packet gap around a run, replies
// of the wrong length, a failing module, and the test driven from the tester's buttons.
#include "tests/app/tester/TesterFixture.h"

#include "app/CSelfCmdTest.h"
#include "app/LineSettingsControls.h"
#include "app/SpeedTest.h"
#include "platform/DialogBuilder.h"
#include "platform/TextUtil.h"
#include "tests/support/Drive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QThread>

#include <vector>

namespace {

using namespace tester_test;
using kiv::test::click;
using kiv::test::waitUntil;

// Checks the speed test at three levels: the functions that format the statistics and the report
// path, RunSpeedTest called directly, and the same test started from CSelfCmdTest. The direct runs
// replace the clock, the local time and the message output through SSpeedTestHooks, so their
// results are exact. They end when the postState hook clears the shared running flag, or by
// themselves when the module stays silent. The dialog runs use real time and a worker, so those
// tests wait for states instead of assuming them.
TEST(SpeedStatistics, RateTimeAndTotal) {
  struct Case {
    // The rate is matches * 1000 / elapsed, cut to a whole number: 1 match in 3 ms gives 333. An
    // elapsed time of 0 has to give rate 0 instead of a division by zero. In the last row the
    // product is 4,000,000,000,000, which needs more than 32 bits.
    uint32_t matches, elapsed;
    const char* text;
  } cases[] = {
      {2000, 4000, "统计：\n通信速度500(次/秒)\n通信时间4.00秒\n通信总次数2000次"},
      {1, 3, "统计：\n通信速度333(次/秒)\n通信时间0.00秒\n通信总次数1次"},
      {7, 0, "统计：\n通信速度0(次/秒)\n通信时间0.00秒\n通信总次数7次"},   // ended within the first ms
      {0, 1234, "统计：\n通信速度0(次/秒)\n通信时间1.23秒\n通信总次数0次"},
      {4000000000u, 4000000000u, "统计：\n通信速度1000(次/秒)\n通信时间4000000.00秒\n通信总次数4000000000次"},
  };
  for (const Case& c : cases) EXPECT_EQ(SpeedStatisticsText(c.matches, c.elapsed), QString::fromUtf8(c.text));
}

// The type is printed as at least two hex digits (0x5 becomes 05) and the version as hex with a
// point before the last two digits (0x613 becomes 6.13). The suffix gives its high byte first, and
// a blank, zero, slash or dot in it becomes an underscore. Suffix 0x2020 therefore yields two
// underscores, and the separator before V makes three.
TEST(SpeedReportName, IdentityTimeAndSafeSuffix) {
  const QDateTime start(QDate(2026, 3, 4), QTime(5, 6, 7));
  struct Case {
    int type, suffix, firmware;
    const char* name;
  } cases[] = {
      {0x3444, 'H' << 8 | 'A', 0x613, "QMR-3444HA_V6.13_SpeedTestReport_20260304050607.txt"},
      {0x3874, 0x2020, 0x614, "QMR-3874___V6.14_SpeedTestReport_20260304050607.txt"},
      {0x5, '/' << 8 | 0, 0xabc, "QMR-05___Va.bc_SpeedTestReport_20260304050607.txt"},
      {0x3444, '.' << 8 | 'N', 0x100, "QMR-3444_N_V1.00_SpeedTestReport_20260304050607.txt"},
  };
  for (const Case& c : cases) {
    _QMR8642K_DEVICE_INFO info{};
    info.nDeviceType = c.type;
    info.nModelSuffix = c.suffix;
    info.nFirmwareVersion = c.firmware;
    EXPECT_EQ(SpeedTestReportPath(QStringLiteral("/opt/kiv"), &info, start),
              QStringLiteral("/opt/kiv/") + QLatin1String(c.name));
  }
  // A null identity is a valid argument and selects the generic name.
  EXPECT_EQ(SpeedTestReportPath(QStringLiteral("/opt/kiv"), nullptr, start),
            QStringLiteral("/opt/kiv/QMR8642K_SpeedTestReport_20260304050607.txt"));
}

// Runs RunSpeedTest on a device handle of its own, without a dialog, and collects what the hooks
// report.
class SpeedRunTest : public TesterTest {
 protected:
  void SetUp() override {
    TesterTest::SetUp();
    m_h = QMR8642K_CreateDevice(kCom);
    ASSERT_GE(m_h, 0);
    QMR8642K_InitDevice(m_h, 3, 8, 0, 0, 100, 0);
  }
  void TearDown() override {
    // Released before the base class tears down, the reverse of the order in SetUp.
    QMR8642K_ReleaseDevice(m_h);
    TesterTest::TearDown();
  }
  // Builds a run from a request given in hex without its CRC. The CRC is added to the bytes only;
  // strRequestText keeps the text without it. Recording stays off unless the test sets bRecord and
  // strFolder.
  SSpeedTestRun Run(const char* hex, bool gapOn, int gapMs) {
    SSpeedTestRun run;
    run.hDevice = m_h;
    run.nTimeout = 100;
    run.bGapOn = gapOn;
    run.nGapMs = gapMs;
    run.request = QByteArray::fromHex(hex);
    uint8_t* p = reinterpret_cast<uint8_t*>(run.request.data());
    // Computed before the append, which may move the buffer p points into. The high byte goes
    // first: 01 03 00 00 00 0A is followed by C5 CD.
    const int32_t crc = QMR8642K_CRCVerify(p, int(run.request.size()));
    run.request.append(char(crc >> 8)).append(char(crc));
    run.strRequestText = QString::fromLatin1(hex).toUpper();
    return run;
  }
  // Fake clock: 0 at the start, 4000 ms at the end; the run stops after `exchanges` exchanges.
  SSpeedTestHooks Hooks(std::atomic<int>& running, int exchanges) {
    SSpeedTestHooks h;
    // Held by a shared pointer so that copies of the hook advance the same clock.
    auto ticks = std::make_shared<std::vector<uint32_t>>(std::vector<uint32_t>{0, 4000});
    h.tickMs = [ticks] {
      const uint32_t t = ticks->front();
      // The last value is never removed, so the second and every later reading gives 4000 and
      // front() always has an element.
      if (ticks->size() > 1) ticks->erase(ticks->begin());
      return t;
    };
    h.localTime = [] { return QDateTime(QDate(2026, 12, 15), QTime(7, 8, 9)); };
    // Records the call and still passes it on, so the gap really changes on the device.
    h.enableGap = [this](int32_t hh, int32_t on, int32_t ms) {
      m_gapCalls.push_back({on, ms});
      return QMR8642K_EnablePacketsGap(hh, on, ms);
    };
    // Code 6 carries the number of the exchange, counted from 0, so 2000 exchanges end at l ==
    // 1999. The running flag is captured by reference and must outlive the hooks.
    h.postState = [this, &running, exchanges](WPARAM code, LPARAM l) {
      m_states.push_back(int(code));
      if (code == 6 && l == exchanges - 1) running = 0;
    };
    h.message = [this](const QString& text) { m_messages << text; };
    return h;
  }
  int32_t m_h = -1;
  // Pairs of on and ms, in the order of the calls.
  std::vector<std::pair<int, int>> m_gapCalls;
  std::vector<int> m_states;
  QStringList m_messages;
};

TEST_F(SpeedRunTest, CountsMatchingExchangesWithTheGapOffAndRestoresIt) {
  // The second pair has the gap off from the start; the restoring call is still expected, as a
  // second {0, 0}.
  for (auto [on, ms] : {std::pair{true, 7}, std::pair{false, 0}}) {
    m_gapCalls.clear();
    m_states.clear();
    std::atomic<int> running{1};
    const SSpeedTestResult r = RunSpeedTest(Run("010300000002", on, ms), running, Hooks(running, 2000));
    EXPECT_EQ(r.nMatches, 2000u);
    EXPECT_EQ(r.nElapsedMs, 4000u);
    EXPECT_EQ(r.strStatistics, QStringLiteral("统计：\n通信速度500(次/秒)\n通信时间4.00秒\n通信总次数2000次"));
    EXPECT_EQ(m_gapCalls, (std::vector<std::pair<int, int>>{{0, 0}, {on ? 1 : 0, ms}}));
    // One start code 0, one code for each of the 2000 exchanges and one end code 1.
    ASSERT_EQ(m_states.size(), 2002u);
    EXPECT_EQ(m_states.front(), 0);
    EXPECT_EQ(m_states.back(), 1);
    EXPECT_TRUE(m_messages.isEmpty());
    EXPECT_TRUE(r.strReportPath.isEmpty());
  }
}

TEST_F(SpeedRunTest, RepliesOfAnotherLengthAreNotCountedAndAFailureEndsTheRun) {
  {
    // The bus mutex guards the module's faults. The block releases it before the run starts.
    std::lock_guard l(m_bus->mutex());
    Module().faults.exception = 2;
  }
  std::atomic<int> running{1};
  SSpeedTestResult r = RunSpeedTest(Run("010300000002", true, 1), running, Hooks(running, 50));
  EXPECT_EQ(r.nMatches, 0u);
  // 50 exchanges plus the start and the end code. A reply that does not count must not end the
  // run.
  EXPECT_EQ(m_states.size(), 52u);  // the test went on through all 50 exchanges
  EXPECT_TRUE(r.strStatistics.contains(QStringLiteral("通信速度0(次/秒)")));
  {
    std::lock_guard l(m_bus->mutex());
    Module().faults.exception = 0;
    Module().faults.silent = true;
  }
  m_gapCalls.clear();
  // The hook cleared the flag at the end of the first run, so it has to be set again.
  running = 1;
  // The limit is far out of reach: this run has to end because the module is silent, and the gap
  // must be restored on that path too.
  r = RunSpeedTest(Run("010300000002", true, 3), running, Hooks(running, 1000000));
  EXPECT_EQ(m_messages, QStringList{QStringLiteral("通信失败，退出测试，请排除问题")});
  EXPECT_EQ(r.nMatches, 0u);
  EXPECT_EQ(m_gapCalls, (std::vector<std::pair<int, int>>{{0, 0}, {1, 3}}));
}

TEST_F(SpeedRunTest, RecordModeWritesEveryMatchAndTheStatistics) {
  kiv::test::TempDir dir;
  std::atomic<int> running{1};
  SSpeedTestRun run = Run("010400000001", true, 1);
  run.strRequestText = QStringLiteral("01 04 00 00 00 01");
  run.bRecord = true;
  run.strFolder = dir.path();
  {
    std::lock_guard l(m_bus->mutex());
    // One input register is requested, so the reply carries these two bytes as BE EF after the
    // byte count 02.
    Module().input[0] = 0xBEEF;
  }
  const SSpeedTestResult r = RunSpeedTest(run, running, Hooks(running, 3));
  EXPECT_EQ(r.strReportPath, dir.path() + QStringLiteral("/QMR-3444HA_V6.13_SpeedTestReport_20261215070809.txt"));
  QFile f(r.strReportPath);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // Every line ends in CRLF, the statistics' own lines too.
  const QByteArray sLine = "20261215070809:S:01 04 00 00 00 01\r\n";
  const QByteArray reply = QByteArray::fromHex("010402beef");
  QByteArray rLine = "20261215070809:R:";
  // Each reply byte is written as two lower-case digits and a blank, so a blank also stands before
  // the line end.
  for (char c : reply) rLine += QString::asprintf("%02x ", uint8_t(c)).toLatin1();
  QByteArray crc;
  {
    const int32_t v = QMR8642K_CRCVerify(reinterpret_cast<const uint8_t*>(reply.constData()), int(reply.size()));
    crc = QString::asprintf("%02x %02x \r\n", (v >> 8) & 0xFF, v & 0xFF).toLatin1();
  }
  rLine += crc;
  // The statistics are converted to the OEM code page first; then each inner line feed becomes
  // CRLF and one more CRLF closes the text.
  const QByteArray statistics = kiv::WideToOem(r.strStatistics).replace("\n", "\r\n") + "\r\n";
  const QByteArray bytes = f.readAll();
  EXPECT_EQ(bytes, (sLine + rLine).repeated(3) + statistics);
  // Equal counts mean that no line feed stands without its carriage return.
  EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n"));
  // Without an identity the generic name is used.
  {
    std::lock_guard l(m_bus->mutex());
    // A silent module cannot give its identity, and the run also ends by itself.
    Module().faults.silent = true;
  }
  running = 1;
  const SSpeedTestResult none = RunSpeedTest(run, running, Hooks(running, 1000000));
  EXPECT_EQ(QFileInfo(none.strReportPath).fileName(), QStringLiteral("QMR8642K_SpeedTestReport_20261215070809.txt"));
}

// A program folder that cannot be written: the user is told at once where the report could not go,
// the test still measures, and no empty report is left behind.
TEST_F(SpeedRunTest, RecordModeInAnUnwritableFolderSaysWhere) {
  kiv::test::TempDir dir;
  // Only the write permission is taken away; the execute bits stay, so the folder can still be
  // entered.
  ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                    QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
  // Declared after dir and so destroyed before it: the folder is writable again when TempDir's
  // destructor runs, also after a failed assertion or the skip below.
  const struct Restore {
    QString path;
    ~Restore() { QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); }
  } restore{dir.path()};
  // Permission bits do not stop a privileged user such as root, and the failure cannot be provoked
  // then.
  if (QFile probe(dir.file(QStringLiteral("probe"))); probe.open(QIODevice::WriteOnly)) {
    probe.remove();
    GTEST_SKIP() << "this user writes into read-only folders";
  }
  std::atomic<int> running{1};
  SSpeedTestRun run = Run("010400000001", true, 1);
  run.bRecord = true;
  run.strFolder = dir.path();
  const SSpeedTestResult r = RunSpeedTest(run, running, Hooks(running, 3));
  EXPECT_TRUE(r.bReportFailed);
  EXPECT_EQ(r.nMatches, 3u);
  // One message for the whole run, not one for each of the three exchanges.
  ASSERT_EQ(m_messages.size(), 1);
  EXPECT_TRUE(m_messages.first().contains(QDir::toNativeSeparators(r.strReportPath))) << m_messages.first().toStdString();
  EXPECT_FALSE(QFileInfo::exists(r.strReportPath));
}

class SpeedDialogTest : public TesterTest {};

TEST_F(SpeedDialogTest, ButtonsRunAndStopTheTestOnTheTestersPort) {
  kiv::DialogHook hook;
  CSelfCmdTest dlg;
  kiv::test::choose(&dlg, linebox::IDC_COM, kCom - 1);
  ASSERT_TRUE(click(&dlg, CSelfCmdTest::IDC_OPEN));
  CQMR8642K_RS485* port = dlg.Port();
  ASSERT_TRUE(port);
  std::vector<std::pair<int, int>> gaps;
  // Set before the test starts, so the call that switches the gap off is recorded too. The list is
  // read only after the worker has ended.
  dlg.m_SpeedHooks.enableGap = [&gaps](int32_t h, int32_t on, int32_t ms) {
    gaps.push_back({on, ms});
    return QMR8642K_EnablePacketsGap(h, on, ms);
  };
  // Command box source: its text already ends with the CRC, which is not added again.
  kiv::setCheck(&dlg, CSelfCmdTest::IDC_ADD_CRC, kiv::BST_CHECKED);
  ASSERT_TRUE(click(&dlg, CSelfCmdTest::IDC_SOURCE_COMMAND_BOX));
  kiv::setItemText(&dlg, CSelfCmdTest::IDC_COMMAND, QStringLiteral("01 03 00 00 00 0a c5 cd "));
  FrameLog::instance().clear();
  ASSERT_TRUE(click(&dlg, CSelfCmdTest::IDC_SPEED_TEST));
  // The buttons change only when the worker's state message is handled, hence the wait.
  ASSERT_TRUE(waitUntil([&] { return !kiv::isItemEnabled(&dlg, CSelfCmdTest::IDC_HEX_SEND); }));
  EXPECT_TRUE(kiv::isItemEnabled(&dlg, CSelfCmdTest::IDC_SPEED_STOP));
  EXPECT_FALSE(kiv::isItemEnabled(&dlg, CSelfCmdTest::IDC_SPEED_TEST));
  EXPECT_FALSE(kiv::isItemEnabled(&dlg, CSelfCmdTest::IDC_ADD_CRC));
  ASSERT_TRUE(waitUntil([&] { return FrameLog::instance().all().size() >= 20; }));
  ASSERT_TRUE(click(&dlg, CSelfCmdTest::IDC_SPEED_STOP));
  EXPECT_FALSE(dlg.WorkerRunning());
  // Lets the messages posted by the ended worker arrive before the statistics and buttons are
  // checked.
  kiv::test::processEvents();
  for (const QByteArray& f : FrameLog::instance().all()) ASSERT_EQ(f, QByteArray::fromHex("01030000000ac5cd"));
  const QString stats = kiv::itemText(&dlg, CSelfCmdTest::IDC_SPEED_STATISTICS);
  EXPECT_TRUE(stats.startsWith(QStringLiteral("统计：\n通信速度"))) << stats.toStdString();
  EXPECT_TRUE(stats.endsWith(QStringLiteral("通信总次数%1次").arg(dlg.m_LastSpeedResult.nMatches)));
  EXPECT_GE(dlg.m_LastSpeedResult.nMatches, 20u);
  EXPECT_TRUE(kiv::isItemEnabled(&dlg, CSelfCmdTest::IDC_HEX_SEND));
  EXPECT_FALSE(kiv::isItemEnabled(&dlg, CSelfCmdTest::IDC_SPEED_STOP));
  EXPECT_EQ(kiv::itemAs<QProgressBar>(&dlg, CSelfCmdTest::IDC_SPEED_PROGRESS)->value(), 99);
  // The tester's own port runs with a 1 ms gap; that is what comes back.
  EXPECT_EQ(gaps, (std::vector<std::pair<int, int>>{{0, 0}, {1, 1}}));
  EXPECT_TRUE(hook.messages().isEmpty());
}

TEST_F(SpeedDialogTest, UnusableRequestsStartNothing) {
  kiv::DialogHook hook;
  CSelfCmdTest dlg;
  kiv::test::choose(&dlg, linebox::IDC_COM, kCom - 1);
  ASSERT_TRUE(click(&dlg, CSelfCmdTest::IDC_OPEN));
  struct Case {
    // An empty text and one with a non-hex character each get their own message; four bytes are
    // refused silently.
    const char* text;
    const char* message;  // "" = none
  } cases[] = {
      {"", "数据内容为空，退出测试"},
      {"01 0x", "数据内容错误，退出测试"},
      {"01 03 00 00", ""},  // shorter than 5 bytes
  };
  for (const Case& c : cases) {
    hook.clear();
    kiv::setItemText(&dlg, CSelfCmdTest::IDC_SEND_TEXT, QString::fromLatin1(c.text));
    EXPECT_EQ(dlg.StartWorker(1), 0) << c.text;
    EXPECT_EQ(hook.messages(), *c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList{}) << c.text;
    EXPECT_FALSE(dlg.WorkerRunning());
  }
  // Every character is a valid digit here, so it is the length that gets refused.
  kiv::setItemText(&dlg, CSelfCmdTest::IDC_SEND_TEXT, QString(256, QLatin1Char('0')));
  hook.clear();
  EXPECT_EQ(dlg.StartWorker(2), 0);
  EXPECT_EQ(hook.messages(), QStringList{QStringLiteral("数据内容错误，退出测试")});
}

TEST_F(SpeedDialogTest, FailureMessageOfTheWorkerIsShownByTheUiThread) {
  QList<QThread*> threads;
  QStringList texts;
  kiv::setDialogHandler([&](const kiv::DialogRequest& r) {
    threads << QThread::currentThread();
    texts << r.text;
    return kiv::DialogAnswer{};
  });
  CSelfCmdTest dlg;
  kiv::test::choose(&dlg, linebox::IDC_COM, kCom - 1);
  ASSERT_TRUE(click(&dlg, CSelfCmdTest::IDC_OPEN));
  {
    std::lock_guard l(m_bus->mutex());
    Module().faults.silent = true;
  }
  kiv::setItemText(&dlg, CSelfCmdTest::IDC_SEND_TEXT, QStringLiteral("01 03 00 00 00 0A C5 CD"));
  ASSERT_EQ(dlg.StartWorker(1), 1);
  ASSERT_TRUE(waitUntil([&] { return !dlg.WorkerRunning(); }));
  // The worker may have ended with messages still queued; they must arrive while the handler is
  // installed.
  kiv::test::processEvents();
  // The handler refers to the local lists, so it is removed before they go out of scope.
  kiv::setDialogHandler({});
  EXPECT_EQ(texts, QStringList{QStringLiteral("通信失败，退出测试，请排除问题")});
  EXPECT_EQ(threads, QList<QThread*>{QThread::currentThread()});
  // A failed run still shows its statistics, with a total of 0.
  EXPECT_TRUE(kiv::itemText(&dlg, CSelfCmdTest::IDC_SPEED_STATISTICS).contains(QStringLiteral("通信总次数0次")));
  dlg.close();
  EXPECT_TRUE(theApp.m_PortList.isEmpty());
}

}  // namespace
