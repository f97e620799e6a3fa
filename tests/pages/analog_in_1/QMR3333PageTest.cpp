// The QMR-3333 page: parameter pass, paced acquisition with its 200 ms display step, rows and
// samples of every reading, the locked channel boxes and the input type.
#include "pages/analog_in_1/CQMR3333.h"
#include "pages/analog_in_1/Pages.h"
#include "pages/base/AnalogRange.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "platform/DialogBuilder.h"
#include "protocol/CallMap.h"
#include "protocol/SystemRegisters.h"
#include "tests/support/Drive.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FailWritesAt.h"
#include "tests/support/RecorderFile.h"
#include "tests/support/SimulatedPort.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QGroupBox>
#include <QLineSeries>
#include <QTemporaryDir>

using namespace qmrmap;
namespace ids = kiv::analog_in_1::qmr3333::ids;

namespace {

// Both modules on the simulated bus answer to this one code. What tells them apart is the address
// and the "R" suffix, which SetUp gives to the second module.
constexpr uint32_t kCode = 0x3333;
constexpr int kF = 1, kR = 2;

// Common ground of the page's tests. Open brings a page up to the end of its parameter pass, Start
// runs the acquisition, and Refuse or SetSilent change the module's answers underneath it. The
// tests then compare what the boxes, the log, the CSV file and the module's registers hold.
class QMR3333Page : public kiv::test::SimulatedPort {
 protected:
  // The creators and the bus have to be chosen before SimulatedPort::SetUp runs. m_demoBus is
  // already final here, because a derived fixture sets it in its constructor and gtest calls SetUp
  // after construction.
  void SetUp() override {
    m_creators = kiv::analog_in_1::PageCreators();
    if (m_demoBus)
      UseDemoBus();
    else
      m_modules = {{kF, kCode}, {kR, kCode, "R"}};
    SimulatedPort::SetUp();
  }
  // Waits for the parameter pass, so a test can look at the combo, the caption and the log at
  // once. A function that returns a value can't use ASSERT, hence the EXPECT followed by an
  // explicit check for null.
  CQMR3333* Open(int address, int ms = 20000) {
    auto* p = MakePage<CQMR3333>(kCode, address);
    EXPECT_NE(p, nullptr);
    if (p) {
      EXPECT_TRUE(kiv::test::waitUntil([&] { return p->ParamsRead(); }, ms));
    }
    return p;
  }
  // The interval text goes in before the click, because it is exchanged when the acquisition
  // starts. A failed ASSERT in here leaves just this helper, and the calling test goes on.
  void Start(CQMR3333* p, const char* interval) {
    kiv::setItemText(p, ids::kInterval, QString::fromLatin1(interval));
    ASSERT_TRUE(kiv::test::click(p, ids::kStart));
  }
  // The fault stays on the module until it is called again with false, so tests bracket exactly
  // the request that is to fail. Exception 0 means that the module answers normally.
  void Refuse(int address, bool refused) {
    WithModule(address, [&](sim::SimModule& m, sim::CallModule&) { return m.faults.exception = refused ? 4 : 0; });
  }
  static QString Caption(CQMR3333* p) { return kiv::itemAs<QGroupBox>(p, ids::kCaption)->title(); }
  static int InputTypeRow(CQMR3333* p) { return kiv::comboSelection(kiv::comboItem(p, ids::kInputType)); }

