/*
 * Drives the CQMR3749 page against a simulated module and checks what the page shows, logs, writes
 * to the module and records to its CSV files. Module values are mostly set before Open(), because
 * the page takes its first values from the parameter pass at opening and Open() returns once that
 * pass is shown. The recording tests then call Record(), press the read button to start the
 * cycles, poll the written file with WaitForLines() and press the same button again to stop.
 * Failures are planted in the simulated module through WithModule(), before the step that has to
 * meet them.
 */
#include "pages/dio_older/CQMR3749.h"
#include "platform/CodePage.h"
#include "platform/DialogBuilder.h"
#include "tests/pages/dio_older/OlderDioFixture.h"
#include "tests/support/Drive.h"
#include "tests/support/FailWritesAt.h"
#include "tests/support/RecorderFile.h"

#include <QFile>
#include <QLineEdit>

#include <algorithm>

using namespace diotest;
using namespace qmrmap;
using P = CQMR3749;
using kiv::test::CsvFields;
using kiv::test::RecordedLines;
namespace ids = kiv::dio::ids;

namespace {

// Fixture that binds the base helpers to this one module: SetModuleMode() hides the inherited
// overload and supplies the address. Recordings go into m_dir, one directory per test.
class RelayRecordingPage : public OlderDio {
 protected:
  void SetModuleMode(int ch, uint32_t code, uint32_t edge) { OlderDio::SetModuleMode(addr::k3749, ch, code, edge); }
  // Waits for the parameter pass to end, whether its reads succeeded or were refused, so a test
  // can check the page straight away. The pause between cycles is cut to 20 ms so that rows and
  // status polls come quickly.
  P* Open() {
    P* p = MakePage<P>(0x3749, addr::k3749);
    EXPECT_NE(p, nullptr);
    if (!p) return nullptr;
    EXPECT_TRUE(kiv::test::waitUntil([&] { return p->ParamsShown(); }));
    p->m_Timing.cyclePauseMs = 20;
    return p;
  }
  void Record(P* p) { kiv::test::RecordTo(p->Recorder(), m_boxes, m_dir.file(QStringLiteral("relays.csv"))); }
  // The lines of a kind's file, split on CR LF as written, once it has at least n data lines.
  QList<QByteArray> WaitForLines(P* p, int kind, int n) {
    QList<QByteArray> lines;
    // The last content read is kept even when the wait runs out, so callers must check the size
    // before indexing. A file that can't be opened yet counts as no lines and is tried again.
    kiv::test::waitUntil([&] {
      QFile f(p->Recorder()->GetPath(kind));
      lines = f.open(QIODevice::ReadOnly) ? f.readAll().split('\n') : QList<QByteArray>{};
      // The text ends in a line feed, so split() leaves an empty last piece that would otherwise
      // count as a line.
      if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
      // The header is a line too: for n = 2 the wait ends at three lines.
      return lines.size() > n;
    });
    return lines;
  }
  // Splitting at the line feed leaves the carriage return on each line, so the expected text needs
  // one as well.
  static QByteArray Bytes(const QString& text) { return kiv::codepage::toCp936(text) + "\r"; }
  static QString Text(P* p, int id) { return kiv::itemText(p, id); }

