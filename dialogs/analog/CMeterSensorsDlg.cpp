/*
 * Lists up to four sensors of a meter, shows their temperatures and changes their numbers.
 * Parameter reads, temperature reads and numbering writes run on workers that get copies of the
 * handle and address; their callbacks then update the list, the combo and the log. Parameter reads
 * fill m_Sensors, the table is drawn from it, and the combo is filled from the table, so the three
 * are refreshed in that order. Automatic numbering goes from a timer to the worker, then to a
 * second timer and a new parameter read. Loading a numbering file calls the device directly.
 */
#include "dialogs/analog/CMeterSensorsDlg.h"

#include "dialogs/analog/CHandNumber_.h"
#include "dialogs/analog/SensorRecords.h"
#include "dialogs/digital/ChannelIni.h"
#include "pages/base/CListCtrlCl.h"
#include "platform/Controls.h"
#include "platform/CrtNumbers.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/Form.h"
#include "platform/Profile.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <vector>

namespace {
namespace meter_sensors_dlg {

using namespace kiv::sensors;

// The controls automatic numbering holds disabled until it is done.
constexpr int kNumberingControls[] = {CMeterSensorsDlg::kReadId,     CMeterSensorsDlg::kSingleReadId,
                                      CMeterSensorsDlg::kExportId,   CMeterSensorsDlg::kLoadId,
                                      CMeterSensorsDlg::kOldNumberId, CMeterSensorsDlg::kMatchId,
                                      CMeterSensorsDlg::kAutoNumberId};
// The first delays the automatic write after the click, the second the parameter read after its
// success.
constexpr unsigned kNumberTimer = 1, kReloadTimer = 2;
constexpr int kTimerMs = 100;
constexpr int kManualSettleMs = 10;
constexpr int kNumberingTimeoutMs = 2000;

}  // namespace meter_sensors_dlg
}  // namespace

CMeterSensorsDlg::CMeterSensorsDlg(int nComPort, int nAddress, const QString& strModel,
                                   const kiv::sensors::MeterSensorModel& model)
    : m_Model(model) {
  m_Sensors.fill(kiv::sensors::EmptyRecord());
  m_nComPort = nComPort;
  m_nAddress = nAddress;
  m_strModel = strModel;
}

// Closing only hides the window, so a later call finds the same list, workers and settings;
// creation happens just once per window.
void CMeterSensorsDlg::ShowForPage(CBaseDlgClass* page) {
  if (!IsWindowCreated()) {
    SetContext(page->Context());
    Create(m_Model.templateId, page);
    show();
  } else if (isVisible()) {
    activateWindow();
    setFocus();
  } else {
    show();
  }
}

