// The four-output pages read on worker threads: first reads shown and nothing written, Enter and
// on-change writes, range changes, power-on and safe values refused outside the range, the
// read-back with its CSV rows and watchdog status, the auto-read switch and the follow button.
#include "OutputPagesFixture.h"

#include "pages/base/CSaveDataDlg_csv.h"
#include "pages/family_bases/OlderWatchdog.h"
#include "pages/base/StoredValue.h"
#include "pages/output_counter/CWorkerAOPage.h"
#include "tests/support/RecorderFile.h"

#include <QComboBox>
#include <QDir>
#include <QSlider>
#include <QTemporaryDir>

namespace aotest {
namespace {

using namespace kiv::output_counter;
using namespace qmrmap;
namespace ids = kiv::output_counter::idsWorkerAO;

class WorkerAO : public OutputPages {
 protected:
  // The page shown (the current page's handlers act only while shown), its first reads done.
  CWorkerAOPage* OpenShown(uint32_t code) {
    CWorkerAOPage* page = Open<CWorkerAOPage>(code, code == k3353C ? addr::k3353C : addr::k3353V);
    if (page) {
      page->show();
      kiv::test::processEvents();
    }
    return page;
  }
  // Waits for `rounds` more read-back rounds to be shown.
  static bool WaitRefreshes(CWorkerAOPage* page, int rounds) {
    const int until = page->Refreshes() + rounds;
    return kiv::test::waitUntil([&] { return page->Refreshes() >= until; });
  }
};

TEST_F(WorkerAO, OpeningShowsTheModulesValuesWritesNothingAndTicksAutoRead) {
  struct Case {
    uint32_t code;
    int address;
    const char* output;   // channel 0, code 2048
    const char* powerOn;  // power-on code 1000
  };
  for (const Case& c : {Case{k3353C, addr::k3353C, "10.002", "4.884"}, Case{k3353V, addr::k3353V, "0.002", "-5.116"}}) {
    SCOPED_TRACE(c.output);
    SetValue(c.address, bAoValue, 0, 2048);
    SetValue(c.address, bAoPowerOn, 0, 1000);
    SetScalar(c.address, sWdgTimeout, 50);
    SentFrames();
    ClearLog();
    CWorkerAOPage* page = OpenShown(c.code);
    ASSERT_NE(page, nullptr);
    const SWorkerAOModel& m = page->AoModel();
    EXPECT_EQ(Text(page, m.valueIds[0]), c.output);
    EXPECT_EQ(Text(page, ids::kReadBack[0]), c.output);
    EXPECT_EQ(Text(page, ids::kPowerOnShown[0]), c.powerOn);
    EXPECT_EQ(Text(page, ids::kPowerOnSet[0]), c.powerOn);
    EXPECT_EQ(kiv::itemAs<QSlider>(page, ids::kSlider[0])->value(), 2048);
    EXPECT_EQ(kiv::comboItem(page, m.rangeIds[0])->currentIndex(), 0);
    EXPECT_EQ(Text(page, m.watchdog.timeoutMs), "50");
    EXPECT_EQ(kiv::isChecked(page, ids::kAutoRead), kiv::BST_CHECKED);
    EXPECT_TRUE(page->ReadBackRunning());
    EXPECT_EQ(Writes(), 0);
    EXPECT_EQ(LogTexts(), (QStringList{"进行界面参数初始化......", "结束界面初始化......"}));
  }
  // The voltage page's channels each show their own range.
  CWorkerAOPage* v = OpenShown(k3353V);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(kiv::comboItem(v, v->AoModel().rangeIds[1])->currentText(), "- 5V ～ 5V");
  EXPECT_EQ(Text(v, v->AoModel().labelIds[3][1]), "2.5V");
}

TEST_F(WorkerAO, EnterWritesTheClampedCodeAndShowsItsReadBack) {
  CWorkerAOPage* page = OpenShown(k3353C);
  ASSERT_NE(page, nullptr);
  const int edit = page->AoModel().valueIds[1];
  struct Case {
    const char* typed;
    uint32_t code;
    const char* readBack;
  };
  for (const Case& c : {Case{"25", 4095, "20.000"}, Case{"-1", 0, "0.000"}, Case{"10", 2047, "9.998"}}) {
    SCOPED_TRACE(c.typed);
    ASSERT_TRUE(kiv::test::type(page, edit, QString::fromUtf8(c.typed)));
    EXPECT_EQ(Writes(), 0) << "typing alone writes nothing";
    ASSERT_TRUE(kiv::test::pressEnter(page, edit));
    EXPECT_EQ(Writes(), 1);
    EXPECT_EQ(Ao(addr::k3353C, bAoValue, 1), c.code);
    EXPECT_EQ(Text(page, ids::kReadBack[1]), c.readBack);
    EXPECT_EQ(kiv::itemAs<QSlider>(page, ids::kSlider[1])->value(), int(c.code));
  }
  page->hide();  // the current page acts only while shown
  SentFrames();
  ASSERT_TRUE(kiv::test::type(page, edit, QStringLiteral("5")));
  ASSERT_TRUE(kiv::test::pressEnter(page, edit));
  EXPECT_EQ(Writes(), 0);
}

TEST_F(WorkerAO, TheVoltagePageWritesEveryTypedValueButNotItsOwnTexts) {
  CWorkerAOPage* page = OpenShown(k3353V);
  ASSERT_NE(page, nullptr);
  const SWorkerAOModel& m = page->AoModel();
  ASSERT_TRUE(kiv::test::type(page, m.valueIds[0], QStringLiteral("7.5")));  // -10~10 V
  EXPECT_EQ(Ao(addr::k3353V, bAoValue, 0), 3583u);
  EXPECT_EQ(Text(page, ids::kReadBack[0]), "7.499");  // code 3583 read back
  // Every keystroke that gives a number in the range writes: "2" does, "20" is past 10 V.
  ASSERT_TRUE(kiv::test::type(page, m.valueIds[0], QStringLiteral("20")));
  EXPECT_EQ(Ao(addr::k3353V, bAoValue, 0), 2457u);
  EXPECT_EQ(Text(page, ids::kReadBack[0]), "2.000");

  // A range change shows the channel's values under it and writes no output.
  SentFrames();
  ASSERT_TRUE(kiv::test::choose(page, m.rangeIds[2], 3));  // 0~5 V
  EXPECT_EQ(Ao(addr::k3353V, bAoRange, 2), 13u);
  EXPECT_EQ(Writes(), 1) << "the range only";
  EXPECT_EQ(Text(page, m.labelIds[2][2]), "5V");

  // A range the module refuses: logged, the combo shows the module's range again.
  FailWrites(addr::k3353V, BlockRegister(bAoRange, 1), 2);
  ASSERT_TRUE(kiv::test::choose(page, m.rangeIds[1], 0));
  EXPECT_EQ(LogCount("设置输出模式失败"), 1);
  EXPECT_EQ(kiv::comboItem(page, m.rangeIds[1])->currentIndex(), 1);
  EXPECT_EQ(page->RangeCode(1), 8);
}

TEST_F(WorkerAO, TheCurrentPagesRangeChangeKeepsEveryChannelsCode) {
  for (int ch = 0; ch < 4; ++ch) SetValue(addr::k3353C, bAoValue, ch, 2048);
  CWorkerAOPage* page = OpenShown(k3353C);
  ASSERT_NE(page, nullptr);
  const SWorkerAOModel& m = page->AoModel();
  SentFrames();
  ASSERT_TRUE(kiv::test::choose(page, m.rangeIds[0], 1));  // 4~20 mA
  EXPECT_EQ(Ao(addr::k3353C, bAoRange, 0), 12u);
  EXPECT_EQ(Writes(), 5) << "the range, then each channel's code";
  for (int ch = 0; ch < 4; ++ch) {
    SCOPED_TRACE(ch);
    EXPECT_EQ(Ao(addr::k3353C, bAoValue, ch), 2048u);
    EXPECT_EQ(Text(page, m.valueIds[ch]), "12.002");
    EXPECT_EQ(Text(page, m.labelIds[ch][0]), "4mA");
    EXPECT_EQ(page->RangeCode(ch), 12);
  }
}

// Refused writes of an output value, a power-on or safe value, a range and the watchdog's
// time-out leave each field on what the module holds, each with its row.
TEST_F(WorkerAO, RefusedWritesLeaveTheirFieldsOnTheModulesValues) {
  for (const uint32_t code : {k3353C, k3353V}) {
    SCOPED_TRACE(code);
    const int address = code == k3353C ? addr::k3353C : addr::k3353V;
    CWorkerAOPage* page = OpenShown(code);
    ASSERT_NE(page, nullptr);
    const SWorkerAOModel& m = page->AoModel();
    const int edits[] = {m.valueIds[1], ids::kPowerOnSet[1], ids::kSafeSet[2], m.watchdog.timeoutMs};
    QStringList held;
    for (int id : edits) held << Text(page, id);
    QComboBox* range = kiv::comboItem(page, m.rangeIds[0]);
    const int row = range->currentIndex();
    ASSERT_GE(row, 0);
    const int32_t rangeCode = page->RangeCode(0);
    ClearLog();
    WithModule(address, [](sim::SimModule& mod, sim::CallModule&) { return mod.faults.refuseWrites = true; });
    ASSERT_TRUE(kiv::test::type(page, m.valueIds[1], QStringLiteral("5")));
    if (code == k3353C) {
      ASSERT_TRUE(kiv::test::pressEnter(page, m.valueIds[1]));  // the current page writes on Enter
    }
    ASSERT_TRUE(kiv::test::type(page, ids::kPowerOnSet[1], QStringLiteral("5")));
    ASSERT_TRUE(kiv::test::click(page, ids::kSetPowerOn[1]));
    ASSERT_TRUE(kiv::test::type(page, ids::kSafeSet[2], QStringLiteral("5")));
    ASSERT_TRUE(kiv::test::click(page, ids::kSetSafe[2]));
    ASSERT_TRUE(kiv::test::choose(page, m.rangeIds[0], row == 0 ? 1 : 0));
    ASSERT_TRUE(kiv::test::type(page, m.watchdog.timeoutMs, QStringLiteral("3000")));
    ASSERT_TRUE(kiv::test::click(page, m.watchdog.startStop));  // its time-out first
    WithModule(address, [](sim::SimModule& mod, sim::CallModule&) { return mod.faults.refuseWrites = false; });
    EXPECT_EQ(LogTexts().filter(QStringLiteral("失败")).size(), 5) << LogTexts().join('|').toStdString();
    QStringList shown;
    for (int id : edits) shown << Text(page, id);
    EXPECT_EQ(shown, held);
    EXPECT_EQ(range->currentIndex(), row);
    EXPECT_EQ(page->RangeCode(0), rangeCode);
  }
}

TEST_F(WorkerAO, PowerOnAndSafeValuesOutsideTheRangeAreRefusedWithItsBox) {
  CWorkerAOPage* current = OpenShown(k3353C);
  CWorkerAOPage* voltage = OpenShown(k3353V);
  ASSERT_TRUE(current && voltage);
  struct Case {
    CWorkerAOPage* page;
    int address;
    bool powerOn;
    const char* typed;
    const char* box;  // empty: written
    uint32_t written;
    const char* log;
    const char* shown;  // the value read back into "原始值"
  };
  const Case cases[] = {
      {current, addr::k3353C, true, "21", "请输入0~20范围内的数值", 0, "", ""},
      {current, addr::k3353C, false, "abc", "请输入0~20范围内的数值", 0, "", ""},
      {current, addr::k3353C, true, "20", "", 4095, "设置0通道上电值成功", "20.000"},
      {current, addr::k3353C, false, "10", "", 2047, "设置0通道安全值成功", "9.998"},
      {voltage, addr::k3353V, true, "-10.5", "请输入-10~10范围内的数值", 0, "", ""},
      {voltage, addr::k3353V, true, "10", "", 4095, "设置上电值成功", "10.000"},
      {voltage, addr::k3353V, false, "0", "", 2047, "设置安全值成功", "-0.002"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    m_boxes.clear();
    ClearLog();
    const int block = c.powerOn ? bAoPowerOn : bAoSafe;
    SetValue(c.address, block, 0, 7);
    SentFrames();
    ASSERT_TRUE(kiv::test::type(c.page, c.powerOn ? ids::kPowerOnSet[0] : ids::kSafeSet[0], QString::fromUtf8(c.typed)));
    ASSERT_TRUE(kiv::test::click(c.page, c.powerOn ? ids::kSetPowerOn[0] : ids::kSetSafe[0]));
    if (*c.box) {
      EXPECT_EQ(m_boxes.messages(), QStringList{QString::fromUtf8(c.box)});
      EXPECT_EQ(Writes(), 0);
      EXPECT_EQ(Ao(c.address, block, 0), 7u);
      continue;
    }
    EXPECT_TRUE(m_boxes.messages().isEmpty());
    EXPECT_EQ(Ao(c.address, block, 0), c.written);
    EXPECT_EQ(LogTexts(), QStringList{QString::fromUtf8(c.log)});
    EXPECT_EQ(Text(c.page, c.powerOn ? ids::kPowerOnShown[0] : ids::kSafeShown[0]), c.shown);
  }
}

TEST_F(WorkerAO, AnUnknownRangeCodeRefusesEveryWrite) {
  SetValue(addr::k3353C, bAoRange, 3, 77);  // the module-wide range is the last read: 77
  CWorkerAOPage* page = OpenShown(k3353C);
  ASSERT_NE(page, nullptr);
  const SWorkerAOModel& m = page->AoModel();
  EXPECT_EQ(kiv::comboItem(page, m.rangeIds[0])->currentIndex(), -1);
  EXPECT_FALSE(kiv::isItemEnabled(page, ids::kSlider[0]));
  EXPECT_FALSE(kiv::test::click(page, ids::kSetPowerOn[0]));
  page->OnEnterOutputValue(0);
  page->OnHScroll(0, 100);
  EXPECT_EQ(Writes(), 0);
}

TEST_F(WorkerAO, EachRefreshAddsOneCsvRowOfTheReadBackTexts) {
  CWorkerAOPage* page = OpenShown(k3353C);
  ASSERT_NE(page, nullptr);
  QTemporaryDir dir;
  const QString path = QDir(dir.path()).filePath(QStringLiteral("ao.csv"));
  SetValue(addr::k3353C, bAoValue, 2, 4095);
  kiv::test::RecordTo(page->Recorder(), m_boxes, path);
  ASSERT_TRUE(page->Recorder()->IsRecording());
  const int first = page->Refreshes();
  ASSERT_TRUE(WaitRefreshes(page, 2));
  page->Recorder()->StopRecording();
  const int rows = page->Refreshes() - first;
  const QStringList lines = kiv::test::RecordedLines(path);
  ASSERT_EQ(lines.size(), 1 + rows);
  EXPECT_EQ(lines[0], kiv::test::CsvFields({"Time", "AI0(mA)", "AI1(mA)", "AI2(mA)", "AI3(mA)"}));
  EXPECT_TRUE(lines.last().endsWith(kiv::test::CsvFields({"0.000", "0.000", "20.000", "0.000"}))) << lines.last().toStdString();
}

TEST_F(WorkerAO, TheReadBackPollsTheTrippedWatchdogAndGoesOnPastAFailedStatusRead) {
  CWorkerAOPage* page = OpenShown(k3353C);
  ASSERT_NE(page, nullptr);
  const kiv::WatchdogControls& w = page->AoModel().watchdog;
  ASSERT_TRUE(kiv::test::type(page, w.timeoutMs, QStringLiteral("50")));
  ASSERT_TRUE(kiv::test::click(page, w.startStop));
  ASSERT_TRUE(page->Watchdog().Running());
  EXPECT_EQ(Scalar(addr::k3353C, sWdgTimeout), 50u) << "sent in 0.1 s as typed";
  SetScalar(addr::k3353C, sWdgStatus, 1);
  const QString tripped = QString::fromUtf8(kiv::kHostLostText);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return LogCount(tripped) >= 2; }));  // once per refresh
  EXPECT_EQ(Text(page, w.status), "1");

