/*
 * Shows four analog inputs read at a typed interval and adds each reading to a CSV row. The
 * k3452Inputs table drives the edits, the header and the row fields, so all three share one order.
 * No start-up pass is run, so OnInitDialog makes the recorder at once.
 */
#include "pages/energy_1/CQMR3452.h"

#include "pages/base/CSaveDataDlg_csv.h"
#include "pages/energy_1/Models.h"
#include "platform/CrtNumbers.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"

#include <QGridLayout>
#include <QGroupBox>

#include <algorithm>
#include <functional>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace kiv::energy;
using namespace kiv::energy_1;
namespace form = kiv::form;

CQMR3452::CQMR3452(const kiv::pages::PageRow& row, int nComPort, int nAddress)
    : CEnergyMeterPage(row, nComPort, nAddress) {}

void CQMR3452::CreateControls(unsigned) {
  QGroupBox* outer = form::outerGroup(this, QStringLiteral("QMR-3452(4模拟量输入)"));
  auto* layout = new QVBoxLayout(outer);
  auto* grid = new QGridLayout;
  int row = 0;
  for (const SInputRow& input : k3452Inputs)
    form::labelledRow(grid, row++, QString::fromUtf8(input.caption), {form::valueEdit(input.id, outer, 70)});
  form::labelledRow(grid, row++, QStringLiteral("刷新间隔"),
                    {form::edit(IDC_INTERVAL, outer, 70), new QLabel(QStringLiteral("mS"), outer)});
  // The row counter has moved past the inputs and the interval: with four inputs on rows 0 to 3
  // and the interval on 4, the buttons land on row 5.
  grid->addLayout(MakeStartStop(outer), row, 1, 1, 2);
  grid->setColumnStretch(3, 1);
  layout->addLayout(grid);
  layout->addWidget(MakeRecorderFrame(outer));
  layout->addStretch(1);
}

bool CQMR3452::OnInitDialog() {
  if (!CEnergyMeterPage::OnInitDialog()) return false;
  MakeRecorder();
  kiv::enableItem(this, StopButtonId(), false);
  kiv::setItemText(this, IDC_INTERVAL, QStringLiteral("500"));
  return true;
}

// The clamp has to come before the unsigned cast: -20 becomes 0, where a bare cast to 32 bits
// would give 4294967276.
void CQMR3452::TakePeriod() {
  // A text that is no number gets the box and the period in force; a negative interval runs as 0.
  m_nPeriod = unsigned(std::max(0, TakeInterval(IDC_INTERVAL, {kiv::IntervalText::Digits}, int(m_nPeriod))));
}

// Locking the edit while acquiring keeps its text from drifting away from the period TakePeriod
// took.
void CQMR3452::SetAcquiringControls(bool acquiring) {
  CEnergyMeterPage::SetAcquiringControls(acquiring);
  kiv::enableItem(this, IDC_INTERVAL, !acquiring);
}

QString CQMR3452::BuildCsvHeader() const {
  QString header = PadCsvField(QStringLiteral("Time"));
  for (const SInputRow& input : k3452Inputs) header += PadCsvField(QString::fromUtf8(input.caption));
  return header;
}

CEnergyMeterPage::Snapshot CQMR3452::TakeSnapshot() const {
  Snapshot s;
  // ShowReading indexes inputs 0 to 3, so this count must not fall below four.
  s.inputs = int(std::size(k3452Inputs));
  return s;
}

// Fixed full scales of 400 V and 40 A; temperature and humidity by the environment rule.
bool CQMR3452::ShowReading(const Reading& r, CsvRow& row) {
  const SScale volts{.voltageRange = 400}, amps{.currentRange = 40};
  // Position i here belongs to row i of k3452Inputs: voltage, current, temperature, humidity.
  // Reordering the table alone would format codes by the wrong rule.
  const std::function<QString(uint32_t)> texts[4] = {
      [&](uint32_t code) { return MeasurementText(q::kPhaseVoltage, Measurement(q::kPhaseVoltage, code, volts)); },
      [&](uint32_t code) { return MeasurementText(q::kCurrent, Measurement(q::kCurrent, code, amps)); },
      [](uint32_t code) { return TemperatureText(Temperature(code)); },
      [](uint32_t code) { return HumidityText(Humidity(code)); },
  };
  for (int i = 0; i < 4; ++i) {
    const SInputRow& input = k3452Inputs[i];
    const kiv::ReadText value = ReadingValue(r, r.inputs[size_t(i)], [&](int32_t code) { return texts[i](uint32_t(code)); });
    ShowLive(input.id, value);
    // An input that was not read still adds its caption, colon and tab with no value between, so
    // later fields keep their places.
    row.Field(QString::fromUtf8(input.caption) + QLatin1Char(':') + value.ValueOr(QString()) + QLatin1Char('\t'));
  }
  return true;
}
