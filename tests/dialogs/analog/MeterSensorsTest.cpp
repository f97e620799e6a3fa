// The energy meters' sensor windows on the simulated bus.
#include "dialogs/analog/CHandNumber_.h"
#include "dialogs/analog/CQMR3275NT_Sensors.h"
#include "dialogs/analog/CSensorsDig.h"
#include "dialogs/analog/HandNumberTemplate.h"
#include "dialogs/analog/SensorRecords.h"
#include "pages/base/CListCtrlCl.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/Form.h"
#include "tests/dialogs/analog/SensorFixture.h"
#include "tests/support/Drive.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>

using namespace sensortest;
using D = CMeterSensorsDlg;

namespace {

// Opens either meter's window on the simulated bus and returns it once its records are loaded, so
// a test starts from a filled list. ModuleNumber reads the number back through the module's own
// table, which shows whether a write arrived and not merely whether the window shows it.
class MeterSensors : public SensorBus {
 protected:
  // The window as a meter page opens it, after its sensor list is shown.
  D* Open(bool dig = false, int rows = 4) {
    // The cast gives both branches the common base pointer; the two window classes have no
    // conversion to each other, so the conditional would not compile without it.
    D* dlg = dig ? static_cast<D*>(new CSensorsDig(kCom, addr::kMeter3222))
                 : new CQMR3275NT_Sensors(kCom, addr::kMeter3275, QStringLiteral("QMR-3275NT"));
    dlg->SetContext(Context());
    dlg->Create(dlg->Model().templateId, nullptr);
    dlg->show();
    m_pages.push_back(dlg);
    // A test that expects 0 rows would find an empty list before anything was read, so the end of
    // loading has to be part of the condition. A time-out is recorded as a failure, yet the window
    // is still returned.
    EXPECT_TRUE(kiv::test::waitUntil([&] { return !dlg->IsLoadingParams() && dlg->List()->itemCount() == rows; }));
    kiv::test::processEvents();
    return dlg;
  }
  static QString Cell(D* d, int row, int col) { return d->List()->itemText(row, col); }
  int ModuleNumber(int address, int i) { return kiv::sensors::Number(ModuleTable(address)[size_t(i)]); }
};

TEST_F(MeterSensors, ListsTheFourSensorsWithTheirIdsAndFillsTheCombo) {
  for (bool dig : {false, true}) {
    SCOPED_TRACE(dig);
    D* d = Open(dig);
    const auto table = ModuleTable(dig ? addr::kMeter3222 : addr::kMeter3275);
    for (int row = 0; row < 4; ++row) {
      EXPECT_EQ(Cell(d, row, 0), QString::number(row));
      EXPECT_EQ(Cell(d, row, 1), QString::number(row));
      // Column 2 is compared with the first ID byte alone, as two upper-case hex digits: a byte of
      // 0x28 reads "0x28".
      EXPECT_EQ(Cell(d, row, 2), QString::asprintf("0x%02X", kiv::sensors::Id(table[size_t(row)])[0]));
      EXPECT_FALSE(Cell(d, row, 10).isEmpty());
    }
    EXPECT_EQ(kiv::comboItem(d, D::kOldNumberId)->count(), 4);
    EXPECT_EQ(kiv::comboSelection(kiv::comboItem(d, D::kOldNumberId)), 0);
    EXPECT_EQ(kiv::itemText(d, D::kAutoNumberId), dig ? "初始化编号" : "初始化编码");
    EXPECT_TRUE(kiv::itemAs<QWidget>(d, D::kSingleReadId)->isHidden());
  }
  // Neither window may log anything while it loads from a module that answers.
  EXPECT_EQ(LogTexts(), QStringList());
}

// A refused record read logs the model's text: the same one for each sensor, or one naming the
// sensor; neither asks Qt to fill a number the text has no place for.
QStringList g_qtWarnings;
// Qt takes a plain function pointer as handler, so the texts go to a global list that each round
// has to clear first. Debug and info messages are dropped; warnings and worse are kept.
void KeepWarning(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type != QtDebugMsg && type != QtInfoMsg) g_qtWarnings << text;
}

