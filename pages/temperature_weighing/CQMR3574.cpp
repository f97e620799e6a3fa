/*
 * Runs the page of a module with 128 temperature sensors on eight buses: it reads the sensor
 * table, then the temperatures, and shows both in an overview tab and one tab per bus. Blocking
 * device calls sit in static steps that work from a snapshot, and their results come back to
 * handlers that update the page. m_Records holds the table and m_Temps the last temperatures by
 * sensor number. While records are missing, m_bAsking makes a temperature read fetch the table
 * first. Controls that would interfere stay disabled while the table loads or periodic reading
 * runs.
 */
#include "pages/temperature_weighing/CQMR3574.h"

#include "core/PageRows.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "pages/base/RecordedRow.h"
#include "pages/temperature_weighing/CPropertyPage3574CH0.h"
#include "pages/temperature_weighing/CPropertyPage3574Main.h"
#include "platform/CrtNumbers.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace kiv::sensors;

namespace kiv::sensors {
namespace {
// The first entry doubles as the fallback of SensorModuleOf, so keep a usable default there.
const SensorModuleModel kSensorModules[] = {
    {.code = 0x3574, .readsSingleRecords = false, .autoNumberingMs = 10000, .manualTimeoutMs = 100,
     .sendsCurrentNumber = false, .recognisesOnLoad = true},
    {.code = 0x3574A, .readsSingleRecords = false, .autoNumberingMs = 10000, .manualTimeoutMs = 100,
     .sendsCurrentNumber = false, .recognisesOnLoad = true},
    {.code = 0x3574B, .readsSingleRecords = true, .autoNumberingMs = 0, .manualTimeoutMs = 2000,
     .sendsCurrentNumber = true, .recognisesOnLoad = false},
};
}  // namespace

// Returns a reference into the static table, which lets the page keep it in m_Module for its whole
// life. An unknown code gets the 0x3574 entry.
const SensorModuleModel& SensorModuleOf(uint32_t code) {
  for (const SensorModuleModel& m : kSensorModules)
    if (m.code == code) return m;
  return kSensorModules[0];
}
}  // namespace kiv::sensors

namespace {
// Held disabled while the table loads; the reading ones also while reading runs.
constexpr int kLoadingControls[] = {CQMR3574::kReadId,   CQMR3574::kSingleReadId, CQMR3574::kExportId,
                                    CQMR3574::kLoadId,   CQMR3574::kManualId,     CQMR3574::kAutoId,
                                    CQMR3574::kResetId,  CQMR3574::kSequenceComboId};
// The read button is left out because the same button must stop the reading; export and load stay
// enabled too.
constexpr int kReadingControls[] = {CQMR3574::kSingleReadId, CQMR3574::kManualId, CQMR3574::kAutoId,
                                    CQMR3574::kResetId, CQMR3574::kSequenceComboId};
}  // namespace

CQMR3574::CQMR3574(const kiv::pages::PageRow& row, int nComPort, int nAddress)
    : CBaseDlgClass(row, nComPort, nAddress), m_Module(SensorModuleOf(row.code)) {}

CQMR3574::~CQMR3574() = default;

void CQMR3574::CreateControls(unsigned) {
  QGroupBox* outer = kiv::form::outerGroup(this, QStringLiteral("QMR-3574(8路温度传感器采集)"));
  m_pTab = kiv::makeControl<QTabWidget>(kTabId, outer);
  m_pTab->setMinimumSize(kiv::dluX(font(), 460), kiv::dluY(font(), 220));
  auto* grid = new QGridLayout;
  BuildButtons(outer, grid);
  m_pRecorderFrame = kiv::makeControl<QGroupBox>(kRecorderFrameId, QString(), outer);
  m_pRecorderFrame->setMinimumHeight(kiv::dluY(font(), 40));
  auto* layout = new QVBoxLayout(outer);
  layout->addWidget(m_pTab, 1);
  layout->addLayout(grid);
  layout->addWidget(m_pRecorderFrame);
}

