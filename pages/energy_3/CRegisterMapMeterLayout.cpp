// The controls of the register-map meter pages: settings from the model's rows, the phase grid,
// totals and extras, the alarm lamps or the window buttons, and the recorder frame.
#include "pages/energy_3/CRegisterMapMeterPage.h"

#include "platform/DialogBuilder.h"
#include "platform/Form.h"
#include "platform/StatePicture.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

#include <vector>

using namespace kiv::energy;
using namespace kiv::energy_3;
namespace form = kiv::form;

namespace kiv::energy_3 {

// CreateControls passes this one table to both the phase groups and the line group, so a changed
// order, quantity or caption here reaches both.
const std::array<SPhaseRow, 11> kMapRows =
    PhaseRows({q::kCurrent, q::kPhaseVoltage, q::kLineVoltage, q::kActivePower, q::kReactivePower, q::kApparentPower,
               q::kForwardActiveEnergy, q::kForwardReactiveEnergy, q::kThirdEnergy, q::kPowerFactor, q::kFrequency},
              {kApparentEnergyCaptions.energies, "信号频率"});
// Each row gives a quantity, its caption and the id of its field. The bound of seven is written
// out, so a new row needs a larger bound here and a matching declaration.
const SValueRow kMapTotals[7] = {
    {q::kActivePower, "总有功功率", 1240},   {q::kReactivePower, "总无功功率", 1239},
    {q::kApparentPower, "总视在功率", 1241}, {q::kForwardActiveEnergy, "总有功电度", 1243},
    {q::kForwardReactiveEnergy, "总无功电度", 1244}, {q::kThirdEnergy, "总视在电度", 1246},
    {q::kPowerFactor, "总功率因数", 1242},
};

}  // namespace kiv::energy_3

// The template number is ignored: what appears is decided by m_model alone. The order matters: the
// controls are made first, and only then are they disabled and connected, because those steps find
// them by id.
void CRegisterMapMeterPage::CreateControls(unsigned) {
  QGroupBox* outer = form::outerGroup(this, QString::fromUtf8(m_model.title), ids::kTitle);
  auto* layout = new QVBoxLayout(outer);
  layout->addWidget(MakeSettingsLine(outer));
  auto* values = new QHBoxLayout;
  values->addLayout(MakePhaseGroups(outer, kMapRows, false));
  auto* side = new QVBoxLayout;
  side->addWidget(MakeLineGroup(outer, kMapRows, kLineGroupTitle));
  QGroupBox* totals = MakeValueGroup(outer, QString::fromUtf8(kTotalsGroupTitle), kMapTotals);
  // The cast relies on MakeValueGroup giving its box a QGridLayout; with another layout there the
  // calls below would be undefined. rowCount() is one past the last row, so the button lands under
  // the totals, across both columns.
  auto* totalCells = static_cast<QGridLayout*>(totals->layout());
  totalCells->addWidget(form::button(ids::kClearAll, QStringLiteral("清除所有电度值"), totals), totalCells->rowCount(), 0, 1, 2);
  side->addWidget(totals);
  // The extras are sorted into three lists before any box is made, so a group without rows is left
  // out instead of standing empty. The rows keep the order of m_model.extras, and they carry -1
  // where kMapTotals has a quantity.
  std::vector<SValueRow> environment, neutral, leakage;
  for (MapExtra extra : m_model.extras) {
    if (extra == MapExtra::Temperature) environment.push_back({-1, "温度", ids::kTemperature, ids::kTemperatureLabel});
    if (extra == MapExtra::Humidity) environment.push_back({-1, "湿度", ids::kHumidity, ids::kHumidityLabel});
    // One Residual extra brings in all the model's residual rows. A leakage row goes to the titled
    // leakage group and any other kind to the untitled one, so a model with both kinds gets two
    // boxes.
    if (extra == MapExtra::Residual)
      for (const SResidualRow& r : m_model.residuals)
        (r.kind == Residual::Leakage ? leakage : neutral).push_back({-1, r.caption, r.valueId});
  }
  if (!environment.empty())
    side->addWidget(MakeValueGroup(outer, QString::fromUtf8(kEnvironmentGroupTitle), environment));
  if (!neutral.empty()) side->addWidget(MakeValueGroup(outer, QString(), neutral));
  if (!leakage.empty()) side->addWidget(MakeValueGroup(outer, QString::fromUtf8(m_model.residualGroup), leakage));
  side->addStretch(1);
  values->addLayout(side);
  values->addStretch(1);
  layout->addLayout(values);
  layout->addWidget(m_model.alarms ? MakeAlarmLine(outer) : MakeButtonLine(outer));
  layout->addWidget(MakeRecorderFrame(outer));
  layout->addStretch(1);
  kiv::enableItem(this, ids::kPrecision, false);  // never selectable on these meters
  // Without a mode register the residual edits stay enabled from the start; the edits of ordinary
  // ranges and ratios are not touched here in either case.
  for (const SMapSettingRow& row : m_model.settings)
    if (row.residual != Residual::None && m_model.modeRegister) kiv::enableItem(this, row.editId, false);  // until the kind is read
  ConnectButtons();
}

