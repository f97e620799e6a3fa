// The three-phase meter pages with active upload against the simulator: a manual reading's three
// CSV rows and its unpadded header, the H page's variants, the upload switched on and off (by the
// box, by the library, by closing), the box during manual acquisition, Stop within an interval,
// and the sample period list.
#include "Energy2Fixture.h"

#include "devicelib/QMR8642K_32.h"
#include "pages/energy_2/CUploadMeterPage.h"
#include "tests/support/FailWritesAt.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLayout>
#include <QComboBox>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTimer>

namespace energy2test {
namespace {

using namespace kiv::energy;
using std::chrono::milliseconds;
namespace uids = kiv::energy_2::uploadids;

constexpr uint32_t kFull = 65535;
constexpr int kTotal = 3;
constexpr uint16_t kControlReg = 577;

class UploadMeters : public Energy2Pages {
 protected:
  CUploadMeterPage* Open(uint32_t code, int address) {
    SetRanges(address, 400, 10);
    auto* page = MakePage<CUploadMeterPage>(code, address);
    EXPECT_NE(page, nullptr);
    return page;
  }
  bool Box(CUploadMeterPage* page) { return kiv::itemAs<QCheckBox>(page, uids::kUpload)->isChecked(); }
  // Module time moves on until `done` holds (a frame every 50 ms of it).
  bool UploadUntil(const std::function<bool()>& done) {
    return kiv::test::waitUntil([&] {
      Advance(milliseconds(60));
      return done();
    });
  }
  bool Enabled(CUploadMeterPage* page, int id) { return kiv::isItemEnabled(page, id); }
  // Clears the box and waits for the module's answer to the release.
  bool SwitchOff(CUploadMeterPage* page) {
    return kiv::test::click(page, uids::kUpload) && kiv::test::waitUntil([&] { return !page->IsReleasing(); });
  }
  uint16_t Control(int address) { return Holding(address, kControlReg); }
};

// The texts of the codes ManualReadingWritesThreeRows sets, at 400 V, 10 A, ratios 1.
const char* const kPhaseTexts[] = {"10.000", "200.003", "400.006", "4000.00", "0.06", "-4000.00",
                                   "4.00",   "0.00",    "1.00",    "1.000",   "50.00"};
const char* const kTotalTexts[] = {"12000.00", "-12000.00", "0.18", "4.00", "0.00", "1.00", "1.000"};

QString Padded(std::initializer_list<QString> fields) {
  QString s;
  for (const QString& f : fields) s += PadCsvField(f);
  return s;
}
QString Padded(const char* const* texts, size_t n) {
  QString s;
  for (size_t i = 0; i < n; ++i) s += PadCsvField(QString::fromUtf8(texts[i]));
  return s;
}

// One manual reading: the unpadded header starting "时间,通道,", row A with the time, "A", the
// eleven phase values, the seven totals; rows B and C with a blank, the letter and their values;
// the display with its units (three decimals on currents and voltages).
TEST_F(UploadMeters, ManualReadingWritesThreeRowsUnderAnUnpaddedHeader) {
  for (int p = 0; p < 3; ++p) {
    const std::pair<int, uint32_t> phase[] = {
        {q::kCurrent, kFull},   {q::kPhaseVoltage, 32768}, {q::kLineVoltage, 32768},
        {q::kActivePower, kFull}, {q::kReactivePower, 32768}, {q::kApparentPower, 0},
        {q::kForwardActiveEnergy, 0x80000000u + 3600}, {q::kForwardReactiveEnergy, 0x80000000u},
        {q::kThirdEnergy, 0x80000000u + 900}, {q::kPowerFactor, kFull}, {q::kFrequency, 50413},
    };
    for (const auto& [quantity, code] : phase) SetCode(addr::k3210H, quantity, p, code);
  }
  const std::pair<int, uint32_t> totals[] = {
      {q::kActivePower, kFull}, {q::kReactivePower, 0}, {q::kApparentPower, 32768},
      {q::kForwardActiveEnergy, 0x80000000u + 3600}, {q::kForwardReactiveEnergy, 0x80000000u},
      {q::kThirdEnergy, 0x80000000u + 900}, {q::kPowerFactor, kFull},
  };
  for (const auto& [quantity, code] : totals) SetCode(addr::k3210H, quantity, kTotal, code);
  kiv::test::TempDir dir;
  const QString path = dir.file("manual.csv");
  CUploadMeterPage* page = Open(k3210H, addr::k3210H);
  page->show();
  Record(page, path);
  ASSERT_TRUE(kiv::test::type(page, uids::kInterval, "5000"));
  ASSERT_TRUE(kiv::test::click(page, ids::kStart));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return Text(page, 1240) == "12000.00 W"; })) << Text(page, 1240).toStdString();
  ASSERT_TRUE(kiv::test::click(page, ids::kStop));
  EXPECT_EQ(Text(page, 1401), "10.000 A");
  EXPECT_EQ(Text(page, 1402), "200.003 V");
  EXPECT_EQ(Text(page, 1407), "400.006 V");
  EXPECT_EQ(Text(page, 1453), "1.000");
  const QStringList lines = Lines(path);
  ASSERT_EQ(lines.size(), 4);
  EXPECT_EQ(lines[0], QStringLiteral("时间,通道,电流(A),电压(V),线电压(V),有功功率(W),无功功率(VAR),视在功率(VI),"
                                     "正向有功电度,正向无功电度,总电度,功率因数,信号频率(Hz),三相总有功功率(W),"
                                     "三相总无功功率(VAR),三相总视在功率(VI),三相总正向有功电度,三相总正向无功电度,"
                                     "三相总视在电度,总功率因数,"));
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{14} {5},$")).match(lines[1].left(20)).hasMatch()) << lines[1].toStdString();
  const QString phaseValues = Padded(kPhaseTexts, std::size(kPhaseTexts));
  EXPECT_EQ(lines[1].mid(20), PadCsvField("A") + phaseValues + Padded(kTotalTexts, std::size(kTotalTexts)));
  EXPECT_EQ(lines[2], Padded({" ", "B"}) + phaseValues);
  EXPECT_EQ(lines[3], Padded({" ", "C"}) + phaseValues);
}

