// The energy module page with four DI and four DO (N and NT): the parameter pass, the energy
// values and their CSV file, what a data pass reads by box and mode, the locks of the boxes, a
// pulse train that ends, the parameter dialog of each tab and the energy clear.
#include "dialogs/digital/CDIListDlg.h"
#include "dialogs/digital/CDOListDlg.h"
#include "pages/energy_1/CQMR3452N.h"
#include "pages/energy_1/Pages.h"
#include "platform/DialogBuilder.h"
#include "platform/StatePicture.h"
#include "protocol/CallMap.h"
#include "tests/support/MeterFixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTimer>

using namespace qmrmap;
using P = CQMR3452N;
using E = CQMR3452N_Energy;
namespace q = qmrenergy;

namespace {

constexpr uint32_t kCode = 0xC844A233;
constexpr int kN = 1, kNT = 2;

class EnergyModule : public kiv::test::MeterPages {
 protected:
  void SetUp() override {
    m_creators = kiv::energy_1::PageCreators();
    m_modules = {{kN, kCode, nullptr, ""}, {kNT, kCode, "NT", ""}};
    MeterPages::SetUp();
    for (int a : {kN, kNT}) {
      SetScalar(a, sVoltRange, 400);
      SetScalar(a, sCurrRange, 50);
    }
  }
  P* Open(int address) {
    P* p = MakePage<P>(kCode, address);
    EXPECT_TRUE(p && kiv::test::waitUntil([&] { return p->ParamsRead(); }));
    return p;
  }
  // Checks a box with a long interval: exactly one pass follows at once.
  bool OnePass(P* p, int box) {
    kiv::setItemText(p, P::IDC_INTERVAL, QStringLiteral("100000"));
    const int before = p->Passes();
    Requests();
    kiv::test::click(p, box);
    return kiv::test::waitUntil([&] { return p->Passes() > before; });
  }
  // The named-call blocks and the input registers among the requests (identity reads left out).
  static std::vector<int> Blocks(const std::vector<kiv::test::Request>& sent) {
    std::vector<int> blocks;
    for (const kiv::test::Request& r : sent)
      if (r.first >= kBlockBase && r.first < blockAddr(kBlockCount, 0)) blocks.push_back((r.first - kBlockBase) / kBlockStride);
    return blocks;
  }
  static std::vector<int> InputRegisters(const std::vector<kiv::test::Request>& sent) {
    std::vector<int> regs;
    for (const kiv::test::Request& r : sent)
      if (r.function == 4 && r.first < 9000) regs.push_back(r.first);
    return regs;
  }
  void Hold(int address, int quantity, uint32_t code) { SetValue(address, bEnergy + quantity, 0, code); }
  kiv::test::TempDir m_dir;
};

// The pass takes the ranges and ratios, the channel records (a frequency channel's count as both
// its count and its frequency) and the variant from the identity record.
TEST_F(EnergyModule, TheParameterPassFillsTheRangesTheRecordsAndTheVariant) {
  for (int a : {kN, kNT}) {
    WithModule(a, [](sim::SimModule& m, sim::CallModule&) {
      m.holding[259] = 3;
      m.holding[260] = 2;
      return 0;
    });
    SetScalar(a, sVoltRange, 220);
    SetValue(a, bDiMode, 2, 4);
    SetValue(a, bDiCount, 2, 500);
    SetValue(a, bDoMode, 1, 3);
    SetValue(a, bDoPulseCount, 1, 5);
    SetScalar(a, sSafeTime, 80);
  }
  const struct {
    int address;
    bool nt;
    const char* caption;
    const char* model;
  } cases[] = {{kN, false, "QMR-3452N(电量模块,4路DI,4路DO)", "QMR-3452N"},
               {kNT, true, "QMR-3452NT(电量模块)", "QMR-3452NT"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    P* p = Open(c.address);
    ASSERT_NE(p, nullptr);
    p->show();
    EXPECT_EQ(p->Range().wVoltageRange.Optional(), 220);
    EXPECT_EQ(p->Range().wCurrentRange.Optional(), 50);
    EXPECT_EQ(p->Range().wCurrentRatio.Optional(), 3);
    EXPECT_EQ(p->Range().wVoltageRatio.Optional(), 2);
    EXPECT_EQ(p->DIRecord(2).dwCount, 500u);
    EXPECT_EQ(p->DIRecord(2).dwFrequency, 500u);
    EXPECT_EQ(p->DORecord(1).nMode, 3);
    EXPECT_EQ(p->DORecord(1).bPulseCountSet, 1);
    EXPECT_EQ(p->DORecord(0).bPulseCountSet, 0);
    EXPECT_EQ(kiv::itemText(p, 1283), "80");
    EXPECT_EQ(p->IsNT(), c.nt);
    EXPECT_EQ(p->m_strModel, c.model);
    EXPECT_EQ(kiv::itemText(p, P::IDC_CAPTION), QString::fromUtf8(c.caption));
    for (int id : {E::IDC_TEMPERATURE, E::IDC_HUMIDITY, E::IDC_TEMPERATURE_LABEL, E::IDC_ENV_GROUP})
      EXPECT_EQ(!kiv::item(p->EnergyTab(), id)->isHidden(), c.nt) << id;
    EXPECT_FALSE(p->IsReading()) << "no box, no data pass";
    ClosePage(p);
  }
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
}

// Ranges 400 V, 50 A, both ratios 1: the codes become the tab's texts and the energy file's row;
// the NT variant adds temperature and humidity, the N variant never reads registers 52 and 53.
TEST_F(EnergyModule, EnergyValuesAreScaledShownAndRecordedWithTheVariantsColumns) {
  const struct {
    int address;
    uint32_t pf;
    std::vector<const char*> row;
  } cases[] = {
      {kN, 65535, {"50.00 A", "200.00 V", "20000.00 W", "-20000.00 VAR", "0.31 VI", "1.00 kwh", "0.00 kwh", "-0.01 kwh", "1.00"}},
      {kNT, 0, {"50.00 A", "200.00 V", "20000.00 W", "-20000.00 VAR", "0.31 VI", "1.00 kwh", "0.00 kwh", "-0.01 kwh", "-1.00",
                "-40.00", "100.00"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    Hold(c.address, q::kCurrent, 65535);
    Hold(c.address, q::kPhaseVoltage, 32768);
    Hold(c.address, q::kActivePower, 65535);
    Hold(c.address, q::kReactivePower, 0);
    Hold(c.address, q::kApparentPower, 32768);
    Hold(c.address, q::kForwardActiveEnergy, 0x80000000u + 180);  // 180 x 400 x 50 / 3600 / 1000 = 1 kWh
    Hold(c.address, q::kForwardReactiveEnergy, 0x80000000u);
    Hold(c.address, q::kThirdEnergy, 0x7FFFFFFFu);
    Hold(c.address, q::kPowerFactor, c.pf);
    SetScalar(c.address, sEvrmTemp, 0);
    SetScalar(c.address, sEvrmHum, 65535);
    P* p = Open(c.address);
    ASSERT_NE(p, nullptr);
    const QString path = m_dir.file(QStringLiteral("energy%1.csv").arg(c.address));
    kiv::test::RecordTo(p->Recorder(), m_boxes, path);
    ASSERT_TRUE(OnePass(p, P::IDC_READ_ENERGY));
    const std::vector<int> inputs = InputRegisters(Requests());
    std::vector<int> expected{0, 3, 9, 12, 15, 18, 24, 30, 36};
    if (c.address == kNT) expected.insert(expected.end(), {52, 53});
    EXPECT_EQ(inputs, expected);
    QStringList lines;
    ASSERT_TRUE(kiv::test::waitUntil([&] {
      lines = Lines(p->Recorder()->GetPath(P::kEnergyKind));
      return lines.size() >= 2;
    }));
    QStringList header = Fields(lines[0]), row = Fields(lines[1]);
    ASSERT_EQ(header.size(), int(c.row.size()) + 1);
    EXPECT_EQ(header[1], QStringLiteral("电流"));
    if (c.address == kNT) {
      EXPECT_EQ(header.mid(10), (QStringList{QStringLiteral("温度"), QStringLiteral("湿度")}));
    }
    ASSERT_EQ(row.size(), header.size());
    for (size_t i = 0; i < c.row.size(); ++i) EXPECT_EQ(row[int(i) + 1], QString::fromUtf8(c.row[i])) << i;
    EXPECT_EQ(kiv::itemText(p->EnergyTab(), 1401), "50.00 A");
    EXPECT_EQ(kiv::itemText(p->EnergyTab(), 1219), "1.00 kwh");
    EXPECT_EQ(kiv::itemText(p->EnergyTab(), 1453), QString::fromUtf8(c.row[8]));
    ClosePage(p);
  }
}

// A module that falls silent while the energy values are read: the values go to not read (empty,
// not the last pass's), no row is recorded, a read's failure is one row when it goes and one for
// its run when the module is back; back, the next pass shows the values again.
TEST_F(EnergyModule, ASilentModuleLeavesTheEnergyValuesNotReadUntilItAnswers) {
  Hold(kN, q::kCurrent, 65535);
  P* p = Open(kN);
  ASSERT_NE(p, nullptr);
  const QString path = m_dir.file(QStringLiteral("silent.csv"));
  kiv::test::RecordTo(p->Recorder(), m_boxes, path);
  kiv::setItemText(p, P::IDC_INTERVAL, QStringLiteral("10"));
  kiv::test::click(p, P::IDC_READ_ENERGY);
  const auto lines = [&] { return Lines(p->Recorder()->GetPath(P::kEnergyKind)).size(); };
  ASSERT_TRUE(kiv::test::waitUntil([&] { return kiv::itemText(p->EnergyTab(), 1401) == "50.00 A" && lines() >= 2; }));
  ClearLog();
  SetSilent(kN, true);
  // A pass under way may still land: rows count from the first value shown not read.
  ASSERT_TRUE(kiv::test::waitUntil([&] { return kiv::itemText(p->EnergyTab(), 1401).isEmpty(); }));
  const qsizetype rows = lines();
  const int passes = p->Passes();
  ASSERT_TRUE(kiv::test::waitUntil([&] { return p->Passes() >= passes + 3; }));
  EXPECT_EQ(kiv::itemText(p->EnergyTab(), 1401), "");
  EXPECT_FALSE(p->EnergyTab()->Value(0).IsRead());
  EXPECT_EQ(lines(), rows) << "nothing recorded while not read";
  EXPECT_EQ(LogCount(QStringLiteral("读取电流有效值失败")), 1) << "one row when it goes";
  SetSilent(kN, false);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return kiv::itemText(p->EnergyTab(), 1401) == "50.00 A"; }));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return lines() > rows; })) << "recorded again";
  // (a pass cut by the return may fail a read of its own: a new failure and its return, not the run's)
  QStringList runs = LogTexts().filter(QStringLiteral("（连续"));
  runs.removeIf([](const QString& r) { return r.endsWith(QStringLiteral("（连续1次）")); });
  ASSERT_EQ(runs.size(), 1) << LogTexts().join('|').toStdString();
  EXPECT_TRUE(runs[0].startsWith(QStringLiteral("读取电流有效值失败；"))) << "the run's row";
  kiv::test::click(p, P::IDC_READ_ENERGY);
  ClosePage(p);
}

