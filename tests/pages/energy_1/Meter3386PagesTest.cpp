// The three-phase meters with two outputs and one input (QMR-3386, 3386A, 3386N) against the simulator.
#include "EnergyMeterFixture.h"

#include "pages/energy_1/Meter3386Pages.h"
#include "pages/base/ReadingState.h"
#include "platform/Form.h"
#include "platform/StatePicture.h"
#include "tests/support/ReplyFaults.h"

namespace energytest {
namespace {

using namespace kiv::energy;
using qmrmap::blockAddr;
using qmrmap::scalarAddr;
namespace io = kiv::energy_1::ids3386;

// Checks how the output meters pick their variant, scale and record readings, switch two outputs
// and poll one input, with the simulator standing in for the module. A test opens a page at a
// simulated address, drives it by clicks and ticks, then compares edits, state pictures, log rows,
// CSV fields and the requests that reached the bus. Faults and module values meant for the opening
// reads have to be set before the page is opened. Requests() hands over the traffic so far and
// empties the record, so a bare call marks where a check begins.
CMeter3386Page* Io(CEnergyMeterPage* page) { return dynamic_cast<CMeter3386Page*>(page); }
kiv::StatePicture* Picture(QWidget* page, int id) { return kiv::itemAs<kiv::StatePicture>(page, id); }

TEST_F(EnergyMeters, EachOutputMeterVariantReadsItsBlockAndHeader) {
  struct Case {
    const char* what;
    uint32_t code;
    int address;
    const char* model;
    const char* title;
    std::vector<std::pair<int, int>> reads;  // (first, count) of function 4; empty: the ten library calls
    int fields;
    bool environmentShown;
  };
  // Each code appears with two addresses, so the code alone does not settle the model. The N
  // variant skips registers 52 and 53 by reading 0 to 51 and then 54 to 55, while NT takes all 56
  // in one read.
  const Case cases[] = {
      {"3386", k3386, addr::k3386, "QMR-3386", "QMR-3386(电量模块)", {}, 31, true},
      {"3386T", k3386, addr::k3386T, "QMR-3386T", "QMR-3386T (电量模块)", {}, 37, true},
      {"3386A", k3386A, addr::k3386A, "QMR-3386A", "QMR-3386A (电量模块)", {{0, 39}}, 31, false},
      {"3386AT", k3386A, addr::k3386AT, "QMR-3386AT", "QMR-3386AT (电量模块)", {{0, 41}}, 37, true},
      {"3386N", k3386N, addr::k3386N, "QMR-3386N", "QMR-3386N(电量模块)", {{0, 52}, {54, 2}}, 57, false},
      {"3386NT", k3386N, addr::k3386NT, "QMR-3386NT", "QMR-3386NT(电量模块)", {{0, 56}}, 63, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CEnergyMeterPage* page = Page(c.code, c.address);
    ASSERT_NE(Io(page), nullptr);
    EXPECT_EQ(page->m_strModel, c.model);
    EXPECT_EQ(Text(page, ids::kTitle), c.title);
    // The plain 3386 shows the environment edits although its header is six fields shorter than
    // that of the T variant, so visible edits do not imply recorded fields.
    EXPECT_EQ(!kiv::item(page, ids::kTemperature)->isHidden(), c.environmentShown);
    StartManual(page);
    const QStringList header = Fields(page->m_pRecorder->StoredHeader(CSaveFile::kSingle));
    // The counts are the time plus three phase groups: 1 + 3 x 10 = 31, or 1 + 3 x 12 = 37 with
    // temperature and humidity in each group. The long block has 18 or 20 fields a group and two
    // unbalance fields at the end, giving 57 and 63.
    EXPECT_EQ(header.size(), c.fields);
    ASSERT_TRUE(Tick(page));
    const std::vector<Request> sent = ReadingRequests();
    if (c.reads.empty())
      EXPECT_EQ(EnergyQuantities(sent), (std::vector<int>{0, 1, 3, 2, 4, 9, 5, 7, 11, 10}));
    else
      EXPECT_EQ(InputReads(sent), c.reads);
    EXPECT_EQ(page->ReadingsShown(), 1);
    EXPECT_TRUE(Text(page, 1400).endsWith(" V"));
  }
}

// Totals and environment stand in every phase group, the two unbalance fields after the groups.
TEST_F(EnergyMeters, LongBlockRowRepeatsTotalsInEachGroupAndEndsWithUnbalance) {
  kiv::test::TempDir dir;
  // The ranges go into the module before the page opens, because the page takes its scaling from
  // what it reads there at opening.
  SetScalar(addr::k3386N, qmrmap::sVoltRange, 400);
  SetScalar(addr::k3386N, qmrmap::sCurrRange, 5);
  CEnergyMeterPage* page = Page(k3386N, addr::k3386N);
  Record(page, dir.file("n.csv"));
  StartManual(page);
  SetValue(addr::k3386N, qmrmap::bEnergy + int(q::kUnbalance), 0, 65535);
  // Code 0 is the negative end of the power scale, not zero power: three phases of 400 V x 5 A
  // make 6000 W, so it shows as -6000.00 W.
  SetValue(addr::k3386N, qmrmap::bEnergy + int(q::kActivePower), sim::CallModule::kTotalPhase, 0);
  ASSERT_TRUE(Tick(page));
  EXPECT_EQ(Text(page, io::kUnbalance[0]), "200.00 %");
  EXPECT_EQ(Text(page, 1240), "-6000.00 W") << "a total power code 0 on 400 V x 5 A";
  const QStringList lines = Lines(dir.file("n.csv"));
  ASSERT_EQ(lines.size(), 2);
  const QStringList header = Fields(lines[0]), row = Fields(lines[1]);
  ASSERT_EQ(row.size(), 57);
  EXPECT_EQ(header.mid(1, 3), (QStringList{"电流A", "电压A", "线电压A"}));
  EXPECT_EQ(header.mid(12, 7), (QStringList{"三相总有功功率", "三相总无功功率", "三相总视在功率", "三相总有功电度",
                                            "三相总无功电度", "三相总视在电度", "总功率因数"}));
  EXPECT_EQ(header.mid(55), (QStringList{"不平衡度电流", "不平衡度电压"}));
  // The first total follows the time and eleven phase fields, at index 12, and comes again one
  // group of 18 later: 12, 30 and 48.
  for (int group = 0; group < 3; ++group) EXPECT_EQ(row[12 + 18 * group], "-6000.00 W") << group;
  EXPECT_EQ(row[55], "200.00 %");
}

TEST_F(EnergyMeters, OutputSwitchWritesBothChannelsAndKeepsTheByteWhenRefused) {
  for (int address : {addr::k3386, addr::k3386N}) {
    SCOPED_TRACE(address);
    CMeter3386Page* page = Io(Page(address == addr::k3386 ? k3386 : k3386N, address));
    // Depending on the model, the control that takes the click is the state picture or the button;
    // either one carries the picture checked below.
    const int output = page->Model().doPictures ? io::kDoPicture[0] : io::kDoButton[0];
    EXPECT_EQ(Text(page, io::kDoLabel[1]), "DO[1]");
    EXPECT_EQ(Picture(page, output)->state(), kiv::PictureState::Off);
    ASSERT_TRUE(kiv::test::click(page, output));
    EXPECT_EQ(Value(address, qmrmap::bDoState, 0), 1u);
    EXPECT_EQ(Value(address, qmrmap::bDoState, 1), 0u);
    EXPECT_EQ(Picture(page, output)->state(), kiv::PictureState::On);
    EXPECT_EQ(Text(page, io::kDoState[0]), "1");
    // The span covers both outputs, two registers each, so the whole write is refused and not just
    // one channel of it.
    FailWrites(address, blockAddr(qmrmap::bDoState, 0), 4);
    // This click asks for off. After the refusal the page has to go back to 1, otherwise it would
    // show an output as off that the module still holds on.
    ASSERT_TRUE(kiv::test::click(page, output));
    EXPECT_EQ(LogCount("设置开关量DO失败"), 1);
    EXPECT_EQ(page->OutputState(0), kiv::ReadOf<uint8_t>(1)) << "the byte is restored";
    EXPECT_EQ(Picture(page, output)->state(), kiv::PictureState::On);
    EXPECT_EQ(Value(address, qmrmap::bDoState, 0), 1u);
    // The next address expects exactly one failure row again, so this one must not be carried
    // over.
    ClearLog();
  }
}

// Outputs whose read failed show the unknown picture and no state; a switch writes both outputs,
// so it reads them first: failing, nothing is written; answered, the other output keeps its state.
TEST_F(EnergyMeters, UnreadOutputsShowUnknownAndAreReadBeforeASwitch) {
  // The other output is on in the module before the page opens. If a switch filled the unread
  // output with a default of 0, it would turn this one off and the last checks would show it.
  SetValue(addr::k3386A, qmrmap::bDoState, 1, 1);
  auto spans = kiv::test::FailedReadSpans(*m_bus, addr::k3386A);
  {
    // The bus uses the span list too, so it is changed only while holding the bus mutex.
    std::lock_guard<std::recursive_mutex> lock(m_bus->mutex());
    spans->push_back({blockAddr(qmrmap::bDoState, 0), 4});
  }
  CMeter3386Page* page = Io(Page(k3386A, addr::k3386A));
  for (int ch = 0; ch < 2; ++ch) {
    EXPECT_EQ(Text(page, io::kDoState[ch]), "");
    EXPECT_EQ(Picture(page, io::kDoButton[ch])->state(), kiv::PictureState::Unknown);
  }
  // Drops the opening traffic, so that the loop below looks only at what the click sent.
  Requests();
  ASSERT_TRUE(kiv::test::click(page, io::kDoButton[0]));
  EXPECT_EQ(LogCount("设置开关量DO失败"), 1);
  for (const kiv::test::Request& r : Requests()) EXPECT_NE(r.function, 16) << "nothing written";
  {
    std::lock_guard<std::recursive_mutex> lock(m_bus->mutex());
    spans->clear();
  }
  ASSERT_TRUE(kiv::test::click(page, io::kDoButton[0]));
  EXPECT_EQ(Value(addr::k3386A, qmrmap::bDoState, 0), 1u);
  EXPECT_EQ(Value(addr::k3386A, qmrmap::bDoState, 1), 1u) << "the other output as the module held it";
  EXPECT_EQ(Text(page, io::kDoState[1]), "1");
  EXPECT_EQ(Picture(page, io::kDoButton[0])->state(), kiv::PictureState::On);
}

// Outputs the first start pass read keep their state when the pass asked again (its ranges were not
// read) cannot read them: a setting read before, not the unknown picture; the failure is a row.
TEST_F(EnergyMeters, OutputsReadBeforeKeepTheirStateWhenAPassAskedAgainCannotReadThem) {
  SetValue(addr::k3386A, qmrmap::bDoState, 1, 1);
  SetScalar(addr::k3386A, qmrmap::sVoltRange, 300);
  auto spans = kiv::test::FailedReadSpans(*m_bus, addr::k3386A);
  // assign replaces the list, so naming a new span also lets the previous one be read again; the
  // test relies on this to swap faults between the two passes.
  const auto failOnly = [&](std::pair<int, int> span) {
    std::lock_guard<std::recursive_mutex> lock(m_bus->mutex());
    spans->assign({span});
  };
  // Only the ranges fail at opening. The outputs are read, and the missing ranges are what makes
  // Start ask for the settings again.
  failOnly({scalarAddr(qmrmap::sVoltRange), 4});
  CMeter3386Page* page = Io(Page(k3386A, addr::k3386A));
  ASSERT_EQ(Text(page, io::kDoState[1]), "1");
  ASSERT_EQ(Text(page, ids::kVoltageRange), "");
  failOnly({blockAddr(qmrmap::bDoState, 0), 4});
  ASSERT_TRUE(kiv::test::click(page, ids::kStart));
  // The pass asked for by Start ends some time after the click returns, so the checks wait until
  // reading is over and acquisition runs.
  ASSERT_TRUE(kiv::test::waitUntil([&] { return !kiv::IsReading(page) && page->IsAcquiring(); }));
  EXPECT_EQ(Text(page, ids::kVoltageRange), "300") << "the pass was asked again";
  EXPECT_EQ(LogCount(QStringLiteral("获取DO状态失败")), 1) << LogTexts().join('|').toStdString();
  EXPECT_EQ(Text(page, io::kDoState[1]), "1");
  EXPECT_EQ(Picture(page, io::kDoButton[1])->state(), kiv::PictureState::On);
  EXPECT_EQ(Picture(page, io::kDoButton[0])->state(), kiv::PictureState::Off);
}

// The input is read on timer 2 while switched on; a failed read shows it not read (no text, the
// unknown lamp), the next good read brings it back, and the run is one row each way.
TEST_F(EnergyMeters, InputIsReadOnTimerTwoOnlyWhileSwitchedOn) {
  CMeter3386Page* page = Io(Page(k3386A, addr::k3386AT));
  EXPECT_EQ(Text(page, io::kDiLabel), "DI[0]");
  EXPECT_TRUE(page->hasTimer(io::kDiTimer));
  EXPECT_EQ(Picture(page, io::kDiLamp)->state(), kiv::PictureState::Unknown) << "not read yet";
  EXPECT_EQ(Text(page, io::kDiState), "");
  // The timer runs from opening on, whether or not the input is switched on; the switch decides
  // whether a tick reads, so a tick called by hand must leave the counter at 0.
  page->OnTimer(io::kDiTimer);
  EXPECT_EQ(page->InputReadsDone(), 0) << "switched off: no read";
  SetValue(addr::k3386AT, qmrmap::bDiState, 0, 1);
  ASSERT_TRUE(kiv::test::click(page, io::kReadDi));
  EXPECT_EQ(Text(page, io::kReadDi), "停止读取");
  page->hide();  // the input goes on being read while the page is hidden
  ASSERT_TRUE(kiv::test::waitUntil([&] { return Text(page, io::kDiState) == "开"; }));
  EXPECT_EQ(Picture(page, io::kDiLamp)->state(), kiv::PictureState::On);
  SetSilent(addr::k3386AT, true);
  // Three more finished reads give a run of failures, not a single one, and the row count at the
  // end shows that the run was still logged once.
  const int before = page->InputReadsDone();
  ASSERT_TRUE(kiv::test::waitUntil([&] { return page->InputReadsDone() >= before + 3; }));
  EXPECT_EQ(Text(page, io::kDiState), "") << "a failed read is not read, not the last state";
  EXPECT_EQ(Picture(page, io::kDiLamp)->state(), kiv::PictureState::Unknown);
  EXPECT_FALSE(page->InputState().IsRead());
  SetSilent(addr::k3386AT, false);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return Text(page, io::kDiState) == "开"; })) << "back at the next read";
  EXPECT_EQ(Picture(page, io::kDiLamp)->state(), kiv::PictureState::On);
  ASSERT_TRUE(kiv::test::click(page, io::kReadDi));
  EXPECT_EQ(Text(page, io::kReadDi), "开始读取");
  // The recovery row quotes the failure text, so the filter finds both rows: one for the start of
  // the run and one for its end.
  const QStringList rows = LogTexts().filter(QStringLiteral("读取开关量DI失败"));
  ASSERT_EQ(rows.size(), 2) << LogTexts().join('|').toStdString();
  EXPECT_EQ(rows[0], QStringLiteral("读取开关量DI失败")) << "when it goes";
  EXPECT_NE(rows[1], rows[0]) << "and the run when it is back";
}

