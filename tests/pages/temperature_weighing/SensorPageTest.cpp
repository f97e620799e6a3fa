// The eight-bus sensor page on the simulated bus, and on the demo bus as pictures to look at.
#include "pages/temperature_weighing/CPropertyPage3574CH0.h"
#include "pages/temperature_weighing/CPropertyPage3574Main.h"
#include "pages/base/CListCtrlCl.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "tests/pages/temperature_weighing/SensorPageFixture.h"
#include "tests/support/Drive.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QTabWidget>

using namespace sensortest;
using namespace kiv::sensors;
using P = CQMR3574;

namespace {

class SensorPage : public SensorPages {
 protected:
  static QString Cell(CPropertyPage3574CH0* tab, int row, int col) { return tab->List()->itemText(row, col); }
  // Numbering answered with `number` typed.
  void AnswerNumber(const QString& number) {
    AnswerNumbering([number](QDialog& dlg) {
      kiv::test::type(&dlg, kNewNumberEditId, number);
      kiv::test::click(&dlg, kiv::IDOK);
      return dlg.result() == QDialog::Accepted ? kiv::IDOK : kiv::IDCANCEL;
    });
  }
  int ModuleNumberOf(int address, int channel, int sequence) {
    for (const SSensorParam& r : ModuleTable(address))
      if (!IsEmpty(r) && Channel(r) == channel && Sequence(r) == sequence) return Number(r);
    return -1;
  }
  QString WriteFile(const kiv::test::TempDir& dir, const char* name, const QByteArray& text) {
    QFile f(dir.file(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    return dir.file(name);
  }
};

TEST_F(SensorPage, ShowsEveryNumberInTheOverviewAndEachBusInItsTab) {
  P* p = OpenSensorPage(0x3574, addr::k3574);
  EXPECT_EQ(p->m_strModel, "QMR-3574");
  ASSERT_EQ(p->Tabs()->count(), 9);
  EXPECT_EQ(p->Tabs()->tabText(0), "温度总览");
  EXPECT_EQ(p->Tabs()->tabText(8), "通道8");
  // 20 sensors: sensor i on bus i % 8 at sequence i / 8, numbered bus * 16 + sequence.
  for (int n = 0; n < 128; ++n) {
    const bool present = n % 16 < (n / 16 < 4 ? 3 : 2);
    SCOPED_TRACE(n);
    EXPECT_EQ(p->m_bPresent[size_t(n)], present ? 1 : 0);
    EXPECT_EQ(p->Overview()->ValueText(n).isEmpty(), !present);
  }
  EXPECT_EQ(p->Overview()->List()->itemText(0, 5), "5.");
  EXPECT_TRUE(p->Overview()->List()->showGrid());  // both lists draw grid lines
  EXPECT_TRUE(p->BusTab(0)->List()->showGrid());
  EXPECT_EQ(p->BusTab(0)->List()->itemCount(), 3);
  EXPECT_EQ(p->BusTab(7)->List()->itemCount(), 2);
  EXPECT_EQ(Cell(p->BusTab(2), 1, 0), "1");
  EXPECT_EQ(Cell(p->BusTab(2), 1, 1), "33");
  p->Tabs()->setCurrentIndex(3);
  QComboBox* combo = kiv::comboItem(p, P::kSequenceComboId);
  EXPECT_EQ(combo->count(), 3);
  ASSERT_TRUE(kiv::test::choose(p, P::kSequenceComboId, 2));
  int seq = -1, number = -1;
  ASSERT_TRUE(p->BusTab(2)->GetSelectedSensor(seq, number));
  EXPECT_EQ(seq, 2);
  EXPECT_EQ(number, 34);
  EXPECT_EQ(LogTexts(), (QStringList{"正在加载传感器信息，请稍后...", "传感器参数加载完毕..."}));
}

// A sensor table the module refuses is a row and is never told as loaded.
TEST_F(SensorPage, ARefusedSensorTableIsNotToldAsLoaded) {
  WithModule(addr::k3574, [](sim::SimModule& m, sim::CallModule&) { return m.faults.exception = 4; });
  P* p = OpenSensorPage(0x3574, addr::k3574);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(LogCount("读取传感器参数失败"), 1);
  EXPECT_EQ(LogCount("传感器参数加载完毕..."), 0) << LogTexts().join('|').toStdString();
}

// The table and the temperatures take several requests each: one refused, what the others brought
// shows and the failure is a row; the next read asks again for the records missing.
TEST_F(SensorPage, OneRefusedRequestLeavesWhatTheOthersBroughtRead) {
  const auto refuse = [&](int reg) {
    WithModule(addr::k3574, [&](sim::SimModule& m, sim::CallModule&) {
      m.faults.refuseFunction = 3;
      m.faults.refuseRegister = reg;
      return 0;
    });
  };
  refuse(16000);  // the table's first request: records 0..15 (sensor i is record i)
  P* p = OpenSensorPage(0x3574, addr::k3574);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(LogCount("读取传感器参数失败"), 1);
  EXPECT_EQ(LogCount("传感器参数加载完毕..."), 0);
  EXPECT_EQ(p->m_bPresent[0], 0) << "its record not read";
  EXPECT_EQ(p->m_bPresent[2], 1) << "sensor 16 (number 2), read by the next request";
  refuse(17325);  // the temperatures' second request: numbers 125..127
  ASSERT_TRUE(kiv::test::click(p, P::kSingleReadId));
  ASSERT_TRUE(kiv::test::waitUntil([&] { return LogCount("读取测量值失败") > 0; })) << LogTexts().join('|').toStdString();
  EXPECT_EQ(p->m_bPresent[0], 1) << "the table asked again";
  for (int n : {0, 2}) EXPECT_TRUE(p->m_Temps[size_t(n)].IsRead()) << n;
  EXPECT_FALSE(p->m_Temps[127].IsRead());
  EXPECT_EQ(LogCount("读取测量值失败"), 1);
}

// A table with a record not read exports nothing (the file would hold that slot as no sensor); once
// read whole it does.
TEST_F(SensorPage, ATableNotReadWholeIsNotExported) {
  kiv::test::TempDir dir;
  WithModule(addr::k3574, [&](sim::SimModule& m, sim::CallModule&) {
    m.faults.refuseFunction = 3;
    m.faults.refuseRegister = 16125;  // records 15..31
    return 0;
  });
  P* p = OpenSensorPage(0x3574, addr::k3574);
  ASSERT_NE(p, nullptr);
  ClearLog();
  m_boxes.answerPath(dir.file("QMR-3574.ini"));
  ASSERT_TRUE(kiv::test::click(p, P::kExportId));
  EXPECT_EQ(LogTexts(), QStringList{"导出传感器编号失败!"});
  EXPECT_FALSE(QFile::exists(dir.file("QMR-3574.ini")));
  WithModule(addr::k3574, [&](sim::SimModule& m, sim::CallModule&) { return m.faults.refuseFunction = 0; });
  EXPECT_EQ(p->m_bPresent[2], 0) << "sensor 16 (number 2) not read";
  ASSERT_TRUE(kiv::test::click(p, P::kSingleReadId));  // asks again for the records missing
  ASSERT_TRUE(kiv::test::waitUntil([&] { return p->m_bPresent[2] == 1; }));
  ClearLog();
  m_boxes.answerPath(dir.file("QMR-3574.ini"));
  ASSERT_TRUE(kiv::test::click(p, P::kExportId));
  EXPECT_EQ(LogCount("导出传感器编号成功!"), 1) << LogTexts().join('|').toStdString();
  EXPECT_TRUE(QFile::exists(dir.file("QMR-3574.ini")));
}

// Started on a silent module, the reading asks again for the sensor table, and the temperatures
// come once the module answers; silent while reading, they are not read again (no text), one row
// for the run.
TEST_F(SensorPage, ReadingAsksAgainForTheTableAndShowsNoTemperatureWhileSilent) {
  SetSilent(addr::k3574, true);
  P* p = OpenSensorPage(0x3574, addr::k3574);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->m_bPresent[0], 0);
  ASSERT_TRUE(kiv::test::type(p, P::kIntervalId, "100"));
  ASSERT_TRUE(kiv::test::click(p, P::kReadId));
  SetSilent(addr::k3574, false);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return p->m_bPresent[0] == 1 && !p->Overview()->ValueText(0).isEmpty(); }));
  ClearLog();
  SetSilent(addr::k3574, true);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return p->Overview()->ValueText(0).isEmpty(); }));
  EXPECT_TRUE(kiv::test::waitUntil([&] { return !p->m_Temps[0].IsRead() && LogTexts().size() >= 1; }));
  EXPECT_EQ(LogCount("读取测量值失败"), 1);
  SetSilent(addr::k3574, false);
  EXPECT_TRUE(kiv::test::waitUntil([&] { return !p->Overview()->ValueText(0).isEmpty(); }));
  ASSERT_TRUE(kiv::test::click(p, P::kReadId));
}