// One pass reads the states of the boxes' kinds and only what the channels' modes need.
TEST_F(EnergyModule, APassReadsOnlyWhatTheBoxesAndTheModesSelect) {
  const struct {
    const char* name;
    int box;
    int diMode, doMode;
    std::vector<int> blocks;
  } cases[] = {
      {"DO, immediate", P::IDC_READ_DO, 0, 0, {bDoState}},
      {"DO, pulse", P::IDC_READ_DO, 1, 3, {bDoState, bDoPulseCount, bDoPulseAdd}},
      {"DI, input", P::IDC_READ_DI, 0, 3, {bDiState}},
      {"DI, counter", P::IDC_READ_DI, 1, 0, {bDiState, bDiCount, bDiOverflow}},
      {"DI, latch", P::IDC_READ_DI, 3, 0, {bDiState, bDiLatch}},
      {"DI, frequency", P::IDC_READ_DI, 4, 0, {bDiState, bDiCount}},
      {"DI, a mode past 4", P::IDC_READ_DI, 7, 0, {bDiState}},
      {"energy only", P::IDC_READ_ENERGY, 1, 3, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetValue(kN, bDiMode, 3, uint32_t(c.diMode));
    SetValue(kN, bDoMode, 2, uint32_t(c.doMode));
    P* p = Open(kN);
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(OnePass(p, c.box));
    EXPECT_EQ(Blocks(Requests()), c.blocks);
    kiv::test::click(p, c.box);
    EXPECT_FALSE(p->IsReading()) << "no box: no reads";
    ClosePage(p);
  }
}

// A box locks the interval and calibration while any box is on, and its own tab's "参数配置"
// while it is on; its kind's header carries the channels' modes and is withdrawn when it is off.
TEST_F(EnergyModule, TheBoxesLockTheirControlsAndHandTheirHeaders) {
  SetValue(kN, bDoMode, 0, 3);
  P* p = Open(kN);
  ASSERT_NE(p, nullptr);
  const auto enabled = [&](QWidget* w, int id) { return kiv::item(w, id)->isEnabled(); };
  kiv::test::click(p, P::IDC_READ_ENERGY);
  kiv::test::click(p, P::IDC_READ_DO);
  EXPECT_FALSE(enabled(p, P::IDC_INTERVAL));
  EXPECT_FALSE(enabled(p->EnergyTab(), E::IDC_CALIBRATE));
  EXPECT_FALSE(enabled(p->EnergyTab(), E::IDC_PARAM_CONFIG));
  EXPECT_FALSE(enabled(p->DOList(), E::IDC_PARAM_CONFIG));
  EXPECT_TRUE(enabled(p->DIList(), E::IDC_PARAM_CONFIG));
  const QStringList doHeader = Fields(p->Recorder()->StoredHeader(P::kDOKind));
  ASSERT_EQ(doHeader.size(), 5);
  EXPECT_EQ(doHeader[1], QStringLiteral("DO0(脉冲输出)"));
  EXPECT_EQ(doHeader[2], QStringLiteral("DO1(立即输出)"));
  kiv::test::click(p, P::IDC_READ_DO);
  EXPECT_FALSE(enabled(p, P::IDC_INTERVAL)) << "the energy box is still on";
  EXPECT_TRUE(enabled(p->DOList(), E::IDC_PARAM_CONFIG));
  EXPECT_FALSE(p->Recorder()->IsHeaderPending(P::kDOKind));
  kiv::test::click(p, P::IDC_READ_ENERGY);
  EXPECT_TRUE(enabled(p, P::IDC_INTERVAL));
  EXPECT_TRUE(enabled(p->EnergyTab(), E::IDC_CALIBRATE));
  EXPECT_FALSE(p->IsReading());
}

// A pulse train whose count reaches 0 is shown once more and clears its running flag; the DO file
// gets its row.
TEST_F(EnergyModule, APulseTrainThatEndsClearsItsFlag) {
  SetValue(kN, bDoMode, 0, 3);
  SetValue(kN, bDoPulseCount, 0, 5);
  P* p = Open(kN);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->DORecord(0).bPulseCountSet, 1);
  SetValue(kN, bDoPulseCount, 0, 0);
  SetValue(kN, bDoState, 2, 1);
  const QString path = m_dir.file(QStringLiteral("do.csv"));
  kiv::test::RecordTo(p->Recorder(), m_boxes, path);
  ASSERT_TRUE(OnePass(p, P::IDC_READ_DO));
  EXPECT_EQ(p->DORecord(0).bPulseCountSet, 0);
  EXPECT_EQ(p->DORecord(0).nPulseCount, 0);
  EXPECT_EQ(kiv::itemText(p->DOList()->Row(0), 1354), "0") << "the ended train's count is shown once more";
  QStringList lines;
  ASSERT_TRUE(kiv::test::waitUntil([&] {
    lines = Lines(p->Recorder()->GetPath(P::kDOKind));
    return lines.size() >= 2;
  }));
  EXPECT_EQ(Fields(lines[1]).mid(1), (QStringList{"0", "0", "1", "0"}));
}

