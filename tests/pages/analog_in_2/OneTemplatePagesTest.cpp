// The one-template input pages on the simulator: variants, value formats, CSV columns, curves,
// the worker's life across Stop, Start and close, the interval rule, safe time and failures.
#include "tests/pages/analog_in_2/OneTemplateFixture.h"

#include "platform/WindowMessages.h"
#include "protocol/CallMap.h"
#include "protocol/SystemRegisters.h"
#include "tests/support/FailWritesAt.h"

#include <QComboBox>
#include <QGroupBox>

#include <cmath>

using namespace onetest;

namespace {

TEST_F(OneTemplate, TheSuffixChoosesModelCaptionAndRanges) {
  using Case = CaptionCase;
  const Case cases[] = {
      {addr::k3449v20, 0x3449, "QMR-3449-20（8路模拟量采集）", "QMR-344920", 1, "0 ～ 20V"},
      {addr::k3449v12, 0x3449, "QMR-3449-12（8路模拟量采集）", "QMR-344912", 1, "0 ～ 12V"},
      {addr::k3449Unknown, 0x3449, "QMR-3449(8路模拟量采集)", "QMR-3449", 5, "0 ～ 20mA"},
      {addr::k3449, 0x3449, "QMR-3449(8路模拟量采集)", "QMR-3449", 5, "0 ～ 20mA"},
      {addr::k3449_30, 0x36E8CD79, "QMR-3449-30（8路模拟量采集）", "QMR-3449-30", 1, "0 ～ 30V"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    COneTemplatePage* page = Make(c.code, c.address);
    ASSERT_NE(page, nullptr);
    ExpectCaptionAndRanges(page, c.caption, c.ranges, c.firstRange);
    EXPECT_EQ(page->WaveForm()->m_strModelText, QString::fromUtf8(c.code == 0x3449 ? "QMR-3449" : c.model));
    ExpectSafeTimeFailureLogged(page, c.address, c.model);
    ClosePage(page);
  }
}

// The identity refused while the module answers the rest: a row, and the plain model's caption and ranges.
TEST_F(OneTemplate, AnIdentityNotReadIsLoggedAndTakesThePlainModel) {
  WithModule(addr::k3449v20, [](sim::SimModule& m, sim::CallModule&) {
    m.attach(std::make_unique<kiv::test::FailReadsAt>(qmr::reg::kInfoTypeHigh, 1));
  });
  COneTemplatePage* page = Make(0x3449, addr::k3449v20);
  ASSERT_NE(page, nullptr);
  ExpectCaptionAndRanges(page, "QMR-3449(8路模拟量采集)", 5, "0 ～ 20mA");
  EXPECT_EQ(LogCount(QStringLiteral("获取设备信息失败")), 1);
  EXPECT_EQ(LogModel(QStringLiteral("获取设备信息失败")), QStringLiteral("QMR-3449"));
  EXPECT_EQ(LogCount(QStringLiteral("获取安全通信时间失败")), 0) << "the other reads were answered";
  ClosePage(page);
}

// The value text of a held code: its precision by the model's format and the channel's range.
TEST_F(OneTemplate, ValuesShowInTheModelsFormat) {
  struct Case {
    const char* name;
    int address;
    uint32_t code;
    int channel;
    double raw;
    double value;  // about
    int decimals;
  };
  const Case cases[] = {
      {"QMR-3874-2 full code", addr::k3874_2, 0x38742, 0, 65535, 500.0, 1},
      {"QMR-3874-3 full code", addr::k3874_3, 0x38743, 0, 65535, 35.0, 2},
      {"QMR-3449 0~20mA", addr::k3449, 0x3449, 0, 2048, 10.0, 2},
      {"QMR-3449 4~20mA", addr::k3449, 0x3449, 1, 4095, 20.0, 2},
      {"QMR-3449 0~5V", addr::k3449, 0x3449, 2, 2048, 2.5, 3},
      {"QMR-3449-30 0~30V", addr::k3449_30, 0x36E8CD79, 3, 2048, 15.0, 3},
      {"QMR-3577 0~20mA at input 0", addr::k3577, 0x3577, 0, 2048, 10.0, 2},
      {"QMR-3977 4~20mA", addr::k3977, 0x3977, 1, 4095, 20.0, 3},
      {"QMR-38F5 last channel 1~5V", addr::k38F5, 0x38F5, 11, 4095, 5.0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HoldRaw(c.address, c.channel, c.raw);
    COneTemplatePage* page = Make(c.code, c.address);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(Start(page));
    ASSERT_TRUE(kiv::test::waitUntil([&] { return !ValueText(page, c.channel).isEmpty(); }));
    const QString text = ValueText(page, c.channel);
    EXPECT_EQ(text.size() - text.indexOf(QLatin1Char('.')) - 1, c.decimals) << text.toStdString();
    EXPECT_NEAR(text.toDouble(), c.value, c.value * 0.01) << text.toStdString();
    ClosePage(page);
  }
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
}

// The header at Start names the channels of the CSV columns; rows follow them.
TEST_F(OneTemplate, CsvColumnsAreTheChannelsOfTheHeader) {
  struct Case {
    const char* name;
    int address;
    uint32_t code;
    int switchedOff;  // a channel the user switches off first, or -1
    QStringList columns;
  };
  const Case cases[] = {
      {"QMR-3977", addr::k3977, 0x3977, -1, {"Time", "AI0(mA)", "AI1(mA)"}},
      {"QMR-38F5", addr::k38F5, 0x38F5, -1,
       {"Time", "AI0(V)", "AI1(V)", "AI2(V)", "AI3(mA)", "AI4(mA)", "AI5(V)", "AI6(V)", "AI7(V)", "AI8(mA)",
        "AI9(mA)", "AI10(V)", "AI11(V)"}},
      {"QMR-3874-2 AI2 off", addr::k3874_2, 0x38742, 2,
       {"Time", "AI0(mA)", "AI1(mA)", "AI3(mA)", "AI4(mA)", "AI5(mA)", "AI6(mA)", "AI7(mA)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    COneTemplatePage* page = Make(c.code, c.address);
    ASSERT_NE(page, nullptr);
    if (c.switchedOff >= 0) {
      ASSERT_TRUE(kiv::test::click(page->AIPanel(), CAIPanel::IDC_FIRST_CHECK + c.switchedOff));
    }
    ASSERT_TRUE(Start(page));
    const QString path = Record(page);
    ASSERT_TRUE(kiv::test::waitUntil([&] { return FileLines(path).size() >= 3; }));
    const QStringList lines = FileLines(path);
    EXPECT_EQ(Fields(lines[0]), c.columns);
    EXPECT_EQ(Fields(lines[2]).size(), c.columns.size()) << lines[2].toStdString();
    ClosePage(page);
  }
}

// On a module whose channels are always on, a box unticked after Stop leaves the channel out of
// the file; its value goes off the screen with it.
TEST_F(OneTemplate, AnAlwaysOnChannelUntickedAfterStopShowsNoValue) {
  COneTemplatePage* page = Make(0x3449, addr::k3449);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(Start(page));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return !ValueText(page, 1).isEmpty(); }));
  ASSERT_TRUE(kiv::test::click(page, Ids(page).stop));
  ASSERT_TRUE(kiv::isItemEnabled(page->AIPanel(), CAIPanel::IDC_FIRST_CHECK + 1));
  ASSERT_TRUE(kiv::test::click(page->AIPanel(), CAIPanel::IDC_FIRST_CHECK + 1));
  ASSERT_TRUE(Start(page));
  const QString path = Record(page);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return FileLines(path).size() >= 2 && ValueText(page, 1).isEmpty(); }));
  EXPECT_EQ(Fields(FileLines(path)[0]).size(), 8);  // the time and AI0, AI2..AI7
  EXPECT_FALSE(Fields(FileLines(path)[0]).contains(QStringLiteral("AI1(mA)")));
  EXPECT_FALSE(ValueText(page, 0).isEmpty());
  EXPECT_FALSE(ValueText(page, 2).isEmpty());
  ClosePage(page);
}

