#include "pages/energy_2/CReaderMeterPage.h"

#include "pages/base/ReadForm.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "pages/base/ReadingState.h"
#include "platform/CrtNumbers.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <algorithm>
#include <limits>

namespace q = qmrenergy;
using kiv::energy::CsvRow;
using kiv::energy::SRatioGate;
using kiv::energy::SStartJob;
using kiv::energy::SStartRead;
using kiv::energy_2::RatioAt;
using kiv::energy_2::SRatioControls;
using kiv::energy_2::SReaderCycle;
using kiv::energy_2::SReaderMeterModel;
namespace mids = kiv::energy::ids;
namespace rids = kiv::energy_2::readerids;

namespace {

SRatioGate GateOf(RatioAt at, uint16_t firmware) {
  return at == RatioAt::OnFirmware ? SRatioGate{.firmware = firmware} : SRatioGate{};
}

}  // namespace

CReaderMeterPage::CReaderMeterPage(const SReaderMeterModel& model, const kiv::pages::PageRow& row, int nComPort,
                                   int nAddress)
    : CEnergyMeterPage(row, nComPort, nAddress),
      m_Model(model),
      m_StartPass(this, [this](const kiv::energy::SStartRead& pass) { TakeStart(pass); }),
      m_Reader(this, kiv::WorkerMode::Paced, &kiv::energy_2::ReadReaderMeter) {
  m_bEnvironment = 1;  // page start decides
  m_Reader.onRow([this](const SReaderCycle& c) { OnCycle(c); });
}

CReaderMeterPage::~CReaderMeterPage() = default;

// ---- controls ----

void CReaderMeterPage::CreateControls(unsigned) {
  BuildMeterTemplate({.title = m_Model.title, .setRangeText = "设置量程", .ptRatio = true, .ctVisible = false,
                      .rows = m_Model.rows, .totals = {}, .environment = m_Model.environment, .clearAll = false,
                      .lineTitle = "线电压"});
  kiv::setControlId(kiv::item(this, mids::kPtRatio), rids::kPt.edit);  // the PT ratio's numbers on these templates
  kiv::setControlId(kiv::item(this, mids::kPtLabel), rids::kPt.label);
  QWidget* outer = kiv::item(this, mids::kTitle);
  auto* line = new QHBoxLayout;
  line->addWidget(new QLabel(QStringLiteral("读数间隔(s)"), outer));
  line->addWidget(kiv::form::edit(rids::kInterval, outer, 40));
  line->addWidget(kiv::form::button(rids::kClearData, QStringLiteral("清空数据"), outer));
  line->addStretch(1);
  static_cast<QBoxLayout*>(outer->layout())->insertLayout(1, line);
  OnClick(rids::kClearData, &CReaderMeterPage::OnBnClickedClearData);
  ShowEnvironmentGroup(false);  // until the variant is known
}

// ---- page start ----

bool CReaderMeterPage::OnInitDialog() {
  if (!CEnergyMeterPage::OnInitDialog()) return false;
  kiv::enableItem(this, StopButtonId(), false);
  kiv::setItemText(this, rids::kInterval, QStringLiteral("1"));
  if (m_Model.ctRead == RatioAt::Never) FixRatio(q::kCtRatioReg);
  if (m_Model.ptRead == RatioAt::Never) FixRatio(q::kPtRatioReg);
  SStartJob job{.handle = Handle(), .address = m_nAddress, .ranges = true, .identity = true,
                .ctRatio = m_Model.ctRead != RatioAt::Never, .ptRatio = m_Model.ptRead != RatioAt::Never,
                .ctGate = GateOf(m_Model.ctRead, m_Model.fullScaleFirmware),
                .ptGate = GateOf(m_Model.ptRead, m_Model.fullScaleFirmware), .precision = true};
  ExtendStartJob(job);
  kiv::BeginReading(this);
  m_StartPass.start(job);
  return true;
}

// A failed identity query leaves a zeroed record: no variant, and neither the energy form nor the
// ratios that its firmware decides are known. A ratio whose read failed keeps its controls hidden
// and scales nothing.
void CReaderMeterPage::TakeStart(const SStartRead& pass) {
  TakeStartRanges(pass);
  TakeIdentity(pass);
  ApplySuffix(pass.Suffix(), m_Model.variants);
  ShowEnvironmentGroup(m_bEnvironment != 0);
  // (a page's own start reads may ask for the same registers as something else)
  if (m_Model.ctRead != RatioAt::Never) TakeStartRatio(pass, q::kCtRatioReg, rids::kCt.edit, rids::kCt.label);
  if (m_Model.ptRead != RatioAt::Never) TakeStartRatio(pass, q::kPtRatioReg, rids::kPt.edit, rids::kPt.label);
  LogStartRatios(pass);
  TakeStartPrecision(pass);
  TakeStartExtras(pass);
  MakeRecorder();
  kiv::EndReading(this);
}

// ---- acquisition ----