TEST_F(EnergyMeters, SettingsFailuresGoToTheLogAndHiddenRatiosAreNotWritten) {
  // The A page is opened first and at another address, so the single log row checked below comes
  // from the N page's dropped ratio read.
  CMeter3386Page* a = Io(Page(k3386A, addr::k3386A));
  DropReads(addr::k3386N, 260, 1, 1);  // not answered at opening
  CMeter3386Page* n = Io(Page(k3386N, addr::k3386N));
  EXPECT_FALSE(kiv::item(n, ids::kCtRatio)->isHidden());
  EXPECT_TRUE(kiv::item(n, io::kPtRatio)->isHidden());
  EXPECT_EQ(LogTexts(), QStringList{"获取电压变比失败"});
  ClearLog();
  // Refuses the CT ratio alone. The voltage range in the same click is still taken, which is why
  // 300 is expected beside the failure row.
  FailWrites(addr::k3386N, 259, 1);
  kiv::setItemText(n, ids::kVoltageRange, "300");
  Requests();
  ASSERT_TRUE(kiv::test::click(n, ids::kSetRange));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return !kiv::IsReading(n); }));
  // Function 3 at 260 is allowed, since the page may ask for the missing ratio again; any other
  // function there would be a write of a value it never read.
  for (const Request& r : Requests()) EXPECT_FALSE(r.first == 260 && r.function != 3) << "the unread PT ratio is not written";
  EXPECT_EQ(LogTexts(), QStringList{"设置失败!"});
  EXPECT_FALSE(kiv::item(n, io::kPtRatio)->isHidden()) << "the ratio never read is asked again, and now read";
  EXPECT_EQ(n->m_Range.wVoltageRange.Optional(), 300);
  ClearLog();
  FailWrites(addr::k3386A, scalarAddr(qmrmap::sVoltRange), 4);
  ASSERT_TRUE(kiv::test::click(a, ids::kSetRange));
  EXPECT_EQ(LogTexts(), QStringList{"设置电压电流量程失败，请重试"});
  ClearLog();
  FailWrites(addr::k3386A, scalarAddr(qmrmap::sEnergyPerLSB), 2);
  ASSERT_TRUE(kiv::test::choose(a, ids::kPrecision, 4));
  EXPECT_EQ(LogTexts(), QStringList{"设置失败"});
  EXPECT_TRUE(m_boxes.messages().isEmpty());
  // Both pages are started to compare them: the A page locks the precision while it acquires, the
  // N page does not.
  StartManual(a);
  EXPECT_FALSE(kiv::isItemEnabled(a, ids::kPrecision));
  StartManual(n);
  EXPECT_TRUE(kiv::isItemEnabled(n, ids::kPrecision)) << "the long-block page keeps it";
}