// A module that does not answer the enable read reports no channel: the header is the time alone.
TEST_F(OneTemplate, WithoutReportedChannelsTheHeaderIsTheTimeAlone) {
  SetSilent(addr::k3874_2, true);
  COneTemplatePage* page = Make(0x38742, addr::k3874_2);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(Start(page));
  const QString path = Record(page);
  EXPECT_EQ(FileLines(path), QStringList{PadCsvField(QStringLiteral("Time"))});
}

TEST_F(OneTemplate, ASwitchedOffChannelHidesItsCurveWhereTheModelSaysSo) {
  struct Case {
    const char* name;
    int address;
    uint32_t code;
    bool hides;
    bool alwaysOn;  // nothing written: the box chooses the curve only
  };
  const Case cases[] = {{"QMR-38F5", addr::k38F5, 0x38F5, true, true},
                        {"QMR-3874-2", addr::k3874_2, 0x38742, true, false},
                        {"QMR-3977", addr::k3977, 0x3977, false, true},
                        {"QMR-3449", addr::k3449, 0x3449, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    COneTemplatePage* page = Make(c.code, c.address);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->WaveForm()->IsShown(1));
    // After a Stop the user unticks AI1 in the panel (a module whose channels are always on keeps it).
    ASSERT_TRUE(Start(page));
    ASSERT_TRUE(WaitReadings(page, 1));
    ASSERT_TRUE(kiv::test::click(page, Ids(page).stop));
    ASSERT_TRUE(kiv::test::click(page->AIPanel(), CAIPanel::IDC_FIRST_CHECK + 1));
    EXPECT_EQ(Value(c.address, qmrmap::bAiEnable, 1), c.alwaysOn ? 1u : 0u);
    EXPECT_EQ(page->WaveForm()->IsShown(1), !c.hides);
    ASSERT_TRUE(kiv::test::click(page->AIPanel(), CAIPanel::IDC_FIRST_CHECK + 1));
    EXPECT_TRUE(page->WaveForm()->IsShown(1)) << "ticked again, the curve is back";
    kiv::sendMessage(page, WM_CHANNEL_SHOW, 0, 4000);  // no such channel: ignored
    ClosePage(page);
  }
}

