// The sixteen-in, sixteen-out list-tab page: the parameter pass (order, failures, records), the CSV
// headers and rows, the poll's calls by mode, the DO list's redraw when a pulse train ends, the
// safe-communication setting and the parameter tables.
#include "dialogs/digital/CDIListDlg.h"
#include "dialogs/digital/CDIParamSetListDlg.h"
#include "dialogs/digital/CDOListDlg.h"
#include "dialogs/digital/CDOParamSetListDlg.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "pages/later_series/CQMR3549A.h"
#include "platform/CodePage.h"
#include "platform/StatePicture.h"
#include "tests/pages/later_series/LaterSeriesFixture.h"
#include "tests/support/Drive.h"
#include "tests/support/FailWritesAt.h"
#include "tests/support/RecorderFile.h"

#include <QApplication>
#include <QDialog>
#include <QTabWidget>
#include <QTimer>

#include <memory>

using namespace later;
using namespace qmrmap;
using P = CQMR3549A;

namespace {

constexpr uint32_t kCode3549A = 0xC8CF279F, kCode3549C = 0xC8CF27C1;
constexpr int kAddress = 50, kAddressC = 51, kFailing = 52;  // kFailing..: one failing read each
constexpr int kAutoRead = 1398, kTabs = 2540, kSafeTime = 1283, kSetSafe = 1351, kSafeMode = 2449, kCaption = 1463;
constexpr int kDOIcon = 57349, kDOPulseCount = 1354;

// The pass's reads, in order.
const int kPassBlocks[] = {bDoState,   bDoMode,      bDoDelayLH, bDoDelayHL, bDoWidthLow, bDoWidthHigh, bDoPulseCount,
                           bDoPulseAdd, bDiMode,     bDiState,   bDiReverse, bDiCountInit, bDiCount,    bDiOverflow,
                           bDiLatch,   bDiCount,     bDoPowerOn, bDoSafe,    bDiFilter,   bDiWidthLow,  bDiWidthHigh};

struct FailingRead {
  int block;
  std::vector<const char*> texts;  // logged in the pass
};
const FailingRead kFailingReads[] = {
    {bDoState, {"获取DO输出状态失败!"}},
    {bDiMode, {"获取DI工作模式失败！"}},
    {bDiCount, {"获取计数值失败!", "获取频率失败!"}},
    {bDiWidthHigh, {"获取高电平宽度失败!"}},
};

class ListTabPage : public LaterSeries {
 protected:
  ListTabPage() {
    m_modules.push_back({kAddress, kCode3549A, nullptr, ""});
    m_modules.push_back({kAddressC, kCode3549C, nullptr, ""});
    for (size_t i = 0; i < std::size(kFailingReads); ++i)
      m_modules.push_back({kFailing + int(i), kCode3549A, nullptr, ""});
  }
  P* Open(int address = kAddress, uint32_t code = kCode3549A) {
    P* p = MakePage<P>(code, address);
    EXPECT_TRUE(p && kiv::test::waitUntil([&] { return p->ParamsRead(); }));
    return p;
  }
  // The blocks of the named calls sent since the last call, a call split in frames counted once.
  std::vector<int> SentBlocks() {
    std::vector<int> blocks;
    for (const Frame& f : Frames()) {
      if (f.reg < kBlockBase || f.reg >= blockAddr(kBlockCount, 0)) continue;
      const int b = (f.reg - kBlockBase) / kBlockStride;
      if (blocks.empty() || blocks.back() != b || f.reg % kBlockStride == kBlockBase % kBlockStride) blocks.push_back(b);
    }
    return blocks;
  }
  // The data lines of a kind's file, once there are at least n.
  QStringList WaitForRows(P* p, int kind, int n) {
    QStringList rows;
    kiv::test::waitUntil([&] {
      rows = kiv::test::RecordedLines(p->Recorder()->GetPath(kind));
      rows.removeIf([](const QString& l) { return l.startsWith(QStringLiteral("Time")); });
      return int(rows.size()) >= n;
    });
    return rows;
  }
  kiv::test::TempDir m_dir;
};

// The pass reads the settings in their order, brackets itself in the log, and fills the records;
// the model's row gives the caption and the note.
TEST_F(ListTabPage, TheParameterPassReadsInOrderAndFillsTheRecords) {
  SetValue(kAddress, bDoMode, 3, 2);
  SetValue(kAddress, bDoDelayHL, 3, 1500);
  SetValue(kAddress, bDoSafe, 9, 1);
  SetValue(kAddress, bDiMode, 5, 1);
  SetValue(kAddress, bDiCountInit, 5, 100);
  SetValue(kAddress, bDiWidthLow, 15, 7);
  SetScalar(kAddress, sSafeTime, 80);
  SetScalar(kAddress, sSafeMode, 1);
  Frames();
  P* p = Open();
  ASSERT_NE(p, nullptr);
  std::vector<int> blocks = SentBlocks();
  ASSERT_GE(blocks.size(), std::size(kPassBlocks));
  blocks.resize(std::size(kPassBlocks));  // the poll's reads follow
  EXPECT_EQ(blocks, std::vector<int>(std::begin(kPassBlocks), std::end(kPassBlocks)));
  EXPECT_EQ(LogTexts(), (QStringList{QStringLiteral("读取界面参数......"), QStringLiteral("停止读取界面参数......")}));
  EXPECT_EQ(p->DORecord(3).nMode, 2);
  EXPECT_EQ(p->DORecord(3).nHighToLowDelay, 1500);
  EXPECT_EQ(p->DORecord(9).nSafeValue, 1);
  EXPECT_EQ(p->DIRecord(5).nMode, 1);
  EXPECT_EQ(p->DIRecord(5).dwCntInit, 100u);
  EXPECT_EQ(p->DIRecord(15).nLowWidth, 7);
  EXPECT_EQ(kiv::itemText(p, kSafeTime), "80");
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(p, kSafeMode)), 1);
  EXPECT_EQ(kiv::itemText(p, kCaption), QStringLiteral("QMR-3549A(16路DO输出,16路DI输入)"));
  P* c = Open(kAddressC, kCode3549C);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(kiv::itemText(c, kCaption), QStringLiteral("QMR-3549C(16路DO输出,16路DI输入)"));
}