void CMeterSensorsDlg::CreateControls(unsigned) {
  setWindowFlags(Qt::Dialog);
  setWindowTitle(QStringLiteral("传感器配置"));
  kiv::setWindowKeys(this, {kiv::WindowKey::Nothing, kiv::WindowKey::Cancel});
  auto* reading = new QGroupBox(QStringLiteral("温度采集"), this);
  m_pList = kiv::makeControl<CListCtrlCl>(kListId, reading);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("读数时间间隔"), reading));
  row->addWidget(kiv::form::edit(kIntervalId, reading, 40));
  row->addWidget(new QLabel(QStringLiteral("(ms)"), reading));
  row->addStretch(1);
  auto* read = kiv::makeControl<kiv::form::Toggle>(kReadId, QStringLiteral("开始读取"), QStringLiteral("停止读取"), reading);
  row->addWidget(read);
  row->addWidget(kiv::form::button(kSingleReadId, QStringLiteral("单次读取"), reading));
  kiv::showItem(this, kSingleReadId, false);
  auto* readLayout = new QVBoxLayout(reading);
  readLayout->addWidget(m_pList);
  readLayout->addLayout(row);

  auto* numbering = new QGroupBox(QStringLiteral("编号设置"), this);
  auto* grid = new QGridLayout(numbering);
  auto* combo = kiv::makeControl<QComboBox>(kOldNumberId, numbering);
  combo->setMinimumWidth(kiv::dluX(font(), 40));
  kiv::form::labelledRow(grid, 0, QStringLiteral("旧编号"),
                         {combo, kiv::form::button(kMatchId, QStringLiteral("匹配编号"), numbering),
                          kiv::form::button(kAutoNumberId, QString::fromUtf8(m_Model.autoNumberText), numbering),
                          kiv::form::button(kExportId, QStringLiteral("导出编号"), numbering),
                          kiv::form::button(kLoadId, QStringLiteral("加载编号"), numbering)});
  auto* hint1 = new QLabel(QStringLiteral("初始化编号：新接入传感器时，需要初始化操作。"), numbering);
  auto* hint2 = new QLabel(QString::fromUtf8(m_Model.matchHint), numbering);
  hint2->setWordWrap(true);
  grid->addWidget(hint1, 1, 0, 1, 6);
  grid->addWidget(hint2, 2, 0, 1, 6);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(reading, 1);
  layout->addWidget(numbering);
  resize(kiv::dluX(font(), 420), kiv::dluY(font(), 230));

  kiv::onClicked(this, kReadId, [this] { OnBnClickedRead(); });
  kiv::onClicked(this, kSingleReadId, [this] { OnBnClickedSingleRead(); });
  kiv::onClicked(this, kMatchId, [this] { OnBnClickedMatch(); });
  kiv::onClicked(this, kAutoNumberId, [this] { OnBnClickedAutoNumber(); });
  kiv::onClicked(this, kExportId, [this] { OnBnClickedExport(); });
  kiv::onClicked(this, kLoadId, [this] { OnBnClickedLoad(); });
  // QComboBox emits activated for a user's choice, not for a change made by code, so refilling the
  // combo does not move the list's selection.
  connect(combo, &QComboBox::activated, this, [this] { OnCbnSelchangeOldNumber(); });
}

bool CMeterSensorsDlg::OnInitDialog() {
  using namespace meter_sensors_dlg;
  if (!FindPort()) return true;  // no port: nothing else is built
  SetUpSensorList(*m_pList, QStringLiteral("通道内顺序号"), 100);
  kiv::setItemText(this, kIntervalId, QString::number(m_nInterval));
  // Has to precede ReadSensorParams, which starts one of these workers. Without a port the
  // pointers stay null, which is why the handlers test them.
  InitWorkers();
  ReadSensorParams();
  return true;
}

void CMeterSensorsDlg::InitWorkers() {
  m_pParamWorker = std::make_unique<kiv::PageWorker<Snapshot, Params>>(
      this, kiv::WorkerMode::Once,
      [this](const Snapshot& s, kiv::WorkerCycle& c) { return ReadParamsStep(s, c); });
  m_pParamWorker->onResult([this](const Params& p) { OnParamsRead(p); });
  m_pReadWorker = std::make_unique<kiv::PageWorker<Snapshot, Temps>>(
      this, kiv::WorkerMode::Paced,
      [this](const Snapshot& s, kiv::WorkerCycle& c) { return ReadTempsStep(s, c, true); });
  m_pSingleWorker = std::make_unique<kiv::PageWorker<Snapshot, Temps>>(
      this, kiv::WorkerMode::Once,
      [this](const Snapshot& s, kiv::WorkerCycle& c) { return ReadTempsStep(s, c, false); });
  for (auto* w : {m_pReadWorker.get(), m_pSingleWorker.get()}) {
    w->onResult([this](const Temps& t) { ShowTemperatures(t); });
  }
  m_pNumberWorker = std::make_unique<kiv::PageWorker<Numbering, NumberingResult>>(
      this, kiv::WorkerMode::Once, &CMeterSensorsDlg::WriteNumbering);
  m_pNumberWorker->onRow([this](const NumberingResult& r) {
    // The busy state is released whatever the outcome, since StartNumbering refuses to run while
    // it is set. Only the follow-up is dropped on closing, so no new timer or read is started
    // then.
    OnPageBusy(1, 0);
    if (!r.closing) OnNumbered(m_bAutomatic, r.ok);
  });
}