TEST_F(OneTemplate, WithoutAPortThePageIsEmptyAndBoxedUnlessTheModelSaysNot) {
  for (const Module& m : kPages) {
    SCOPED_TRACE(m.code);
    m_boxes.clear();
    COneTemplatePage* page = MakeWithoutPort(m.code, m.address);
    ASSERT_NE(page, nullptr);
    const QStringList expected =
        m.code == 0x38F5 ? QStringList{} : QStringList{QStringLiteral("未找到设备信息，操作无效。")};
    EXPECT_EQ(m_boxes.messages(), expected);
    EXPECT_EQ(page->AIPanel(), nullptr);
    EXPECT_FALSE(kiv::test::click(page, page->ModelRow().ids.start));  // takes no input
    EXPECT_FALSE(page->IsRunning());
    page->DestroyWindow();
    delete page;
  }
}

TEST_F(OneTemplate, StartTakesTheIntervalEditAndKeepsTheLastOneForANonNumber) {
  COneTemplatePage* page = Make(0x3449, addr::k3449);
  ASSERT_NE(page, nullptr);
  struct Step {
    const char* text;  // null: as initialised
    int interval;
    bool box;
  };
  const Step steps[] = {{nullptr, 1000, false}, {"250", 250, false}, {"x1", 250, true}, {"0", 0, false}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.text ? s.text : "as initialised");
    m_boxes.clear();
    if (s.text) kiv::setItemText(page, Ids(page).interval, QString::fromUtf8(s.text));
    ASSERT_TRUE(kiv::test::click(page, Ids(page).start));
    EXPECT_EQ(page->ReadInterval(), s.interval);
    EXPECT_EQ(page->Reader()->interval(), s.interval);
    EXPECT_EQ(m_boxes.count(), s.box ? 1 : 0);
    ASSERT_TRUE(kiv::test::click(page, Ids(page).stop));
  }
}

// Stop does not wait; a Start right after it joins the worker still ending and runs one new one.
TEST_F(OneTemplate, StopThenStartAtOnceRunsOneWorkerAndCloseJoinsIt) {
  COneTemplatePage* page = Make(0x3577, addr::k3577);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(Start(page));
  ASSERT_TRUE(WaitReadings(page, 1));
  ASSERT_TRUE(kiv::test::click(page, Ids(page).stop));
  EXPECT_FALSE(page->IsRunning());
  EXPECT_TRUE(kiv::isItemEnabled(page, Ids(page).start));
  ASSERT_TRUE(kiv::test::click(page, Ids(page).start));
  EXPECT_TRUE(page->IsRunning());
  EXPECT_TRUE(page->Reader()->isRunning());
  EXPECT_FALSE(page->Reader()->isStopping());
  EXPECT_EQ(page->Reader()->starts(), 2);
  EXPECT_TRUE(WaitReadings(page, 2));

  const QString path = Record(page);
  ASSERT_TRUE(page->Recorder()->IsRecording());
  page->DestroyWindow();
  EXPECT_FALSE(page->Reader()->isRunning());
  EXPECT_FALSE(page->Recorder()->IsRecording());
  const int rows = int(FileLines(path).size());
  kiv::test::processEvents();
  EXPECT_EQ(FileLines(path).size(), rows);  // nothing arrives after the close
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
}

