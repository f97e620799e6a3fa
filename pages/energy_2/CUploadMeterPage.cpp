#include "pages/energy_2/CUploadMeterPage.h"

#include "devicelib/QMR8642K_32.h"
#include "pages/base/WindowFailure.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "pages/base/ReadForm.h"
#include "pages/base/ReadingState.h"
#include "platform/CrtNumbers.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/Form.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace q = qmrenergy;
using kiv::energy::SStartJob;
using kiv::energy::SStartRead;
using kiv::energy_2::SUploadFrames;
using kiv::energy_2::SUploadJob;
using kiv::energy_2::SUploadMeterModel;
namespace mids = kiv::energy::ids;
namespace uids = kiv::energy_2::uploadids;
namespace up = kiv::energy_2::upload;

namespace kiv::energy_2 {

int SamplePeriodItem(int value) {
  const int item = value - upload::kSamplePeriodOffset;
  return item >= 0 && item < upload::kSamplePeriodItems ? item : -1;
}

namespace {

// Worker thread: waits for a frame (at most 100 ms, or until the page wakes it), then takes every
// frame waiting; bytes 3 and 4 of a frame are the total active power code.
SUploadFrames ReadUploadFrames(const SUploadJob& job, WorkerCycle& cycle) {
  SUploadFrames r;
  kiv::waitForSignalFd(job.eventFd, *job.wake, upload::kFrameWaitMs);
  if (cycle.stopping()) return r;
  uint8_t frame[QMR8642K_UPLOAD_FRAME_SIZE] = {};
  int32_t pending = 0, active = 1;
  for (int i = 0; i < 256; ++i) {
    if (!QMR8642K_GetAutoUploadPacket(job.handle, frame, &pending, &active)) break;
    r.codes.push_back(uint16_t(frame[3] << 8 | frame[4]));
    if (pending <= 0) break;
  }
  r.active = active != 0;
  return r;
}

int ReleaseUpload(const int32_t& handle, WorkerCycle&) { return QMR8642K_ReleaseAutoUpload(handle); }

constexpr const char* kManualTitles[] = {
    "时间,", "通道,", "电流(A),", "电压(V),", "线电压(V),", "有功功率(W),", "无功功率(VAR),", "视在功率(VI),",
    "正向有功电度,", "正向无功电度,", "总电度,", "功率因数,", "信号频率(Hz),", "三相总有功功率(W),",
    "三相总无功功率(VAR),", "三相总视在功率(VI),", "三相总正向有功电度,", "三相总正向无功电度,", "三相总视在电度,",
    "总功率因数,",
};

}  // namespace

QString BuildManualCsvHeader(const SUploadMeterModel& m, bool environment) {
  QString header;
  for (const char* title : kManualTitles) header += QString::fromUtf8(title);
  if (m.environmentTitles) header += QString::fromUtf8(m.environmentTitles);
  else if (environment) header += QStringLiteral("温度(摄氏度),湿度(%R),");
  return header;
}

QString BuildUploadCsvHeader() { return PadCsvField(QStringLiteral("时间")) + PadCsvField(QStringLiteral("三相总有功功率(W)")); }

}  // namespace kiv::energy_2

namespace {

// The value text of a block item without its unit, and its unit: currents and voltages with three
// decimals, energies in the full-scale form whatever the precision.
QString ValueText(const kiv::energy::BlockItem& item, int phase, std::span<const uint8_t> bytes, const kiv::energy::SRules& rules,
                  const char** unit) {
  const int reg = item.reg(phase);
  const uint32_t code = item.words() == 2 ? kiv::energy::RegisterPair(bytes, reg) : kiv::energy::RegisterWord(bytes, reg);
  const double value = q::IsEnergy(item.quantity) ? kiv::energy::EnergyFullScale(kiv::energy::EnergyValue(code), rules.scale)
                                                  : kiv::energy::Measurement(item.quantity, code, rules.scale, item.total);
  if (!kiv::energy::HasValue(value)) {  // a range or ratio unread
    *unit = "";
    return QString();
  }
  switch (item.quantity) {
    case q::kCurrent: *unit = " A"; return QString::asprintf("%.3f", value);
    case q::kPhaseVoltage:
    case q::kLineVoltage: *unit = " V"; return QString::asprintf("%.3f", value);
    case q::kActivePower: *unit = " W"; break;
    case q::kReactivePower: *unit = " VAR"; break;
    case q::kApparentPower: *unit = " VI"; break;
    case q::kPowerFactor: *unit = ""; return QString::asprintf("%.3f", value);
    default: *unit = ""; break;
  }
  return QString::asprintf("%.2f", value);
}

QString RowTime(bool dashed) {
  const QDateTime t = QDateTime::currentDateTime();
  const QDate d = t.date();
  const QTime h = t.time();
  return QString::asprintf(dashed ? "%d-%02d-%02d:%02d-%02d-%02d" : "%d%02d%02d%02d%02d%02d", d.year(), d.month(), d.day(),
                           h.hour(), h.minute(), h.second());
}

}  // namespace