// The H page's variant check: HT reads 54 registers, shows and records the environment and names
// its header's environment columns; H hides the environment; another suffix keeps the template's
// controls and reads 52. The recorder keeps the name it was made with.
// "数据保存", the recorder's frame, closes the top row after "手动采集" and "主动上传", above the settings;
// the settings are the first group left of the phases.
TEST_F(UploadMeters, TheRecorderFrameClosesTheTopRow) {
  const std::pair<uint32_t, int> pages[] = {{k3210H, addr::k3210H}, {k3210HR, addr::k3210HR}, {k3210HT, addr::k3210HT}};
  for (const auto& [code, address] : pages) {
    SCOPED_TRACE(address);
    CUploadMeterPage* page = Open(code, address);
    ASSERT_NE(page, nullptr);
    page->show();
    page->layout()->activate();
    auto box = [&](const QString& title) -> QGroupBox* {
      for (QGroupBox* g : page->findChildren<QGroupBox*>())
        if (g->title() == title) return g;
      return nullptr;
    };
    QGroupBox* manual = box(QStringLiteral("手动采集"));
    QGroupBox* upload = box(QStringLiteral("主动上传"));
    QGroupBox* settings = box(QStringLiteral("量程设置"));
    auto* recorder = kiv::itemAs<QGroupBox>(page, uids::kRecorderFrame);
    ASSERT_TRUE(manual && upload && settings && recorder);
    EXPECT_EQ(recorder->title(), QStringLiteral("数据保存"));
    auto at = [&](QWidget* w) { return w->mapTo(page, QPoint(0, 0)); };
    EXPECT_EQ(at(recorder).y(), at(manual).y());
    EXPECT_GT(at(recorder).x(), at(upload).x());
    EXPECT_GT(at(upload).x(), at(manual).x());
    EXPECT_LT(at(recorder).y() + recorder->height(), at(settings).y() + 1);
    // Below them "量程设置" is the first group on the left of the phases, beside "A相当前值".
    QGroupBox* phaseA = box(QStringLiteral("A相当前值"));
    ASSERT_NE(phaseA, nullptr);
    EXPECT_EQ(at(settings).y(), at(phaseA).y());
    EXPECT_LT(at(settings).x() + settings->width(), at(phaseA).x() + 1);
    EXPECT_TRUE(settings->isAncestorOf(kiv::item(page, ids::kVoltageRange)));
    ClosePage(page);
  }
}

