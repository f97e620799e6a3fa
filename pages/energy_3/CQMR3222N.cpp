#include "pages/energy_3/CQMR3222N.h"

#include "devicelib/QMR8642K_32.h"
#include "dialogs/analog/CSensorsDig.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "pages/base/StoredValue.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

using namespace kiv::energy;
using namespace kiv::energy_3;
namespace form = kiv::form;

namespace {

const char* const k3222NTitles[] = {
    "时间", "相", "电流", "电压", "线电压", "有功功率", "无功功率", "视在功率", "正向有功电度", "正向无功电度", "总电度", "功率因数",
    "频率", "总有功功率", "总无功功率", "总视在功率", "总正向有功电度", "总正向无功电度", "总视在电度", "总功率因数",
    "A相温度", "B相温度", "C相温度", "地温度",
};
constexpr int kSensorCount = 4;

// The block; after a good block the four sensor codes.
void Read3222N(const SMeterSnapshot& s, SMeterReading& r, kiv::WorkerCycle& cycle) {
  std::vector<uint8_t> bytes(size_t(s.block->count) * 2, 0);
  r.block = kiv::FromCall(QMR8642K_ReadInputRegs(s.handle, s.address, 0, s.block->count, bytes.data()), std::move(bytes));
  if (!r.block) return;  // nothing shown (the base's row); the next tick tries again
  uint16_t codes[kSensorCount] = {};
  const int64_t read = QMR8642K_ReadSensorTemp(s.handle, s.address, CQMR3222N::kSensorRegister, kSensorCount, codes);
  for (int i = 0; i < kSensorCount; ++i) r.inputs[size_t(i)] = kiv::FromCall(read, int32_t(codes[i]));  // the four sensors
  if (!read) cycle.fail(QStringLiteral("读取温度失败"));
}

}  // namespace

CQMR3222N::CQMR3222N(const kiv::pages::PageRow& row, int nComPort, int nAddress)
    : CClassicMeterPage(kModel3222N, row, nComPort, nAddress) {}

QString CQMR3222N::SensorText(uint16_t code) {
  return QString::asprintf("%.2f", double(float(double(code) * 180.0 / 65536 - 55.0)));
}

// The classic template without the precision list, with the sampling interval, the temperatures
// of the four sensors and the sensor window's button above the recorder.
void CQMR3222N::CreateControls(unsigned nIDTemplate) {
  CClassicMeterPage::CreateControls(nIDTemplate);
  QWidget* precision = kiv::item(this, ids::kPrecision);
  precision->setEnabled(false);
  precision->hide();
  for (QLabel* label : findChildren<QLabel*>())
    if (label->text() == QStringLiteral("电度精度")) label->hide();
  auto* outer = kiv::itemAs<QGroupBox>(this, ids::kTitle);
  auto* line = new QHBoxLayout;
  line->addWidget(new QLabel(QStringLiteral("采样间隔"), outer));
  line->addWidget(form::edit(kInterval, outer, 40, {}, QString::number(m_nInterval)));
  line->addWidget(new QLabel(QStringLiteral("ms"), outer));
  auto* sensors = new QGroupBox(QStringLiteral("温度"), outer);
  auto* grid = new QHBoxLayout(sensors);
  const char* names[kSensorCount] = {"A相", "B相", "C相", "地"};
  for (int i = 0; i < kSensorCount; ++i) {
    grid->addWidget(new QLabel(QString::fromUtf8(names[i]), sensors));
    grid->addWidget(form::valueEdit(kSensorIds[i], sensors, 40));
  }
  line->addWidget(sensors);
  line->addWidget(form::button(kSensors, QStringLiteral("传感器配置"), outer));
  line->addStretch(1);
  auto* layout = static_cast<QVBoxLayout*>(outer->layout());
  layout->insertLayout(layout->count() - 2, line);  // above the recorder frame and the stretch
  OnClick(kSensors, &CQMR3222N::OnBnClickedSensors);
}

bool CQMR3222N::OnInitDialog() {
  if (!CClassicMeterPage::OnInitDialog()) return false;
  kiv::setItemText(this, ids::kTitle, QStringLiteral("QMR-3222N (电量模块)"));  // the template has no blank
  return true;
}