  // Set by a derived fixture's constructor; setting it in a test body would be too late, as SetUp
  // has already built the bus.
  bool m_demoBus = false;
};

TEST_F(QMR3333Page, ParameterPassSelectsTheInputTypeAndTheSuffixNamesTheCaption) {
  struct Case {
    int address;
    bool refused;
    const char* caption;
    int row;
    QStringList log;
  };
  // Row 1 is the list entry for the input type the module starts with, and -1 means nothing is
  // selected. A refused pass still ends with its closing row, after one row for each of the two
  // failed reads.
  const Case cases[] = {
      {kF, false, "QMR-3333(12路模拟量输入)", 1, {"进行界面参数初始化......", "结束界面初始化......"}},
      {kR, false, "QMR-3333R (8路电压模拟量输入)", 1, {"进行界面参数初始化......", "结束界面初始化......"}},
      {kF, true, "QMR-3333(12路模拟量输入)", -1,
       {"进行界面参数初始化......", "获取DA量程失败", "获取设备信息失败", "结束界面初始化......"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.address << (c.refused ? " refused" : ""));
    ClearLog();
    // The pass runs while Open waits, so the refusal must be in place before it. It is lifted
    // straight afterwards because the next case may use the same module.
    Refuse(c.address, c.refused);
    CQMR3333* p = Open(c.address);
    Refuse(c.address, false);
    EXPECT_EQ(Caption(p), QString::fromUtf8(c.caption));
    EXPECT_EQ(InputTypeRow(p), c.row);
    EXPECT_EQ(LogTexts(), c.log);
    EXPECT_EQ(kiv::itemText(p, ids::kInterval), "500");
    EXPECT_TRUE(kiv::isItemEnabled(p, ids::kStart));
    EXPECT_FALSE(kiv::isItemEnabled(p, ids::kStop));
  }
}

// Only the identity refused: a row, and the R module keeps the plain caption.
TEST_F(QMR3333Page, AnIdentityNotReadIsLoggedAndNamesNoVariant) {
  WithModule(kR, [](sim::SimModule& m, sim::CallModule&) {
    // Aimed at the identity register alone: the input type is still read and selects row 1. The
    // variant is known from the identity, so without it the R module gets the twelve-channel
    // caption.
    m.attach(std::make_unique<kiv::test::FailReadsAt>(qmr::reg::kInfoTypeHigh, 1));
  });
  CQMR3333* p = Open(kR);
  EXPECT_EQ(Caption(p), QStringLiteral("QMR-3333(12路模拟量输入)"));
  EXPECT_EQ(InputTypeRow(p), 1);
  EXPECT_EQ(LogTexts(), (QStringList{"进行界面参数初始化......", "获取设备信息失败", "结束界面初始化......"}));
}

TEST_F(QMR3333Page, DisplayStepsAtMostEveryTwoHundredMsWhileEveryReadingGivesASampleAndARow) {
  CQMR3333* p = Open(kF);
  p->show();
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("rows.csv"));
  kiv::test::RecordTo(p->Recorder(), m_boxes, path);
  // Started before the acquisition, so the measured time can't be shorter than the time in which
  // the display could step.
  QElapsedTimer clock;
  clock.start();
  Start(p, "50");
  ASSERT_TRUE(kiv::test::waitUntil([&] { return p->ReadingsTaken() >= 12; }));
  // Read before the clock. Taken the other way round, a step between the two lines would count
  // against too short a time.
  const int shown = p->ReadingsShown();
  const qint64 elapsed = clock.elapsed();
  EXPECT_GE(shown, 1);
  // One display at once, then one for each full 200 ms. Twelve readings at 50 ms take about 600
  // ms, which allows 1 + 600 / 200 = 4 displays.
  EXPECT_LE(shown, 1 + elapsed / 200) << elapsed << " ms";
  EXPECT_EQ(kiv::itemText(p, ids::kFirstValue + 11).isEmpty(), false);

  // Hidden: readings, samples and rows go on, the display does not; shown, it refreshes at once.
  p->hide();
  const int hiddenAt = p->ReadingsTaken();
  const int shownBefore = p->ReadingsShown();
  // Six readings at 50 ms are about 300 ms, longer than one display step, so a visible page would
  // have refreshed in this time.
  ASSERT_TRUE(kiv::test::waitUntil([&] { return p->ReadingsTaken() >= hiddenAt + 6; }));
  EXPECT_EQ(p->ReadingsShown(), shownBefore);
  p->show();
  EXPECT_TRUE(kiv::test::waitUntil([&] { return p->ReadingsShown() > shownBefore; }));
  ASSERT_TRUE(kiv::test::click(p, ids::kStop));

  // Taken after Stop, when the count no longer moves, so samples and rows can be compared with it
  // exactly.
  const int readings = p->ReadingsTaken();
  EXPECT_EQ(p->WaveForm()->SampleCount(0), readings);
  const QStringList lines = kiv::test::RecordedLines(path);
  ASSERT_EQ(int(lines.size()), 1 + readings);
  // The time and twelve values make 13 fields, and each is closed by a comma, the last one too.
  EXPECT_EQ(lines[1].count(QLatin1Char(',')), 13);
}

// Twelve means that every channel shows a value, 0 that the page has blanked them all. The
// silent-module test waits for these two states.
int ShownValues(CQMR3333* p) {
  int n = 0;
  for (int ch = 0; ch < kiv::analog_in_1::qmr3333::kChannels; ++ch) n += kiv::itemText(p, ids::kFirstValue + ch).isEmpty() ? 0 : 1;
  return n;
}

// While the module is silent no value is shown or recorded (one row for the run, one for its end);
// a page opened on the silent module reads its input type at the first reading the module answers
// and converts with it then, never before.
TEST_F(QMR3333Page, ASilentModuleShowsNoValueAndAStartUpsMissingInputTypeComesWithTheNextReading) {
  CQMR3333* p = Open(kF);
  p->show();
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("rows.csv"));
  kiv::test::RecordTo(p->Recorder(), m_boxes, path);
  Start(p, "20");
  ASSERT_TRUE(kiv::test::waitUntil([&] { return ShownValues(p) == 12; }));
  // Drops the start-up rows, so the log sizes checked below count just the failure row and the row
  // for its end.
  ClearLog();
  SetSilent(kF, true);
  EXPECT_TRUE(kiv::test::waitUntil([&] { return ShownValues(p) == 0; }));
  const qsizetype rows = kiv::test::RecordedLines(path).size();
  const int taken = p->ReadingsTaken();
  // The failure row shows that a reading was tried and failed; only then does an unchanged number
  // of rows and readings mean anything.
  ASSERT_TRUE(kiv::test::waitUntil([&] { return LogTexts().size() == 1; }));
  EXPECT_EQ(kiv::test::RecordedLines(path).size(), rows);
  EXPECT_EQ(p->ReadingsTaken(), taken);
  EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("数据读取失败")});
  SetSilent(kF, false);
  EXPECT_TRUE(kiv::test::waitUntil([&] { return ShownValues(p) == 12 && LogTexts().size() == 2; }))
      << LogTexts().join('|').toStdString();
  ASSERT_TRUE(kiv::test::click(p, ids::kStop));

  // Silent before the page opens, so its parameter pass gets no input type and the combo has no
  // selection.
  SetSilent(kR, true);
  CQMR3333* late = Open(kR);
  late->show();
  EXPECT_EQ(InputTypeRow(late), -1);
  Start(late, "20");
  // The log hasn't been cleared since the first page failed and still holds that row. The second
  // one is therefore this page's own failure.
  ASSERT_TRUE(kiv::test::waitUntil([&] { return LogCount(QStringLiteral("数据读取失败")) >= 2; }));
  EXPECT_EQ(ShownValues(late), 0);
  SetSilent(kR, false);
  EXPECT_TRUE(kiv::test::waitUntil([&] { return InputTypeRow(late) == 1 && ShownValues(late) == 12; }));
  ASSERT_TRUE(kiv::test::click(late, ids::kStop));
}