TEST_F(UploadMeters, HPageTellsItsVariantApart) {
  struct Case {
    const char* what;
    uint32_t code;
    int address;
    const char* model;
    int registers;
    bool environmentShown;
    const char* headerEnd;
    int fieldsA;
  };
  const Case cases[] = {
      {"H", k3210H, addr::k3210H, "QMR-3210H", 52, false, "总功率因数,", 20},
      {"H page, HT module", k3210H, addr::k3210HasHT, "QMR-3210HT", 54, true, "温度(摄氏度),湿度(%R),", 22},
      {"H page, another suffix", k3210H, addr::k3210HOther, "QMR-3210H", 52, true, "总功率因数,", 20},
      {"HR", k3210HR, addr::k3210HR, "QMR-3210HR", 54, true, "温度(摄氏度),湿度(%R),", 22},
      {"HT", k3210HT, addr::k3210HT, "QMR-3210HT", 54, true, "温度(℃),湿度(%RH),", 22},
  };
  kiv::test::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CUploadMeterPage* page = Open(c.code, c.address);
    EXPECT_EQ(page->m_strModel, c.model);
    EXPECT_TRUE(m_boxes.messages().isEmpty()) << m_boxes.messages().join('|').toStdString();
    EXPECT_EQ(kiv::item(page, ids::kTemperature)->isVisibleTo(page), c.environmentShown);
    const QString path = dir.file(QString::fromUtf8(c.what) + ".csv");
    Record(page, path);
    Requests();
    ASSERT_TRUE(kiv::test::type(page, uids::kInterval, "0"));
    ASSERT_TRUE(kiv::test::click(page, ids::kStart));
    ASSERT_TRUE(kiv::test::waitUntil([&] { return page->Readings() >= 2; }));
    ASSERT_TRUE(kiv::test::click(page, ids::kStop));
    const auto reads = InputReads();
    ASSERT_FALSE(reads.empty());
    EXPECT_EQ(reads.front(), (std::pair<int, int>{0, c.registers}));
    const QStringList lines = Lines(path);
    ASSERT_GE(lines.size(), 4);
    EXPECT_TRUE(lines[0].endsWith(QString::fromUtf8(c.headerEnd))) << lines[0].toStdString();
    EXPECT_EQ(Fields(lines[1]).size(), c.fieldsA);
    EXPECT_EQ(Fields(lines[2]).size(), 13);
    if (c.code == k3210HT) {
      EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d:\\d\\d-\\d\\d-\\d\\d")).match(lines[1]).hasMatch());
    }
    ClosePage(page);
  }
}