void CQMR3574::BuildButtons(QWidget* outer, QGridLayout* grid) {
  using kiv::form::button;
  auto* read = kiv::makeControl<kiv::form::Toggle>(kReadId, QStringLiteral("开始读取"), QStringLiteral("停止读取"), outer);
  auto* interval = new QHBoxLayout;
  interval->addWidget(kiv::form::edit(kIntervalId, outer, 40));
  interval->addWidget(new QLabel(QStringLiteral("(ms)"), outer));
  grid->addWidget(new QLabel(QStringLiteral("读数时间间隔"), outer), 0, 0);
  grid->addLayout(interval, 0, 1);
  grid->addWidget(read, 0, 2);
  grid->addWidget(button(kSingleReadId, QStringLiteral("单次读取"), outer), 0, 3);
  grid->addWidget(button(kResetId, QStringLiteral("复位当前模块"), outer), 0, 4);
  auto* combo = kiv::makeControl<QComboBox>(kSequenceComboId, outer);
  combo->setMinimumWidth(kiv::dluX(font(), 40));
  grid->addWidget(new QLabel(QStringLiteral("顺序号"), outer), 1, 0);
  grid->addWidget(combo, 1, 1);
  grid->addWidget(button(kManualId, QStringLiteral("手动编号"), outer), 1, 2);
  grid->addWidget(button(kAutoId, QStringLiteral("自动编号"), outer), 1, 3);
  grid->addWidget(button(kExportId, QStringLiteral("导出编号"), outer), 1, 4);
  grid->addWidget(button(kLoadId, QStringLiteral("加载编号"), outer), 1, 5);
  auto* hint = new QLabel(QStringLiteral("手动编号:请先选择所要编号的通道，再选择需要编号的\"顺序号\"，在弹出的对话框输入新编号。"), outer);
  hint->setWordWrap(true);
  grid->addWidget(hint, 2, 0, 1, 6);
  grid->setColumnStretch(6, 1);

  kiv::onClicked(this, kReadId, [this] { OnBnClickedRead(); });
  kiv::onClicked(this, kSingleReadId, [this] { OnBnClickedSingleRead(); });
  kiv::onClicked(this, kManualId, [this] { OnBnClickedManualNumber(); });
  kiv::onClicked(this, kAutoId, [this] { OnBnClickedAutoNumber(); });
  kiv::onClicked(this, kResetId, [this] { OnBnClickedReset(); });
  kiv::onClicked(this, kExportId, [this] { OnBnClickedExport(); });
  kiv::onClicked(this, kLoadId, [this] { OnBnClickedLoad(); });
  connect(combo, &QComboBox::activated, this, [this] { OnCbnSelchangeSequence(); });
}

bool CQMR3574::OnInitDialog() {
  // Without a port no tabs, recorder or workers are created, which is why DestroyWindow and the
  // state queries test their pointers for null.
  if (!FindPort()) return true;
  CreateTabs();
  for (int n = 0; n < kSensors; ++n) m_strSection[size_t(n)] = SectionName(n);
  kiv::setItemText(this, kIntervalId, QString::number(m_nInterval));
  // Stays so until OnParamsRead gets the first table and enables the controls again.
  EnableControls(false);
  m_pRecorder = new CSaveDataDlg_csv(m_nComPort, m_nAddress, m_strModel, nullptr, 0, 0);
  m_pRecorder->Create(IDD_SAVE_DATA_CSV, m_pRecorderFrame);
  auto* frame = new QVBoxLayout(m_pRecorderFrame);
  frame->addWidget(m_pRecorder);
  m_pRecorder->show();
  // The tabs and the recorder exist by now, since the result handlers use them unchecked;
  // StartParamRead in turn needs its worker.
  InitWorkers();
  StartParamRead(0);
  return true;
}

// The overview takes tab index 0 and bus ch takes index ch + 1, the mapping SelectedBusTab undoes.
void CQMR3574::CreateTabs() {
  m_pMain = new CPropertyPage3574Main(m_nComPort, m_nAddress);
  m_pMain->Create(CPropertyPage3574Main::kTemplate, m_pTab);
  m_pTab->addTab(m_pMain, QStringLiteral("温度总览"));
  for (int ch = 0; ch < kBuses; ++ch) {
    auto* tab = new CPropertyPage3574CH0(m_nComPort, ch);
    tab->Create(CPropertyPage3574CH0::kTemplate, m_pTab);
    tab->m_pPage = this;
    m_pChannels[size_t(ch)] = tab;
    m_pTab->addTab(tab, QStringLiteral("通道%1").arg(ch + 1));
  }
  // Connected last: adding the first tab already changes the current index and would otherwise run
  // the handler during set-up.
  connect(m_pTab, &QTabWidget::currentChanged, this, [this] { OnTcnSelchangeTab(); });
}