// A pass whose state reads fail leaves the DO and DI tabs' states not read (the unknown picture),
// not the last pass's, and the counts of a counter channel without their value.
TEST_F(EnergyModule, AFailedPassLeavesTheTabsStatesNotRead) {
  SetValue(kN, bDiMode, 1, 1);  // DI1 counts
  SetValue(kN, bDoState, 2, 1);
  SetValue(kN, bDiState, 0, 1);
  SetValue(kN, bDiCount, 1, 7);
  P* p = Open(kN);
  ASSERT_NE(p, nullptr);
  kiv::setItemText(p, P::IDC_INTERVAL, QStringLiteral("100"));
  kiv::test::click(p, P::IDC_READ_DO);
  kiv::test::click(p, P::IDC_READ_DI);
  auto* icon = p->DOList()->Row(2)->findChild<kiv::StatePicture*>();
  ASSERT_NE(icon, nullptr);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return icon->state() == kiv::PictureState::On && p->DIRecord(0).nState == 1; }));
  ASSERT_EQ(p->DIRecord(0).nState, 1);
  ASSERT_EQ(p->DIRecord(1).dwCount, 7u);
  SetSilent(kN, true);
  const int before = p->Passes();
  ASSERT_TRUE(kiv::test::waitUntil([&] { return p->Passes() > before + 1; }));
  EXPECT_EQ(p->DORecord(2).nState, -1);
  EXPECT_EQ(icon->state(), kiv::PictureState::Unknown) << "not the last pass's state";
  EXPECT_EQ(p->DIRecord(0).nState, -1);
  EXPECT_FALSE(kiv::known::Is<&SDIChannelData::dwCount>(p->DIRecord(1)));
  SetSilent(kN, false);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return icon->state() == kiv::PictureState::On; })) << "read again";
  kiv::test::click(p, P::IDC_READ_DO);
  kiv::test::click(p, P::IDC_READ_DI);
  ClosePage(p);
}