// Switched on: the library's upload with the page's arguments (the module's control register set),
// the upload header, each frame's total active power shown and recorded while the page is visible,
// nothing recorded while hidden; switched off: the reader ends, one release (the control register
// cleared), the controls come back and the box clears.
TEST_F(UploadMeters, UploadShowsAndRecordsFramesWhileVisible) {
  kiv::test::TempDir dir;
  const QString path = dir.file("upload.csv");
  CUploadMeterPage* page = Open(k3210H, addr::k3210H);
  page->show();
  Record(page, path);
  ASSERT_TRUE(kiv::test::click(page, uids::kUpload));
  EXPECT_TRUE(page->IsUploading());
  EXPECT_TRUE(Box(page));
  EXPECT_EQ(Control(addr::k3210H), 1);
  for (int id : {ids::kStart, ids::kStop, ids::kSetRange, ids::kClearAll, uids::kSamplePeriod}) EXPECT_FALSE(Enabled(page, id)) << id;
  ASSERT_TRUE(UploadUntil([&] { return page->Frames() >= 3; }));
  EXPECT_TRUE(kiv::test::waitUntil([&] { return Text(page, 1240) == "12000.00 W"; })) << Text(page, 1240).toStdString();
  EXPECT_EQ(Text(page, 1401), "") << "the other values are blanked";
  page->hide();
  const qsizetype rowsShown = Lines(path).size();
  const int framesShown = page->Frames();
  ASSERT_TRUE(UploadUntil([&] { return Control(addr::k3210H) == 1 && page->UploadRunning(); }));
  for (int i = 0; i < 5; ++i) Advance(milliseconds(60));
  kiv::test::processEvents();
  EXPECT_EQ(page->Frames(), framesShown) << "no frame is taken in while hidden";
  EXPECT_EQ(Lines(path).size(), rowsShown);
  page->show();

  ASSERT_TRUE(SwitchOff(page));
  EXPECT_FALSE(page->IsUploading());
  EXPECT_FALSE(Box(page));
  EXPECT_FALSE(page->UploadRunning());
  EXPECT_TRUE(kiv::test::waitUntil([&] { return Control(addr::k3210H) == 0; })) << "released";
  for (int id : {ids::kStart, ids::kStop, ids::kSetRange, ids::kClearAll, uids::kSamplePeriod}) EXPECT_TRUE(Enabled(page, id)) << id;
  const QStringList lines = Lines(path);
  ASSERT_GE(lines.size(), 2);
  EXPECT_EQ(lines[0], PadCsvField(QStringLiteral("时间")) + PadCsvField(QStringLiteral("三相总有功功率(W)")));
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{14} {5},12000\\.00 {11},$")).match(lines[1]).hasMatch()) << lines[1].toStdString();
  EXPECT_TRUE(m_boxes.messages().isEmpty()) << m_boxes.messages().join('|').toStdString();
}

// Ranges the module refused at page start: a frame's power is not read, its edit empty (no bare
// unit) and nothing recorded; once the ranges are set the next frames show and record again.
TEST_F(UploadMeters, FramePowerIsNotReadWhileTheRangesAreNot) {
  kiv::test::TempDir dir;
  const QString path = dir.file("unranged.csv");
  FailReads(addr::k3210H, qmrmap::scalarAddr(qmrmap::sVoltRange), 4);
  CUploadMeterPage* page = Open(k3210H, addr::k3210H);
  ASSERT_TRUE(m_boxes.messages().contains(QStringLiteral("获取设备电压电流量程失败")));
  page->show();
  Record(page, path);
  kiv::setItemText(page, uids::kFramePower, QStringLiteral("stale"));
  ASSERT_TRUE(kiv::test::click(page, uids::kUpload));
  ASSERT_TRUE(UploadUntil([&] { return page->Frames() >= 3 && Text(page, uids::kFramePower) != "stale"; }));
  EXPECT_EQ(Text(page, uids::kFramePower), "");
  EXPECT_EQ(Lines(path).size(), 1) << "the header only";

  ASSERT_TRUE(SwitchOff(page));
  ASSERT_TRUE(kiv::test::type(page, ids::kVoltageRange, "400"));
  ASSERT_TRUE(kiv::test::type(page, ids::kCurrentRange, "10"));
  ASSERT_TRUE(kiv::test::click(page, ids::kSetRange));
  // The set asks again for what was not read (refused again: the ranges written stay).
  ASSERT_TRUE(kiv::test::waitUntil([&] { return !kiv::IsReading(page); }));
  ASSERT_TRUE(kiv::test::click(page, uids::kUpload));
  ASSERT_TRUE(UploadUntil([&] { return Text(page, uids::kFramePower) == "12000.00 W"; })) << Text(page, uids::kFramePower).toStdString();
  ASSERT_TRUE(SwitchOff(page));
  const QStringList lines = Lines(path);
  ASSERT_GE(lines.size(), 2);
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{14} {5},12000\\.00 {11},$")).match(lines[1]).hasMatch()) << lines[1].toStdString();
}