// Periodic and single reading share ReadTempsStep and differ in their handler: only periodic
// readings are passed on for recording.
void CQMR3574::InitWorkers() {
  m_pParamWorker = std::make_unique<kiv::PageWorker<Snapshot, Params>>(
      this, kiv::WorkerMode::Once, &ReadParamsStep);
  m_pParamWorker->onResult([this](const Params& p) { OnParamsRead(p); });
  m_pReadWorker = std::make_unique<kiv::PageWorker<Snapshot, Temps>>(this, kiv::WorkerMode::Paced, &ReadTempsStep);
  m_pReadWorker->onRow([this](const Temps& t) { OnTemps(t, true); });
  m_pSingleWorker = std::make_unique<kiv::PageWorker<Snapshot, Temps>>(this, kiv::WorkerMode::Once, &ReadTempsStep);
  m_pSingleWorker->onRow([this](const Temps& t) { OnTemps(t, false); });
  m_pLoadWorker = std::make_unique<kiv::PageWorker<LoadJob, Loaded>>(this, kiv::WorkerMode::Once, &LoadStep);
  m_pLoadWorker->onResult([this](const Loaded& l) { OnLoaded(l); });
}

bool CQMR3574::DestroyWindow() {
  // Recording ends before the base class tears the window down.
  if (m_pRecorder) m_pRecorder->StopRecording();
  return CBaseDlgClass::DestroyWindow();  // stops the workers; a wait in progress ends at once
}

// ---- the sensor table ----

CQMR3574::Params CQMR3574::ReadParamsStep(const Snapshot& s, kiv::WorkerCycle& cycle) {
  Params p;
  const bool again = s.asking != nullptr;
  // A set asking pointer means the call comes from a reading, which may repeat each cycle:
  // failures then go to cycle.fail instead of a plain log row.
  const auto failed = [&](const QString& text) { again ? cycle.fail(text) : cycle.log(text); };
  if (!again) cycle.log(QStringLiteral("正在加载传感器信息，请稍后..."));
  // The wait gives the module time to finish numbering. If it is stopped, done stays false and
  // OnParamsRead ignores the result.
  if (s.pauseMs > 0 && !cycle.pause(s.pauseMs)) return p;
  if (s.singleRecords) {
    for (int i = 0; i < kSensors && !cycle.stopping(); ++i) {
      SSensorParam record{};
      p.records[size_t(i)] = kiv::FromCall(QMR8642K_GetSingleSensorPara(s.hDevice, s.address, i, &record), record);
      if (!p.records[size_t(i)]) failed(QStringLiteral("读取传感器%1参数失败").arg(i));
    }
  } else if (!ReadTable(s.hDevice, s.address, p)) {
    failed(QStringLiteral("读取传感器参数失败"));
  }
  // Told as loaded only when every record was read; the failure rows tell the rest.
  if (std::all_of(p.records.begin(), p.records.end(), [](const auto& r) { return r.IsRead(); }))
    cycle.log(QStringLiteral("传感器参数加载完毕..."));
  // Done means that the step got past its wait, not that all records came; the records tell that
  // themselves.
  p.done = true;
  return p;
}

// pauseMs is the wait before the table is read: 0 at start-up, a settling time after numbering.
void CQMR3574::StartParamRead(int pauseMs) {
  EnableControls(false);
  m_pParamWorker->start({Handle(), m_nAddress, m_Module.readsSingleRecords, pauseMs});
}

void CQMR3574::OnParamsRead(const Params& p) {
  if (!p.done) return;
  for (int i = 0; i < kSensors; ++i)  // a refused read keeps the record read before
    m_Records[size_t(i)] = m_Records[size_t(i)].Refreshed(p.records[size_t(i)]);
  ShowTableEverywhere();
  // This enables the whole set, so the reading controls must be disabled again afterwards if the
  // table came in the middle of a periodic reading.
  EnableControls(true);
  if (IsReading()) EnableReadingControls(false);
}