bool CMeterSensorsDlg::DestroyWindow() {
  // A timer still pending could otherwise start a write or a read during the teardown.
  killAllTimers();
  return CBaseDlgClass::DestroyWindow();
}

void CMeterSensorsDlg::closeEvent(QCloseEvent* event) {
  event->ignore();  // closing hides the window; reading goes on
  hide();
}

bool CMeterSensorsDlg::IsReading() const { return m_pReadWorker && m_pReadWorker->isRunning(); }

// ---- sensor parameters ----

CMeterSensorsDlg::Params CMeterSensorsDlg::ReadParamsStep(const Snapshot& s, kiv::WorkerCycle& cycle) const {
  Params p;
  // When the pause returns false, all read flags are still false, so OnParamsRead would copy
  // nothing.
  if (s.pauseMs > 0 && !cycle.pause(s.pauseMs)) return p;
  const QString failure = QString::fromUtf8(m_Model.paramFailText);
  for (int i = 0; i < kSensors; ++i) {
    // A failure is only flagged and logged: if sensor 1 fails, sensors 2 and 3 are still asked.
    p.read[size_t(i)] = QMR8642K_GetSingleSensorPara(s.hDevice, s.address, i, &p.records[size_t(i)]) != 0;
    // Some models name the sensor in the text, others log the same text for each.
    if (!p.read[size_t(i)]) cycle.log(failure.contains(QLatin1String("%1")) ? failure.arg(i) : failure);
  }
  return p;
}

void CMeterSensorsDlg::ReadSensorParams(int pauseMs) {
  // Locked until OnParamsRead has rebuilt the entries, so no choice is made from a list about to
  // be replaced.
  kiv::enableItem(this, kOldNumberId, false);
  if (m_pParamWorker) m_pParamWorker->start(Snap(pauseMs));
}

void CMeterSensorsDlg::OnParamsRead(const Params& p) {
  for (int i = 0; i < kSensors; ++i)
    if (p.read[size_t(i)]) m_Sensors[size_t(i)] = p.records[size_t(i)];  // a failed record keeps its bytes
  ShowSensorTable();
  FillOldNumberCombo();
  kiv::enableItem(this, kOldNumberId, true);
}

// Lists only filled records of channel 0, so a row is not always the slot of the same index: with
// slot 1 empty, slots 0, 2 and 3 become rows 0, 1 and 2. The temperature comes from the record
// itself until ShowTemperatures overwrites the cell.
void CMeterSensorsDlg::ShowSensorTable() {
  using namespace meter_sensors_dlg;
  m_pList->deleteAllItems();
  for (const SSensorParam& r : m_Sensors)
    if (!IsEmpty(r) && Channel(r) == 0)
      m_pList->appendRow(SensorRowTexts(r, TemperatureText(MeterTemperature(TempCode(r)))));
}

// Entries follow the list's row order, which OnCbnSelchangeOldNumber relies on when it uses the
// combo index as a row. With no rows nothing is selected, and OnBnClickedMatch then asks for a
// choice.
void CMeterSensorsDlg::FillOldNumberCombo() {
  QComboBox* combo = kiv::comboItem(this, kOldNumberId);
  combo->clear();
  for (int row = 0; row < m_pList->itemCount() && row < kSensors; ++row)
    kiv::addComboItem(combo, m_pList->itemText(row, 0));
  if (combo->count() > 0) kiv::setComboSelection(combo, 0);
}

// ---- temperatures ----

CMeterSensorsDlg::Temps CMeterSensorsDlg::ReadTempsStep(const Snapshot& s, kiv::WorkerCycle& cycle,
                                                        bool periodic) const {
  Temps t;
  // Only periodic reads of some models use the input registers. Both calls take the same register,
  // count and buffer, so ShowTemperatures need not know which one ran.
  if (periodic && m_Model.periodicByInputRegs)
    t.ok = QMR8642K_ReadInputRegsUInt16(s.hDevice, s.address, m_Model.tempRegister, kSensors, t.codes.data()) != 0;
  else
    t.ok = QMR8642K_ReadSensorTemp(s.hDevice, s.address, m_Model.tempRegister, kSensors, t.codes.data()) != 0;
  if (!t.ok) cycle.fail(QStringLiteral("读取测量值失败"));
  return t;
}

