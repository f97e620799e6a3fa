// The averaging-meter, thermocouple and one-channel input pages on the simulator: what each model
// shows, history and average, burnout, ambient temperature and calibration, the failure texts and
// the worker's life across Stop and Start.
#include "tests/pages/analog_in_2/AveragingAIFixture.h"

#include "protocol/CallMap.h"
#include "protocol/SystemRegisters.h"

#include "dialogs/analog/CDialogAIAMM.h"
#include "tests/support/FailWritesAt.h"

#include <QComboBox>

#include <set>

using namespace avgtest;

namespace {

using PageCase = onetest::CaptionCase;
const PageCase kPageCases[] = {
    {addr::k3362N, 0x2362, "QMR-3362N(8路模拟量采集)", "QMR-3362N", 14, "-10 ～ 10V"},
    {addr::k3104N, 0x2104, "QMR-3104N(16路模拟量输入)", "QMR-3104N", 14, "-150 ～ +150mV"},
    {addr::k3481, 0x3481, "QMR-3481  (8路模拟量采集)", "QMR-3481", 11, "K型(-40～1300℃)"},
    {addr::k3721N, 0x2721, "QMR-3721N(8路热电偶模拟量输入)", "QMR-3721N", 8, "-50～+50mV"},
    {addr::k3341, 0x3341, "QMR-3341  (4路模拟量采集)", "QMR-3341", 8, "K型(-40～1300℃)"},
    {addr::k3575HC, 0x3575, "QMR-3575HC（1路模拟量采集）", "QMR-3575HC", 3, "0 ～ 20mA"},
    {addr::k3575HV, 0x3575, "QMR-3575HV（1路模拟量采集）", "QMR-3575HV", 2, "-20 ～ 20mV"},
};

TEST_F(AveragingAI, EveryModelOpensWithItsCaptionAndRangesAndShowsItsReadings) {
  for (const PageCase& c : kPageCases) {
    SCOPED_TRACE(c.model);
    CAveragingAIPage* page = MakeAvg(c.code, c.address);
    ASSERT_NE(page, nullptr);
    ExpectCaptionAndRanges(page, c.caption, c.ranges, c.firstRange);
    ASSERT_TRUE(Start(page));
    const int shown = page->Displays();
    EXPECT_TRUE(kiv::test::waitUntil([&] { return page->Displays() > shown; }));
    EXPECT_FALSE(ValueText(page, 0).isEmpty());
    ASSERT_TRUE(kiv::test::click(page, Ids(page).stop));
    ExpectSafeTimeFailureLogged(page, c.address, c.model);
    ClosePage(page);
  }
}


// The start pass reads in the module's order before the AI panel's own reads; a module that does
// not answer leaves the pass's failure texts in the log, and the page opens all the same.
TEST_F(AveragingAI, TheStartPassReadsInTheModelsOrderAndLogsWhatFailed) {
  const int rate = qmrmap::scalarAddr(qmrmap::sSampleRate), safeTime = qmrmap::scalarAddr(qmrmap::sSafeTime);
  const int identity = qmr::reg::kInfoTypeHigh, mode = qmr::reg::kCommMode;
  const int range0 = qmrmap::blockAddr(qmrmap::bAiRange, 0);
  struct Case {
    int address;
    uint32_t code;
    std::vector<int> registers;  // first register of each start request, in order
    QStringList silentLog;
  };
  const Case cases[] = {
      {addr::k3575HV, 0x3575, {rate, identity, mode, safeTime, mode}, {QStringLiteral("读取采样速率失败!")}},
      {addr::k3341, 0x3341, {identity, range0, safeTime}, {QStringLiteral("量程读取失败!")}},
      {addr::k3481, 0x3481, {identity, safeTime}, {}},
      {addr::k3362N, 0x2362, {safeTime}, {}},
  };
  const std::set<int> watched = {rate, safeTime, identity, mode, range0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    SentFrames();
    CAveragingAIPage* page = MakeAvg(c.code, c.address);
    ASSERT_NE(page, nullptr);
    std::vector<int> registers;  // the watched ones, the library's own map reads left out
    for (const QByteArray& f : SentFrames()) {
      const int reg = f.size() >= 4 ? uint8_t(f[2]) << 8 | uint8_t(f[3]) : -1;
      if (watched.count(reg) && registers.size() < c.registers.size()) registers.push_back(reg);
    }
    EXPECT_EQ(registers, c.registers);
    ClosePage(page);
    ClearLog();

    SetSilent(c.address, true);
    page = MakeAvg(c.code, c.address);
    SetSilent(c.address, false);
    ASSERT_NE(page, nullptr);
    EXPECT_NE(page->AIPanel(), nullptr);
    EXPECT_EQ(LogTexts().mid(0, int(c.silentLog.size())), c.silentLog);
    if (c.silentLog.isEmpty()) {
      EXPECT_FALSE(LogTexts().contains(QStringLiteral("量程读取失败!")));
    }
    EXPECT_TRUE(kiv::isItemEnabled(page, Ids(page).start));
    ClosePage(page);
    ClearLog();
  }
}

// The QMR-3575H's rows name the variant its identity reported, also the start pass's failure
// rows; the identity and interface-mode reads that fail are rows too (the identity also on the
// QMR-3481 and QMR-3341).
TEST_F(AveragingAI, The3575HStartRowsNameTheVariantAndEveryFailedReadIsARow) {
  const int safeTime = qmrmap::scalarAddr(qmrmap::sSafeTime), rate = qmrmap::scalarAddr(qmrmap::sSampleRate);
  const struct {
    int address;
    const char* model;
  } cases[] = {{addr::k3575HC, "QMR-3575HC"}, {addr::k3575HV, "QMR-3575HV"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    for (int refused : {safeTime, rate}) {
      WithModule(c.address, [&](sim::SimModule& m, sim::CallModule&) {
        m.faults.refuseFunction = 3;
        return m.faults.refuseRegister = refused;
      });
      CAveragingAIPage* page = MakeAvg(0x3575, c.address);
      ASSERT_NE(page, nullptr);
      const QString row = refused == safeTime ? QStringLiteral("获取安全通信时间失败") : QStringLiteral("读取采样速率失败!");
      EXPECT_EQ(LogModel(row), QString::fromUtf8(c.model));
      ClosePage(page);
      ClearLog();
    }
    WithModule(c.address, [](sim::SimModule& m, sim::CallModule&) { return m.faults.refuseFunction = 0; });
  }
  const struct {
    int address;
    uint32_t code;
    int refused;
    const char* row;
  } refusals[] = {{addr::k3575HV, 0x3575, qmr::reg::kInfoTypeHigh, "获取设备信息失败"},
                  {addr::k3575HV, 0x3575, qmr::reg::kCommMode, "读取通讯模式失败"},
                  {addr::k3481, 0x3481, qmr::reg::kInfoTypeHigh, "获取设备信息失败"},
                  {addr::k3341, 0x3341, qmr::reg::kInfoTypeHigh, "获取设备信息失败"}};
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.row);
    WithModule(r.address, [&](sim::SimModule& m, sim::CallModule&) {
      m.faults.refuseFunction = 3;
      return m.faults.refuseRegister = r.refused;
    });
    CAveragingAIPage* page = MakeAvg(r.code, r.address);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(LogCount(QString::fromUtf8(r.row)), 1);
    ClosePage(page);
    ClearLog();
    WithModule(r.address, [](sim::SimModule& m, sim::CallModule&) { return m.faults.refuseFunction = 0; });
  }
}