// The DO file starts with its header once, then a row per pass; passes the module does not answer
// record no row.
TEST_F(EnergyModule, TheDOFileHasOneHeaderAndNoRowForAnUnansweredPass) {
  P* p = Open(kN);
  ASSERT_NE(p, nullptr);
  const QString path = m_dir.file(QStringLiteral("do.csv"));
  kiv::setItemText(p, P::IDC_INTERVAL, QStringLiteral("5"));
  kiv::test::click(p, P::IDC_READ_DO);  // the box first, then recording on
  kiv::test::RecordTo(p->Recorder(), m_boxes, path);
  QStringList lines;
  ASSERT_TRUE(kiv::test::waitUntil([&] { return (lines = Lines(p->Recorder()->GetPath(P::kDOKind))).size() >= 3; }));
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Time")));
  EXPECT_FALSE(lines[1].startsWith(QStringLiteral("Time"))) << "the header once";
  SetSilent(kN, true);
  const int passes = p->Passes();
  ASSERT_TRUE(kiv::test::waitUntil([&] { return p->Passes() >= passes + 1; }));
  const qsizetype recorded = Lines(p->Recorder()->GetPath(P::kDOKind)).size();  // a pass under way may still come
  ASSERT_TRUE(kiv::test::waitUntil([&] { return p->Passes() >= passes + 3; }));
  EXPECT_EQ(Lines(p->Recorder()->GetPath(P::kDOKind)).size(), recorded);
  SetSilent(kN, false);
  kiv::test::click(p, P::IDC_READ_DO);
}