CUploadMeterPage::CUploadMeterPage(const SUploadMeterModel& model, const kiv::pages::PageRow& row, int nComPort,
                                   int nAddress)
    : CEnergyMeterPage(row, nComPort, nAddress),
      m_Model(model),
      m_StartPass(this, [this](const SStartRead& pass) { TakeStart(pass); }),
      m_Poll(this, kiv::WorkerMode::Paced, &kiv::energy::ReadMeter),
      m_Upload(this, kiv::WorkerMode::Paced, &kiv::energy_2::ReadUploadFrames),
      m_Release(this, kiv::WorkerMode::Once, &kiv::energy_2::ReleaseUpload) {
  m_Poll.setDisplayThrottle(up::kDisplayMs);  // shown only while the page is visible
  m_Poll.setPacing(kiv::Pacing::FromStart);
  m_Poll.onRow([this](const Reading& r) { RecordReading(r); });
  m_Poll.onResult([this](const Reading& r) { ShowManual(r); });
  m_Upload.setPacing(kiv::Pacing::AfterEnd);
  m_Upload.setInterval(0);  // the frame wait paces the reader
  m_Upload.setDisplayThrottle(up::kDisplayMs);
  m_Upload.setFailurePause(0);
  m_Upload.onRow([this](const SUploadFrames& f) { TakeFrames(f); });
  m_Release.onRow([this](int released) { TakeRelease(released); });
}

CUploadMeterPage::~CUploadMeterPage() = default;

// ---- controls ----

QWidget* CUploadMeterPage::MakeAcquisitionLine(QWidget* parent) {
  auto* line = new QWidget(parent);
  auto* layout = new QHBoxLayout(line);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* manual = new QGroupBox(QStringLiteral("手动采集"), line);
  auto* m = new QHBoxLayout(manual);
  m->addWidget(new QLabel(QStringLiteral("读数间隔"), manual));
  m->addWidget(kiv::form::edit(uids::kInterval, manual, 40));
  m->addWidget(new QLabel(QStringLiteral("ms"), manual));
  auto* upload = new QGroupBox(QStringLiteral("主动上传"), line);
  auto* u = new QHBoxLayout(upload);
  u->addWidget(new QLabel(QStringLiteral("采样周期"), upload));
  auto* period = kiv::makeControl<QComboBox>(uids::kSamplePeriod, upload);
  for (int i = 0; i < up::kSamplePeriodItems; ++i) kiv::addComboItem(period, QStringLiteral("%1ms").arg(10 * (i + up::kSamplePeriodOffset)));
  u->addWidget(period);
  u->addWidget(kiv::makeControl<QCheckBox>(uids::kUpload, QStringLiteral("主动上传使能"), upload));
  layout->addWidget(manual);
  layout->addWidget(upload);
  layout->addStretch(1);
  connect(period, &QComboBox::activated, this, [this] {
    if (m_pPort) OnCbnSelchangeSamplePeriod();
  });
  OnClick(uids::kUpload, &CUploadMeterPage::OnBnClickedActiveUpload);
  return line;
}