QString HistoryMaxText(CAveragingAIPage* page, int ch) {
  return kiv::itemText(page->AIPanel(), CDialogAIAMM::IDC_FIRST_HIS_MAX + ch);
}
QString HistoryMinText(CAveragingAIPage* page, int ch) {
  return kiv::itemText(page->AIPanel(), CDialogAIAMM::IDC_FIRST_HIS_MIN + ch);
}
QString AverageText(CAveragingAIPage* page) { return kiv::itemText(page->AIPanel(), CDialogAIAMM::IDC_AVERAGE); }

bool WaitHistory(CAveragingAIPage* page) {
  const int target = page->HistoryShows() + 1;
  return kiv::test::waitUntil([&] { return page->HistoryShows() >= target; });
}

// The average shows while every channel has the same range and display type; a range of its own
// on one channel empties it.
TEST_F(AveragingAI, TheMeterShowsHistoryAndAnAverageOnlyWhileAllChannelsAgree) {
  CAveragingAIPage* page = MakeAvg(0x2362, addr::k3362N);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(Start(page));
  ASSERT_TRUE(WaitHistory(page));
  for (int ch : {0, 7}) {
    EXPECT_FALSE(HistoryMaxText(page, ch).isEmpty()) << ch;
    EXPECT_FALSE(HistoryMinText(page, ch).isEmpty()) << ch;
  }
  EXPECT_FALSE(AverageText(page).isEmpty());
  ASSERT_TRUE(kiv::test::click(page, Ids(page).stop));
  ASSERT_TRUE(kiv::test::choose(page->AIPanel(), CAIPanel::IDC_FIRST_RANGE + 1, 0));  // ranges: only while idle
  ASSERT_TRUE(Start(page));
  ASSERT_TRUE(WaitHistory(page));
  EXPECT_EQ(AverageText(page), QString());
  EXPECT_FALSE(HistoryMaxText(page, 1).isEmpty());
  ASSERT_TRUE(kiv::test::click(page, Ids(page).stop));
}