  kiv::test::TempDir m_dir;
};

TEST_F(RelayRecordingPage, TheParameterPassReadsTheInputsThenWatchdogMasksRelaysAndTimeOut) {
  SetModuleMode(1, 1, 1);  // rising counter holding 42
  SetValue(addr::k3749, bDiCount, 1, 42);
  SetModuleMode(2, 2, 1);  // rising latch
  SetValue(addr::k3749, bDoState, 1, 1);
  SetValue(addr::k3749, bDoPowerOn, 0, 1);
  SetValue(addr::k3749, bDoPowerOn, 2, 1);
  SetValue(addr::k3749, bDoSafe, 1, 1);
  SetScalar(addr::k3749, sWdgTimeout, 50);
  // Called only to take away the frames sent so far; the list below should hold what opening the
  // page sends.
  SentFrames();
  P* p = Open();

  std::vector<int> starts;
  // Byte 0 is the module address and bytes 2 and 3 are the start address, high byte first: 0x01,
  // 0x2C gives 300. The size check comes first so that short frames are never indexed.
  for (const QByteArray& f : SentFrames())
    if (f.size() >= 6 && uint8_t(f[0]) == addr::k3749) starts.push_back((uint8_t(f[2]) << 8) | uint8_t(f[3]));
  const std::vector<int> outputPart = {scalarAddr(sWdgStatus), blockAddr(bDoPowerOn, 0), blockAddr(bDoSafe, 0),
                                       blockAddr(bDoState, 0), scalarAddr(sWdgTimeout)};
  auto first = std::find(starts.begin(), starts.end(), outputPart[0]);
  ASSERT_NE(first, starts.end());
  // Comparing through to the end also proves that nothing is read twice or after the time-out.
  EXPECT_EQ(std::vector<int>(first, starts.end()), outputPart);
  // The input blocks lie from bDiState up to bDoState; no read from the status onwards may start
  // in that range.
  const bool inputsBefore = std::all_of(first, starts.end(), [](int s) { return s < blockAddr(bDiState, 0) || s >= blockAddr(bDoState, 0); });
  EXPECT_TRUE(inputsBefore);
  EXPECT_TRUE(std::count(starts.begin(), first, blockAddr(bDiCount, 1)) == 1) << "the counter's count";

  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(p, P::kModel.modeComboIds[1])), 1);
  EXPECT_EQ(Text(p, P::kModel.valueIds[1]), "42");
  EXPECT_EQ(Text(p, P::kModel.descriptionIds[2]), "上升沿锁存");
  // Outputs 0 and 2 are set, so the mask is 1 + 4 = 5, shown as two digits.
  EXPECT_EQ(Text(p, ids::kPowerOnShown), "05");
  EXPECT_EQ(Text(p, ids::kSafeShown), "02");
  EXPECT_EQ(Text(p, ids::kSafeInput), "02");
  // The edit is not a copy of the held power-on mask: 05 is held, yet 02 stands here, the bit of
  // output 1, which this test sets in both the safe mask and the output state.
  EXPECT_EQ(Text(p, ids::kPowerOnInput), "02");
  EXPECT_EQ(Text(p, 1144), "1");
  EXPECT_EQ(Text(p, 1148), "继电器输出");
  EXPECT_EQ(Text(p, ids::kTimeoutMs), "50");
  // Not set in the module by this test, so this is the value the page itself starts with.
  EXPECT_EQ(Text(p, ids::kHeartbeatMs), "1000");
  EXPECT_EQ(Text(p, ids::kStatus), "0");
  // The whole log is compared, so a failure row from any read of the pass would break this.
  EXPECT_EQ(LogTexts(), (QStringList{QStringLiteral("读取界面参数......"), QStringLiteral("停止读取界面参数......")}));
}

// A parameter pass that is refused shows no time-out, status or mask it did not read (no "0"),
// and logs each failure.
TEST_F(RelayRecordingPage, ARefusedParameterPassShowsNothingItDidNotRead) {
  WithModule(addr::k3749, [](sim::SimModule& m, sim::CallModule&) { m.faults.exception = 4; });
  P* p = Open();
  for (int id : {int(ids::kTimeoutMs), int(ids::kStatus), int(ids::kPowerOnShown), int(ids::kSafeShown)})
    EXPECT_EQ(Text(p, id), "") << id;
  // -1 means no selection: an unread mode must not look like the first mode in the list.
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(p, P::kModel.modeComboIds[0])), -1);
  for (const char* failure : {"获取看门狗状态失败", "获取上电值失败", "获取安全值失败", "取得看门狗设置的时间间隔失败"})
    EXPECT_EQ(LogCount(QString::fromUtf8(failure)), 1) << failure;
}

TEST_F(RelayRecordingPage, EachCycleWritesItsDORowAndItsDIRowWithOneTime) {
  SetValue(addr::k3749, bDoState, 1, 1);
  SetModuleInput(addr::k3749, 0, true);
  P* p = Open();
  Record(p);
  ASSERT_TRUE(kiv::test::click(p, P::kReadButtonId));
  const QList<QByteArray> di = WaitForLines(p, P::kDIKind, 2);
  // The second press stops reading; the DO file is checked afterwards, when its rows are already
  // written.
  ASSERT_TRUE(kiv::test::click(p, P::kReadButtonId));
  const QList<QByteArray> dout = WaitForLines(p, P::kDOKind, 2);
  ASSERT_GE(di.size(), 3);
  ASSERT_GE(dout.size(), 3);

  EXPECT_EQ(dout[0], Bytes(CsvFields({"Time", "DO0", "DO1", "DO2"})));
  QString diHeader = CsvFields({"Time"});
  for (int ch = 0; ch < 8; ++ch) diHeader += PadCsvField(QStringLiteral("DI%1(数字量输入)").arg(ch));
  EXPECT_EQ(di[0], Bytes(diHeader));
  QString diValues = CsvFields({"1"});
  for (int ch = 1; ch < 8; ++ch) diValues += CsvFields({"0"});
  for (int i = 1; i < 3; ++i) {
    SCOPED_TRACE(i);
    // Columns are 20 bytes wide and the first is the time, so mid(20) leaves the values and the
    // carriage return.
    EXPECT_EQ(dout[i].mid(20), Bytes(CsvFields({"0", "1", "0"})));
    EXPECT_EQ(di[i].mid(20), Bytes(diValues));
    EXPECT_EQ(di[i].left(20), dout[i].left(20)) << "one time stamp for both rows of a cycle";
  }
}