// The QMR-3874-2 shares its handlers with the QMR-3769-1: Stop waits for the reading in progress
// (a slow module keeps one under way), so nothing is shown or recorded after it.
TEST_F(OneTemplate, TheQMR38742sStopWaitsForTheReadingInProgress) {
  COneTemplatePage* page = Make(0x38742, addr::k3874_2);
  ASSERT_NE(page, nullptr);
  const QString path = Record(page);
  ASSERT_TRUE(Start(page, QStringLiteral("0")));
  ASSERT_TRUE(WaitReadings(page, 1));
  WithModule(addr::k3874_2, [](sim::SimModule& m, sim::CallModule&) { return m.faults.slowMs = 150; });
  ASSERT_TRUE(kiv::test::click(page, Ids(page).stop));
  EXPECT_FALSE(page->Reader()->isRunning());
  const int readings = page->Readings();
  const qsizetype rows = FileLines(path).size();
  kiv::test::processEvents();
  EXPECT_EQ(page->Readings(), readings);
  EXPECT_EQ(FileLines(path).size(), rows);
  WithModule(addr::k3874_2, [](sim::SimModule& m, sim::CallModule&) { return m.faults.slowMs = 0; });
  page->DestroyWindow();
}

// Silent while acquiring: the values are not read (not the last reading's), the run is one row
// with the model's text when it goes and one when it is back, and the worker reads on.
TEST_F(OneTemplate, AFailedReadingLogsTheModelsTextAndKeepsReading) {
  struct Case {
    int address;
    uint32_t code;
    const char* text;
  };
  const Case cases[] = {{addr::k38F5, 0x38F5, "获取模拟量输入值失败！"},
                        {addr::k3449, 0x3449, "数据读取失败!"},
                        {addr::k3977, 0x3977, "数据读取失败!"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    HoldRaw(c.address, 0, 2048);
    COneTemplatePage* page = Make(c.code, c.address);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(Start(page));
    ASSERT_TRUE(WaitReadings(page, 1));
    ASSERT_TRUE(kiv::test::waitUntil([&] { return !ValueText(page, 0).isEmpty(); }));
    const QString shown = ValueText(page, 0);
    ClearLog();
    SetSilent(c.address, true);
    EXPECT_TRUE(kiv::test::waitUntil([&] { return LogCount(QString::fromUtf8(c.text)) >= 1; }));
    EXPECT_TRUE(kiv::test::waitUntil([&] { return ValueText(page, 0).isEmpty(); }))
        << "not " << shown.toStdString() << " as if read";
    SentFrames();
    size_t unanswered = 0;  // a run of more than one failed reading
    ASSERT_TRUE(kiv::test::waitUntil([&] { return (unanswered += SentFrames().size()) >= 3; }));
    SetSilent(c.address, false);
    EXPECT_TRUE(WaitReadings(page, 1));  // the worker carried on
    EXPECT_TRUE(kiv::test::waitUntil([&] { return ValueText(page, 0) == shown; }));
    const QStringList rows = LogTexts();
    ASSERT_EQ(rows.size(), 2) << rows.join('|').toStdString();
    EXPECT_EQ(rows[0], QString::fromUtf8(c.text));
    EXPECT_TRUE(rows[1].startsWith(QStringLiteral("模块恢复正常应答（") + QString::fromUtf8(c.text) + QStringLiteral("，连续"))) << rows[1].toStdString();
    EXPECT_TRUE(page->IsRunning());
    ClosePage(page);
    ClearLog();
  }
}

TEST_F(OneTemplate, SafeTimeIsReadAndSetAsTheModelSays) {
  struct ReadCase {
    int address;
    uint32_t code;
    const char* shown;  // edit text when the module does not answer
    int logged;         // "获取安全通信时间失败"
  };
  // A time not read is no time: the edit stays empty and the failure is a row on every model.
  const ReadCase reads[] = {{addr::k3874_3, 0x38743, "", 1}, {addr::k3449, 0x3449, "", 1}};
  for (const ReadCase& c : reads) {
    SCOPED_TRACE(c.code);
    SetSilent(c.address, true);
    COneTemplatePage* page = Make(c.code, c.address);
    SetSilent(c.address, false);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(kiv::itemText(page, Ids(page).safeTime), QString::fromUtf8(c.shown));
    EXPECT_EQ(LogCount(QStringLiteral("获取安全通信时间失败")), c.logged);
    ClosePage(page);
    ClearLog();
  }

  struct SetCase {
    int address;
    uint32_t code;
    const char* text;
    uint32_t sent;
    QStringList log;
  };
  const SetCase sets[] = {
      {addr::k3874_2, 0x38742, "120", 120, {QStringLiteral("设置安全通信时间成功!")}},
      {addr::k3449, 0x3449, "75s", 75, {}},
      {addr::k3977, 0x3977, "abc", 999, {}},  // refused with the range box: not written as 0
  };
  for (const SetCase& c : sets) {
    SCOPED_TRACE(c.text);
    COneTemplatePage* page = Make(c.code, c.address);
    ASSERT_NE(page, nullptr);
    SetScalar(c.address, qmrmap::sSafeTime, 999);
    ClearLog();
    m_boxes.clear();
    kiv::setItemText(page, Ids(page).safeTime, QString::fromUtf8(c.text));
    ASSERT_TRUE(kiv::test::click(page, Ids(page).setSafeTime));
    EXPECT_EQ(Scalar(c.address, qmrmap::sSafeTime), c.sent);
    EXPECT_EQ(m_boxes.count(), c.sent == 999 ? 1 : 0);
    EXPECT_EQ(LogTexts(), c.log);
    ClosePage(page);
  }
}

// Hidden, the page keeps reading and recording but does not redraw; shown again it shows at once.
TEST_F(OneTemplate, AHiddenPageReadsOnAndShowsTheLastReadingWhenShownAgain) {
  COneTemplatePage* page = Make(0x3577, addr::k3577);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(Start(page));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return page->Displays() >= 1; }));
  page->hide();
  kiv::test::processEvents();  // a reading shown before the hide
  ASSERT_TRUE(WaitReadings(page, 1));
  const int displays = page->Displays();
  ASSERT_TRUE(WaitReadings(page, 3));
  EXPECT_EQ(page->Displays(), displays);
  page->show();
  EXPECT_EQ(page->Displays(), displays + 1);
}

}  // namespace