// "参数配置" of each tab opens its dialog once the pass has ended.
TEST_F(EnergyModule, ParameterConfigurationOpensTheDialogOfTheTabInView) {
  P* p = Open(kN);
  ASSERT_NE(p, nullptr);
  QStringList opened;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      opened << QString::fromLatin1(dlg->metaObject()->className());
      dlg->reject();
    }
  });
  closer.start(20);
  auto* tabs = kiv::itemAs<QTabWidget>(p, P::IDC_TABS);
  for (int tab : {P::kDITab, P::kDOTab, P::kEnergyTab}) {
    tabs->setCurrentIndex(tab);
    kiv::test::click(tabs->currentWidget(), E::IDC_PARAM_CONFIG);
  }
  EXPECT_EQ(opened, (QStringList{"CDIParamSetListDlg", "CDOParamSetListDlg", "CEnergyParam"}));
}

// "清除电度值" writes 1 to holding 264 and empties the energy edits; a refused write is logged and
// leaves them.
TEST_F(EnergyModule, ClearingTheEnergiesEmptiesTheirEditsOrLogsTheFailure) {
  FailWrites(kNT, 264, 1);
  for (int a : {kN, kNT}) {
    SCOPED_TRACE(a);
    Hold(a, q::kForwardActiveEnergy, 0x80000000u + 180);
    P* p = Open(a);
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(OnePass(p, P::IDC_READ_ENERGY));
    ASSERT_EQ(kiv::itemText(p->EnergyTab(), 1219), "1.00 kwh");
    ClearLog();
    Requests();
    kiv::test::click(p->EnergyTab(), E::IDC_CLEAR_ENERGY);
    const std::vector<kiv::test::Request> sent = Requests();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().function, 6);
    EXPECT_EQ(sent.back().first, 264);
    EXPECT_EQ(sent.back().count, 1);
    if (a == kN) {
      for (int id : {1219, 1220, 2687}) EXPECT_TRUE(kiv::itemText(p->EnergyTab(), id).isEmpty()) << id;
      EXPECT_TRUE(LogTexts().isEmpty());
    } else {
      EXPECT_EQ(kiv::itemText(p->EnergyTab(), 1219), "1.00 kwh");
      EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("清除电度值失败")});
    }
    ClosePage(p);
  }
}