// A read that fails is logged with its text and the pass goes on to its end; the records of the
// other reads are filled.
TEST_F(ListTabPage, AFailedReadIsLoggedAndTheRestGoOn) {
  for (size_t i = 0; i < std::size(kFailingReads); ++i) {
    const FailingRead& c = kFailingReads[i];
    const int address = kFailing + int(i);
    SCOPED_TRACE(c.texts.front());
    SetValue(address, bDiWidthLow, 2, 9);
    SetValue(address, bDoState, 4, 1);
    WithModule(address, [&](sim::SimModule& m, sim::CallModule&) {
      m.attach(std::make_unique<kiv::test::FailReadsAt>(blockAddr(c.block, 0), kBlockStride));
      return 0;
    });
    ClearLog();
    P* p = Open(address);
    ASSERT_NE(p, nullptr);
    QStringList expected{QStringLiteral("读取界面参数......")};
    for (const char* t : c.texts) expected << QString::fromUtf8(t);
    expected << QStringLiteral("停止读取界面参数......");
    const QStringList pass = LogTexts();  // the poll's rows may follow
    ASSERT_GE(pass.size(), expected.size());
    EXPECT_EQ(pass.mid(0, expected.size()), expected);
    EXPECT_EQ(p->DIRecord(2).nLowWidth, 9);
    EXPECT_EQ(p->DORecord(4).nState, c.block == bDoState ? -1 : 1) << "a failed read leaves it never read";
    ClosePage(p);
  }
}

// A pass the module did not answer is made again once a poll is answered: the modes it holds
// reach the records (not the mode 0 of records never read).
TEST_F(ListTabPage, APassOnASilentModuleIsMadeAgainWhenItAnswers) {
  SetValue(kAddress, bDoMode, 6, 3);
  SetValue(kAddress, bDiMode, 2, 1);
  SetScalar(kAddress, sSafeMode, 1);
  SetSilent(kAddress, true);
  P* p = Open();
  ASSERT_NE(p, nullptr);
  EXPECT_GE(LogCount(QStringLiteral("获取DO输出模式失败!")), 1);
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(p, kSafeMode)), -1) << "no safe mode never read";
  SetSilent(kAddress, false);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return p->DORecord(6).nMode == 3 && p->DIRecord(2).nMode == 1; }));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return kiv::comboSelection(kiv::comboItem(p, kSafeMode)) == 1; }));
  EXPECT_EQ(LogCount(QStringLiteral("停止读取界面参数......")), 2);
}