// Runs last in CreateControls, since the buttons are looked up by id. The alarm and harmonics
// branches follow the choice between MakeAlarmLine and MakeButtonLine there; change the two
// together.
void CRegisterMapMeterPage::ConnectButtons() {
  OnClick(ids::kSetRange, &CRegisterMapMeterPage::OnBnClickedSetRange);
  OnClick(ids::kClearPhase[0], &CRegisterMapMeterPage::OnBnClickedClearEnergyRegA);
  OnClick(ids::kClearPhase[1], &CRegisterMapMeterPage::OnBnClickedClearEnergyRegB);
  OnClick(ids::kClearPhase[2], &CRegisterMapMeterPage::OnBnClickedClearEnergyRegC);
  OnClick(ids::kClearAll, &CRegisterMapMeterPage::OnBnClickedClearAllEnergy);
  if (m_model.alarms) {
    OnClick(kAlarmSettings, &CRegisterMapMeterPage::OnBnClickedAlarmSettings);
    OnClick(kShowDo, &CRegisterMapMeterPage::OnBnClickedShowDo);
    // p is captured by value because the handler runs long after the loop has ended; a reference
    // would dangle. A click while there is no port does nothing.
    for (int p = 0; p < kPhases; ++p)
      kiv::onClicked(this, kClearAlarm[p], [this, p] {
        if (m_pPort) OnBnClickedClearAlarm(p);
      });
  } else if (m_model.harmonics) {
    OnClick(kHarmonics, &CRegisterMapMeterPage::OnBnClickedHarmonic);
  }
  // Tested outside the alarm branch, as is calibration, because both button lines can carry these
  // two buttons.
  if (m_model.sensors) OnClick(kSensors, &CRegisterMapMeterPage::OnBnClickedSensors);
  if (m_model.calibrate) OnClick(kCalibrate, &CRegisterMapMeterPage::OnBnClickedCalibrate);
  if (m_model.unbalance) OnClick(kUnbalance, &CRegisterMapMeterPage::OnBnClickedUnbalance);
  if (m_model.safeOnPage) {
    OnClick(kSetSafeTime, &CRegisterMapMeterPage::OnBnClickedSetSafeTime);
    // QComboBox::activated fires on a user's choice only, so setting the index from code does not
    // call the handler. It also fires when the entry already selected is picked again.
    connect(kiv::comboItem(this, kSafeMode), &QComboBox::activated, this, [this] {
      if (m_pPort) OnCbnSelchangeSafeMode();
    });
  }
}