  WithModule(addr::k3353C, [&](sim::SimModule& m, sim::CallModule&) {
    m.attach(std::make_unique<kiv::test::FailReadsAt>(scalarAddr(sWdgStatus), 2));
    return 0;
  });
  ASSERT_TRUE(kiv::test::waitUntil([&] { return LogCount("读取看门狗的状态失败") == 1; }));
  SetValue(addr::k3353C, bAoValue, 0, 4095);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return Text(page, ids::kReadBack[0]) == "20.000"; }))
      << "the read-back goes on";

  ClosePage(page);  // the module's watchdog goes off with the page
  EXPECT_EQ(Scalar(addr::k3353C, sWdgEnable), 0u);
}

// The status read refused while the watchdog runs: the status shows nothing (not the last "1"),
// the run of failed reads is one row, and no round says the host is lost from a status not read.
TEST_F(WorkerAO, AStatusWhoseReadFailsShowsNothingAndTripsNothing) {
  for (const uint32_t code : {k3353C, k3353V}) {
    SCOPED_TRACE(code);
    const int address = code == k3353C ? addr::k3353C : addr::k3353V;
    CWorkerAOPage* page = OpenShown(code);
    ASSERT_NE(page, nullptr);
    const kiv::WatchdogControls& w = page->AoModel().watchdog;
    ASSERT_TRUE(kiv::test::type(page, w.timeoutMs, QStringLiteral("50")));
    ASSERT_TRUE(kiv::test::click(page, w.startStop));
    ASSERT_TRUE(page->Watchdog().Running());
    SetScalar(address, sWdgStatus, 1);
    ASSERT_TRUE(kiv::test::waitUntil([&] { return Text(page, w.status) == "1"; }));

    WithModule(address, [&](sim::SimModule& m, sim::CallModule&) {
      m.attach(std::make_unique<kiv::test::FailReadsAt>(scalarAddr(sWdgStatus), 1));
      return 0;
    });
    ASSERT_TRUE(kiv::test::waitUntil([&] { return Text(page, w.status).isEmpty(); }));
    EXPECT_EQ(LogCount("读取看门狗的状态失败"), 1);
    ClearLog();
    ASSERT_TRUE(WaitRefreshes(page, 2));
    EXPECT_EQ(Text(page, w.status), "");
    EXPECT_EQ(LogCount(QString::fromUtf8(kiv::kHostLostText)), 0);
    EXPECT_EQ(LogCount("读取看门狗的状态失败"), 0) << "one row for the run";
    ClosePage(page);
  }
}