void CUploadMeterPage::CreateControls(unsigned) {
  BuildMeterTemplate({.title = m_Model.title, .setRangeText = "设置量程", .ptRatio = true, .ctVisible = true,
                      .rows = m_Model.rows, .totals = m_Model.totals, .environment = m_Model.environment,
                      .clearAll = true, .settingsTitle = "量程设置", .environmentInSettings = true,
                      .recorderTitle = "数据保存"});
  kiv::setControlId(kiv::item(this, mids::kPtRatio), uids::kPt.edit);
  kiv::setControlId(kiv::item(this, mids::kPtLabel), uids::kPt.label);
  // Start and stop go into the manual acquisition group.
  QWidget* outer = kiv::item(this, mids::kTitle);
  QWidget* line = MakeAcquisitionLine(outer);
  auto* manual = static_cast<QBoxLayout*>(line->findChild<QGroupBox*>()->layout());
  for (int id : {mids::kStart, mids::kStop}) manual->addWidget(kiv::item(this, id));
  // The recorder's frame "数据保存" closes the top row, after the two acquisition groups.
  if (auto* recorder = kiv::itemAs<QGroupBox>(this, RecorderFrameId())) {
    outer->layout()->removeWidget(recorder);
    static_cast<QBoxLayout*>(line->layout())->insertWidget(2, recorder, 1);
  }
  static_cast<QBoxLayout*>(outer->layout())->insertWidget(0, line);
  kiv::enableItem(this, mids::kPrecision, false);  // until the first stop
  if (m_Model.precisionShown) return;
  if (QWidget* combo = kiv::item(this, mids::kPrecision)) combo->setVisible(false);
  for (QLabel* label : findChildren<QLabel*>())
    if (label->text() == QStringLiteral("电度精度")) label->setVisible(false);
}

// ---- page start ----

namespace {
constexpr int kRecorderNarrowerDlu = 24;
}

bool CUploadMeterPage::OnInitDialog() {
  if (!CEnergyMeterPage::OnInitDialog()) return false;
  MakeRecorder();  // with the model text of this moment
  // In the top row beside the two acquisition groups the panel's path column gives up some width,
  // so that the row fits the page host at 1280x800.
  if (m_pRecorder) m_pRecorder->setFixedWidth(m_pRecorder->width() - kiv::dluX(m_pRecorder->font(), kRecorderNarrowerDlu));
  kiv::enableItem(this, StopButtonId(), false);
  kiv::setItemText(this, uids::kInterval, QString::number(m_nReadInterval));
  kiv::BeginReading(this);
  m_StartPass.start({.handle = Handle(), .address = m_nAddress, .ranges = true, .identity = m_Model.variantCheck,
                     .ctRatio = true, .ptRatio = true, .precision = true, .precisionFirst = true,
                     .settingReg = up::kSamplePeriodReg});
  return true;
}

void CUploadMeterPage::ApplyVariant(const SStartRead& pass) {
  if (!pass.identity) {
    kiv::WindowFailureBox(this, QStringLiteral("获取设备信息失败，默认设备型号为QMR-3210H"));
    return;
  }
  static const kiv::energy::SSuffixRow kVariants[] = {
      {.suffix = 0x4854, .model = "QMR-3210HT", .environment = true, .registerBlock = true, .ctRatio = true},
      {.suffix = 0x4820, .model = "QMR-3210H", .environment = false, .registerBlock = true, .ctRatio = true},
  };
  // H and a blank hides the four environment controls; any other suffix leaves them as the template has them.
  ApplySuffix(pass.Suffix(), kVariants, false);
}

void CUploadMeterPage::TakeStart(const SStartRead& m) {
  ShowRanges(m.ranges);
  if (!m.ranges) kiv::WindowFailureBox(this, QStringLiteral("获取设备电压电流量程失败"));
  if (m_Model.variantCheck) ApplyVariant(m);
  TakeStartPrecision(m);
  ShowRatioRead(m.ct, q::kCtRatioReg, mids::kCtRatio, mids::kCtLabel);
  if (!m.ct) kiv::WindowFailureBox(this, QStringLiteral("获取设备电流互感变比失败"));
  ShowRatioRead(m.pt, q::kPtRatioReg, uids::kPt.edit, uids::kPt.label);
  if (!m.pt) kiv::WindowFailureBox(this, QStringLiteral("获取设备电压互感变比失败"));
  // read before: kept when the re-read fails
  m_SamplePeriod = m_SamplePeriod.Refreshed(m.setting.Map([](uint16_t value) { return int(value) - up::kSamplePeriodOffset; }));
  if (!m.setting) kiv::WindowFailureBox(this, QStringLiteral("获取采样周期失败"));
  ShowSamplePeriod();
  kiv::EndReading(this);
}

// ---- manual acquisition ----

QString CUploadMeterPage::BuildCsvHeader() const { return kiv::energy_2::BuildManualCsvHeader(m_Model, Environment()); }