// History maxima that the module does not give are not shown, and logged; the minima and values
// still are.
TEST_F(AveragingAI, TheMeterShowsAHistoryOnlyAfterItsGoodRead) {
  Attach<FailReadsAt>(addr::k3362N, qmrmap::blockAddr(qmrmap::bAiHistMax, 0), qmrmap::kBlockStride);
  CAveragingAIPage* page = MakeAvg(0x2362, addr::k3362N);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(Start(page));
  ASSERT_TRUE(WaitHistory(page));
  ASSERT_TRUE(WaitHistory(page));
  EXPECT_FALSE(ValueText(page, 0).isEmpty());
  EXPECT_FALSE(HistoryMinText(page, 0).isEmpty());
  EXPECT_EQ(HistoryMaxText(page, 0), QString());
  ASSERT_TRUE(kiv::test::click(page, Ids(page).stop));
  const QString failed = QStringLiteral("历史最大值读取失败!");
  ASSERT_FALSE(LogTexts().isEmpty());
  EXPECT_EQ(LogTexts()[0], failed);
  EXPECT_EQ(LogTexts().filter(failed), LogTexts()) << "the run of failed reads, nothing else";
}

// History values shown before: a failed history read (or a module that falls silent) empties them,
// not the last texts; the next good read shows them again.
TEST_F(AveragingAI, AFailedHistoryReadShowsItNotReadUntilTheNextGoodOne) {
  CAveragingAIPage* page = MakeAvg(0x2362, addr::k3362N);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(Start(page));
  ASSERT_TRUE(WaitHistory(page));
  ASSERT_FALSE(HistoryMaxText(page, 0).isEmpty());
  Attach<FailReadsAt>(addr::k3362N, qmrmap::blockAddr(qmrmap::bAiHistMax, 0), qmrmap::kBlockStride);
  EXPECT_TRUE(kiv::test::waitUntil([&] { return HistoryMaxText(page, 0).isEmpty(); })) << "not the last text";
  EXPECT_FALSE(HistoryMinText(page, 0).isEmpty()) << "its own read answered";
  Attach<FailReadsAt>(addr::k3362N, qmrmap::blockAddr(qmrmap::bAiHistMax, 0), 0);
  EXPECT_TRUE(kiv::test::waitUntil([&] { return !HistoryMaxText(page, 0).isEmpty(); })) << "back";
  SetSilent(addr::k3362N, true);
  EXPECT_TRUE(kiv::test::waitUntil([&] { return HistoryMinText(page, 0).isEmpty() && HistoryMaxText(page, 0).isEmpty(); }))
      << "a failed reading";
  SetSilent(addr::k3362N, false);
  EXPECT_TRUE(kiv::test::waitUntil([&] { return !HistoryMinText(page, 0).isEmpty(); })) << "back";
  ASSERT_TRUE(kiv::test::click(page, Ids(page).stop));
}

// The history and average reads are requests of their own: while the code read is refused they
// still show what they read, and the values show none.
TEST_F(AveragingAI, ARefusedCodeReadLeavesTheValuesNotReadAndTheHistoryAsRead) {
  CAveragingAIPage* page = MakeAvg(0x2362, addr::k3362N);
  ASSERT_NE(page, nullptr);
  Attach<FailReadsAt>(addr::k3362N, qmrmap::blockAddr(qmrmap::bAiValue, 0), qmrmap::kBlockStride);
  ASSERT_TRUE(Start(page));
  EXPECT_TRUE(kiv::test::waitUntil([&] { return !HistoryMaxText(page, 0).isEmpty(); })) << "its own read answered";
  EXPECT_EQ(ValueText(page, 0), QString());
  EXPECT_FALSE(HistoryMinText(page, 7).isEmpty());
  EXPECT_FALSE(AverageText(page).isEmpty());
  EXPECT_EQ(page->Readings(), 0) << "nothing drawn or recorded";
  ASSERT_TRUE(kiv::test::click(page, Ids(page).stop));
  EXPECT_GT(LogCount(QStringLiteral("数据读取失败!")), 0);
}