// An output the module took whose read-back then fails: the read-back shows nothing (not the
// reading from before the write), with a row. The current page writes on Enter, the voltage page
// on every change.
TEST_F(WorkerAO, AFailedReadBackAfterAnAcceptedWriteShowsNoReadBack) {
  struct Case {
    uint32_t code;
    int address;
    bool enter;
  };
  for (const Case& c : {Case{k3353C, addr::k3353C, true}, Case{k3353V, addr::k3353V, false}}) {
    SCOPED_TRACE(c.code);
    SetValue(c.address, bAoValue, 1, 0);
    CWorkerAOPage* page = OpenShown(c.code);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(WaitRefreshes(page, 1));
    ASSERT_TRUE(kiv::test::click(page, ids::kAutoRead));  // off: no round reads it back meanwhile
    ASSERT_FALSE(page->ReadBackRunning());
    ASSERT_FALSE(Text(page, ids::kReadBack[1]).isEmpty());
    WithModule(c.address, [&](sim::SimModule& m, sim::CallModule&) {
      m.attach(std::make_unique<kiv::test::FailReadsAt>(kBlockBase + kBlockStride * bAoValue + 2, 2));
      return 0;
    });
    ClearLog();
    const int edit = page->AoModel().valueIds[1];
    ASSERT_TRUE(kiv::test::type(page, edit, QStringLiteral("5")));
    if (c.enter) {
      ASSERT_TRUE(kiv::test::pressEnter(page, edit));
    }
    EXPECT_NE(Ao(c.address, bAoValue, 1), 0u) << "the module took the output";
    EXPECT_EQ(Text(page, ids::kReadBack[1]), "");
    EXPECT_EQ(LogCount("获取模拟量输出失败"), 1);
    ClosePage(page);
  }
}