// In ms; a negative number reads back to back with a 1 ms yield, a text that is no number keeps
// the interval in force.
void CUploadMeterPage::TakePeriod() {
  m_nReadInterval = TakeInterval(uids::kInterval, {kiv::IntervalText::Digits}, m_nReadInterval);
  m_Poll.setInterval(std::max(m_nReadInterval, kiv::energy_2::kReaderYieldMs));
}

kiv::Acquisitions CUploadMeterPage::GetAcquisitions() {
  return {IntervalAcquisition(uids::kInterval, {kiv::IntervalText::Digits}, Pace::Worker, kiv::energy_2::kReaderYieldMs)};
}

CEnergyMeterPage::Snapshot CUploadMeterPage::TakeSnapshot() const {
  Snapshot s;
  s.block = &kiv::energy::kLongBlock;
  s.environment = Environment();
  s.failureLog = "数据读取失败!";  // logged by the run rule: one row per run of failed reads
  return s;
}

void CUploadMeterPage::StartReading() {
  Snapshot s = TakeSnapshot();
  s.handle = Handle();
  s.address = m_nAddress;
  s.run = CurrentRun();
  m_Poll.start(s);
}

void CUploadMeterPage::StopReading() { m_Poll.stop(); }  // the pause between reads ends at once

// Every reading while recording, visible or not: row A with the time, the phase values, the
// totals and the environment; rows B and C with a blank, the letter and their phase values.
void CUploadMeterPage::RecordReading(const Reading& r) {
  if (r.run != CurrentRun() || !IsAcquiring() || !r.Came()) return;
  ++m_nReadings;
  if (!m_pRecorder || !m_pRecorder->IsRecording()) return;
  const kiv::energy::SRules rules = Rules();
  const std::span<const uint8_t> bytes = r.Bytes();
  const kiv::energy::BlockLayout& block = kiv::energy::kLongBlock;
  const char* unit = nullptr;
  for (int p = 0; p < kiv::energy::kPhases; ++p) {
    QString row = PadCsvField(p == 0 ? RowTime(m_Model.dashedTime) : QStringLiteral(" "));
    row += PadCsvField(QString(QChar('A' + p)));
    for (int i = 0; i < block.size; ++i)
      if (!block.items[i].total) row += PadCsvField(ValueText(block.items[i], p, bytes, rules, &unit));
    if (p == 0) {
      for (int i = 0; i < block.size; ++i)
        if (block.items[i].total) row += PadCsvField(ValueText(block.items[i], 0, bytes, rules, &unit));
      if (Environment()) {
        row += PadCsvField(QString::asprintf("%.2f", kiv::energy::Temperature(kiv::energy::RegisterWord(bytes, block.temperature))));
        row += PadCsvField(QString::asprintf("%.2f", kiv::energy::Humidity(kiv::energy::RegisterWord(bytes, block.humidity))));
      }
    }
    m_pRecorder->WriteLine(row, 1, CSaveFile::kSingle);
  }
}

int CUploadMeterPage::EditOf(const kiv::energy::BlockItem& item, int phase) const {
  if (item.total) {
    for (const auto& t : m_Model.totals)
      if (t.quantity == item.quantity) return t.id;
    return 0;
  }
  const kiv::energy::SPhaseRow* row = kiv::energy::FindPhaseRow(m_Model.rows, item.quantity);
  return row ? row->ids[size_t(phase)] : 0;
}

void CUploadMeterPage::ShowManual(const Reading& r) {
  if (r.run != CurrentRun() || !IsAcquiring()) return;
  if (!r.Came()) return ShowLiveNotRead();
  const kiv::energy::SRules rules = Rules();
  const kiv::energy::BlockLayout& block = kiv::energy::kLongBlock;
  const char* unit = nullptr;
  for (int i = 0; i < block.size; ++i) {
    const kiv::energy::BlockItem& item = block.items[i];
    for (int p = 0; p < (item.total ? 1 : kiv::energy::kPhases); ++p) {
      const auto text = [&](std::span<const uint8_t> bytes) {
        const QString value = ValueText(item, p, bytes, rules, &unit);
        return value.isEmpty() ? value : value + QString::fromUtf8(unit);
      };
      ShowLive(EditOf(item, p), BlockValue(r, text));
    }
  }
  if (!Environment()) return;
  ShowLive(mids::kTemperature, BlockValue(r, [&](std::span<const uint8_t> bytes) {
             return kiv::energy::TemperatureText(kiv::energy::Temperature(kiv::energy::RegisterWord(bytes, block.temperature)));
           }));
  ShowLive(mids::kHumidity, BlockValue(r, [&](std::span<const uint8_t> bytes) {
             return QString::asprintf(m_Model.humidityFormat, kiv::energy::Humidity(kiv::energy::RegisterWord(bytes, block.humidity)));
           }));
}