TEST_F(EnergyMeters, LongBlockIntervalComesFromItsEdit) {
  struct Case {
    const char* typed;
    unsigned period;
    int boxes;
  };
  // The order matters: "abc" expects 10 because the "-3" before it was raised to the floor of 10,
  // and text that is no number leaves that period in force.
  const Case cases[] = {{"250", 250, 0}, {"0", 10, 0}, {"-3", 10, 0}, {"abc", 10, 1}};
  CEnergyMeterPage* page = Page(k3386N, addr::k3386N);
  EXPECT_EQ(Text(page, io::kInterval), "1000");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    m_boxes.clear();
    kiv::setItemText(page, io::kInterval, c.typed);
    ASSERT_TRUE(kiv::test::click(page, ids::kStart));
    EXPECT_EQ(page->m_nPeriod, c.period) << "not a number: the last interval stays";
    EXPECT_EQ(m_boxes.messages().size(), c.boxes);
    ASSERT_TRUE(kiv::test::click(page, 1216));
  }
}

TEST_F(EnergyMeters, LibraryQuantityWhoseCallFailedIsEmpty) {
  CEnergyMeterPage* page = Page(k3386, addr::k3386);
  StartManual(page);
  ASSERT_TRUE(Tick(page));
  // Kept to prove that the edit had a value before the fault; otherwise an empty text at the end
  // would say nothing.
  const QString current = Text(page, 1401);
  FailReads(addr::k3386, blockAddr(qmrmap::bEnergy + int(q::kCurrent), 0), qmrmap::kBlockStride);
  // The new voltage proves that the second tick brought a fresh reading: 220.00 V appears while
  // the current, whose call fails, goes empty instead of keeping its old text.
  WithModule(addr::k3386, [](sim::SimModule&, sim::CallModule& c) {
    c.phase(0).amps = 2;
    c.phase(0).volts = 220;
    return 0;
  });
  Advance(std::chrono::milliseconds(10));
  ASSERT_TRUE(Tick(page));
  EXPECT_EQ(Text(page, 1400), "220.00 V");
  EXPECT_FALSE(current.isEmpty());
  EXPECT_EQ(Text(page, 1401), "");
}

// A file holds one header at its top: a second Start with the same columns goes on under it.
TEST_F(EnergyMeters, StopThenStartWhileRecordingKeepsTheFilesOneHeader) {
  kiv::test::TempDir dir;
  CEnergyMeterPage* page = Page(k3386A, addr::k3386AT);
  Record(page, dir.file("at.csv"));
  StartManual(page);
  ASSERT_TRUE(Tick(page));
  ASSERT_TRUE(kiv::test::click(page, ids::kStop));
  StartManual(page);
  ASSERT_TRUE(Tick(page));
  const QStringList lines = Lines(dir.file("at.csv"));
  ASSERT_EQ(lines.size(), 3);
  EXPECT_TRUE(lines[0].startsWith("Time"));
  // Data rows begin with the digits of their time, so a second header, which begins with "Time",
  // would fail here.
  EXPECT_TRUE(lines[1][0].isDigit() && lines[2][0].isDigit()) << lines.join('|').toStdString();
}

}  // namespace
}  // namespace energytest