TEST_F(WorkerAO, AWatchdogTimeOutPastARegisterIsRefused) {
  CWorkerAOPage* page = OpenShown(k3353V);
  ASSERT_NE(page, nullptr);
  const kiv::WatchdogControls& w = page->AoModel().watchdog;
  for (const char* typed : {"70000", "abc", ""}) {
    SCOPED_TRACE(typed);
    m_boxes.clear();
    SentFrames();
    ASSERT_TRUE(kiv::test::type(page, w.timeoutMs, QString::fromUtf8(typed)));
    ASSERT_TRUE(kiv::test::click(page, w.startStop));
    EXPECT_EQ(m_boxes.messages(), QStringList{kiv::StoredRangeText(kiv::kOneRegister)});
    EXPECT_EQ(Writes(), 0);
    EXPECT_FALSE(page->Watchdog().Running());
  }
}

// A read-back round of a silent module: every read-back is empty again (not the last one), the run
// of failed rounds is one row, and the read-backs come back with the module.
TEST_F(WorkerAO, ASilentModulesReadBackShowsNothingWithOneRow) {
  for (const uint32_t code : {k3353C, k3353V}) {
    SCOPED_TRACE(code);
    const int address = code == k3353C ? addr::k3353C : addr::k3353V;
    CWorkerAOPage* page = OpenShown(code);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(WaitRefreshes(page, 1));
    ASSERT_FALSE(Text(page, ids::kReadBack[0]).isEmpty());
    const QString held = Text(page, ids::kReadBack[0]);
    ClearLog();
    SetSilent(address, true);
    ASSERT_TRUE(WaitRefreshes(page, 2));
    for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(Text(page, ids::kReadBack[ch]), "") << ch;
    EXPECT_EQ(LogCount(QString::fromUtf8(page->AoModel().readBackFailure)), 1);
    SetSilent(address, false);
    EXPECT_TRUE(kiv::test::waitUntil([&] { return Text(page, ids::kReadBack[0]) == held; }));
  }
}