bool CQMR3222N::DestroyWindow() {
  if (m_pSensors) m_pSensors->DestroyWindow();
  return CClassicMeterPage::DestroyWindow();
}

kiv::Acquisitions CQMR3222N::GetAcquisitions() { return {IntervalAcquisition(kInterval, kIntervalRule, Pace::Timer)}; }

// Not a whole number: the integer box; below the least: the box naming the range; either way the
// interval held goes on and the edit shows it.
void CQMR3222N::TakePeriod() {
  const int taken = TakeInterval(kInterval, kIntervalRule, m_nInterval);
  if (taken == m_nInterval) kiv::setItemText(this, kInterval, QString::number(m_nInterval));
  m_nInterval = taken;
  m_nPeriod = unsigned(m_nInterval);
}

CEnergyMeterPage::Snapshot CQMR3222N::TakeSnapshot() const {
  Snapshot s = CClassicMeterPage::TakeSnapshot();
  s.read = &Read3222N;
  return s;
}

QString CQMR3222N::BuildCsvHeader() const {
  QString header;
  for (const char* title : k3222NTitles) header += PadCsvField(QString::fromUtf8(title));
  return header;
}

QString CQMR3222N::BlockItemText(const BlockItem& item, int phase, std::span<const uint8_t> bytes) const {
  const QString text = CClassicMeterPage::BlockItemText(item, phase, bytes);
  if (text.isEmpty()) return text;  // no value (a setting unread): no unit either
  if (q::IsEnergy(item.quantity)) return text + QStringLiteral(" KWh");
  if (item.quantity == q::kFrequency) return text + QStringLiteral(" Hz");
  return text;
}

void CQMR3222N::ShowPhase(const Reading& r, int phase, QString& line) {
  for (int i = 0; i < kLongBlock.size; ++i) {
    const BlockItem& item = kLongBlock.items[i];
    const SPhaseRow* row = item.total ? nullptr : FindPhaseRow(Model().rows, item.quantity);
    if (!row) continue;
    const kiv::ReadText value = BlockValue(r, [&](std::span<const uint8_t> b) { return BlockItemText(item, phase, b); });
    ShowLive(row->ids[size_t(phase)], value);
    line += PadCsvField(value.ValueOr(QString()));
  }
}

// Phase A's row: time, "A", its quantities, the totals and the four temperatures (four empty
// fields when the sensors could not be read, so the columns stay in place); B and C: blanks in
// the time column, the letter and the phase's quantities.
bool CQMR3222N::ShowReading(const Reading& r, CsvRow& row) {
  QString lines[kPhases];
  lines[0] = row.Text() + PadCsvField(QStringLiteral("A"));
  ShowPhase(r, 0, lines[0]);
  CsvRow rest{QDateTime()};
  PutBlockTotals(r, kLongBlock, Model().totals, rest);
  for (int i = 0; i < kSensorCount; ++i) {
    const kiv::ReadText value = ReadingValue(r, r.inputs[size_t(i)], [](int32_t code) { return SensorText(uint16_t(code)); });
    ShowLive(kSensorIds[i], value);
    rest.Field(value);
  }
  lines[0] += rest.Text().mid(PadCsvField(CsvRowTime(QDateTime())).size());
  const char* letters[kPhases] = {"A", "B", "C"};
  for (int p = 1; p < kPhases; ++p) {
    lines[p] = PadCsvField(QStringLiteral("   ")) + PadCsvField(QString::fromUtf8(letters[p]));
    ShowPhase(r, p, lines[p]);
  }
  if (m_pRecorder && m_pRecorder->IsRecording())
    for (const QString& line : lines) m_pRecorder->WriteLine(line, 1, CSaveFile::kSingle);
  return false;  // the three rows are written here
}

void CQMR3222N::OnBnClickedSensors() {
  if (!m_pSensors) m_pSensors = new CSensorsDig(m_nComPort, m_nAddress);
  m_pSensors->ShowForPage(this);
}