TEST_F(MeterSensors, ARefusedRecordReadLogsTheModelsTextForEachSensor) {
  // The 3275 window logs one text four times, the 3222 window one text for each of the sensors 0
  // to 3, in that order.
  const std::pair<bool, QStringList> cases[] = {
      {false, QStringList(4, QStringLiteral("读取传感器参数失败"))},
      {true, {"读取传感器0参数失败", "读取传感器1参数失败", "读取传感器2参数失败", "读取传感器3参数失败"}}};
  for (const auto& [dig, texts] : cases) {
    SCOPED_TRACE(dig);
    const int address = dig ? addr::kMeter3222 : addr::kMeter3275;
    // The fault has to be set before Open, since opening the window is what reads the records.
    WithModule(address, [](sim::SimModule& m, sim::CallModule&) { return m.faults.exception = 4; });
    ClearLog();
    g_qtWarnings.clear();
    // The handler is swapped only around Open and the former one put back, so later messages go
    // their usual way.
    const QtMessageHandler before = qInstallMessageHandler(KeepWarning);
    D* d = Open(dig, 0);
    qInstallMessageHandler(before);
    WithModule(address, [](sim::SimModule& m, sim::CallModule&) { return m.faults.exception = 0; });
    EXPECT_EQ(LogTexts(), texts);
    // Qt warns with a text starting "QString::arg" when a string has no place marker left for an
    // argument. Other warnings do not fail the test.
    EXPECT_EQ(g_qtWarnings.filter(QStringLiteral("QString::arg")), QStringList());
    // Nothing was read: no sensor is listed or offered, and nothing is numbered or exported.
    EXPECT_EQ(d->List()->itemCount(), 0);
    EXPECT_EQ(kiv::comboItem(d, D::kOldNumberId)->count(), 0);
    ClearLog();
    m_boxes.clear();
    ASSERT_TRUE(kiv::test::click(d, D::kMatchId));
    ASSERT_TRUE(kiv::test::click(d, D::kExportId));
    // Both buttons stay usable on an empty window, and each answers with its own log row, in click
    // order.
    EXPECT_EQ(LogTexts(), (QStringList{"请选择具体要修改的传感器", "导出传感器编号失败!"}));
    EXPECT_EQ(m_boxes.count(), 0) << "no file is asked for";
    d->close();
  }
}

TEST_F(MeterSensors, PeriodicReadingUsesEachModelsRegistersAndTheIntervalRule) {
  struct Case {
    bool dig;
    const char* typed;
    const char* interval;
    uint8_t function;
    int first;
  };
  // The interval rule by example: 5 is too small and "abc" is no number, so both become 1000,
  // while 200 is kept. The first register read is 56 for the 3275 window and 54 for the 3222
  // window.
  const Case cases[] = {{false, "5", "1000", 0x04, 56}, {true, "abc", "1000", 0x04, 54}, {false, "200", "200", 0x04, 56}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    D* d = Open(c.dig);
    // Loading may already have filled the cell; emptied here, it can only get text again from the
    // periodic reading.
    d->List()->setItemText(0, kiv::sensors::kTempColumn, QString());
    ASSERT_TRUE(kiv::test::type(d, D::kIntervalId, QString::fromUtf8(c.typed)));
    // This call is made for its side effect: it takes the frames sent so far, so that the first
    // entry of the later Reads belongs to the periodic reading and not to the loading.
    Reads(0x04);
    ASSERT_TRUE(kiv::test::click(d, D::kReadId));
    EXPECT_EQ(kiv::itemText(d, D::kIntervalId), QString::fromUtf8(c.interval));
    EXPECT_EQ(kiv::itemText(d, D::kReadId), "停止读取");
    EXPECT_FALSE(kiv::isItemEnabled(d, D::kMatchId));
    EXPECT_TRUE(kiv::test::waitUntil([&] { return !Cell(d, 0, kiv::sensors::kTempColumn).isEmpty(); }));
    // The same button stops the reading, and its second click must leave IsReading false by the
    // time it returns.
    ASSERT_TRUE(kiv::test::click(d, D::kReadId));
    EXPECT_FALSE(d->IsReading());
    // The member must hold the corrected interval, not the typed one: 1000 after "5".
    EXPECT_EQ(d->m_nInterval, atoi(c.interval));
    const std::vector<int> reads = Reads(0x04);
    ASSERT_FALSE(reads.empty());
    EXPECT_EQ(reads.front(), c.first);
    EXPECT_TRUE(kiv::isItemEnabled(d, D::kMatchId));
  }
}