TEST_F(QMR3333Page, ChannelBoxesAreLockedWhileAcquiringSoRowsMatchTheHeader) {
  CQMR3333* p = Open(kF);
  ASSERT_TRUE(kiv::test::click(p, ids::kFirstEnable + 1));  // AI1 off
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("rows.csv"));
  kiv::test::RecordTo(p->Recorder(), m_boxes, path);
  Start(p, "20");
  for (int id : {ids::kFirstEnable, ids::kFirstEnable + 11, ids::kStart, ids::kInputType, ids::kInterval})
    EXPECT_FALSE(kiv::isItemEnabled(p, id)) << id;
  for (int id : {ids::kStop, ids::kDisplayType, ids::kWaveShow}) EXPECT_TRUE(kiv::isItemEnabled(p, id)) << id;
  // The header and at least two data rows, so the loop below has rows to compare.
  ASSERT_TRUE(kiv::test::waitUntil([&] { return kiv::test::RecordedLines(path).size() >= 3; }));
  ASSERT_TRUE(kiv::test::click(p, ids::kStop));
  EXPECT_TRUE(kiv::isItemEnabled(p, ids::kFirstEnable + 1));
  const QStringList lines = kiv::test::RecordedLines(path);
  EXPECT_EQ(lines[0], kiv::test::CsvFields({"Time", "AI0", "AI2", "AI3", "AI4", "AI5", "AI6", "AI7", "AI8", "AI9",
                                             "AI10", "AI11"}));
  // With AI1 off a row has the time and eleven values, 12 closed fields. A channel switched during
  // the run would break this match with the header.
  for (int i = 1; i < lines.size(); ++i) EXPECT_EQ(lines[i].count(QLatin1Char(',')), 12) << i;
}