// A sensor's number picks which of the four measured values is its own.
void CMeterSensorsDlg::ShowTemperatures(const Temps& t) {
  using namespace meter_sensors_dlg;
  // After a failed read the last temperatures stay on show.
  if (!t.ok) return;
  // A row numbered 2 gets codes[2] even when it stands first in the list. Rows sharing a number
  // show the same value, and a number outside 0..3 leaves its cell unchanged.
  for (int p = 0; p < kSensors; ++p)
    for (int row = 0; row < m_pList->itemCount(); ++row)
      if (kiv::crt::atoi(m_pList->itemText(row, kNumberColumn)) == p)
        m_pList->setItemText(row, kTempColumn, TemperatureText(MeterTemperature(t.codes[size_t(p)])));
}

void CMeterSensorsDlg::OnBnClickedRead() {
  using namespace meter_sensors_dlg;
  // Taken on stopping as well, but only a start passes it to the worker.
  m_nInterval = TakeInterval(kIntervalId, {kiv::IntervalText::StartValue, kDefaultIntervalMs, kMinIntervalMs}, m_nInterval);
  auto* toggle = kiv::form::toggleItem(this, kReadId);
  const bool start = !toggle->isOn();
  if (start) {
    // Leaves before the toggle changes, so the button does not claim a reading that never began.
    if (!m_pReadWorker) return;
    m_pReadWorker->setInterval(m_nInterval);
    m_pReadWorker->start(Snap());
  } else if (m_pReadWorker) {
    m_pReadWorker->stop();
  }
  toggle->setOn(start);
  for (int id : {kSingleReadId, kMatchId, kAutoNumberId, kOldNumberId}) kiv::enableItem(this, id, !start);
}

void CMeterSensorsDlg::OnBnClickedSingleRead() {
  if (m_pSingleWorker) m_pSingleWorker->start(Snap());
}

void CMeterSensorsDlg::OnCbnSelchangeOldNumber() {
  m_pList->setSelectedRow(kiv::comboSelection(kiv::comboItem(this, kOldNumberId)));
}

// ---- numbering ----

void CMeterSensorsDlg::OnBnClickedMatch() {
  const int index = kiv::comboSelection(kiv::comboItem(this, kOldNumberId));
  if (index < 0) {
    Log(QStringLiteral("请选择具体要修改的传感器"));
    return;
  }
  m_nOldIndex = index;
  CHandNumber_ dlg(index, this);
  // Cancel, or OK without a choice, ends here with nothing sent. Past this point the new number is
  // within 0..3 and fits the uint8_t cast in StartNumbering.
  if (dlg.DoModal() != kiv::IDOK) return;
  m_nNewNumber = dlg.GetChosenNumber();
  StartNumbering(false);
}

// The write waits up to its 2 s time-out on the worker, the window busy with the wait cursor.
void CMeterSensorsDlg::StartNumbering(bool automatic) {
  if (!m_pNumberWorker || IsBusy()) return;
  // The worker's result does not carry the mode, so it is kept here for OnNumbered; the busy check
  // above stops a second request from changing it meanwhile.
  m_bAutomatic = automatic;
  // Set before the worker starts, so that the release in its callback cannot come first.
  OnPageBusy(0, 0);
  m_pNumberWorker->start({Handle(), m_nAddress, m_byChannel, uint8_t(m_nOldIndex), uint8_t(m_nNewNumber), automatic});
}

// Worker thread; a write that ends while the window closes is not followed up.
CMeterSensorsDlg::NumberingResult CMeterSensorsDlg::WriteNumbering(const Numbering& n, kiv::WorkerCycle& cycle) {
  using namespace meter_sensors_dlg;
  NumberingResult r;
  // The calls differ only in the two arguments before the time-out: automatic passes 0 and 1,
  // manual repeats n.from and passes 0.
  if (n.automatic)
    r.ok = QMR8642K_SetSensorSerialNumber(n.hDevice, n.address, n.channel, n.from, n.number, 0, 1, kNumberingTimeoutMs);
  else
    r.ok = QMR8642K_SetSensorSerialNumber(n.hDevice, n.address, n.channel, n.from, n.number, n.from, 0,
                                          kNumberingTimeoutMs);
  // Asked after the call, so a close during the long wait is noticed too.
  r.closing = cycle.stopping();
  return r;
}