// Opened on a silent module the DO and DI rows show no mode and the unknown pictures; a click on an
// output never read reads it first and writes nothing when that read fails. Once the module answers
// the rows show its modes and states, and a click writes the opposite of the state read.
TEST_F(ListTabPage, RowsOfASilentModuleShowNothingUntilItAnswers) {
  constexpr int kDIState = 2534, kMode = 2596;
  for (const auto& [address, code] : {std::pair{kAddress, kCode3549A}, std::pair{kAddressC, kCode3549C}}) {
    SCOPED_TRACE(address);
    SetValue(address, bDoMode, 6, 3);
    SetValue(address, bDoState, 1, 1);
    SetValue(address, bDiMode, 2, 1);
    SetSilent(address, true);
    ClearLog();
    P* p = Open(address, code);
    ASSERT_NE(p, nullptr);
    for (int ch : {0, 1, 6}) {
      EXPECT_EQ(kiv::itemText(p->DOList()->Row(ch), kMode), QString()) << ch;
      EXPECT_EQ(kiv::itemAs<kiv::StatePicture>(p->DOList()->Row(ch), kDOIcon)->state(), kiv::PictureState::Unknown);
      EXPECT_EQ(kiv::itemText(p->DIList()->Row(ch), kMode), QString()) << ch;
      EXPECT_EQ(kiv::itemAs<kiv::StatePicture>(p->DIList()->Row(ch), kDIState)->state(), kiv::PictureState::Unknown);
    }
    const int failures = LogCount(QStringLiteral("获取DO输出状态失败!"));  // (the poll logs it too)
    Written();
    ASSERT_TRUE(kiv::test::click(p->DOList()->Row(1), kDOIcon));
    EXPECT_TRUE(Written().empty());
    EXPECT_GT(LogCount(QStringLiteral("获取DO输出状态失败!")), failures);
    EXPECT_EQ(p->DORecord(1).nState, -1);

    SetSilent(address, false);
    ASSERT_TRUE(kiv::test::waitUntil([&] { return p->DORecord(6).nMode == 3 && p->DORecord(1).nState == 1; }));
    ASSERT_TRUE(kiv::test::waitUntil([&] {
      return kiv::itemText(p->DOList()->Row(6), kMode) == QStringLiteral("脉冲输出") &&
             kiv::itemAs<kiv::StatePicture>(p->DOList()->Row(1), kDOIcon)->state() == kiv::PictureState::On;
    }));
    EXPECT_EQ(kiv::itemText(p->DOList()->Row(0), kMode), QStringLiteral("立即输出"));
    EXPECT_EQ(kiv::itemText(p->DIList()->Row(2), kMode), QStringLiteral("计数器"));
    ASSERT_TRUE(kiv::test::click(p->DOList()->Row(1), kDOIcon));
    EXPECT_EQ(Value(address, bDoState, 1), 0u);
    ClosePage(p);
  }
}

// The headers carry each channel's mode in brackets (none for a mode without a text); a DI
// channel in such a mode still has its (empty) field, so every line is as wide as the header.
TEST_F(ListTabPage, HeadersAndRowsMatchTheModes) {
  const int32_t diModes[] = {0, 1, 4, 2, 9};
  for (int ch = 0; ch < 5; ++ch) SetValue(kAddress, bDiMode, ch, uint32_t(diModes[ch]));
  SetValue(kAddress, bDiCount, 1, 1234);
  SetValue(kAddress, bDiCount, 2, 500);  // 50.0 Hz
  SetValue(kAddress, bDiState, 3, 1);
  SetValue(kAddress, bDoMode, 0, 3);
  SetValue(kAddress, bDoMode, 1, 5);
  SetValue(kAddress, bDoState, 2, 1);
  P* p = Open();
  ASSERT_NE(p, nullptr);
  kiv::test::RecordTo(p->Recorder(), m_boxes, m_dir.file(QStringLiteral("dio.csv")));
  const QStringList diRows = WaitForRows(p, P::kDIKind, 1);
  const QStringList doRows = WaitForRows(p, P::kDOKind, 1);
  ASSERT_FALSE(diRows.isEmpty());
  ASSERT_FALSE(doRows.isEmpty());
  const QStringList di = kiv::test::RecordedLines(p->Recorder()->GetPath(P::kDIKind));
  const QStringList dout = kiv::test::RecordedLines(p->Recorder()->GetPath(P::kDOKind));
  const QStringList diHeader = di.front().split(QLatin1Char(','));
  EXPECT_EQ(diHeader[1].trimmed(), QStringLiteral("DI0(DI输入)"));
  EXPECT_EQ(diHeader[2].trimmed(), QStringLiteral("DI1(计数器)"));
  EXPECT_EQ(diHeader[3].trimmed(), QStringLiteral("DI2(频率)"));
  EXPECT_EQ(diHeader[4].trimmed(), QStringLiteral("DI3(低到高锁存)"));
  EXPECT_EQ(diHeader[5].trimmed(), QStringLiteral("DI4"));
  const QStringList doHeader = dout.front().split(QLatin1Char(','));
  EXPECT_EQ(doHeader[1].trimmed(), QStringLiteral("DO0(脉冲输出)"));
  EXPECT_EQ(doHeader[2].trimmed(), QStringLiteral("DO1"));
  EXPECT_EQ(doHeader[3].trimmed(), QStringLiteral("DO2(立即输出)"));
  for (const QString& line : {di.front(), diRows.front(), dout.front(), doRows.front()}) {
    EXPECT_EQ(kiv::codepage::toCp936(line).size(), 17 * 20) << line.toStdString();
    EXPECT_EQ(line.count(QLatin1Char(',')), 17);
  }
  const QStringList diFields = diRows.front().split(QLatin1Char(','));
  EXPECT_EQ(diFields[2].trimmed(), "1234");
  EXPECT_EQ(diFields[3].trimmed(), "500");
  EXPECT_EQ(diFields[4].trimmed(), "1");
  EXPECT_EQ(diFields[5].trimmed(), "");
  EXPECT_EQ(doRows.front().split(QLatin1Char(','))[3].trimmed(), "1");
}

