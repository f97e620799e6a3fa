#include "pages/dio_older/CQMR3758.h"
#include "pages/dio_older/OlderDiModes.h"
#include "platform/CodePage.h"
#include "platform/DialogBuilder.h"
#include "tests/pages/dio_older/OlderDioFixture.h"
#include "tests/support/Drive.h"
#include "tests/support/FailWritesAt.h"
#include "tests/support/RecorderFile.h"
#include "tests/support/ReplyFaults.h"

#include <QLineEdit>
#include <QRegularExpression>

using namespace diotest;
using namespace qmrmap;
using P = CQMR3758;
using kiv::test::CsvFields;
using kiv::test::RecordedLines;

namespace {

class RecordingPage : public OlderDio {
 protected:
  void SetModuleMode(int ch, uint32_t code, uint32_t edge) { OlderDio::SetModuleMode(addr::k3758, ch, code, edge); }
  void SetInput(int ch, bool level) { SetModuleInput(addr::k3758, ch, level); }
  P* Open() {
    P* p = MakePage<P>(0x3758, addr::k3758);
    EXPECT_TRUE(kiv::test::waitUntil([&] { return p->ParamsShown(); }));
    p->m_Timing.cyclePauseMs = 20;
    return p;
  }
  // The data lines of the file (not the header lines) once there are at least n.
  QStringList WaitForRows(int n) {
    QStringList rows;
    kiv::test::waitUntil([&] {
      rows = RecordedLines(m_path);
      rows.removeIf([](const QString& l) { return l.startsWith(QStringLiteral("Time")); });
      return rows.size() >= n;
    }, 5000);
    return rows;
  }
  // Recording on into the temporary folder; the DI rows go to the recorder's file of that kind.
  void Record(P* p) {
    kiv::test::RecordTo(p->Recorder(), m_boxes, m_dir.file(QStringLiteral("di.csv")));
    m_path = p->Recorder()->GetPath(P::kDIKind);
  }
  static QString Text(P* p, int id) { return kiv::itemText(p, id); }

  kiv::test::TempDir m_dir;
  QString m_path;
};

TEST_F(RecordingPage, EachCycleRecordsOneTwentyByteFieldPerChannelInHeaderOrder) {
  // Input, rising counter, rising latch, falling latch, then inputs.
  SetModuleMode(1, 1, 1);
  SetModuleMode(2, 2, 1);
  SetModuleMode(3, 3, 0);
  SetInput(0, true);
  P* p = Open();
  EXPECT_EQ(LogTexts(), (QStringList{QStringLiteral("读取界面参数......"), QStringLiteral("停止读取界面参数......")}));
  kiv::test::type(p, P::kModel.valueIds[1], QStringLiteral("7"));
  ASSERT_TRUE(kiv::test::click(p, P::kModel.startIds[1]));
  SetValue(addr::k3758, bDiLatch, 2, 1);  // a rising latch on channel 2
  Record(p);
  ASSERT_TRUE(kiv::test::click(p, P::kReadButtonId));
  const QStringList rows = WaitForRows(2);
  ASSERT_GE(rows.size(), 2);
  kiv::test::click(p, P::kReadButtonId);

  const QStringList lines = RecordedLines(m_path);
  QString header = CsvFields({"Time", "DI0(数字量输入)", "DI1(上升沿计数)", "DI2(上升沿锁存)", "DI3(下降沿锁存)"});
  for (int ch = 4; ch < 14; ++ch) header += CsvFields({QStringLiteral("DI%1(数字量输入)").arg(ch).toUtf8().constData()});
  EXPECT_EQ(lines.value(0), header);
  QString values = CsvFields({"1", "7", "1", "0"});
  for (int ch = 4; ch < 14; ++ch) values += CsvFields({"0"});
  for (const QString& row : rows) {
    EXPECT_EQ(kiv::codepage::toCp936(row).size(), 20 * 15) << row.toStdString();
    EXPECT_EQ(row.mid(20), values);
  }
}

// While the module is silent no row is recorded (a cycle whose reads all failed gives none, never
// the last values again); once it answers the rows go on, the count unsigned as the module holds it.
TEST_F(RecordingPage, ACycleWhoseReadsFailedRecordsNoRowAndCountsAreUnsigned) {
  SetModuleMode(1, 1, 1);
  SetInput(0, true);
  P* p = Open();
  kiv::test::type(p, P::kModel.valueIds[1], QStringLiteral("4294967294"));
  ASSERT_TRUE(kiv::test::click(p, P::kModel.startIds[1]));
  Record(p);
  ASSERT_TRUE(kiv::test::click(p, P::kReadButtonId));
  const QStringList first = WaitForRows(1);
  ASSERT_FALSE(first.isEmpty());
  EXPECT_EQ(first[0].split(QLatin1Char(',')).value(2).trimmed(), QStringLiteral("4294967294"));
  SetSilent(addr::k3758, true);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return LogCount(QStringLiteral("获取DI状态失败！")) >= 1; }));
  // Two more cycles unanswered (each asks the inputs, counters and both latches).
  const auto requests = [&](size_t n) {
    size_t sent = 0;
    return kiv::test::waitUntil([&] { return (sent += SentFrames().size()) >= n; });
  };
  ASSERT_TRUE(requests(4));
  const qsizetype recorded = RecordedLines(m_path).size();  // a cycle under way may still have come
  ASSERT_TRUE(requests(8));
  kiv::test::processEvents();
  EXPECT_EQ(RecordedLines(m_path).size(), recorded);
  SetSilent(addr::k3758, false);
  const QStringList rows = WaitForRows(int(recorded));
  ASSERT_GE(rows.size(), recorded);
  EXPECT_EQ(rows.last().mid(20), first[0].mid(20));
  EXPECT_EQ(Text(p, P::kModel.valueIds[0]), "开");
  kiv::test::click(p, P::kReadButtonId);
}