// A switch to raw codes (or another format) leaves no text of the old format in the value edit: it
// is empty until the next reading, which shows the code.
TEST_F(OneTemplate, ADisplayFormatChangeLeavesNoValueOfTheOldFormat) {
  COneTemplatePage* page = Make(0x3977, addr::k3977);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(Start(page));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return !ValueText(page, 0).isEmpty() && !ValueText(page, 1).isEmpty(); }));
  ASSERT_TRUE(kiv::test::click(page, Ids(page).stop));
  const QString other = ValueText(page, 1);
  ASSERT_TRUE(other.contains(QLatin1Char('.'))) << other.toStdString();
  SChannelFormat raw{.nFormat = kiv::analog::kShowRaw, .nChannel = 0, .strUnit = QString(), .dMax = 0, .dMin = 0};
  kiv::sendMessage(page->AIPanel(), WM_FORMAT_CHANGED, reinterpret_cast<WPARAM>(&raw), 0);
  EXPECT_EQ(ValueText(page, 0), QString());
  EXPECT_EQ(ValueText(page, 1), other) << "the other channel keeps its value";
  ASSERT_TRUE(Start(page));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return !ValueText(page, 0).isEmpty(); }));
  EXPECT_FALSE(ValueText(page, 0).contains(QLatin1Char('.'))) << "a code";
  ASSERT_TRUE(kiv::test::click(page, Ids(page).stop));
  ASSERT_TRUE(kiv::test::click(page->AIPanel(), CAIPanel::IDC_RESTORE));
  EXPECT_EQ(ValueText(page, 0), QString()) << "back to engineering units: no code left";
  EXPECT_EQ(ValueText(page, 1), other);
  ClosePage(page);
}

// Opened on a silent module: the Start after it answers asks again for the safe time the start
// pass could not read, on every model of the template.
TEST_F(OneTemplate, TheNextStartAsksAgainForTheSafeTimeAFailedStartCouldNotRead) {
  for (const Module& m : kPages) {
    SCOPED_TRACE(m.code);
    SetSilent(m.address, true);
    COneTemplatePage* page = Make(m.code, m.address);
    ASSERT_NE(page, nullptr);
    if (!page->ModelRow().safeTime) {
      ClosePage(page);
      continue;
    }
    EXPECT_EQ(kiv::itemText(page, Ids(page).safeTime), QString());
    SetSilent(m.address, false);
    ASSERT_TRUE(Start(page));
    EXPECT_TRUE(kiv::test::waitUntil([&] { return !kiv::itemText(page, Ids(page).safeTime).isEmpty(); }));
    ASSERT_TRUE(kiv::test::click(page, Ids(page).stop));
    ClosePage(page);
  }
}