// Two reads per poll without pulses, counters, latches or frequencies; each need adds its reads.
TEST_F(ListTabPage, ThePollReadsOnlyWhatTheModesNeed) {
  const struct {
    const char* name;
    int doMode, diMode;
    int calls;
  } cases[] = {{"states only", 0, 0, 2}, {"pulse", 3, 0, 4}, {"counter", 0, 1, 4},
               {"latch", 0, 3, 3},       {"frequency", 0, 4, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetValue(kAddress, bDoMode, 6, uint32_t(c.doMode));
    SetValue(kAddress, bDiMode, 11, uint32_t(c.diMode));
    P* p = Open();
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(kiv::test::click(p, kAutoRead));
    ASSERT_FALSE(p->IsPolling());
    Frames();
    const int from = p->Polls();
    ASSERT_TRUE(kiv::test::click(p, kAutoRead));
    ASSERT_TRUE(kiv::test::waitUntil([&] { return p->Polls() >= from + 3; }));
    ASSERT_TRUE(kiv::test::click(p, kAutoRead));
    const int polls = p->Polls() - from;
    const int frames = int(Frames().size());
    // A poll cut by the stop may have begun: no more than one cycle short.
    EXPECT_GE(frames, c.calls * polls);
    EXPECT_LT(frames, c.calls * (polls + 1));
    ClosePage(p);
  }
}

// With the DI tab in view the DO list is not redrawn by the poll, except once when a pulse train
// ends (its count read as 0 after it was running).
TEST_F(ListTabPage, AFinishedPulseRedrawsTheHiddenDOList) {
  SetValue(kAddress, bDoMode, 0, 3);
  SetValue(kAddress, bDoPulseCount, 0, 5);
  P* p = Open();
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(kiv::itemAs<QTabWidget>(p, kTabs)->currentIndex(), 0);
  ASSERT_EQ(p->DORecord(0).bPulseCountSet, 1);
  CDODlg* row0 = p->DOList()->Row(0);
  CDODlg* row1 = p->DOList()->Row(1);
  EXPECT_EQ(kiv::itemText(row0, kDOPulseCount), "5");
  const auto icon = [](CDODlg* row) { return kiv::itemAs<kiv::StatePicture>(row, kDOIcon)->state(); };
  SetValue(kAddress, bDoState, 1, 1);
  const int from = p->Polls();
  ASSERT_TRUE(kiv::test::waitUntil([&] { return p->Polls() >= from + 2 && p->DORecord(1).nState == 1; }));
  EXPECT_EQ(icon(row1), kiv::PictureState::Off);  // hidden: not redrawn
  SetValue(kAddress, bDoPulseCount, 0, 0);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return kiv::itemText(row0, kDOPulseCount) == "0"; }));
  EXPECT_EQ(icon(row1), kiv::PictureState::On);
  EXPECT_EQ(p->DORecord(0).bPulseCountSet, 0);
  // In view, the DO list follows every poll.
  kiv::itemAs<QTabWidget>(p, kTabs)->setCurrentIndex(1);
  SetValue(kAddress, bDoState, 1, 0);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return icon(row1) == kiv::PictureState::Off; }));
}