// The demo bus's QMR-3452NT: each tab after a pass of every kind, saved as a picture to look at.
class EnergyModuleDemo : public kiv::test::MeterPages {
 protected:
  void SetUp() override {
    m_creators = kiv::energy_1::PageCreators();
    UseDemoBus();
    MeterPages::SetUp();
  }
};

TEST_F(EnergyModuleDemo, EachTabShowsItsValuesAndIsSaved) {
  P* p = MakePage<P>(kCode, 56);
  ASSERT_NE(p, nullptr);
  p->show();
  ASSERT_TRUE(kiv::test::waitUntil([&] { return p->ParamsRead(); }));
  EXPECT_TRUE(p->IsNT());
  for (int box : {P::IDC_READ_ENERGY, P::IDC_READ_DO, P::IDC_READ_DI}) kiv::test::click(p, box);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return p->Passes() > 0; }));
  EXPECT_TRUE(kiv::itemText(p->EnergyTab(), 1400).endsWith(" V"));
  EXPECT_FALSE(kiv::itemText(p->EnergyTab(), E::IDC_TEMPERATURE).isEmpty());
  auto* tabs = kiv::itemAs<QTabWidget>(p, P::IDC_TABS);
  for (const char* name : {"DI", "DO", "Energy"}) {
    tabs->setCurrentIndex(tabs->currentIndex() + (name[0] == 'D' && name[1] == 'I' ? 0 : 1));
    kiv::test::processEvents();
    EXPECT_LE(p->sizeHint().width(), 960) << name;
    EXPECT_TRUE(kiv::test::grabToPng(p, kiv::test::screenFile(QStringLiteral("demo_QMR-3452NT_%1.png").arg(name))));
  }
  for (int box : {P::IDC_READ_ENERGY, P::IDC_READ_DO, P::IDC_READ_DI}) kiv::test::click(p, box);
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
  EXPECT_TRUE(m_boxes.messages().isEmpty());
}

}  // namespace

// Opened on a silent module the tabs show no mode (not "立即输出"), the energy tab no value, and
// nothing is scaled by the ranges it never read; a box ticked once the module answers reads the
// modes again and the tabs and the file's header get them.
// The energy box ticked after a silent start asks again for the ranges, ratios and the
// safe-communication settings, so the energy values are scaled once the module answers.
TEST_F(EnergyModule, TheEnergyBoxAfterASilentStartReadsTheSettingsAgain) {
  Hold(kN, q::kCurrent, 65535);
  SetSilent(kN, true);
  P* p = Open(kN);
  ASSERT_NE(p, nullptr);
  EXPECT_FALSE(p->Range().wCurrentRange.IsRead());
  SetSilent(kN, false);
  kiv::setItemText(p, P::IDC_INTERVAL, QStringLiteral("100"));
  kiv::test::click(p, P::IDC_READ_ENERGY);
  EXPECT_TRUE(kiv::test::waitUntil([&] { return kiv::itemText(p->EnergyTab(), 1401) == "50.00 A"; }));
  EXPECT_TRUE(p->Range().wCurrentRange.IsRead());
  EXPECT_NE(kiv::comboSelection(kiv::comboItem(p, kiv::kWatchdogSafeComm.modeId)), -1);
  kiv::test::click(p, P::IDC_READ_ENERGY);
  ClosePage(p);
}