TEST_F(SensorPage, RecordingWritesTheHeaderOf128ChannelsAndRowsOf128Fields) {
  kiv::test::TempDir dir;
  const QString csv = dir.file("sensors.csv");
  P* p = OpenSensorPage(0x3574, addr::k3574);
  m_boxes.answerPath(csv);
  ASSERT_TRUE(kiv::test::click(p->Recorder(), IDC_SAVE_BROWSE));
  ASSERT_TRUE(kiv::test::click(p->Recorder(), IDC_SAVE_ENABLE));
  ASSERT_TRUE(kiv::test::type(p, P::kIntervalId, "50"));
  ASSERT_TRUE(kiv::test::click(p, P::kReadId));
  EXPECT_EQ(kiv::itemText(p, P::kIntervalId), "1000");  // below 100 ms: 1000
  for (int id : {P::kSingleReadId, P::kManualId, P::kAutoId, P::kResetId, P::kSequenceComboId})
    EXPECT_FALSE(kiv::isItemEnabled(p, id)) << id;
  auto lines = [&] {
    QFile f(csv);
    return f.open(QIODevice::ReadOnly) ? f.readAll().split('\n') : QList<QByteArray>();
  };
  ASSERT_TRUE(kiv::test::waitUntil([&] { return lines().size() >= 3; }));
  ASSERT_TRUE(kiv::test::click(p, P::kReadId));
  const QList<QByteArray> file = lines();
  const QList<QByteArray> header = file[0].trimmed().split(',');
  ASSERT_EQ(header.size(), 130);  // Time, CH0..CH127, the empty rest after the last comma
  EXPECT_EQ(header[1].trimmed(), "CH0");
  EXPECT_EQ(header[128].trimmed(), "CH127");
  const QList<QByteArray> row = file[1].trimmed().split(',');
  ASSERT_EQ(row.size(), 130);
  for (int n = 0; n < 128; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(row[n + 1].size(), 19);
    EXPECT_EQ(row[n + 1].trimmed().isEmpty(), !p->m_bPresent[size_t(n)]);  // absent: an empty field
  }
  EXPECT_EQ(row[1].trimmed(), p->m_Temps[0].ValueOr({}).toLatin1());
  EXPECT_TRUE(kiv::isItemEnabled(p, P::kManualId));
}