TEST_F(MeterSensors, ClosingHidesTheWindowAndReadingGoesOn) {
  D* d = Open();
  ASSERT_TRUE(kiv::test::type(d, D::kIntervalId, "20"));
  ASSERT_TRUE(kiv::test::click(d, D::kReadId));
  d->close();
  EXPECT_TRUE(d->isHidden());
  EXPECT_TRUE(d->IsWindowCreated());
  // The cell is emptied after the close, so new text in it proves that the hidden window still
  // reads.
  d->List()->setItemText(1, kiv::sensors::kTempColumn, QString());
  EXPECT_TRUE(kiv::test::waitUntil([&] { return !Cell(d, 1, kiv::sensors::kTempColumn).isEmpty(); }));
  EXPECT_TRUE(d->IsReading());
  d->show();  // reopened: the running list
  EXPECT_EQ(kiv::itemText(d, D::kReadId), "停止读取");
}

TEST_F(MeterSensors, ManualNumberingSendsTheChosenNumberAndOkWithoutChoiceSendsNothing) {
  D* d = Open();
  kiv::test::choose(d, D::kOldNumberId, 2);
  // The runner stands in for the modal loop and has to be set before the click that opens the
  // dialog. It picks entry 3, presses OK and turns the dialog's own result into the code the
  // caller gets.
  AnswerNumbering([](QDialog& dlg) {
    kiv::test::choose(&dlg, kiv::sensors::kNewNumberComboId, 3);
    kiv::test::click(&dlg, kiv::IDOK);
    return dlg.result() == QDialog::Accepted ? kiv::IDOK : kiv::IDCANCEL;
  });
  // Discards the frames sent up to now, so the check below sees the numbering write alone.
  Writes(qmrmap::kSensorNumbering);
  ASSERT_TRUE(kiv::test::click(d, D::kMatchId));
  // The write runs on a worker; its frame, its log row and the module's table are looked at only
  // after it has ended.
  ASSERT_TRUE(kiv::test::waitUntil([&] { return !d->IsNumbering(); }));
  // channel 0, old-number index 2, new number 3, index again as fourth byte, manual, go
  EXPECT_EQ(Writes(qmrmap::kSensorNumbering), (std::vector<std::vector<uint16_t>>{{0, 2, 3, 2, 0, 1}}));
  // Read from the module: the sensor at index 2 now carries number 3.
  EXPECT_EQ(ModuleNumber(addr::kMeter3275, 2), 3);
  EXPECT_EQ(LogTexts(), QStringList{"手动修改编号成功"});
  // After a success the window loads its list again, so the new number in column 1 appears only
  // after a wait.
  EXPECT_TRUE(kiv::test::waitUntil([&] { return !d->IsLoadingParams() && Cell(d, 2, 1) == "3"; }));

  // OK without a choice does not accept the dialog, so the runner returns IDCANCEL and the click
  // ends with no frame and no log row.
  AnswerNumbering([](QDialog& dlg) {
    kiv::test::click(&dlg, kiv::IDOK);  // no choice
    return dlg.result() == QDialog::Accepted ? kiv::IDOK : kiv::IDCANCEL;
  });
  ClearLog();
  ASSERT_TRUE(kiv::test::click(d, D::kMatchId));
  EXPECT_TRUE(Writes(qmrmap::kSensorNumbering).empty());
  EXPECT_EQ(LogTexts(), QStringList());
}