// ---- active upload ----

// The box has already changed when this runs. During manual acquisition: acquisition stops, the
// box clears, Start stays off until Stop. Switching off: the reader ends at once, then one release
// pass, whose answer gives the controls back. Switching on: the module's sending, its header and
// the reader.
void CUploadMeterPage::OnBnClickedActiveUpload() {
  auto* box = kiv::itemAs<QCheckBox>(this, uids::kUpload);
  if (m_Poll.isRunning()) {
    m_Poll.stop();
    kiv::appMessageBox(this,
        QStringLiteral("监测到上位机程序正在进行数据采集，自动上传功能需要等待上位机采集结束后方可使能。"));
    box->setChecked(false);
    return;
  }
  if (m_bUploading) {
    EndUpload(UploadEnd::SwitchedOff);
    return;
  }
  if (!box->isChecked()) return;
  if (!QMR8642K_InitAutoUpload(Handle(), m_nAddress, up::kSilenceMs, &m_hUploadEvent, up::kFrameBytes, up::kControlReg)) {
    kiv::WindowFailureBox(this, QStringLiteral("使能失败，请稍后重试"));
    box->setChecked(false);
    return;
  }
  if (m_pRecorder) m_pRecorder->SetHeader(kiv::energy_2::BuildUploadCsvHeader(), 1, CSaveFile::kSingle);
  ClearValueFields();
  m_bUploading = true;
  m_nLastFrameShown = 0;
  SetUploadControls(true);
  m_UploadWake.reset();
  m_Upload.start({.handle = Handle(), .eventFd = m_hUploadEvent, .wake = &m_UploadWake});
}

// Rows only while the page is visible (as the module's documentation has it); the power edit at
// most every 100 ms.
void CUploadMeterPage::TakeFrames(const SUploadFrames& f) {
  if (!m_bUploading) return;
  if (m_Upload.isVisible() && !f.codes.empty()) {
    const kiv::energy::SRules rules = Rules();
    const bool recording = m_pRecorder && m_pRecorder->IsRecording();
    kiv::ReadText power;  // not read while a range or ratio it scales by is
    for (uint16_t code : f.codes) {
      ++m_nFrames;
      const double watts = kiv::energy::Measurement(q::kActivePower, code, rules.scale, true);
      power = kiv::energy::HasValue(watts) ? kiv::ReadOf(QString::asprintf("%.2f", watts)) : kiv::ReadText();
      if (recording && power)
        m_pRecorder->WriteLine(PadCsvField(RowTime(false)) + PadCsvField(power.Value()), 1, CSaveFile::kSingle);
    }
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now - m_nLastFrameShown > up::kDisplayMs) {
      m_nLastFrameShown = now;
      kiv::ShowRead(this, uids::kFramePower, power.Map([](const QString& w) { return w + QStringLiteral(" W"); }));
    }
  }
  // The library ended reception (no frame within its time-out): the page ends the upload itself,
  // outside the reader's delivery, with a row; the last power is no reading of now.
  if (!f.active) {
    QMetaObject::invokeMethod(this, [this] {
      if (!m_bUploading) return;
      EndUpload(UploadEnd::Ended);
      Log(QStringLiteral("主动上传超时，已停止接收"));
      kiv::ShowRead(this, uids::kFramePower, kiv::ReadText());
    }, Qt::QueuedConnection);
  }
}

// The reader first (its wait ends at once), then one release; its answer comes back on the UI
// thread (closing: waited for here).
void CUploadMeterPage::EndUpload(UploadEnd why) {
  if (!m_bUploading) return;
  m_bUploading = false;
  m_UploadWake.set();
  m_Upload.stop();
  m_Release.finish();  // an earlier release
  m_ReleaseFor = why;
  m_bReleasing = true;
  kiv::enableItem(this, uids::kUpload, false);
  m_Release.start(Handle());
  if (why == UploadEnd::Closing) m_Release.finish();
}