// A manual success reads the parameters again after a short pause on the worker. An automatic
// success leaves the controls disabled until the reload timer fires. A manual failure has no
// controls to restore, because that path never disabled them.
void CMeterSensorsDlg::OnNumbered(bool automatic, bool ok) {
  using namespace meter_sensors_dlg;
  if (!automatic) {
    Log(ok ? QStringLiteral("手动修改编号成功") : QStringLiteral("手动修改编号失败"));
    if (ok) ReadSensorParams(kManualSettleMs);
  } else if (ok) {
    Log(QStringLiteral("自动编号成功"));
    SetTimer(kReloadTimer, kTimerMs);
  } else {
    Log(QStringLiteral("自动编号失败"));
    EnableNumbering(true);  // a refused numbering must not leave the window unusable
  }
}

void CMeterSensorsDlg::EnableNumbering(bool enable) {
  using namespace meter_sensors_dlg;
  for (int id : kNumberingControls) kiv::enableItem(this, id, enable);
}

void CMeterSensorsDlg::OnBnClickedAutoNumber() {
  using namespace meter_sensors_dlg;
  EnableNumbering(false);
  // This only schedules a repaint; the timer lets the event loop draw the disabled controls before
  // the write makes the window busy.
  update();
  SetTimer(kNumberTimer, kTimerMs);
}

void CMeterSensorsDlg::OnTimer(unsigned id) {
  using namespace meter_sensors_dlg;
  // Makes each timer fire once; left running, it would request the write or the read again every
  // 100 ms.
  KillTimer(id);
  if (id == kNumberTimer) {
    StartNumbering(true);
  } else if (id == kReloadTimer) {
    // Comes before ReadSensorParams because it also enables the number combo, which that read must
    // lock again until its records arrive.
    EnableNumbering(true);
    ReadSensorParams();
  }
}

// ---- the numbering file ----

void CMeterSensorsDlg::OnBnClickedExport() {
  using namespace meter_sensors_dlg;
  const QString outcome = AskAndExportNumbering(this, m_strModel + QStringLiteral(".ini"), m_Sensors);
  // An empty outcome leaves no line in the log.
  if (!outcome.isEmpty()) Log(outcome);
}

void CMeterSensorsDlg::OnBnClickedLoad() {
  using namespace meter_sensors_dlg;
  const QString path = AskLoadPath(this, m_strModel + QStringLiteral(".ini"));
  if (path.isEmpty()) return;
  const kiv::Profile file(path);
  // A file with a value the check refuses loads nothing: the box names them.
  kiv::batch::ImportRefusals bad;
  // All slots are checked before anything is sent, so a refused value in the last one still keeps
  // the first from reaching the device.
  std::vector<StoredSensor> sensors;
  for (int n = 0; n < kSensors; ++n)
    if (const auto s = ReadStoredSensor(file, n, bad, StoredKeys::Numbering)) sensors.push_back(*s);  // none without number or ID
  if (!bad.Empty()) {
    bad.Report(path);
    return;
  }
  m_Sensors.fill(EmptyRecord());
  // One refused sensor does not stop the rest. With three stored and one refused, the log gets one
  // failure line and no success line; a file without sensors logs neither.
  int loaded = 0, refused = 0;
  for (const StoredSensor& s : sensors) {
    if (QMR8642K_LoadSensorConfigure(Handle(), m_nAddress, s.number, s.channel, s.sequence, s.id.data())) {
      ++loaded;
    } else {
      ++refused;
      Log(QStringLiteral("加载传感器参数失败!"));
    }
  }
  if (loaded > 0 && refused == 0) Log(QStringLiteral("加载传感器编号成功!"));
}