// A stopped counter's column holds its stored count: the initial value of its last start, or the
// count read at start-up; never the module's live count, which here has counted on to 12.
TEST_F(RelayRecordingPage, AStoppedCounterRecordsItsStoredCountNotTheLiveOne) {
  struct Case {
    const char* name;
    const char* typed;  // started with this initial value, then stopped; null: never started
    const char* recorded;
  };
  // The counts 7, 42 and 12 all differ, so the recorded number shows which source it came from.
  for (const Case& c : {Case{"started and stopped", "7", "7"}, Case{"never started", nullptr, "42"}}) {
    SCOPED_TRACE(c.name);
    SetModuleMode(1, 1, 1);
    SetValue(addr::k3749, bDiCount, 1, 42);  // read by the parameter pass
    P* p = Open();
    ASSERT_NE(p, nullptr);
    if (c.typed) {
      kiv::test::type(p, P::kModel.valueIds[1], QString::fromUtf8(c.typed));
      ASSERT_TRUE(kiv::test::click(p, P::kModel.startIds[1]));
      EXPECT_EQ(Value(addr::k3749, bDiCountInit, 1), 7u);
      // The same button stops the counter, after which the count edit can be typed in again.
      ASSERT_TRUE(kiv::test::click(p, P::kModel.startIds[1]));
      ASSERT_EQ(p->CountingStarted(1), 0);
      EXPECT_FALSE(kiv::itemAs<QLineEdit>(p, P::kModel.valueIds[1])->isReadOnly());
    }
    SetValue(addr::k3749, bDiCount, 1, 12);  // the module counts on
    // Each case has its own file, so the second can't pick up rows of the first.
    kiv::test::RecordTo(p->Recorder(), m_boxes, m_dir.file(QString::fromUtf8(c.name) + QStringLiteral(".csv")));
    ASSERT_TRUE(kiv::test::click(p, P::kReadButtonId));
    const QList<QByteArray> di = WaitForLines(p, P::kDIKind, 1);
    ASSERT_TRUE(kiv::test::click(p, P::kReadButtonId));
    ASSERT_GE(di.size(), 2);
    // Bytes 0 to 19 are the time, 20 to 39 DI0 and 40 to 59 DI1, the counter's column.
    EXPECT_EQ(di[1].mid(40, 20), kiv::codepage::toCp936(PadCsvField(QString::fromUtf8(c.recorded))));
    ClosePage(p);
  }
}

TEST_F(RelayRecordingPage, TheTimeOutGoesAsTypedAndAFailedStartOrStopKeepsTheWatchdogState) {
  P* p = Open();
  kiv::test::type(p, ids::kTimeoutMs, QStringLiteral("50"));  // 5 s in units of 0.1 s
  // Only the enable write is made to fail, so the start gets as far as switching the watchdog on
  // and must then leave the button, the edit and the polling as they were.
  WithModule(addr::k3749, [](sim::SimModule& m, sim::CallModule&) {
    m.attach(std::make_unique<kiv::test::FailWritesAt>(scalarAddr(sWdgEnable), 2));
  });
  ASSERT_TRUE(kiv::test::click(p, ids::kStartWatchdog));
  EXPECT_EQ(LogCount(QStringLiteral("启动看门狗失败")), 1);
  EXPECT_EQ(Text(p, ids::kStartWatchdog), "启动看门狗");
  EXPECT_FALSE(p->StatusPolled());
  EXPECT_TRUE(kiv::isItemEnabled(p, ids::kTimeoutMs));

  // Takes the place of the failure planted above, so that the same button now succeeds.
  WithModule(addr::k3749, [](sim::SimModule& m, sim::CallModule&) {
    m.attach(std::make_unique<kiv::test::FailWritesAt>(0, 0));
  });
  ASSERT_TRUE(kiv::test::click(p, ids::kStartWatchdog));
  EXPECT_EQ(Scalar(addr::k3749, sWdgTimeout), 50u);
  EXPECT_EQ(Scalar(addr::k3749, sWdgEnable), 1u);
  EXPECT_EQ(Text(p, ids::kStartWatchdog), "停止看门狗");
  EXPECT_FALSE(kiv::isItemEnabled(p, ids::kTimeoutMs));
  EXPECT_TRUE(p->StatusPolled());
  // The read button was not pressed: starting the watchdog is enough to run the thread.
  EXPECT_TRUE(p->IsReading()) << "the read thread polls the status";

  WithModule(addr::k3749, [](sim::SimModule& m, sim::CallModule&) {
    m.attach(std::make_unique<kiv::test::FailWritesAt>(scalarAddr(sWdgEnable), 2));
  });
  ASSERT_TRUE(kiv::test::click(p, ids::kStartWatchdog));
  // A failed stop leaves the watchdog running in the module, so the page must go on offering the
  // stop and polling the status.
  EXPECT_EQ(LogCount(QStringLiteral("停止看门狗失败")), 1);
  EXPECT_EQ(Text(p, ids::kStartWatchdog), "停止看门狗");
  EXPECT_TRUE(p->StatusPolled());

  // A trip found by the read cycle: shown, logged, and the relays refuse to switch.
  SetScalar(addr::k3749, sWdgStatus, 1);
  // At least one, since the status is polled again in later cycles.
  ASSERT_TRUE(kiv::test::waitUntil([&] { return LogCount(p->HostLostText()) >= 1; }));
  EXPECT_EQ(Text(p, ids::kStatus), "1");
  // Cleared so that the single row expected below can come only from the refused switch.
  ClearLog();
  p->ToggleOutput(0);
  EXPECT_EQ(Value(addr::k3749, bDoState, 0), 0u);
  EXPECT_EQ(LogCount(p->OverflowText()), 1);
}