void CUploadMeterPage::TakeRelease(int released) {
  m_bReleasing = false;
  const bool closing = m_ReleaseFor == UploadEnd::Closing;
  if (!released) kiv::UploadEndRefused(this, closing);
  if (closing) return;
  kiv::enableItem(this, uids::kUpload, true);
  auto* box = kiv::itemAs<QCheckBox>(this, uids::kUpload);
  if (!released && m_ReleaseFor == UploadEnd::SwitchedOff) {
    // The module still sends: so does the page go on taking its frames.
    box->setChecked(true);
    m_bUploading = true;
    m_UploadWake.reset();
    m_Upload.start({.handle = Handle(), .eventFd = m_hUploadEvent, .wake = &m_UploadWake});
    return;
  }
  m_hUploadEvent = -1;
  if (m_pRecorder) m_pRecorder->SetHeader(QString(), 1, CSaveFile::kSingle);
  box->setChecked(false);
  SetUploadControls(false);
}

void CUploadMeterPage::SetUploadControls(bool uploading) {
  for (int id : {mids::kStart, mids::kStop, mids::kSetRange, mids::kClearPhase[0], mids::kClearPhase[1],
                 mids::kClearPhase[2], mids::kClearAll, uids::kSamplePeriod})
    kiv::enableItem(this, id, !uploading);
}

void CUploadMeterPage::ClearValueFields() {
  for (const auto& row : m_Model.rows)
    for (int id : row.ids) kiv::ShowRead(this, id, kiv::ReadText());
  for (const auto& total : m_Model.totals) kiv::ShowRead(this, total.id, kiv::ReadText());
  if (Environment())
    for (int id : {mids::kTemperature, mids::kHumidity}) kiv::ShowRead(this, id, kiv::ReadText());
}

bool CUploadMeterPage::DestroyWindow() {
  if (m_pRecorder) m_pRecorder->StopRecording();
  if (m_bReleasing) m_ReleaseFor = UploadEnd::Closing;  // its answer changes no control now
  EndUpload(UploadEnd::Closing);
  m_Release.finish();
  m_Poll.stop();
  return CEnergyMeterPage::DestroyWindow();
}

// ---- settings ----

// Ranges, CT ratio and, when shown, the PT ratio, each checked first and taken once the module
// accepted it.
void CUploadMeterPage::OnBnClickedSetRange() {
  const QWidget* ptEdit = kiv::item(this, uids::kPt.edit);
  const bool pt = ptEdit && !ptEdit->isHidden();
  uint16_t voltage = 0, current = 0, ct = 0, ptRatio = 0;
  if (!TakeRegisterValue(mids::kVoltageRange, voltage) || !TakeRegisterValue(mids::kCurrentRange, current) ||
      !TakeRegisterValue(mids::kCtRatio, ct) || (pt && !TakeRegisterValue(uids::kPt.edit, ptRatio)))
    return;
  if (!WriteRanges(voltage, current)) ReportSettingFailure(QStringLiteral("设置量程失败!"));
  if (!WriteRatio(q::kCtRatioReg, ct)) ReportSettingFailure(QStringLiteral("设置电流变比失败!"));
  if (pt && !WriteRatio(q::kPtRatioReg, ptRatio)) ReportSettingFailure(QStringLiteral("设置电压变比失败!"));
  AskStartAgain();  // a ratio never read shows its edit once it is
}

void CUploadMeterPage::OnCbnSelchangeSamplePeriod() {
  QComboBox* list = kiv::comboItem(this, uids::kSamplePeriod);
  const int item = kiv::comboSelection(list);
  if (item < 0) return;
  const int value = item + up::kSamplePeriodOffset;
  const uint8_t bytes[2] = {uint8_t(value >> 8), uint8_t(value & 0xFF)};
  if (QMR8642K_WriteMultiRegs(Handle(), m_nAddress, up::kSamplePeriodReg, 1, bytes)) {
    m_SamplePeriod = kiv::ReadOf(item);
  } else {
    ReportSettingFailure(QStringLiteral("设置采样周期失败"));
    ShowSamplePeriod();
  }
  AskStartAgain();
}

// The module's sample period, no item while unread.
void CUploadMeterPage::ShowSamplePeriod() {
  kiv::ShowRead(kiv::comboItem(this, uids::kSamplePeriod), m_SamplePeriod.Map([](int item) {
                  return kiv::energy_2::SamplePeriodItem(item + up::kSamplePeriodOffset);
                }));
}