// The library ending reception (a module silent past its time-out) ends the upload: one row, the
// last power no longer shown as a reading, the box clears and the next click switches it on.
TEST_F(UploadMeters, ReceptionEndedByTheLibraryClearsTheBox) {
  CUploadMeterPage* page = Open(k3210HR, addr::k3210HR);
  page->show();
  ASSERT_TRUE(kiv::test::click(page, uids::kUpload));
  ASSERT_TRUE(page->IsUploading());
  ASSERT_TRUE(UploadUntil([&] { return !Text(page, uids::kFramePower).isEmpty(); }));
  ClearLog();
  QMR8642K_ReleaseAutoUpload(m_port->m_hDevice);  // reception ends under the page
  EXPECT_TRUE(kiv::test::waitUntil([&] { return !page->IsUploading() && !page->IsReleasing(); }));
  EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("主动上传超时，已停止接收")});
  EXPECT_EQ(Text(page, uids::kFramePower), "");
  EXPECT_FALSE(Box(page));
  EXPECT_TRUE(Enabled(page, ids::kStart));
  ASSERT_TRUE(kiv::test::click(page, uids::kUpload));
  EXPECT_TRUE(page->IsUploading()) << "switched on again";
  EXPECT_TRUE(Box(page));
  QElapsedTimer t;
  t.start();
  ClosePage(page);
  EXPECT_LT(t.elapsed(), 1000) << "closing while uploading ends the reader's wait at once";
  EXPECT_TRUE(kiv::test::waitUntil([&] { return Control(addr::k3210HR) == 0; })) << "released on closing";
}

// A switch-off the module does not take: a box and a row, and the upload goes on as the module's
// does (its frames taken, Start and Stop still locked); the next switch-off it takes ends it.
TEST_F(UploadMeters, ASwitchOffTheModuleRefusesKeepsTheUpload) {
  CUploadMeterPage* page = Open(k3210H, addr::k3210H);
  page->show();
  ASSERT_TRUE(kiv::test::click(page, uids::kUpload));
  ASSERT_TRUE(UploadUntil([&] { return page->Frames() >= 1; }));
  const auto refuse = [&](int function) {
    WithModule(addr::k3210H, [&](sim::SimModule& m, sim::CallModule&) {
      m.faults.refuseFunction = function;
      return m.faults.refuseRegister = kControlReg;
    });
  };
  refuse(6);
  ClearLog();
  m_boxes.clear();
  ASSERT_TRUE(SwitchOff(page));
  EXPECT_EQ(m_boxes.messages(), QStringList{QStringLiteral("关闭主动上传失败，请稍后重试")});
  EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("关闭主动上传失败")});
  EXPECT_EQ(Control(addr::k3210H), 1);
  EXPECT_TRUE(page->IsUploading());
  EXPECT_TRUE(Box(page));
  for (int id : {ids::kStart, ids::kStop, ids::kSetRange}) EXPECT_FALSE(Enabled(page, id)) << id;
  EXPECT_TRUE(Enabled(page, uids::kUpload));
  const int frames = page->Frames();
  EXPECT_TRUE(UploadUntil([&] { return page->Frames() > frames; })) << "the frames still come in";

  refuse(0);
  ASSERT_TRUE(SwitchOff(page));
  EXPECT_FALSE(page->IsUploading());
  EXPECT_FALSE(Box(page));
  EXPECT_EQ(Control(addr::k3210H), 0);
  EXPECT_TRUE(Enabled(page, ids::kStart));
  EXPECT_EQ(m_boxes.messages().size(), 1);
}