TEST_F(RelayRecordingPage, TheHeartbeatRunsOnTimerZeroAtTheTypedInterval) {
  P* p = Open();
  kiv::test::type(p, ids::kHeartbeatMs, QStringLiteral("250"));
  ASSERT_TRUE(kiv::test::click(p, ids::kHostIsOk));
  EXPECT_EQ(p->timerInterval(P::kHeartbeatTimer), 250);
  EXPECT_FALSE(kiv::isItemEnabled(p, ids::kHeartbeatMs));
  // The button toggles: this press ends the timer and frees the interval edit.
  ASSERT_TRUE(kiv::test::click(p, ids::kHostIsOk));
  EXPECT_FALSE(p->hasTimer(P::kHeartbeatTimer));
  EXPECT_TRUE(kiv::isItemEnabled(p, ids::kHeartbeatMs));
}

// A stopped counter records the initial value it holds: with its read at opening refused and none
// written since, the field is empty (never a 0 the module did not give), the other inputs recorded.
TEST_F(RelayRecordingPage, AStoppedCounterNeverReadRecordsAnEmptyField) {
  SetModuleMode(1, 1, 1);
  SetValue(addr::k3749, bDiCount, 1, 9);
  SetModuleInput(addr::k3749, 0, true);
  WithModule(addr::k3749, [](sim::SimModule& m, sim::CallModule&) {
    m.attach(std::make_unique<kiv::test::FailReadsAt>(blockAddr(bDiCount, 1), 2));  // the channel's own count read
  });
  P* p = Open();
  // Precondition: the refused read left the edit empty, so no count is held when recording starts.
  ASSERT_EQ(Text(p, P::kModel.valueIds[1]), "");
  Record(p);
  ASSERT_TRUE(kiv::test::click(p, P::kReadButtonId));
  const QList<QByteArray> lines = WaitForLines(p, P::kDIKind, 1);
  kiv::test::click(p, P::kReadButtonId);
  ASSERT_GE(lines.size(), 2);
  const QList<QByteArray> fields = lines[1].split(',');
  EXPECT_EQ(fields.value(1).trimmed(), "1");
  // value() also gives an empty field for an index past the end; the "0" found in the next column
  // proves that this one was written.
  EXPECT_EQ(fields.value(2).trimmed(), "");
  EXPECT_EQ(fields.value(3).trimmed(), "0");
}

// Relays whose read at opening was refused, never switched since, are not recorded as 0: the DO
// file gets no row (none of its fields read) while the DI rows go on.
TEST_F(RelayRecordingPage, RelaysNeverReadRecordNothing) {
  SetValue(addr::k3749, bDoState, 1, 1);
  WithModule(addr::k3749, [](sim::SimModule& m, sim::CallModule&) {
    m.attach(std::make_unique<kiv::test::FailReadsAt>(blockAddr(bDoState, 0), 1));
  });
  P* p = Open();
  ASSERT_EQ(LogCount(QStringLiteral("获取DO状态失败")), 1);
  Record(p);
  ASSERT_TRUE(kiv::test::click(p, P::kReadButtonId));
  // Two DI rows prove that cycles ran, so missing DO rows are not just a matter of time.
  const QList<QByteArray> inputs = WaitForLines(p, P::kDIKind, 2);
  kiv::test::click(p, P::kReadButtonId);
  ASSERT_GE(inputs.size(), 3);
  QFile outputs(p->Recorder()->GetPath(P::kDOKind));
  const QList<QByteArray> lines = outputs.open(QIODevice::ReadOnly) ? outputs.readAll().split('\n') : QList<QByteArray>{};
  // A missing file, an empty one or a header alone all pass; a line with a time stamp does not.
  for (const QByteArray& line : lines) EXPECT_TRUE(line.trimmed().isEmpty() || line.startsWith("Time")) << line.toStdString();
}

}  // namespace