// The call's result covers the whole table, while came marks single records; a partly failed call
// therefore still delivers the records that arrived.
bool CQMR3574::ReadTable(int32_t h, int address, Params& p) {
  std::array<uint8_t, kSensors> came{};
  std::array<SSensorParam, kSensors> records{};
  const bool all = QMR8642K_GetSensorParaEach(h, address, records.data(), came.data()) != 0;
  for (int r = 0; r < kSensors; ++r) p.records[size_t(r)] = kiv::FromCall(came[size_t(r)], records[size_t(r)]);
  return all;
}

bool CQMR3574::ReadTemps(int32_t h, int address, Temps& t) {
  std::array<uint8_t, kSensors> came{};
  std::array<uint16_t, kSensors> codes{};
  const bool all = QMR8642K_ReadMeasuringValueEach(h, address, codes.data(), came.data()) != 0;
  for (int n = 0; n < kSensors; ++n) t.codes[size_t(n)] = kiv::FromCall(came[size_t(n)], codes[size_t(n)]);
  return all;
}

bool CQMR3574::TableComplete() const {
  return std::all_of(m_Records.begin(), m_Records.end(), [](const auto& r) { return r.IsRead(); });
}

std::array<SSensorParam, CQMR3574::kSensors> CQMR3574::ShownTable() const {
  std::array<SSensorParam, kSensors> table;
  for (int i = 0; i < kSensors; ++i) table[size_t(i)] = m_Records[size_t(i)].ValueOr(EmptyRecord());
  return table;
}

// Run after any change of m_Records, so that the overview, the bus tabs and the sequence combo
// show the same table.
void CQMR3574::ShowTableEverywhere() {
  // Cleared first, so that a number whose sensor has gone does not stay marked from the table
  // before.
  m_bPresent.fill(0);
  const std::array<SSensorParam, kSensors> table = ShownTable();
  m_pMain->ShowSensorTable(table, m_bPresent);
  for (CPropertyPage3574CH0* tab : m_pChannels) tab->ShowSensorTable(table);
  RefillSequenceCombo();
}

void CQMR3574::EnableControls(bool enable) {
  for (int id : kLoadingControls) kiv::enableItem(this, id, enable);
}

void CQMR3574::EnableReadingControls(bool enable) {
  for (int id : kReadingControls) kiv::enableItem(this, id, enable);
}

// ---- temperatures ----

CQMR3574::Temps CQMR3574::ReadTempsStep(const Snapshot& s, kiv::WorkerCycle& cycle) {
  Temps t;
  // The pointer is tested before the flag it points to. The table goes first so that OnTemps can
  // refresh the present sensors before it shows the codes of the same cycle.
  if (s.asking && s.asking->load()) t.table = ReadParamsStep(s, cycle);
  const bool all = ReadTemps(s.hDevice, s.address, t);
  // One code is enough for a row: with 127 of 128 read, ok is true and the failure is still
  // reported below.
  t.ok = std::any_of(t.codes.begin(), t.codes.end(), [](const auto& c) { return c.IsRead(); });
  t.time = QDateTime::currentDateTime();
  if (!all) cycle.fail(QStringLiteral("读取测量值失败"));
  return t;
}

// A temperature not read has no text (nor field); a read that brought none writes no row.
void CQMR3574::OnTemps(const Temps& t, bool record) {
  // The table is merged before the temperatures are shown, because ShowData and WriteCsvRow go by
  // m_bPresent.
  if (t.table && t.table->done) {
    OnParamsRead(*t.table);
    // Once the table is complete the worker's next cycle sees false and reads temperatures only;
    // until then it asks again.
    m_bAsking = !TableComplete();
  }
  for (int n = 0; n < kSensors; ++n)
    m_Temps[size_t(n)] = t.codes[size_t(n)].Map([](uint16_t code) { return TemperatureText(BusTemperature(code)); });
  const std::array<QString, kSensors> texts = TempTexts();
  m_pMain->ShowData(m_bPresent, texts);
  for (CPropertyPage3574CH0* tab : m_pChannels) tab->ShowData(texts);
  // The row takes the time noted in the step, right after the device call, not the time of
  // display.
  if (t.ok && record && m_pRecorder->IsRecording()) WriteCsvRow(t.time);
}