// The numbering write to a silent module waits its 2 s time-out on the worker: the click returns at
// once, the window busy with the wait cursor, and the failure is logged when the write has ended.
TEST_F(MeterSensors, NumberingASilentModuleRunsOnTheWorkerUnderTheBusyState) {
  D* d = Open();
  ASSERT_TRUE(kiv::test::waitUntil([&] { return !d->IsLoadingParams(); }));
  kiv::test::choose(d, D::kOldNumberId, 2);
  AnswerNumbering([](QDialog& dlg) {
    kiv::test::choose(&dlg, kiv::sensors::kNewNumberComboId, 3);
    kiv::test::click(&dlg, kiv::IDOK);
    return dlg.result() == QDialog::Accepted ? kiv::IDOK : kiv::IDCANCEL;
  });
  ClearLog();
  // Silenced only after Open, because the window needs an answering module to fill its list and
  // the combo.
  SetSilent(addr::kMeter3275, true);
  ASSERT_TRUE(kiv::test::click(d, D::kMatchId));
  // These checks come straight after the click, while the write is still waiting for its answer. A
  // click that blocked until the time-out would find the numbering over, the cursor restored and
  // the failure logged.
  EXPECT_TRUE(d->IsNumbering());
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  EXPECT_TRUE(LogTexts().isEmpty());
  ASSERT_TRUE(kiv::test::waitUntil([&] { return !d->IsNumbering(); }));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(LogTexts(), QStringList{"手动修改编号失败"});
  SetSilent(addr::kMeter3275, false);
}

TEST_F(MeterSensors, RefusedAutomaticNumberingGivesTheControlsBack) {
  D* d = Open();
  SetSilent(addr::kMeter3275, true);
  ASSERT_TRUE(kiv::test::click(d, D::kAutoNumberId));
  // The controls are locked from the click until the numbering ends.
  EXPECT_FALSE(kiv::isItemEnabled(d, D::kReadId));
  EXPECT_TRUE(kiv::test::waitUntil([&] { return LogCount("自动编号失败") == 1; }));
  // A failure has to enable each of these again, or the window would stay unusable after one
  // silent module.
  for (int id : {D::kReadId, D::kSingleReadId, D::kExportId, D::kLoadId, D::kOldNumberId, D::kMatchId, D::kAutoNumberId})
    EXPECT_TRUE(kiv::isItemEnabled(d, id)) << id;
  SetSilent(addr::kMeter3275, false);
  // The same window can start the numbering again after a failure, now with an answering module.
  ASSERT_TRUE(kiv::test::click(d, D::kAutoNumberId));
  EXPECT_TRUE(kiv::test::waitUntil([&] { return LogCount("自动编号成功") == 1 && kiv::isItemEnabled(d, D::kReadId); }));
}