TEST_F(SensorPage, ManualNumberingPassesEachModelsArguments) {
  struct Case {
    uint32_t code;
    int address;
    uint16_t fourth;  // the current number for the B module
  };
  for (const Case& c : {Case{0x3574, addr::k3574, 0}, Case{0x3574A, addr::k3574A, 0}, Case{0x3574B, addr::k3574B, 33}}) {
    SCOPED_TRACE(c.code);
    P* p = OpenSensorPage(c.code, c.address);
    p->Tabs()->setCurrentIndex(3);  // bus 2
    kiv::test::choose(p, P::kSequenceComboId, 1);
    AnswerNumber("100");
    Writes(qmrmap::kSensorNumbering);
    ClearLog();
    ASSERT_TRUE(kiv::test::click(p, P::kManualId));
    EXPECT_EQ(Writes(qmrmap::kSensorNumbering), (std::vector<std::vector<uint16_t>>{{2, 1, 100, c.fourth, 0, 1}}));
    EXPECT_EQ(ModuleNumberOf(c.address, 2, 1), 100);
    ASSERT_TRUE(WaitReady(p));
    EXPECT_EQ(Cell(p->BusTab(2), 1, 1), "100");
    EXPECT_EQ(p->m_bPresent[100], 1);
    EXPECT_EQ(LogTexts().first(), "手动修改编号成功");
  }
}