// The header names the modes: after a mode change the file keeps its one header and its rows, and
// the rows go on in a new file beside it under the new header.
TEST_F(RecordingPage, AModeChangeWhileRecordingGoesOnInANewFile) {
  P* p = Open();
  Record(p);
  ASSERT_TRUE(kiv::test::click(p, P::kReadButtonId));
  ASSERT_GE(WaitForRows(1).size(), 1);
  ASSERT_TRUE(kiv::test::choose(p, P::kModel.modeComboIds[5], 4));
  EXPECT_EQ(Value(addr::k3758, bDiLatchRun, 5), 1u);
  ASSERT_TRUE(kiv::test::waitUntil([&] {
    const QString path = p->Recorder()->GetPath(P::kDIKind);
    return path != m_path && RecordedLines(path).size() >= 2;
  }));
  const QString moved = p->Recorder()->GetPath(P::kDIKind);
  for (const QString& path : {m_path, moved}) {
    const QStringList lines = RecordedLines(path);
    EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^Time"))).size(), 1) << path.toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Time"))) << path.toStdString();
  }
  EXPECT_FALSE(RecordedLines(m_path)[0].contains(PadCsvField(QStringLiteral("DI5(下降沿锁存)"))));
  EXPECT_TRUE(RecordedLines(moved)[0].contains(PadCsvField(QStringLiteral("DI5(下降沿锁存)"))));
  EXPECT_EQ(Text(p, P::kModel.descriptionIds[5]), "下降沿锁存");
  kiv::test::click(p, P::kReadButtonId);
}

TEST_F(RecordingPage, StartingACounterWritesTheTypedInitialValueThenClearsAndStarts) {
  SetModuleMode(3, 1, 0);
  P* p = Open();
  kiv::test::type(p, P::kModel.valueIds[3], QStringLiteral("123"));
  ASSERT_TRUE(kiv::test::click(p, P::kModel.startIds[3]));
  EXPECT_EQ(Value(addr::k3758, bDiCountInit, 3), 123u);
  EXPECT_EQ(Value(addr::k3758, bDiCountRun, 3), 1u);
  EXPECT_EQ(p->CountingStarted(3), 1);
  EXPECT_EQ(Text(p, P::kModel.startIds[3]), "停止计数");
  ASSERT_TRUE(kiv::test::click(p, P::kModel.startIds[3]));
  EXPECT_EQ(p->CountingStarted(3), 0);
  EXPECT_FALSE(kiv::itemAs<QLineEdit>(p, P::kModel.valueIds[3])->isReadOnly());
  // A text that is no count starts nothing: refused with the range, the counter stays stopped.
  kiv::test::type(p, P::kModel.valueIds[3], QStringLiteral("x"));
  ASSERT_TRUE(kiv::test::click(p, P::kModel.startIds[3]));
  EXPECT_EQ(m_boxes.messages(), QStringList{QStringLiteral("请输入-2147483648~4294967295范围内的整数")});
  EXPECT_EQ(Value(addr::k3758, bDiCountInit, 3), 123u);
  EXPECT_EQ(Value(addr::k3758, bDiCountRun, 3), 0u);
  EXPECT_EQ(Text(p, P::kModel.startIds[3]), "开始计数");
  // A negative initial value is written as its 32 bits.
  kiv::test::type(p, P::kModel.valueIds[3], QStringLiteral("-5"));
  ASSERT_TRUE(kiv::test::click(p, P::kModel.startIds[3]));
  EXPECT_EQ(Value(addr::k3758, bDiCountInit, 3), 4294967291u);
  EXPECT_EQ(Value(addr::k3758, bDiCountRun, 3), 1u);
  EXPECT_TRUE(LogTexts().filter(QStringLiteral("失败")).isEmpty());
}