TEST_F(MeterSensors, LoadSendsOnlyCompleteSectionsAndReportsSuccessOnlyWhenAllWereTaken) {
  kiv::test::TempDir dir;
  const QString path = dir.file("QMR-3275NT.ini");
  D* d = Open();
  m_boxes.answerPath(path);
  ASSERT_TRUE(kiv::test::click(d, D::kExportId));
  EXPECT_EQ(LogTexts(), QStringList{"导出传感器编号成功!"});
  ASSERT_TRUE(QFile::exists(path));

  struct Case {
    const char* name;
    QString file;  // empty: the dialog is cancelled
    int loads;
    QStringList log;
    QString box;  // what the box of refused values names (none when empty)
  };
  kiv::test::TempDir files;
  // Writes a case file and returns its path. The file object closes when the lambda ends, so the
  // text is on disk before a load reads it.
  auto write = [&](const char* name, const QByteArray& text) {
    QFile f(files.file(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    return files.file(name);
  };
  // `loads` counts load frames, one for each complete section. Number 200 still fits a byte, so it
  // is sent and the load then reported as failed. The text "abc" stops the whole load before the
  // first frame, even though section 0 is complete, and gives a box instead of a log row.
  const Case cases[] = {
      {"the exported file", path, 4, {"加载传感器编号成功!"}},
      {"only sensor 1", write("one.ini", "[Sensor_1]\r\nSerialNumber=1\r\nChannel=0\r\nSequenceNumber=1\r\nID=28 80 01 4b 56 07 01 5b\r\n"),
       1, {"加载传感器编号成功!"}},
      {"a number out of range", write("bad.ini", "[Sensor_0]\r\nSerialNumber=200\r\nChannel=0\r\nSequenceNumber=0\r\nID=28\r\n"),
       1, {"加载传感器参数失败!"}},
      {"a value that is no number: nothing is loaded",
       write("text.ini", "[Sensor_0]\r\nSerialNumber=1\r\nChannel=0\r\nSequenceNumber=0\r\nID=28\r\n"
                         "[Sensor_1]\r\nSerialNumber=abc\r\nChannel=0\r\nSequenceNumber=1\r\nID=29\r\n"),
       0, {}, "[Sensor_1] SerialNumber=abc"},
      {"cancelled", QString(), 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearLog();
    m_boxes.clear();
    // Drops the frames of the case before, so each count starts at zero.
    Writes(qmrmap::kSensorLoad);
    m_boxes.answerPath(c.file);
    ASSERT_TRUE(kiv::test::click(d, D::kLoadId));
    EXPECT_EQ(int(Writes(qmrmap::kSensorLoad).size()), c.loads);
    EXPECT_EQ(LogTexts(), c.log);
    const QStringList boxes = m_boxes.messages();
    if (c.box.isEmpty()) {
      EXPECT_TRUE(boxes.isEmpty());
    } else {
      ASSERT_EQ(boxes.size(), 1);
      // The box has to name both the refused entry and the file it stands in.
      EXPECT_TRUE(boxes[0].contains(c.box) && boxes[0].contains(c.file)) << boxes[0].toStdString();
    }
  }
}

}  // namespace

// The meter windows' renumbering dialog: a choice among the meter's four numbers.
namespace {

using namespace kiv::sensors;

TEST(HandNumber, ChoiceAmongFourAndNoChoiceIsCancel) {
  // This test has no fixture, and widgets need the application object before the first one is
  // made.
  kiv::test::app();
  struct Case {
    int choose;  // -1: none
    int result, chosen;
  };
  for (const Case& c : {Case{2, kiv::IDOK, 2}, Case{0, kiv::IDOK, 0}, Case{-1, kiv::IDCANCEL, 0}}) {
    SCOPED_TRACE(c.choose);
    CHandNumber_ dlg(1);
    SetModalRunner([&](QDialog& d) {
      d.show();
      QComboBox* combo = kiv::comboItem(&d, kNewNumberComboId);
      EXPECT_TRUE(combo->isVisible());
      EXPECT_EQ(combo->count(), 4);
      // The combo opens with nothing selected, which is how OK without a choice differs from
      // choosing number 0.
      EXPECT_EQ(kiv::comboSelection(combo), -1);
      EXPECT_EQ(kiv::itemText(&d, kNewNumberLabelId), "新编号(0~3)");
      EXPECT_EQ(kiv::itemText(&d, kOldNumberEditId), "1");
      if (c.choose >= 0) kiv::test::choose(&d, kNewNumberComboId, c.choose);
      kiv::test::click(&d, kiv::IDOK);
      return d.result() == QDialog::Accepted ? kiv::IDOK : kiv::IDCANCEL;
    });
    EXPECT_EQ(dlg.DoModal(), c.result);
    // The runner outlives this scope and holds references to the loop's locals, so it is removed
    // before they go.
    SetModalRunner({});
    // The chosen number is compared only after OK; the 0 in the cancelled case is a filler.
    if (c.result == kiv::IDOK) {
      EXPECT_EQ(dlg.GetChosenNumber(), c.chosen);
    }
  }
}

}  // namespace