// The time-out's first read refused: the edit stays empty, and a refused time-out write puts it
// back there (not on the typed time-out) with a row, as it puts it back on a time-out read.
TEST_F(WorkerAO, ARefusedTimeOutWriteAfterAFailedReadLeavesTheEditNotRead) {
  for (const uint32_t code : {k3353C, k3353V}) {
    SCOPED_TRACE(code);
    const int address = code == k3353C ? addr::k3353C : addr::k3353V;
    WithModule(address, [](sim::SimModule& m, sim::CallModule&) {
      m.attach(std::make_unique<kiv::test::FailReadsAt>(scalarAddr(sWdgTimeout), 2));
      return 0;
    });
    CWorkerAOPage* page = OpenShown(code);
    ASSERT_NE(page, nullptr);
    const kiv::WatchdogControls& w = page->AoModel().watchdog;
    EXPECT_EQ(Text(page, w.timeoutMs), "");
    EXPECT_GE(LogCount("获取看门狗时间间隔失败"), 1);  // a pass asking again may add its own
    ClearLog();
    FailWrites(address, scalarAddr(sWdgTimeout), 2);
    ASSERT_TRUE(kiv::test::type(page, w.timeoutMs, QStringLiteral("3000")));
    ASSERT_TRUE(kiv::test::click(page, w.startStop));
    EXPECT_EQ(LogCount("设置看门狗溢出时间失败"), 1);
    EXPECT_EQ(Text(page, w.timeoutMs), "");
    EXPECT_FALSE(page->Watchdog().Running());
  }
}