// A module that stops answering: each meter logs each failed call of the first failed cycle, the
// run of equal ones is one row more when the module is back.
TEST_F(AveragingAI, AFailedReadIsLoggedOncePerRunAndAgainWhenTheModuleIsBack) {
  const QStringList eight = {QStringLiteral("数据读取失败!"), QStringLiteral("历史最大值读取失败!"),
                             QStringLiteral("历史最小值读取失败!"), QStringLiteral("平均值读取失败!")};
  const QStringList sixteen = {QStringLiteral("AI读取失败")};
  for (const auto& [address, code, first] :
       {std::tuple{addr::k3104N, 0x2104u, &sixteen}, std::tuple{addr::k3362N, 0x2362u, &eight}}) {
    SCOPED_TRACE(code);
    CAveragingAIPage* page = MakeAvg(code, address);
    ASSERT_NE(page, nullptr);
    SetSilent(address, true);
    ASSERT_TRUE(Start(page, QStringLiteral("0")));
    EXPECT_TRUE(kiv::test::waitUntil([&] { return LogTexts().size() >= first->size(); }));
    EXPECT_EQ(LogTexts().mid(0, first->size()), *first);
    SetSilent(address, false);
    EXPECT_TRUE(kiv::test::waitUntil([&] { return page->Readings() > 0; }));
    // The return is a row (the first read after the silence may fail once more, a run of its own).
    const QStringList rows = LogTexts();
    EXPECT_LE(rows.size(), 2 * first->size() + 1) << "not a row a cycle: " << rows.join('|').toStdString();
    EXPECT_TRUE(rows.last().startsWith(QStringLiteral("模块恢复正常应答"))) << rows.join('|').toStdString();
    ASSERT_TRUE(kiv::test::click(page, Ids(page).stop));
    ClearLog();
    ClosePage(page);
  }
}

// Stop joins the reading in progress before it unlocks: a Start right after it runs one worker.
TEST_F(AveragingAI, StopJoinsTheWorkerSoStopThenStartNeverOverlapsTwo) {
  for (const PageCase& c : kPageCases) {
    SCOPED_TRACE(c.model);
    CAveragingAIPage* page = MakeAvg(c.code, c.address);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(Start(page, QStringLiteral("0")));
    ASSERT_TRUE(WaitReadings(page, 1));
    ASSERT_TRUE(kiv::test::click(page, Ids(page).stop));
    EXPECT_FALSE(page->Reader()->isRunning());
    EXPECT_TRUE(kiv::isItemEnabled(page, Ids(page).start));
    ASSERT_TRUE(kiv::test::click(page, Ids(page).start));
    EXPECT_EQ(page->Reader()->starts(), 2);
    EXPECT_TRUE(page->Reader()->isRunning());
    ASSERT_TRUE(WaitReadings(page, 1));
    ClosePage(page);
  }
}

TEST_F(AveragingAI, TheSixteenChannelHeaderNamesUnitAndRange) {
  CAveragingAIPage* page = MakeAvg(0x2104, addr::k3104N);
  ASSERT_NE(page, nullptr);
  const QString path = Record(page);
  ASSERT_TRUE(Start(page));
  ASSERT_TRUE(WaitReadings(page, 1));
  ASSERT_TRUE(kiv::test::click(page, Ids(page).stop));
  ClosePage(page);
  const QStringList lines = FileLines(path);
  ASSERT_GE(lines.size(), 2);
  const QStringList header = Fields(lines[0]);
  ASSERT_EQ(header.size(), 17);
  EXPECT_EQ(header[1], QStringLiteral("AI0(V)(0 ～ 10V)"));
  EXPECT_EQ(Fields(lines[1]).size(), 17);
}

// Without its port a page has no panels; its buttons do nothing (no call, no log, no crash).
TEST_F(AveragingAI, WithoutAPortThePageIsEmptyAndItsButtonsDoNothing) {
  for (const PageCase& c : kPageCases) {
    SCOPED_TRACE(c.model);
    m_boxes.clear();
    auto* page = static_cast<CAveragingAIPage*>(MakeWithoutPort(c.code, c.address));
    ASSERT_NE(page, nullptr);
    const QStringList expected =
        c.code == 0x2104 ? QStringList{} : QStringList{QStringLiteral("未找到设备信息，操作无效。")};
    EXPECT_EQ(m_boxes.messages(), expected);
    EXPECT_EQ(page->AIPanel(), nullptr);
    const auto& t = page->AveragingRow().temperature;
    for (int id : {Ids(page).start, t.readAmbient, t.calibrate}) if (id) kiv::test::click(page, id);
    for (int id : {2021, 2022}) if (kiv::item(page, id)) kiv::test::choose(page, id, 1);
    EXPECT_FALSE(page->IsRunning());
    EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
    page->DestroyWindow();
    delete page;
  }
}

}  // namespace