// One field per sensor number, empty for a number without a sensor, so that every row has the
// header's 128 columns.
void CQMR3574::WriteCsvRow(const QDateTime& time) {
  CRecordRow row(time);
  for (int n = 0; n < kSensors; ++n) {
    // The test is on the sensor's presence, not on its value: a present sensor whose read failed
    // still passes its unread value to Field.
    if (m_bPresent[size_t(n)]) row.Field(m_Temps[size_t(n)]);
    else row.Unread();
  }
  const QString line = row.Line();
  if (!line.isEmpty()) m_pRecorder->WriteLine(line, 1, CSaveFile::kSingle);
}

std::array<QString, CQMR3574::kSensors> CQMR3574::TempTexts() const {
  std::array<QString, kSensors> texts;
  for (int n = 0; n < kSensors; ++n) texts[size_t(n)] = m_Temps[size_t(n)].ValueOr(QString());
  return texts;
}

// One button starts and stops reading.
kiv::Acquisitions CQMR3574::GetAcquisitions() {
  return {{.edit = kIntervalId, .start = kReadId, .stop = kReadId, .rule = kIntervalRule}};
}

void CQMR3574::OnBnClickedRead() {
  // Taken on stopping as well as on starting, since it comes before the toggle is looked at.
  m_nInterval = TakeInterval(kIntervalId, kIntervalRule, m_nInterval);
  auto* toggle = kiv::form::toggleItem(this, kReadId);
  const bool start = !toggle->isOn();
  if (start) {
    QString header = PadCsvField(QStringLiteral("Time"));
    // Time is followed by CH0 to CH127, zero-based like the index loop in WriteCsvRow; the two
    // must keep the same order and count.
    for (int n = 0; n < kSensors; ++n) header += PadCsvField(QStringLiteral("CH%1").arg(n));
    m_pRecorder->SetHeader(header, 1, CSaveFile::kSingle);
    m_pReadWorker->setInterval(m_nInterval);
    // Set before the start, as the worker reads this flag through the pointer in its snapshot. The
    // flag is a member of the page and must outlive the reading.
    m_bAsking = !TableComplete();
    m_pReadWorker->start({Handle(), m_nAddress, m_Module.readsSingleRecords, 0, &m_bAsking});
  } else {
    m_pReadWorker->stop();
    // The empty header replaces the one set at the start.
    m_pRecorder->SetHeader(QString(), 1, CSaveFile::kSingle);
  }
  toggle->setOn(start);
  // Starting disables the controls that would disturb the reading, and stopping enables them
  // again.
  EnableReadingControls(!start);
}

// Uses the same m_bAsking as periodic reading; the button is disabled while that runs.
void CQMR3574::OnBnClickedSingleRead() {
  m_bAsking = !TableComplete();
  m_pSingleWorker->start({Handle(), m_nAddress, m_Module.readsSingleRecords, 0, &m_bAsking});
}

// ---- tabs ----

CPropertyPage3574CH0* CQMR3574::SelectedBusTab() const {
  const int index = m_pTab ? m_pTab->currentIndex() : 0;
  // Index 0 is the overview and gives null, which callers must test; index 3, for example, gives
  // m_pChannels[2].
  return index >= 1 && index <= kBuses ? m_pChannels[size_t(index - 1)] : nullptr;
}

void CQMR3574::OnTcnSelchangeTab() {
  m_nTabIndex = m_pTab->currentIndex();
  RefillSequenceCombo();
}

void CQMR3574::RefillSequenceCombo() {
  CPropertyPage3574CH0* tab = SelectedBusTab();
  // On the overview the combo keeps its former entries, as there is no bus to fill it from.
  if (!tab) return;
  QComboBox* combo = kiv::comboItem(this, kSequenceComboId);
  combo->clear();
  for (const QString& text : tab->GetSequenceNumbers()) kiv::addComboItem(combo, text);
  // The list and the combo both go back to their first entry, because OnCbnSelchangeSequence takes
  // the combo's index as the row.
  tab->SelectRow(0);
  if (combo->count() > 0) kiv::setComboSelection(combo, 0);
}

void CQMR3574::OnCbnSelchangeSequence() {
  if (CPropertyPage3574CH0* tab = SelectedBusTab())
    tab->SelectRow(kiv::comboSelection(kiv::comboItem(this, kSequenceComboId)));
}