// The time is checked before anything is written; a time taken is followed by the mode chosen.
TEST_F(ListTabPage, TheSafeTimeIsCheckedAndTheModeFollowsIt) {
  P* p = Open();
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(kiv::test::click(p, kAutoRead));
  ASSERT_TRUE(kiv::test::choose(p, kSafeMode, 1));
  for (const char* text : {"70000", "abc"}) {
    SCOPED_TRACE(text);
    m_boxes.clear();
    ASSERT_TRUE(kiv::test::type(p, kSafeTime, QString::fromUtf8(text)));
    Frames();
    ASSERT_TRUE(kiv::test::click(p, kSetSafe));
    EXPECT_TRUE(Written().empty());
    EXPECT_EQ(m_boxes.messages(), QStringList{QStringLiteral("请输入0~65535范围内的整数")});
  }
  ASSERT_TRUE(kiv::test::type(p, kSafeTime, QStringLiteral("300")));
  ASSERT_TRUE(kiv::test::click(p, kSetSafe));
  EXPECT_EQ(Scalar(kAddress, sSafeTime), 300u);
  EXPECT_EQ(Scalar(kAddress, sSafeMode), 1u);
  EXPECT_TRUE(LogTexts().filter(QStringLiteral("失败")).isEmpty());
}

// A refused mode write puts the combo back on the mode the module holds, read again; none selected
// when that read fails too. The refusal and the failed read are log rows.
TEST_F(ListTabPage, ARefusedSafeModeGoesBackToTheModulesMode) {
  SetScalar(kAddress, sSafeMode, 1);
  P* p = Open();
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(kiv::test::click(p, kAutoRead));
  ASSERT_EQ(kiv::comboSelection(kiv::comboItem(p, kSafeMode)), 1);
  ASSERT_TRUE(kiv::test::type(p, kSafeTime, QStringLiteral("300")));
  WithModule(kAddress, [](sim::SimModule& m, sim::CallModule&) { m.faults.refuseWrites = true; });
  ASSERT_TRUE(kiv::test::choose(p, kSafeMode, 0));
  ASSERT_TRUE(kiv::test::click(p, kSetSafe));
  EXPECT_EQ(Scalar(kAddress, sSafeMode), 1u);
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(p, kSafeMode)), 1) << "not the refused 超时后复位";
  EXPECT_EQ(LogTexts().filter(QStringLiteral("设置安全通信模式失败")).size(), 1);
  WithModule(kAddress, [](sim::SimModule& m, sim::CallModule&) { m.faults.refuseWrites = false; });
  WithModule(kAddress, [](sim::SimModule& m, sim::CallModule&) { m.faults.exception = 4; });
  ASSERT_TRUE(kiv::test::choose(p, kSafeMode, 0));
  ASSERT_TRUE(kiv::test::click(p, kSetSafe));
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(p, kSafeMode)), -1) << "the mode could not be read again";
  EXPECT_EQ(LogTexts().filter(QStringLiteral("读取安全通信模式失败")).size(), 1);
  WithModule(kAddress, [](sim::SimModule& m, sim::CallModule&) { m.faults.exception = 0; });
}

// "参数配置" asked for while the pass still runs waits for its end, then opens the table of the
// tab in view.
TEST_F(ListTabPage, TheParameterTableWaitsForThePassAndFollowsTheTab) {
  SetSilent(kAddress, true);
  P* p = MakeStillReading<P>(kCode3549A, kAddress);
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(p->IsParamReadRunning());
  auto opened = std::make_shared<std::vector<std::pair<QString, bool>>>();  // class, pass ended
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      opened->push_back({QString::fromLatin1(dlg->metaObject()->className()), p->ParamsRead()});
      dlg->reject();
    }
  });
  closer.start(20);
  p->OnOpenParamConfig();
  ASSERT_EQ(opened->size(), 1u);
  EXPECT_EQ(opened->back(), std::make_pair(QStringLiteral("CDIParamSetListDlg"), true));
  EXPECT_EQ(p->LastTable(), P::kDIKind);
  SetSilent(kAddress, false);
  kiv::itemAs<QTabWidget>(p, kTabs)->setCurrentIndex(1);
  emit p->DOList()->openParamConfig();
  ASSERT_EQ(opened->size(), 2u);
  EXPECT_EQ(opened->back().first, QStringLiteral("CDOParamSetListDlg"));
  EXPECT_EQ(p->LastTable(), P::kDOKind);
}

}  // namespace