TEST_F(WorkerAO, AutoReadStopsAndRestartsTheReadBackAndOnTheVoltagePageTheHeartbeat) {
  struct Case {
    uint32_t code;
    bool heartbeat;
  };
  for (const Case& c : {Case{k3353C, false}, Case{k3353V, true}}) {
    SCOPED_TRACE(c.code);
    CWorkerAOPage* page = OpenShown(c.code);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(kiv::test::click(page, ids::kAutoRead));  // off
    EXPECT_FALSE(page->ReadBackRunning());
    EXPECT_EQ(page->timerInterval(kHeartbeatTimer0), -1);
    const int shown = page->Refreshes();
    ASSERT_TRUE(kiv::test::click(page, ids::kAutoRead));  // on again
    EXPECT_TRUE(page->ReadBackRunning());
    EXPECT_EQ(page->timerInterval(kHeartbeatTimer0), c.heartbeat ? 1000 : -1);
    ASSERT_TRUE(kiv::test::waitUntil([&] { return page->Refreshes() > shown; }));
    ClosePage(page);
  }
}

TEST_F(WorkerAO, UntickingAutoReadMidReadReturnsOnceTheReadHasEnded) {
  CWorkerAOPage* page = OpenShown(k3353C);
  ASSERT_NE(page, nullptr);
  SetSilent(addr::k3353C, true);  // each read now waits for its time-out
  SentFrames();
  ASSERT_TRUE(kiv::test::waitUntil([&] { return !SentFrames().empty(); }));  // a round under way
  ASSERT_TRUE(kiv::test::click(page, ids::kAutoRead));
  EXPECT_FALSE(page->ReadBackRunning());
  SetSilent(addr::k3353C, false);
  SentFrames();
  kiv::test::processEvents();
  EXPECT_TRUE(SentFrames().empty()) << "no read after the switch";
}