TEST_F(EnergyModule, ASilentStartShowsNoModeAndTheModesAreReadOnceTheModuleAnswers) {
  SetValue(kN, bDoMode, 1, 3);
  SetValue(kN, bDiMode, 2, 1);
  SetSilent(kN, true);
  P* p = Open(kN);
  ASSERT_NE(p, nullptr);
  constexpr int kModeText = 2596, kDOIcon = 57349, kDIState = 2534;
  for (int ch = 0; ch < 4; ++ch) {
    EXPECT_EQ(kiv::itemText(p->DOList()->Row(ch), kModeText), "") << ch;
    EXPECT_EQ(kiv::itemText(p->DIList()->Row(ch), kModeText), "") << ch;
    EXPECT_EQ(kiv::itemAs<kiv::StatePicture>(p->DOList()->Row(ch), kDOIcon)->state(), kiv::PictureState::Unknown);
    EXPECT_EQ(kiv::itemAs<kiv::StatePicture>(p->DIList()->Row(ch), kDIState)->state(), kiv::PictureState::Unknown);
  }
  EXPECT_FALSE(p->Range().wVoltageRange.IsRead() || p->Range().wCurrentRatio.IsRead());
  // An output never read is read before a click writes it; silent, nothing is written.
  const int failures = LogCount(QStringLiteral("获取DO输出状态失败!"));
  Requests();
  ASSERT_TRUE(kiv::test::click(p->DOList()->Row(0), kDOIcon));
  for (const kiv::test::Request& r : Requests()) EXPECT_EQ(r.function, 3) << "a read, no write";
  EXPECT_GT(LogCount(QStringLiteral("获取DO输出状态失败!")), failures);
  EXPECT_EQ(p->DORecord(0).nState, -1);
  SetSilent(kN, false);
  const QString path = m_dir.file(QStringLiteral("do.csv"));
  kiv::test::RecordTo(p->Recorder(), m_boxes, path);
  kiv::setItemText(p, P::IDC_INTERVAL, QStringLiteral("100000"));
  kiv::test::click(p, P::IDC_READ_DO);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return p->ParamsRead() && p->Passes() > 0; }));
  EXPECT_EQ(kiv::itemText(p->DOList()->Row(1), kModeText), "脉冲输出");
  EXPECT_EQ(kiv::itemText(p->DOList()->Row(0), kModeText), "立即输出");
  EXPECT_EQ(p->DIRecord(2).nMode, 1);
  QStringList lines;
  ASSERT_TRUE(kiv::test::waitUntil([&] {
    lines = Lines(p->Recorder()->GetPath(P::kDOKind));
    return !lines.isEmpty() && !lines.last().startsWith(QStringLiteral("Time"));
  }));
  const QStringList headers = lines.filter(QRegularExpression(QStringLiteral("^Time")));
  ASSERT_EQ(headers.size(), 1) << "one header, after the pass that read the modes";
  EXPECT_EQ(lines.first(), headers.first());
  EXPECT_EQ(Fields(headers.first())[2], "DO1(脉冲输出)") << "the rows stand under a header with the modes";
  ClosePage(p);
}

// A refused identity is a row and leaves the variant untold; a box ticked once the module answers
// asks for it again with the other settings, and the NT variant is taken then.
TEST_F(EnergyModule, ARefusedIdentityIsARowAndIsAskedAgainByABox) {
  FailReads(kNT, 9000, 1);
  P* p = Open(kNT);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(LogCount(QStringLiteral("获取设备信息失败")), 1) << LogTexts().join('|').toStdString();
  EXPECT_FALSE(p->IsNT());
  FailReads(kNT, 9000, 0);
  kiv::setItemText(p, P::IDC_INTERVAL, QStringLiteral("100000"));
  kiv::test::click(p, P::IDC_READ_ENERGY);
  EXPECT_TRUE(kiv::test::waitUntil([&] { return p->IsNT() && p->ParamsRead(); }));
  EXPECT_EQ(p->m_strModel, "QMR-3452NT");
  EXPECT_EQ(LogCount(QStringLiteral("获取设备信息失败")), 1);
  kiv::test::click(p, P::IDC_READ_ENERGY);
  ClosePage(p);
}