// The box during manual acquisition: the box's text, acquisition stops, the box clears, and Start
// stays off until Stop. Stop within a long interval returns at once.
TEST_F(UploadMeters, BoxDuringAcquisitionStopsItAndStopEndsTheInterval) {
  CUploadMeterPage* page = Open(k3210HT, addr::k3210HT);
  ASSERT_TRUE(kiv::test::type(page, uids::kInterval, "60000"));
  ASSERT_TRUE(kiv::test::click(page, ids::kStart));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return page->Readings() >= 1; }));
  ASSERT_TRUE(kiv::test::click(page, uids::kUpload));
  EXPECT_EQ(m_boxes.messages(),
            QStringList{"监测到上位机程序正在进行数据采集，自动上传功能需要等待上位机采集结束后方可使能。"});
  EXPECT_FALSE(page->PollRunning());
  EXPECT_FALSE(Box(page));
  EXPECT_FALSE(page->IsUploading());
  EXPECT_EQ(Control(addr::k3210HT), 0);
  EXPECT_FALSE(Enabled(page, ids::kStart));
  EXPECT_TRUE(Enabled(page, ids::kStop));
  ASSERT_TRUE(kiv::test::click(page, ids::kStop));
  EXPECT_TRUE(Enabled(page, ids::kStart));

  ASSERT_TRUE(kiv::test::click(page, ids::kStart));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return page->Readings() >= 2; }));
  QElapsedTimer t;
  t.start();
  ASSERT_TRUE(kiv::test::click(page, ids::kStop));
  EXPECT_LT(t.elapsed(), 1000) << "the pause of the interval ends at once";
  EXPECT_FALSE(page->PollRunning());
}

// Holding 262 is the item + 4: 4 is "40ms", 100 "1000ms", 3 leaves no selection; a chosen item
// goes out as item + 4, and a refused one brings the stored item back.
TEST_F(UploadMeters, SamplePeriodListFollowsTheRegister) {
  struct Case {
    uint16_t value;
    const char* shown;
  };
  for (const Case& c : {Case{4, "40ms"}, Case{100, "1000ms"}, Case{3, ""}}) {
    SCOPED_TRACE(c.value);
    SetHolding(addr::k3210HR, 262, c.value);
    CUploadMeterPage* page = Open(k3210HR, addr::k3210HR);
    EXPECT_EQ(kiv::comboItem(page, uids::kSamplePeriod)->currentText(), c.shown);
    ClosePage(page);
  }
  SetHolding(addr::k3210HR, 262, 10);
  CUploadMeterPage* page = Open(k3210HR, addr::k3210HR);
  ASSERT_TRUE(kiv::test::choose(page, uids::kSamplePeriod, 2));
  EXPECT_EQ(Holding(addr::k3210HR, 262), 6);
  EXPECT_EQ(page->m_SamplePeriod.Optional(), 2);
  FailWrites(addr::k3210HR, 262, 1);
  ASSERT_TRUE(kiv::test::choose(page, uids::kSamplePeriod, 50));
  EXPECT_EQ(m_boxes.messages(), QStringList{"设置采样周期失败"});
  EXPECT_EQ(kiv::comboItem(page, uids::kSamplePeriod)->currentText(), "60ms");
}

