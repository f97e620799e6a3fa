#include "pages/energy_3/CQMR3828N.h"

#include "devicelib/QMR8642K_32.h"
#include "pages/base/ReadForm.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

using namespace kiv::energy;
using namespace kiv::energy_3;

namespace {

constexpr int kLineRegs = qmrenergy::kShortLineVoltageReg + 3;

// The block, then on the N variant the line voltages (registers 41..43) as the reading's further
// codes 0..2. Each failed read is a row, by the run rule.
SMeterReading ReadWithLineVoltages(const SMeterSnapshot& s, kiv::WorkerCycle& cycle, bool lineVoltages) {
  SMeterReading r = ReadMeter(s, cycle);  // a failed block is the base's row
  if (!r.block || !lineVoltages) return r;
  uint8_t bytes[6] = {};
  const int64_t read = QMR8642K_ReadInputRegs(s.handle, s.address, qmrenergy::kShortLineVoltageReg, 3, bytes);
  if (!read) cycle.fail(QStringLiteral("读取线电压失败"));
  for (size_t p = 0; p < size_t(kPhases); ++p) r.inputs[p] = kiv::FromCall(read, int32_t(bytes[p * 2] << 8 | bytes[p * 2 + 1]));
  return r;
}

// The line voltages' words where the block has them, for the block's conversion.
std::vector<uint8_t> LineVoltageBytes(const SMeterReading& r) {
  std::vector<uint8_t> bytes(size_t(kLineRegs) * 2, 0);
  for (size_t p = 0; p < size_t(kPhases); ++p) {
    const int32_t word = r.inputs[p].ValueOr(0);
    bytes[(size_t(qmrenergy::kShortLineVoltageReg) + p) * 2] = uint8_t(word >> 8);
    bytes[(size_t(qmrenergy::kShortLineVoltageReg) + p) * 2 + 1] = uint8_t(word & 0xFF);
  }
  return bytes;
}

}  // namespace

CQMR3828N::CQMR3828N(const kiv::pages::PageRow& row, int nComPort, int nAddress)
    : CClassicMeterPage(kModel3828N, row, nComPort, nAddress) {}

CQMR3828N::~CQMR3828N() = default;

void CQMR3828N::CreateControls(unsigned nIDTemplate) {
  CClassicMeterPage::CreateControls(nIDTemplate);
  QWidget* outer = kiv::item(this, ids::kTitle);
  auto* line = new QHBoxLayout;
  line->addWidget(new QLabel(QStringLiteral("读数间隔(s)"), outer));
  line->addWidget(kiv::form::edit(kInterval, outer, 40));
  line->addWidget(kiv::form::button(kClearData, QStringLiteral("清空数据"), outer));
  line->addStretch(1);
  static_cast<QBoxLayout*>(outer->layout())->insertLayout(1, line);
  OnClick(kClearData, &CQMR3828N::OnBnClickedClearData);
}

bool CQMR3828N::OnInitDialog() {
  if (!CClassicMeterPage::OnInitDialog()) return false;
  kiv::setItemText(this, kInterval, QStringLiteral("1"));
  return true;
}

// Made at a start with the variant a pass told (again when a later pass told another: a failed
// start's pass told none).
void CQMR3828N::MakeWorker() {
  const bool lineVoltages = VariantMatched();  // the N variant
  m_bWorkerLineVoltages = lineVoltages;
  m_pWorker.reset();
  m_pWorker = std::make_unique<Worker>(this, kiv::WorkerMode::Paced,
                                       [lineVoltages](const SMeterSnapshot& s, kiv::WorkerCycle& cycle) {
                                         return ReadWithLineVoltages(s, cycle, lineVoltages);
                                       });
  m_pWorker->setFailurePause(0);  // the interval paces failed passes too
  m_pWorker->onRow([this](const Reading& r) { DeliverReading(r); });
}

int CQMR3828N::IntervalMs() const { return m_nIntervalMs; }

kiv::Acquisitions CQMR3828N::GetAcquisitions() {
  kiv::SAcquisition a = IntervalAcquisition(kInterval, {kiv::IntervalText::Digits}, Pace::Worker, kReaderYieldMs);
  a.unitMs = 1000;
  return {a};
}

// The interval is taken once, here; a change during acquisition applies from the next start.
// Whole seconds read unsigned: 0 reads back to back, a negative number waits longest; a text that
// is no number gets the box and the interval in force.
bool CQMR3828N::TakeStartSettings() {
  const int seconds = TakeInterval(kInterval, {kiv::IntervalText::Digits}, m_nIntervalMs / 1000);
  m_nIntervalMs = kiv::energy::SecondsIntervalMs(QString::number(seconds));
  return CClassicMeterPage::TakeStartSettings();
}

void CQMR3828N::StartReading() {
  if (!m_pWorker || m_bWorkerLineVoltages != VariantMatched()) MakeWorker();
  m_pWorker->setPacing(m_nIntervalMs == 0 ? kiv::Pacing::AfterEnd : kiv::Pacing::FromStart);
  m_pWorker->setInterval(m_nIntervalMs == 0 ? kReaderYieldMs : m_nIntervalMs);
  Snapshot s = TakeSnapshot();
  s.handle = Handle();
  s.address = m_nAddress;
  s.run = CurrentRun();
  m_pWorker->start(s);
}

void CQMR3828N::StopReading() {
  if (m_pWorker) m_pWorker->stop();  // joins the pass under way
}

bool CQMR3828N::ShowReading(const Reading& r, CsvRow& row) {
  CClassicMeterPage::ShowReading(r, row);
  const BlockItem line{qmrenergy::kLineVoltage, qmrenergy::kShortLineVoltageReg};
  const std::vector<uint8_t> bytes = LineVoltageBytes(r);
  for (int p = 0; p < kPhases; ++p)
    ShowLive(kLineVoltageIds[p], ReadingValue(r, r.inputs[size_t(p)], [&](int32_t) { return BlockItemText(line, p, bytes); }));
  return true;
}

// Powers of ranges whose product reaches 10,000 are shown in kilo units.
QString CQMR3828N::BlockItemText(const BlockItem& item, int phase, std::span<const uint8_t> bytes) const {
  const int q = item.quantity;
  const bool power = q == qmrenergy::kActivePower || q == qmrenergy::kReactivePower || q == qmrenergy::kApparentPower;
  if (!power || RangeProduct(m_Range) < 10000)
    return CClassicMeterPage::BlockItemText(item, phase, bytes);
  const SRules rules = Rules();
  const double value = Measurement(q, RegisterWord(bytes, item.reg(phase)), rules.scale);
  if (!HasValue(value)) return QString();  // a range or ratio not read: no value
  const double kilo = double(float(value / 1000.0));
  const char* unit = q == qmrenergy::kActivePower ? "KW" : q == qmrenergy::kReactivePower ? "KVAR" : "KVI";
  return QString::asprintf("%.2f %s", kilo, unit);
}

// The values shown are emptied until the next reading.
void CQMR3828N::OnBnClickedClearData() {
  for (const SPhaseRow& r : Model().rows)
    if (r.quantity != qmrenergy::kLineVoltage)
      for (int id : r.ids) kiv::ShowRead(this, id, kiv::ReadText());
  kiv::ShowRead(this, ids::kTemperature, kiv::ReadText());
  kiv::ShowRead(this, ids::kHumidity, kiv::ReadText());
}