TEST_F(SensorPage, ManualNumberingRefusesAUsedNumberAndDoesNothingOnTheOverview) {
  P* p = OpenSensorPage(0x3574, addr::k3574);
  AnswerNumber("5");
  Writes(qmrmap::kSensorNumbering);
  ClearLog();
  ASSERT_TRUE(kiv::test::click(p, P::kManualId));  // overview selected
  EXPECT_EQ(LogTexts(), QStringList());
  p->Tabs()->setCurrentIndex(1);
  AnswerNumber("0");  // its own current number
  ASSERT_TRUE(kiv::test::click(p, P::kManualId));
  AnswerNumber("33");  // another bus's sensor
  ASSERT_TRUE(kiv::test::click(p, P::kManualId));
  EXPECT_EQ(LogTexts(), (QStringList{"存在相同的编号,请重新修改!", "存在相同的编号,请重新修改!"}));
  EXPECT_TRUE(Writes(qmrmap::kSensorNumbering).empty());
}

// A slot whose record was refused may hold the number typed: numbering first asks for the slots not
// read; still refused, it is refused with that read's failure row and nothing is written; answered,
// the number is checked against them too.
TEST_F(SensorPage, ManualNumberingAsksForTheSlotsNotReadBeforeItChecksTheNumber) {
  const auto refuseFirstRecords = [&](int address, bool refused) {
    WithModule(address, [refused](sim::SimModule& m, sim::CallModule&) {
      m.faults.refuseFunction = refused ? 3 : 0;
      m.faults.refuseRegister = qmrmap::kSensorTable;  // the table's first request, or record 0 alone
      return 0;
    });
  };
  struct Case {
    const char* name;
    uint32_t code;
    int address;
    bool stillRefused;
    QStringList rows;
  } const cases[] = {
      {"table refused again", 0x3574, addr::k3574, true, {"读取传感器参数失败"}},
      {"table answered", 0x3574, addr::k3574, false, {"存在相同的编号,请重新修改!"}},
      {"record refused again", 0x3574B, addr::k3574B, true, {"读取传感器0参数失败"}},
      {"record answered", 0x3574B, addr::k3574B, false, {"存在相同的编号,请重新修改!"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<SSensorParam> table = ModuleTable(c.address);
    ASSERT_FALSE(IsEmpty(table[0]));
    const SSensorParam& other = table[kBusSensors - 1];  // read at opening
    ASSERT_FALSE(IsEmpty(other));
    refuseFirstRecords(c.address, true);
    P* p = OpenSensorPage(c.code, c.address);
    ASSERT_NE(p, nullptr);
    ASSERT_FALSE(p->m_Records[0].IsRead());
    ASSERT_TRUE(p->m_Records[size_t(kBusSensors - 1)].IsRead());
    p->Tabs()->setCurrentIndex(Channel(other) + 1);
    const int row = int(p->BusTab(Channel(other))->GetSequenceNumbers().indexOf(QString::number(Sequence(other))));
    ASSERT_GE(row, 0);
    kiv::test::choose(p, P::kSequenceComboId, row);
    refuseFirstRecords(c.address, c.stillRefused);
    AnswerNumber(QString::number(Number(table[0])));  // the number of the sensor never read
    Writes(qmrmap::kSensorNumbering);
    ClearLog();
    ASSERT_TRUE(kiv::test::click(p, P::kManualId));
    EXPECT_EQ(LogTexts(), c.rows);
    EXPECT_TRUE(Writes(qmrmap::kSensorNumbering).empty());
    EXPECT_EQ(p->m_Records[0].IsRead(), !c.stillRefused);
    refuseFirstRecords(c.address, false);
    EXPECT_EQ(ModuleNumberOf(c.address, Channel(other), Sequence(other)), Number(other));
  }
}

TEST_F(SensorPage, AutomaticNumberingReadsTheTableOnlyAfterTenSeconds) {
  kiv::ManualClock& clock = m_pageClock;
  P* p = OpenSensorPage(0x3574, addr::k3574, &clock);
  ClearLog();
  ASSERT_TRUE(kiv::test::click(p, P::kAutoId));
  ASSERT_TRUE(clock.waitForBlockedWaiters(1, std::chrono::seconds(5)));  // the reader has logged its start
  EXPECT_EQ(LogTexts(), (QStringList{"自动编号成功", "传感器参数加载中...", "正在加载传感器信息，请稍后..."}));
  clock.advance(std::chrono::milliseconds(9900));
  ASSERT_TRUE(clock.waitForBlockedWaiters(1, std::chrono::seconds(5)));
  kiv::test::processEvents();
  EXPECT_TRUE(p->IsLoadingParams());
  EXPECT_FALSE(kiv::isItemEnabled(p, P::kReadId));
  Advance(std::chrono::seconds(10));  // the module has finished numbering
  clock.advance(std::chrono::milliseconds(100));
  ASSERT_TRUE(WaitReady(p));
  EXPECT_EQ(p->BusTab(0)->List()->itemCount(), 3);
  EXPECT_EQ(LogCount("读取传感器参数失败"), 0);
}

TEST_F(SensorPage, ClosingDuringThePostNumberingWaitReturnsPromptly) {
  P* p = OpenSensorPage(0x3574A, addr::k3574A);  // real time: a 10 s wait ahead
  ASSERT_TRUE(kiv::test::click(p, P::kAutoId));
  ASSERT_TRUE(p->IsLoadingParams());
  QElapsedTimer t;
  t.start();
  ClosePage(p);
  EXPECT_LT(t.elapsed(), 2000);
}

TEST_F(SensorPage, RefusedAutomaticNumberingGivesTheControlsBack) {
  P* p = OpenSensorPage(0x3574, addr::k3574);
  SetSilent(addr::k3574, true);
  ASSERT_TRUE(kiv::test::click(p, P::kAutoId));
  EXPECT_EQ(LogCount("自动编号失败"), 1);
  for (int id : {P::kReadId, P::kSingleReadId, P::kExportId, P::kLoadId, P::kManualId, P::kAutoId, P::kResetId,
                 P::kSequenceComboId})
    EXPECT_TRUE(kiv::isItemEnabled(p, id)) << id;
}

TEST_F(SensorPage, RecogniseAndLoadRenumbersOnlyWhenEverySensorOfTheFileIsFound) {
  kiv::test::TempDir dir;
  kiv::ManualClock& clock = m_pageClock;
  P* p = OpenSensorPage(0x3574, addr::k3574, &clock);
  const auto table = ModuleTable(addr::k3574);
  auto section = [&](int i, int number) {  // sensor i of the module (bus i % 8, sequence i / 8)
    const SSensorParam& r = table[size_t(i)];
    return QStringLiteral("[Sensor_%1]\r\nSerialNumber=%2\r\nChannel=%3\r\nSequenceNumber=%4\r\nTemperature=0\r\nID=%5\r\n")
        .arg(Channel(r) * 16 + Sequence(r)).arg(number).arg(Channel(r)).arg(Sequence(r)).arg(IdText(Id(r)))
        .toLatin1();
  };
  // Sensor 0 gets 90, sensor 1 is matched but keeps its number (255), sensor 9's stored ID is foreign.
  const QString good = WriteFile(dir, "good.ini", section(0, 90) + section(1, 255) + section(9, 91));
  QByteArray foreign = section(9, 92);
  foreign.replace(IdText(Id(table[9])).toLatin1(), "28 00 00 00 00 00 00 00");
  const QString bad = WriteFile(dir, "bad.ini", section(0, 93) + foreign);

  auto load = [&](const QString& path) {
    ClearLog();
    m_boxes.answerPath(path);
    EXPECT_TRUE(kiv::test::click(p, P::kLoadId));
    EXPECT_TRUE(clock.waitForBlockedWaiters(1, std::chrono::seconds(5)));  // the module numbers its sensors
    Advance(std::chrono::seconds(10));
    clock.advance(std::chrono::seconds(10));
    EXPECT_TRUE(WaitReady(p));
  };
  load(bad);
  EXPECT_EQ(ModuleNumberOf(addr::k3574, 0, 0), 0);  // numbered automatically, nothing from the file
  EXPECT_EQ(p->m_bPresent[93], 0);
  EXPECT_EQ(p->BusTab(0)->List()->itemCount(), 3);  // the page's table is what the module found
  EXPECT_EQ(LogTexts(), (QStringList{"开始加载传感器编号，请耐心等待", "识别传感器成功!",
                                     "配置文件内第92号传感器ID号与所接传感器ID号不一致,加载失败!", "开始加载传感器编号结束"}));

  Writes(qmrmap::kSensorNumbering);
  load(good);
  const auto numbering = Writes(qmrmap::kSensorNumbering);
  ASSERT_EQ(numbering.size(), 3u);  // automatic, then sensors 0 and 9; 255 is not sent
  EXPECT_EQ(numbering[0][4], 1);
  EXPECT_EQ(numbering[1], (std::vector<uint16_t>{0, 0, 90, 0, 0, 1}));
  EXPECT_EQ(numbering[2], (std::vector<uint16_t>{1, 1, 91, 0, 0, 1}));
  EXPECT_EQ(ModuleNumberOf(addr::k3574, 0, 0), 90);
  EXPECT_EQ(ModuleNumberOf(addr::k3574, 1, 1), 91);
  EXPECT_EQ(ModuleNumberOf(addr::k3574, 1, 0), 16);  // 255 in the file: its automatic number stays
  EXPECT_EQ(p->m_bPresent[90], 1);
  EXPECT_EQ(p->m_bPresent[91], 1);
  EXPECT_EQ(p->m_bPresent[16], 1) << "the automatic number the module kept is on the page too";
  EXPECT_EQ(LogTexts().mid(1), (QStringList{"识别传感器成功!", "加载配置成功!", "开始加载传感器编号结束"}));

  // Refused after the module numbered its sensors again: the page shows the numbers it found,
  // not the ones loaded before.
  load(bad);
  EXPECT_EQ(ModuleNumberOf(addr::k3574, 0, 0), 0);
  EXPECT_EQ(p->m_bPresent[0], 1);
  EXPECT_EQ(p->m_bPresent[90], 0);
  EXPECT_EQ(p->m_bPresent[91], 0);
  EXPECT_EQ(p->BusTab(0)->List()->itemCount(), 3);
}

// The module numbered its sensors but the table read after it was refused: the page holds no table
// (not an empty one), so the next read asks for it again.
TEST_F(SensorPage, ATableRefusedAfterRecognitionIsAskedAgainAtTheNextRead) {
  kiv::test::TempDir dir;
  kiv::ManualClock& clock = m_pageClock;
  P* p = OpenSensorPage(0x3574, addr::k3574, &clock);
  ASSERT_NE(p, nullptr);
  const auto table = ModuleTable(addr::k3574);
  const SSensorParam& r = table[0];
  const QString path = WriteFile(dir, "one.ini",
                                 QStringLiteral("[Sensor_%1]\r\nSerialNumber=255\r\nChannel=%2\r\nSequenceNumber=%3\r\n"
                                                "Temperature=0\r\nID=%4\r\n")
                                     .arg(Channel(r) * 16 + Sequence(r)).arg(Channel(r)).arg(Sequence(r)).arg(IdText(Id(r)))
                                     .toLatin1());
  ASSERT_EQ(p->m_bPresent[0], 1);
  WithModule(addr::k3574, [&](sim::SimModule& m, sim::CallModule&) {
    m.faults.refuseFunction = 3;
    m.faults.refuseRegister = 16000;  // the table's first request
    return 0;
  });
  ClearLog();
  m_boxes.answerPath(path);
  ASSERT_TRUE(kiv::test::click(p, P::kLoadId));
  ASSERT_TRUE(clock.waitForBlockedWaiters(1, std::chrono::seconds(5)));  // the module numbers its sensors
  Advance(std::chrono::seconds(10));
  clock.advance(std::chrono::seconds(10));
  ASSERT_TRUE(WaitReady(p));
  EXPECT_EQ(LogCount("识别传感器失败，无法正常加载!"), 1) << LogTexts().join('|').toStdString();
  EXPECT_EQ(p->m_bPresent[0], 0);
  WithModule(addr::k3574, [&](sim::SimModule& m, sim::CallModule&) { return m.faults.refuseFunction = 0; });
  ASSERT_TRUE(kiv::test::click(p, P::kSingleReadId));
  EXPECT_TRUE(kiv::test::waitUntil([&] { return p->m_bPresent[0] == 1; }, 10000)) << "the table asked again";
}

TEST_F(SensorPage, PlainLoadSendsTheCompleteSectionsOnly) {
  kiv::test::TempDir dir;
  P* p = OpenSensorPage(0x3574B, addr::k3574B);
  m_boxes.answerPath(dir.file("QMR-3574B.ini"));
  ASSERT_TRUE(kiv::test::click(p, P::kExportId));
  EXPECT_EQ(LogCount("导出传感器编号成功!"), 1);
  QFile f(dir.file("QMR-3574B.ini"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll().count("[Sensor_"), kBusSensors);
  f.close();
  Writes(qmrmap::kSensorLoad);
  ClearLog();
  m_boxes.answerPath(dir.file("QMR-3574B.ini"));
  ASSERT_TRUE(kiv::test::click(p, P::kLoadId));
  ASSERT_TRUE(WaitReady(p));
  EXPECT_EQ(int(Writes(qmrmap::kSensorLoad).size()), kBusSensors);  // not 128
  EXPECT_EQ(LogTexts(), (QStringList{"开始加载传感器编号，请耐心等待", "开始加载传感器编号结束"}));
  EXPECT_EQ(p->BusTab(0)->List()->itemCount(), 3);
  EXPECT_EQ(p->m_bPresent[33], 1);
}

TEST_F(SensorPage, ResetIsLogged) {
  P* p = OpenSensorPage(0x3574, addr::k3574);
  ClearLog();
  ASSERT_TRUE(kiv::test::click(p, P::kResetId));
  SetSilent(addr::k3574, true);
  ASSERT_TRUE(kiv::test::click(p, P::kResetId));
  EXPECT_EQ(LogTexts(), (QStringList{"复位当前模块成功,请重新搜索模块", "复位当前模块失败"}));
}

class SensorPageOnTheDemoBus : public SensorPages {
 protected:
  SensorPageOnTheDemoBus() { m_demoBus = true; }
};

TEST_F(SensorPageOnTheDemoBus, OverviewAndBusTabAreSaved) {
  CQMR3574* page = OpenSensorPage(0x3574, 47, nullptr, false);
  page->show();
  ASSERT_TRUE(WaitReady(page));
  kiv::test::click(page, CQMR3574::kSingleReadId);
  EXPECT_TRUE(kiv::test::waitUntil([&] { return page->m_Temps[127].IsRead(); }));
  kiv::test::processEvents();
  EXPECT_TRUE(kiv::test::grabToPng(page, kiv::test::screenFile("demo_QMR-3574_overview.png")));
  page->Tabs()->setCurrentIndex(3);
  kiv::test::processEvents();
  EXPECT_EQ(page->BusTab(2)->List()->itemCount(), 16);
  EXPECT_TRUE(kiv::test::grabToPng(page, kiv::test::screenFile("demo_QMR-3574_bus3.png")));
  EXPECT_TRUE(LogTexts().filter(QStringLiteral("失败")).isEmpty()) << LogTexts().join('|').toStdString();
}

}  // namespace