TEST_F(WorkerAO, FollowChannel0WritesItsRangeToAllFourInOneCall) {
  CWorkerAOPage* page = OpenShown(k3353V);
  ASSERT_NE(page, nullptr);
  const SWorkerAOModel& m = page->AoModel();
  ASSERT_TRUE(kiv::test::click(page, ids::kAutoRead));  // no read-back frames meanwhile
  SetValue(addr::k3353V, bAoValue, 3, 1000);
  SentFrames();
  ASSERT_TRUE(kiv::test::click(page, ids::kFollowChannel0));
  const std::vector<QByteArray> frames = SentFrames();
  ASSERT_EQ(frames.size(), 1u) << "one write, nothing read";
  EXPECT_EQ((uint8_t(frames[0][2]) << 8) | uint8_t(frames[0][3]), kFollowRangeRegister);
  for (int ch = 0; ch < 4; ++ch) {
    SCOPED_TRACE(ch);
    EXPECT_EQ(Ao(addr::k3353V, bAoRange, ch), 9u);
    EXPECT_EQ(page->RangeCode(ch), 9);
    EXPECT_EQ(kiv::comboItem(page, m.rangeIds[ch])->currentIndex(), 0);
    EXPECT_EQ(Text(page, m.labelIds[ch][0]), "-10V");
  }
  EXPECT_EQ(Ao(addr::k3353V, bAoValue, 3), 1000u);
}

}  // namespace
}  // namespace aotest