// A mode read that fails shows no mode (not "数字量输入") and leaves the channel's buttons off; a
// count read that fails leaves the count empty (not 0); a count past 31 bits shows unsigned.
TEST_F(RecordingPage, AFailedModeOrCountReadShowsNothingAndCountsAreUnsigned) {
  SetModuleMode(1, 1, 1);
  SetModuleMode(2, 1, 1);
  SetValue(addr::k3758, bDiCount, 2, 4294967294u);
  auto spans = kiv::test::FailedReadSpans(*m_bus, addr::k3758);
  {
    std::lock_guard<std::recursive_mutex> lock(m_bus->mutex());
    spans->push_back({blockAddr(bDiMode, 0), 1});   // channel 0's mode
    spans->push_back({blockAddr(bDiCount, 1), 2});  // channel 1's count
  }
  P* p = Open();
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(p, P::kModel.modeComboIds[0])), -1);
  EXPECT_EQ(Text(p, P::kModel.descriptionIds[0]), "");
  EXPECT_FALSE(kiv::isItemEnabled(p, P::kModel.startIds[0]));
  EXPECT_FALSE(kiv::isItemEnabled(p, P::kModel.clearIds[0]));
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(p, P::kModel.modeComboIds[1])), 1);
  EXPECT_EQ(Text(p, P::kModel.valueIds[1]), "");
  EXPECT_EQ(Text(p, P::kModel.valueIds[2]), "4294967294");
  EXPECT_EQ(LogCount(QStringLiteral("获取DI工作模式失败！")), 1);
  EXPECT_EQ(LogCount(QStringLiteral("获取DI计数值失败！")), 1);
  EXPECT_FALSE(p->CsvHeader().contains(QStringLiteral("DI0(")));
}

TEST_F(RecordingPage, EachStepOfACounterStartHasItsOwnFailure) {
  struct Case {
    int block;
    const char* text;
  };
  const Case cases[] = {{bDiCountInit, "设置计数初始值失败"}, {bDiCountClear, "清除计数值失败"}, {bDiCountRun, "启动计数失败"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SetModuleMode(6, 1, 1);
    P* p = Open();
    WithModule(addr::k3758, [&](sim::SimModule& m, sim::CallModule&) {  // the last one attached decides
      m.attach(std::make_unique<kiv::test::FailWritesAt>(blockAddr(c.block, 6), 2));
    });
    ClearLog();
    ASSERT_TRUE(kiv::test::click(p, P::kModel.startIds[6]));
    EXPECT_EQ(LogTexts(), QStringList{QString::fromUtf8(c.text)});
    EXPECT_EQ(Text(p, P::kModel.startIds[6]), "开始计数");
    EXPECT_EQ(p->CountingStarted(6), 0);
    ClosePage(p);
  }
}

// The fourteen-input page and the relay page derived from it differ in what a mode change shows;
// a refused write shows neither the new mode nor its controls.
TEST_F(RecordingPage, AModeChangeFollowsEachModelsRules) {
  struct Case {
    uint32_t code;
    int address;
    const char* count;  // a counter row shown again, holding 42
  };
  const Case cases[] = {{0x3758, addr::k3758, ""}, {0x3749, addr::k3749, "42"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    OlderDio::SetModuleMode(c.address, 1, 1, 1);
    SetValue(c.address, bDiCount, 1, 42);
    P* p = MakePage<P>(c.code, c.address);
    ASSERT_TRUE(kiv::test::waitUntil([&] { return p->ParamsShown(); }));
    const kiv::dio::SThreadDIModel& m = p->DiModel();
    ASSERT_EQ(Text(p, m.valueIds[1]), "42");
    ASSERT_TRUE(kiv::test::choose(p, m.modeComboIds[1], kiv::dio::kModeInput));
    ASSERT_TRUE(kiv::test::choose(p, m.modeComboIds[1], kiv::dio::kModeCountFalling));
    EXPECT_EQ(Text(p, m.valueIds[1]), c.count);

    WithModule(c.address, [&](sim::SimModule& module, sim::CallModule&) {
      module.attach(std::make_unique<kiv::test::FailWritesAt>(blockAddr(bDiLatchRun, 2), 1));
    });
    ClearLog();
    ASSERT_TRUE(kiv::test::choose(p, m.modeComboIds[2], kiv::dio::kModeLatchRising));
    EXPECT_EQ(LogTexts(), QStringList{"启动锁存失败！"});  // a latch the module did not start
    EXPECT_EQ(Text(p, m.descriptionIds[2]), "上升沿锁存");

    SetSilent(c.address, true);
    ClearLog();
    ASSERT_TRUE(kiv::test::choose(p, m.modeComboIds[3], kiv::dio::kModeCountRising));
    EXPECT_EQ(LogTexts(), QStringList{"设置上升沿计数模式失败！"});
    // The refused mode is not shown: the row keeps the module's mode, without counter buttons.
    EXPECT_EQ(p->ModeCode(3), kiv::dio::kModeInput);
    EXPECT_EQ(kiv::comboSelection(kiv::comboItem(p, m.modeComboIds[3])), kiv::dio::kModeInput);
    EXPECT_FALSE(kiv::isItemEnabled(p, m.startIds[3]));
    EXPECT_EQ(Text(p, m.descriptionIds[3]), "数字量输入");
    SetSilent(c.address, false);
    ClosePage(p);
  }
}

}  // namespace