// Ranges and ratios of every kind, precision, start and stop; the safe-communication settings under them.
QWidget* CRegisterMapMeterPage::MakeSettingsLine(QWidget* outer) {
  auto* box = new QWidget(outer);
  auto* lines = new QVBoxLayout(box);
  lines->setContentsMargins(0, 0, 0, 0);
  auto* main = new QHBoxLayout;
  auto* residual = new QHBoxLayout;
  // Settings of no residual kind go on the first line, the others on the second. A row whose edit
  // id is 0 gets no control at all.
  for (const SMapSettingRow& row : m_model.settings) {
    if (!row.editId) continue;
    QHBoxLayout* line = row.residual == Residual::None ? main : residual;
    line->addWidget(new QLabel(QString::fromUtf8(row.caption), box));
    line->addWidget(form::edit(row.editId, box, 36));
    line->addSpacing(kiv::dluX(font(), 4));
  }
  // Added after the loop so that it follows the last edit of the first line; this one button
  // serves the edits of both lines.
  main->addWidget(form::button(ids::kSetRange, QStringLiteral("设置量程"), box));
  // The stretch must come last in each line to keep the controls to the left. addLayout then hands
  // the line to the box's layout, which owns it from there on.
  for (QHBoxLayout* line : {main, residual}) {
    line->addStretch(1);
    lines->addLayout(line);
  }
  auto* line = new QHBoxLayout;
  AddPrecisionCombo(line, box);
  line->addLayout(MakeStartStop(box));
  line->addStretch(1);
  lines->addLayout(line);
  if (m_model.safeOnPage) {
    auto* safe = new QHBoxLayout;
    safe->addWidget(new QLabel(QStringLiteral("安全通信时间"), box));
    // The number is entered in tenths of a second, as the label after it says: 50 means 5 s.
    safe->addWidget(form::edit(kSafeTime, box, 36));
    safe->addWidget(new QLabel(QStringLiteral("*0.1s"), box));
    safe->addWidget(form::button(kSetSafeTime, QStringLiteral("设置"), box));
    safe->addWidget(new QLabel(QStringLiteral("安全通信模式"), box));
    auto* mode = kiv::makeControl<QComboBox>(kSafeMode, box);
    // The reset entry comes first at index 0, the safe-state entry second at index 1; reordering
    // the texts changes which index stands for which mode.
    for (const char* text : {"超时后复位", "超时后输出安全状态"}) kiv::addComboItem(mode, QString::fromUtf8(text));
    safe->addWidget(mode);
    safe->addStretch(1);
    lines->addLayout(safe);
  }
  return box;
}

// The alarm lamps with their clear buttons, and the pop-ups' buttons.
QWidget* CRegisterMapMeterPage::MakeAlarmLine(QWidget* outer) {
  auto* box = new QGroupBox(QStringLiteral("报警状态"), outer);
  auto* line = new QHBoxLayout(box);
  const kiv::StatePictures& pictures = Pictures();
  const char* phases[kPhases] = {"A相", "B相", "C相"};
  // Lamp, label and clear button share the index p, and ConnectButtons passes the same p to
  // OnBnClickedClearAlarm, so the three arrays must stay in phase order.
  for (int p = 0; p < kPhases; ++p) {
    line->addWidget(new QLabel(QString::fromUtf8(phases[p]), box));
    auto* lamp = kiv::makeControl<kiv::StatePicture>(kLamps[p], box);
    // grey for a phase that does not alarm, the unknown picture for a state not read
    lamp->setPictures(pictures.m_hbmLampRed, pictures.m_hbmLampGreen, pictures.m_hbmAlarmUnknown, pictures.m_hbmLampGrey);
    line->addWidget(lamp);
    line->addWidget(form::button(kClearAlarm[p], QStringLiteral("清除"), box));
    line->addSpacing(kiv::dluX(font(), 8));
  }
  line->addWidget(form::button(kAlarmSettings, QStringLiteral("报警设置"), box));
  line->addWidget(form::button(kShowDo, QStringLiteral("DO界面显示"), box));
  // This button and the next use the same ids as in MakeButtonLine. That causes no clash, since
  // CreateControls makes just one of the two lines for a page.
  if (m_model.calibrate) line->addWidget(form::button(kCalibrate, QStringLiteral("数据校准"), box));
  if (m_model.sensors) line->addWidget(form::button(kSensors, QStringLiteral("传感器配置"), box));
  line->addStretch(1);
  return box;
}

// The meters without alarms: their windows' buttons in one line.
QWidget* CRegisterMapMeterPage::MakeButtonLine(QWidget* outer) {
  auto* box = new QWidget(outer);
  auto* line = new QHBoxLayout(box);
  line->setContentsMargins(0, 0, 0, 0);
  // Each button depends on its own flag, so a model with none of them gets a line holding only the
  // stretch. The harmonics and unbalance buttons are made here and not in the alarm line.
  if (m_model.harmonics) line->addWidget(form::button(kHarmonics, QStringLiteral("谐波含量显示"), box));
  if (m_model.unbalance) line->addWidget(form::button(kUnbalance, QStringLiteral("不平衡度显示"), box));
  if (m_model.calibrate) line->addWidget(form::button(kCalibrate, QStringLiteral("数据校准"), box));
  if (m_model.sensors) line->addWidget(form::button(kSensors, QStringLiteral("传感器配置"), box));
  line->addStretch(1);
  return box;
}