kiv::energy::EnergyForm CReaderMeterPage::Form() const {
  if (m_Model.fullScaleFirmware != 0 && !m_Firmware) return kiv::energy::EnergyForm::Unknown;
  const bool fullScale = m_Model.fullScaleFirmware != 0 && m_Firmware.Value() == m_Model.fullScaleFirmware;
  return fullScale ? kiv::energy::EnergyForm::FullScale : kiv::energy::EnergyForm::Counted;
}

QString CReaderMeterPage::BuildCsvHeader() const { return kiv::energy::BuildCsvHeader({.phaseTitles = m_Model.phaseTitles}); }

// The interval is taken once, here, and compared unsigned: a negative number is a very long one
// (held at the longest wait the reader has). 0 reads back to back, yielding the bus between cycles;
// a text that is no number gets the box and the interval in force.
void CReaderMeterPage::TakePeriod() {
  const int inForce = m_Reader.interval() / 1000;  // (the 1 ms yield of back to back: 0)
  const int ms = kiv::energy::SecondsIntervalMs(QString::number(TakeInterval(rids::kInterval, {kiv::IntervalText::Digits}, inForce)));
  m_Reader.setPacing(ms == 0 ? kiv::Pacing::AfterEnd : kiv::Pacing::FromStart);
  m_Reader.setInterval(ms == 0 ? kiv::energy::kReaderYieldMs : ms);
}

kiv::Acquisitions CReaderMeterPage::GetAcquisitions() {
  kiv::SAcquisition a = IntervalAcquisition(rids::kInterval, {kiv::IntervalText::Digits}, Pace::Worker, kiv::energy_2::kReaderYieldMs);
  a.unitMs = 1000;
  return {a};
}

void CReaderMeterPage::PublishRules() { m_pRules->Set(Rules()); }

void CReaderMeterPage::StartReading() {
  PublishRules();
  m_Reader.start({.handle = Handle(), .address = m_nAddress, .run = CurrentRun(), .model = &m_Model,
                  .environment = m_bEnvironment != 0, .extra = ReadsExtras(), .rules = m_pRules});
}

void CReaderMeterPage::StopReading() { m_Reader.stop(); }  // returns once the call under way has ended

// Recording ends before the reader, so no row follows the page's end.
bool CReaderMeterPage::DestroyWindow() {
  if (m_pRecorder) m_pRecorder->StopRecording();
  m_Reader.stop();
  return CEnergyMeterPage::DestroyWindow();
}

// A cycle of this run: its list shown, its row written, a field not read left empty.
void CReaderMeterPage::OnCycle(const SReaderCycle& c) {
  if (c.run != CurrentRun() || !IsAcquiring()) return;
  ++m_nCycles;
  if (!c.Came()) return ShowLiveNotRead();  // nothing recorded
  for (const auto& entry : c.list) ShowLive(entry.id, entry.value);
  ++m_nCyclesShown;
  if (!m_pRecorder || !m_pRecorder->IsRecording()) return;
  CsvRow row(c.time);
  for (const auto& field : c.row) row.Field(field.value);
  m_pRecorder->WriteLine(row.Line(), 1, CSaveFile::kSingle);
}

// ---- settings ----

bool CReaderMeterPage::RatioShown(const SRatioControls& controls) {
  const QWidget* edit = kiv::item(this, controls.edit);
  return edit && !edit->isHidden();
}

// The ranges, then each ratio whose edit is shown (a hidden one was never read and is not
// written). Every typed value is checked first; a value scales the readings only once the module
// took it, from the reader's next cycle.
void CReaderMeterPage::OnBnClickedSetRange() {
  const bool ct = RatioShown(rids::kCt), pt = RatioShown(rids::kPt);
  uint16_t voltage = 0, current = 0, ctRatio = 0, ptRatio = 0;
  if (!TakeRegisterValue(mids::kVoltageRange, voltage) || !TakeRegisterValue(mids::kCurrentRange, current) ||
      (ct && !TakeRegisterValue(rids::kCt.edit, ctRatio)) || (pt && !TakeRegisterValue(rids::kPt.edit, ptRatio)))
    return;
  if (!WriteRanges(voltage, current)) ReportSettingFailure(QStringLiteral("设置电压电流量程失败"));
  if (ct && !WriteRatio(q::kCtRatioReg, ctRatio)) ReportSettingFailure(QString::fromUtf8(m_Model.ctRefused));
  if (pt && !WriteRatio(q::kPtRatioReg, ptRatio)) ReportSettingFailure(QString::fromUtf8(m_Model.ptRefused));
  PublishRules();
  AskStartAgain();
}

// The phase values (the line voltages keep theirs), the environment and the row's further edits.
void CReaderMeterPage::OnBnClickedClearData() {
  for (const auto& row : m_Model.rows)
    if (row.quantity != q::kLineVoltage)
      for (int id : row.ids) kiv::ShowRead(this, id, kiv::ReadText());
  for (const auto& env : m_Model.environment) kiv::ShowRead(this, env.id, kiv::ReadText());
  for (int id : m_Model.extraEdits) kiv::ShowRead(this, id, kiv::ReadText());
}