TEST_F(QMR3333Page, RefusedInputTypeKeepsTheOldCodeForTheConversionAndTheCombo) {
  CQMR3333* p = Open(kF);
  HoldRaw(kF, 0, 49152);
  ClearLog();
  // The write happens inside choose, so the refusal covers that call alone. Combo, page and module
  // must then all still agree on the old type: entry 1, code 9.
  Refuse(kF, true);
  ASSERT_TRUE(kiv::test::choose(p, ids::kInputType, 2));  // 0 ～ 5V, refused
  Refuse(kF, false);
  EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("修改输入类型失败")});
  EXPECT_EQ(InputTypeRow(p), 1);
  EXPECT_EQ(p->m_InputType.ValueOr(-1), 9);
  EXPECT_EQ(Value(kF, bAiRange, 0), 9u);
  p->show();
  Start(p, "20");
  QString want;
  // The expected text comes from the page's own kind of formatting with the old code 9. A page
  // that had taken over the refused code 13 would convert 49152 differently.
  FormatRangeValue(9, 49152, want);
  EXPECT_TRUE(kiv::test::waitUntil([&] { return kiv::itemText(p, ids::kFirstValue) == want; }))
      << kiv::itemText(p, ids::kFirstValue).toStdString() << " want " << want.toStdString();
  ASSERT_TRUE(kiv::test::click(p, ids::kStop));

  // Taken: the module's type, the wave axis and the raw display.
  ASSERT_TRUE(kiv::test::choose(p, ids::kInputType, 2));
  EXPECT_EQ(Value(kF, bAiRange, 0), 13u);
  EXPECT_FLOAT_EQ(p->WaveRange().fMax, 5.0f);
  // Raw display switches the axis record to mode 1 and leaves its maximum at 0 instead of the 5 V
  // set just before. The box then shows the held code itself.
  ASSERT_TRUE(kiv::test::choose(p, ids::kDisplayType, 1));
  EXPECT_EQ(p->WaveRange().nMode, 1);
  EXPECT_FLOAT_EQ(p->WaveRange().fMax, 0.0f);
  Start(p, "20");
  EXPECT_TRUE(kiv::test::waitUntil([&] { return kiv::itemText(p, ids::kFirstValue) == "49152"; }));
  ASSERT_TRUE(kiv::test::click(p, ids::kStop));
}

// The interval is exchanged as an integer: other text shows the box and keeps the last interval.
TEST_F(QMR3333Page, AnIntervalThatIsNoIntegerShowsTheBoxAndKeepsTheLastOne) {
  CQMR3333* p = Open(kF);
  Start(p, "50");
  ASSERT_TRUE(kiv::test::click(p, ids::kStop));
  EXPECT_EQ(p->m_nInterval, 50);
  EXPECT_EQ(m_boxes.count(), 0);
  Start(p, "5x");
  EXPECT_EQ(m_boxes.messages(), QStringList{QStringLiteral("请输入一个整数。")});
  EXPECT_EQ(p->m_nInterval, 50);
  ASSERT_TRUE(kiv::test::click(p, ids::kStop));
}

TEST_F(QMR3333Page, WaveformShowOffKeepsTheSamplesAndSkipsTheRedraw) {
  CQMR3333* p = Open(kF);
  p->show();
  ASSERT_TRUE(kiv::test::click(p, ids::kWaveShow));  // off
  Start(p, "20");
  // Two display steps have passed, each a chance to redraw, so the empty line below is due to the
  // switch and not to a lack of displays.
  ASSERT_TRUE(kiv::test::waitUntil([&] { return p->ReadingsShown() >= 2; }));
  ASSERT_TRUE(kiv::test::click(p, ids::kStop));
  EXPECT_GE(p->WaveForm()->SampleCount(0), 2);
  EXPECT_EQ(p->WaveForm()->Line(0).size(), 0);
  ASSERT_TRUE(kiv::test::click(p, ids::kWaveShow));  // on: the next display draws them
  Start(p, "20");
  ASSERT_TRUE(kiv::test::waitUntil([&] { return p->WaveForm()->Line(0).size() > 0; }));
  ASSERT_TRUE(kiv::test::click(p, ids::kStop));
}

class QMR3333DemoBus : public QMR3333Page {
 protected:
  // In the constructor because SetUp reads the flag.
  QMR3333DemoBus() { m_demoBus = true; }
};

TEST_F(QMR3333DemoBus, BothModulesAcquireAndAreSaved) {
  for (const auto& [address, name] : {std::pair{185, "QMR-3333F"}, {186, "QMR-3333R"}}) {
    SCOPED_TRACE(name);
    CQMR3333* p = Open(address, 15000);
    p->show();
    Start(p, "100");
    EXPECT_TRUE(kiv::test::waitUntil([&] { return p->ReadingsShown() >= 3; }));
    ASSERT_TRUE(kiv::test::click(p, ids::kStop));
    // Lets pending paint events run, so that the saved picture shows the last values.
    kiv::test::processEvents();
    EXPECT_TRUE(kiv::test::grabToPng(p, kiv::test::screenFile(QStringLiteral("demo_%1.png").arg(name))));
  }
  // Two pages with an opening and a closing row each. Any failure row would make it more than
  // four.
  EXPECT_EQ(LogTexts().size(), 4) << LogTexts().join('|').toStdString();
}

}  // namespace