// A hidden PT edit is not written; a ratio past one register is refused with the range box.
TEST_F(UploadMeters, RatiosAreCheckedAndAHiddenOneIsNotWritten) {
  FailReads(addr::k3210H, qmrenergy::kPtRatioReg, 1);
  CUploadMeterPage* page = Open(k3210H, addr::k3210H);
  EXPECT_EQ(m_boxes.messages(), QStringList{"获取设备电压互感变比失败"});
  EXPECT_FALSE(kiv::item(page, uids::kPt.edit)->isVisibleTo(page));
  m_boxes.clear();
  ASSERT_TRUE(kiv::test::type(page, ids::kCtRatio, "70000"));
  Requests();
  ASSERT_TRUE(kiv::test::click(page, ids::kSetRange));
  EXPECT_EQ(m_boxes.messages(), QStringList{"请输入0~65535范围内的整数"});
  EXPECT_FALSE(Writes(Requests()));
  ASSERT_TRUE(kiv::test::type(page, ids::kCtRatio, "5"));
  ASSERT_TRUE(kiv::test::click(page, ids::kSetRange));
  EXPECT_EQ(page->m_Range.wCurrentRatio.Optional(), 5);
  for (const Request& r : Requests()) EXPECT_FALSE(r.function == 16 && r.first == qmrenergy::kPtRatioReg);
}

// A module that does not answer: the failed reads are logged by the run rule (one row, then one for
// the run), nothing is recorded, the window keeps serving its events and Stop returns.
TEST_F(UploadMeters, SilentModuleDuringManualAcquisition) {
  kiv::test::TempDir dir;
  const QString path = dir.file("silent.csv");
  CUploadMeterPage* page = Open(k3210HR, addr::k3210HR);
  Record(page, path);
  SetSilent(addr::k3210HR, true);
  ASSERT_TRUE(kiv::test::type(page, uids::kInterval, "0"));
  ASSERT_TRUE(kiv::test::click(page, ids::kStart));
  bool served = false;
  QTimer::singleShot(0, page, [&] { served = true; });
  EXPECT_TRUE(kiv::test::waitUntil([&] { return served && LogCount(QStringLiteral("数据读取失败!")) == 1; }));
  ASSERT_TRUE(kiv::test::click(page, ids::kStop));
  EXPECT_FALSE(page->PollRunning());
  EXPECT_EQ(page->Readings(), 0);
  EXPECT_EQ(Lines(path).size(), 1) << "the header only";
}

// Opened and started on a silent module that then answers, a page stopped and started again reads
// its ranges, ratios, precision and sample period again before it acquires: the PT ratio shows
// with its label, the period its item. A refused precision read is a row.
TEST_F(UploadMeters, AStartOnASilentModuleReadsTheSettingsAgainOnceItAnswers) {
  SetHolding(addr::k3210HR, kiv::energy_2::upload::kSamplePeriodReg, 6);
  SetSilent(addr::k3210HR, true);
  CUploadMeterPage* page = Open(k3210HR, addr::k3210HR);
  EXPECT_FALSE(kiv::item(page, uids::kPt.edit)->isVisibleTo(page));
  ASSERT_TRUE(kiv::test::click(page, ids::kStart));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return page->IsAcquiring() && !kiv::IsReading(page); }));
  SetSilent(addr::k3210HR, false);
  ASSERT_TRUE(kiv::test::click(page, ids::kStop));
  WithModule(addr::k3210HR, [&](sim::SimModule& m, sim::CallModule&) {
    m.attach(std::make_unique<kiv::test::FailReadsAt>(qmrmap::scalarAddr(qmrmap::sEnergyPerLSB), 1, 1));
    return 0;
  });
  ClearLog();
  ASSERT_TRUE(kiv::test::click(page, ids::kStart));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return page->Readings() > 0; }));
  EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("获取电度精度单位失败")}) << "then read by the pass asked at once";
  EXPECT_EQ(Text(page, ids::kVoltageRange), "400");
  EXPECT_TRUE(kiv::item(page, uids::kPt.edit)->isVisibleTo(page));
  EXPECT_TRUE(kiv::item(page, uids::kPt.label)->isVisibleTo(page));
  EXPECT_EQ(page->m_SamplePeriod.Optional(), 2);
  EXPECT_TRUE(page->m_Range.wResolution.IsRead());
  ASSERT_TRUE(kiv::test::click(page, ids::kStop));
}

}  // namespace
}  // namespace energy2test
