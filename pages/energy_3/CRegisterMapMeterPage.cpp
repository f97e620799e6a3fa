#include "pages/energy_3/CRegisterMapMeterPage.h"

#include "devicelib/QMR8642K_32.h"
#include "dialogs/analog/CQMR3275NT_Sensors.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "pages/base/ReadingState.h"
#include "pages/base/StoredValue.h"
#include "pages/energy_3/CMeterAlarmDlg.h"
#include "pages/energy_3/CMeterRelayDlg.h"
#include "pages/energy_3/MeterSafeComm.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/Form.h"
#include "platform/StatePicture.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

using namespace kiv::energy;
using namespace kiv::energy_3;
namespace form = kiv::form;

namespace {

// Alarm state, then the quantities of each phase, in the order of the display and the CSV row.
const SPhaseRow kMapRows[] = {
    {q::kCurrent, "电流", {1401, 1403, 1405}},
    {q::kPhaseVoltage, "电压", {1400, 1402, 1404}},
    {q::kLineVoltage, "线电压 Uab/Ubc/Uca", {1406, 1407, 1408}},
    {q::kActivePower, "有功功率", {1451, 1222, 1228}},
    {q::kReactivePower, "无功功率", {1450, 1221, 1227}},
    {q::kApparentPower, "视在功率", {1452, 1223, 1229}},
    {q::kForwardActiveEnergy, "有功电度", {1219, 1225, 1231}},
    {q::kForwardReactiveEnergy, "无功电度", {1220, 1226, 1232}},
    {q::kThirdEnergy, "视在电度", {1236, 1237, 1238}},
    {q::kPowerFactor, "功率因数", {1453, 1224, 1230}},
    {q::kFrequency, "信号频率", {1233, 1234, 1235}},
};
const SValueRow kMapTotals[] = {
    {q::kActivePower, "总有功功率", 1240},   {q::kReactivePower, "总无功功率", 1239},
    {q::kApparentPower, "总视在功率", 1241}, {q::kForwardActiveEnergy, "总有功电度", 1243},
    {q::kForwardReactiveEnergy, "总无功电度", 1244}, {q::kThirdEnergy, "总视在电度", 1246},
    {q::kPowerFactor, "总功率因数", 1242},
};
const SValueRow kMapExtras[] = {
    {-1, "温度", ids::kTemperature}, {-1, "湿度", ids::kHumidity}, {-1, "零线电流", CRegisterMapMeterPage::kNeutral}};
const char* const kMapPhaseTitles[] = {
    "报警状态%s", "电流%s", "电压%s", "线电压值%s", "有功功率%s", "无功功率%s", "视在功率%s", "有功电度%s", "无功电度%s",
    "视在电度%s", "功率因数%s", "信号频率%s",
};
const char* const kClearEnergyFailed[4] = {"清除A相电度值失败", "清除B相电度值失败", "清除C相电度值失败", "清除所有电度值失败"};

// Where a cycle's extra codes travel in the reading: alarm coils of A, B, C, then the neutral code
// (-1: not read).
constexpr int kNeutralSlot = 3;

SMeterReading ReadMapCycle(const SMeterSnapshot& s, const SRegisterMapModel& m, kiv::WorkerCycle& cycle) {
  SMeterReading r;
  r.run = s.run;
  std::vector<uint8_t> bytes(size_t(m.blockCount) * 2);
  r.ok = QMR8642K_ReadInputRegs(s.handle, s.address, 0, m.blockCount, bytes.data()) == 1;
  if (r.ok) r.block = std::move(bytes);
  else cycle.fail(QStringLiteral("读取数据失败！"));
  if (!cycle.pause(m.pauseAfterBlockMs)) return r;
  if (m.environment) {
    uint16_t code = 0;
    r.temperatureOk[0] = QMR8642K_ReadInputRegsUInt16(s.handle, s.address, regmap::kTemperature, 1, &code) != 0;
    r.temperature[0] = code;
    if (!r.temperatureOk[0]) cycle.fail(QStringLiteral("读取温度失败！"));
    if (!cycle.pause(m.pauseAfterTemperatureMs)) return r;
    r.humidityOk[0] = QMR8642K_ReadInputRegsUInt16(s.handle, s.address, regmap::kHumidity, 1, &code) != 0;
    r.humidity[0] = code;
    if (!r.humidityOk[0]) cycle.fail(QStringLiteral("读取湿度失败！"));
  }
  for (int p = 0; p < kPhases; ++p) {
    uint8_t state = 0;
    const bool ok = QMR8642K_ReadCoils(s.handle, s.address, regmap::kAlarmCoil + p, 1, &state) != 0;
    r.inputs[size_t(p)] = ok ? state : -1;
    if (!ok) cycle.fail(QStringLiteral("读取报警状态失败！"));
  }
  r.inputs[kNeutralSlot] = -1;
  if (m.neutral) {
    uint16_t code = 0;
    if (QMR8642K_ReadInputRegsUInt16(s.handle, s.address, regmap::kNeutral, 1, &code)) r.inputs[kNeutralSlot] = code;
    else cycle.fail(QStringLiteral("读取零线电流失败！"));
  }
  return r;
}

}  // namespace

namespace kiv::energy_3 {

SMapParams ReadMapParams(const SMapParamsSnapshot& s, kiv::WorkerCycle& cycle) {
  const SRegisterMapModel& m = *s.model;
  SMapParams p;
  cycle.log(QStringLiteral("读取界面参数......"));
  for (const SMapSettingRow& row : m.settings) {
    const size_t i = size_t(row.role);
    p.read[i] = QMR8642K_ReadMultiRegsUInt16(s.handle, s.address, row.reg, 1, &p.values[i]) != 0;
    if (!p.read[i]) {
      p.values[i] = row.fallback;
      cycle.log(QString::fromUtf8(row.readFailed));
    }
  }
  if (m.safeOnPage) {
    p.safeTimeRead = QMR8642K_ReadMultiRegsUInt16(s.handle, s.address, regmap::kSafeTime, 1, &p.safeTime) != 0;
    p.safeModeRead = QMR8642K_ReadMultiRegsUInt16(s.handle, s.address, regmap::kSafeMode, 1, &p.safeMode) != 0;
  }
  cycle.log(QStringLiteral("停止读取界面参数......"));
  return p;
}

}  // namespace kiv::energy_3

CRegisterMapMeterPage::CRegisterMapMeterPage(const SRegisterMapModel& model, const kiv::pages::PageRow& row,
                                             int nComPort, int nAddress)
    : CEnergyMeterPage(row, nComPort, nAddress), m_model(model) {}

CRegisterMapMeterPage::~CRegisterMapMeterPage() = default;

void CRegisterMapMeterPage::CreateControls(unsigned) {
  QGroupBox* outer = form::outerGroup(this, QString::fromUtf8(m_model.title), ids::kTitle);
  auto* layout = new QVBoxLayout(outer);
  layout->addWidget(MakeSettingsLine(outer));
  auto* values = new QHBoxLayout;
  QGroupBox* grid = MakePhaseGrid(outer, kMapRows, false);
  auto* cells = static_cast<QGridLayout*>(grid->layout());
  const int last = cells->rowCount();
  for (int p = 0; p < kPhases; ++p)
    cells->addWidget(form::button(ids::kClearPhase[p], QStringLiteral("清除电度值"), grid), last, p + 1);
  values->addWidget(grid);
  auto* side = new QVBoxLayout;
  QGroupBox* totals = MakeValueGroup(outer, QStringLiteral("三相总和"), kMapTotals);
  auto* totalCells = static_cast<QGridLayout*>(totals->layout());
  totalCells->addWidget(form::button(ids::kClearAll, QStringLiteral("清除所有电度值"), totals), totalCells->rowCount(), 0, 1, 2);
  side->addWidget(totals);
  side->addWidget(MakeValueGroup(outer, QString(), kMapExtras));
  side->addStretch(1);
  values->addLayout(side);
  values->addStretch(1);
  layout->addLayout(values);
  layout->addWidget(MakeAlarmLine(outer));
  layout->addWidget(MakeRecorderFrame(outer));
  layout->addStretch(1);
  kiv::enableItem(this, ids::kPrecision, false);  // never selectable on these meters
  kiv::showItem(this, kSensors, m_model.sensors);

  OnClick(ids::kSetRange, &CRegisterMapMeterPage::OnBnClickedSetRange);
  OnClick(ids::kClearPhase[0], &CRegisterMapMeterPage::OnBnClickedClearEnergyRegA);
  OnClick(ids::kClearPhase[1], &CRegisterMapMeterPage::OnBnClickedClearEnergyRegB);
  OnClick(ids::kClearPhase[2], &CRegisterMapMeterPage::OnBnClickedClearEnergyRegC);
  OnClick(ids::kClearAll, &CRegisterMapMeterPage::OnBnClickedClearAllEnergy);
  OnClick(kAlarmSettings, &CRegisterMapMeterPage::OnBnClickedAlarmSettings);
  OnClick(kShowDo, &CRegisterMapMeterPage::OnBnClickedShowDo);
  OnClick(kSensors, &CRegisterMapMeterPage::OnBnClickedSensors);
  OnClick(kSetSafeTime, &CRegisterMapMeterPage::OnBnClickedSetSafeTime);
  for (int p = 0; p < kPhases; ++p)
    kiv::onClicked(this, kClearAlarm[p], [this, p] {
      if (m_pPort) OnBnClickedClearAlarm(p);
    });
  connect(kiv::comboItem(this, kSafeMode), &QComboBox::activated, this, [this] {
    if (m_pPort) OnCbnSelchangeSafeMode();
  });
}

// Ranges and ratios, precision, start and stop; the safe-communication settings under them.
QWidget* CRegisterMapMeterPage::MakeSettingsLine(QWidget* outer) {
  auto* box = new QWidget(outer);
  auto* grid = new QGridLayout(box);
  grid->setContentsMargins(0, 0, 0, 0);
  auto add = [&](int row, int col, const char* caption, int id) {
    grid->addWidget(new QLabel(QString::fromUtf8(caption), box), row, col);
    grid->addWidget(form::edit(id, box, 36), row, col + 1);
  };
  add(0, 0, "电压量程", ids::kVoltageRange);
  add(0, 2, "电流量程", ids::kCurrentRange);
  add(0, 4, "电流二次变比", ids::kCtRatio);
  add(0, 6, "电压二次变比", kPtRatio);
  grid->addWidget(form::button(ids::kSetRange, QStringLiteral("设置量程"), box), 0, 8);
  if (m_model.neutral) {
    add(1, 0, "零线电流量程", kNeutralRange);
    add(1, 2, "零线电流二次互感变比", kNeutralRatio);
  }
  auto* line = new QHBoxLayout;
  AddPrecisionCombo(line, box);
  line->addLayout(MakeStartStop(box));
  line->addStretch(1);
  grid->addLayout(line, 1, 4, 1, 6);
  auto* safeBox = new QWidget(box);
  auto* safe = new QHBoxLayout(safeBox);
  safe->setContentsMargins(0, 0, 0, 0);
  safe->addWidget(new QLabel(QStringLiteral("安全通信时间"), safeBox));
  safe->addWidget(form::edit(kSafeTime, safeBox, 36));
  safe->addWidget(new QLabel(QStringLiteral("*0.1s"), safeBox));
  safe->addWidget(form::button(kSetSafeTime, QStringLiteral("设置"), safeBox));
  safe->addWidget(new QLabel(QStringLiteral("安全通信模式"), safeBox));
  auto* mode = kiv::makeControl<QComboBox>(kSafeMode, safeBox);
  for (const char* text : {"超时后复位", "超时后输出安全状态"}) kiv::addComboItem(mode, QString::fromUtf8(text));
  safe->addWidget(mode);
  safe->addStretch(1);
  safeBox->setVisible(m_model.safeOnPage);
  grid->addWidget(safeBox, 2, 0, 1, 10);
  grid->setColumnStretch(10, 1);
  return box;
}

// The alarm lamps with their clear buttons, and the pop-ups' buttons.
QWidget* CRegisterMapMeterPage::MakeAlarmLine(QWidget* outer) {
  auto* box = new QGroupBox(QStringLiteral("报警状态"), outer);
  auto* line = new QHBoxLayout(box);
  const kiv::StatePictures& pictures = Pictures();
  const char* phases[kPhases] = {"A相", "B相", "C相"};
  for (int p = 0; p < kPhases; ++p) {
    line->addWidget(new QLabel(QString::fromUtf8(phases[p]), box));
    auto* lamp = kiv::makeControl<kiv::StatePicture>(kLamps[p], box);
    lamp->setPictures(pictures.m_hbmAlarmOn, pictures.m_hbmAlarmOff, pictures.m_hbmAlarmUnknown);
    line->addWidget(lamp);
    line->addWidget(form::button(kClearAlarm[p], QStringLiteral("清除"), box));
    line->addSpacing(kiv::dluX(font(), 8));
  }
  line->addWidget(form::button(kAlarmSettings, QStringLiteral("报警设置"), box));
  line->addWidget(form::button(kShowDo, QStringLiteral("DO界面显示"), box));
  line->addWidget(form::button(kSensors, QStringLiteral("传感器配置"), box));
  line->addStretch(1);
  return box;
}

// The settings are read on the page's worker; start stays off until they are shown, so no cycle
// scales with settings the page does not have.
bool CRegisterMapMeterPage::OnInitDialog() {
  if (!CEnergyMeterPage::OnInitDialog()) return false;
  kiv::enableItem(this, ids::kStart, false);
  kiv::enableItem(this, StopButtonId(), false);
  MakeRecorder();
  m_pParams = std::make_unique<kiv::PageWorker<SMapParamsSnapshot, SMapParams>>(this, kiv::WorkerMode::Once, &ReadMapParams);
  m_pParams->onRow([this](const SMapParams& p) { TakeParams(p); });
  kiv::BeginReading(this);
  m_pParams->start({.handle = Handle(), .address = m_nAddress, .model = &m_model});
  return true;
}

void CRegisterMapMeterPage::TakeParams(const SMapParams& p) {
  if (m_bClosing) return kiv::EndReading(this);  // the pass ended while the page goes: no pop-ups
  for (const SMapSettingRow& row : m_model.settings) {
    SetSetting(row.role, p.values[size_t(row.role)]);
    if (row.editId) kiv::setItemText(this, row.editId, QString::number(Setting(row.role)));
  }
  ShowPrecision(Setting(MapSetting::Precision));
  kiv::enableItem(this, ids::kPrecision, false);
  if (m_model.safeOnPage) {
    if (p.safeTimeRead) m_nSafeTime = p.safeTime;
    else kiv::appMessageBox(QStringLiteral("获取安全通信时间失败！"));
    if (p.safeModeRead) m_nSafeMode = p.safeMode;
    else kiv::appMessageBox(QStringLiteral("获取安全通信模式失败！"));
    kiv::setItemText(this, kSafeTime, QString::number(m_nSafeTime));
    kiv::setComboSelection(kiv::comboItem(this, kSafeMode), m_nSafeMode);
  }
  m_bParamsRead = true;
  if (!m_pAlarm) m_pAlarm = MakeAlarmDialog();
  if (!m_pRelay) m_pRelay = MakeRelayDialog();
  kiv::enableItem(this, ids::kStart, !IsAcquiring());
  kiv::EndReading(this);
}

void CRegisterMapMeterPage::SetSetting(MapSetting role, uint16_t value) {
  m_wSettings[size_t(role)] = value;
  switch (role) {
    case MapSetting::VoltageRange: m_Range.wVoltageRange = value; break;
    case MapSetting::CurrentRange: m_Range.wCurrentRange = value; break;
    case MapSetting::CtRatio: m_Range.wCurrentRatio = value; break;
    case MapSetting::PtRatio: m_Range.wVoltageRatio = value; break;
    default: break;
  }
}

CMeterAlarmDlg* CRegisterMapMeterPage::MakeAlarmDialog() {
  auto* dlg = new CQMR3275D_ALARM(m_nComPort, m_nAddress, m_Range);
  dlg->CreateForPage(this);
  connect(dlg, &CMeterAlarmDlg::AlarmModesChanged, this, [this](const AlarmModes& modes) { OnStatusWords(modes); });
  return dlg;
}

CMeterRelayDlg* CRegisterMapMeterPage::MakeRelayDialog() {
  auto* dlg = new CQMR3275D_DO(m_nComPort, m_nAddress);
  dlg->CreateForPage(this);
  return dlg;
}

bool CRegisterMapMeterPage::DestroyWindow() {
  m_bClosing = true;
  if (m_pRelay) m_pRelay->DestroyWindow();
  if (m_pAlarm) m_pAlarm->DestroyWindow();
  if (m_pSensors) m_pSensors->DestroyWindow();
  return CEnergyMeterPage::DestroyWindow();
}

// ---- acquisition ----

void CRegisterMapMeterPage::StartReading() {
  if (!m_pWorker) {
    const SRegisterMapModel& model = m_model;
    m_pWorker = std::make_unique<Worker>(this, kiv::WorkerMode::Paced,
                                         [&model](const Snapshot& s, kiv::WorkerCycle& c) { return ReadMapCycle(s, model, c); });
    m_pWorker->setPacing(kiv::Pacing::AfterEnd);
    m_pWorker->setInterval(m_model.pauseAfterCycleMs);
    m_pWorker->setFailurePause(m_model.pauseAfterCycleMs);
    m_pWorker->onRow([this](const Reading& r) { DeliverReading(r); });
  }
  Snapshot s;
  s.handle = Handle();
  s.address = m_nAddress;
  s.run = CurrentRun();
  m_pWorker->start(s);
}

void CRegisterMapMeterPage::StopReading() {
  if (m_pWorker) m_pWorker->stop();  // joins the cycle under way
}

void CRegisterMapMeterPage::TakeCycleCodes(const Reading& r) {
  if (r.temperatureOk[0]) m_wTemperature = uint16_t(r.temperature[0]);
  if (r.humidityOk[0]) m_wHumidity = uint16_t(r.humidity[0]);
  for (int p = 0; p < kPhases; ++p)
    if (r.inputs[size_t(p)] >= 0) m_alarmStates[size_t(p)] = uint8_t(r.inputs[size_t(p)]);
  if (r.inputs[kNeutralSlot] >= 0) m_wNeutral = uint16_t(r.inputs[kNeutralSlot]);
}

// One cycle's values: every phase's alarm state and quantities, the totals, then the extras.
bool CRegisterMapMeterPage::ShowReading(const Reading& r, CsvRow& row) {
  TakeCycleCodes(r);
  const SRules rules = Rules();
  for (int p = 0; p < kPhases; ++p) {
    row.Add(QString::number(m_alarmStates[size_t(p)]));
    ShowLamp(p);
    PutBlockPhase(r, kLongBlock, p, kMapRows, row);
  }
  PutBlockTotals(r, kLongBlock, kMapTotals, row);
  const STemperatureScale& t = m_model.temperature;
  const double celsius = double(float(double(m_wTemperature) * t.span / kD65535 + t.offset));
  Put(ids::kTemperature, TemperatureText(celsius), row);
  Put(ids::kHumidity, HumidityText(Humidity(m_wHumidity, kD65535, rules.scale.arithmetic)), row);
  const double amps = double(Setting(MapSetting::NeutralRatio)) * double(Setting(MapSetting::NeutralRange)) / kD65535 * m_wNeutral;
  Put(kNeutral, QString::asprintf("%.2f A", double(float(amps))), row);
  return true;
}

QString CRegisterMapMeterPage::BlockItemText(const BlockItem& item, int phase, std::span<const uint8_t> bytes) const {
  if (!q::IsEnergy(item.quantity)) return CEnergyMeterPage::BlockItemText(item, phase, bytes);
  return FullScaleEnergyText(RegisterPair(bytes, item.reg(phase)), Rules().scale);
}

void CRegisterMapMeterPage::ShowLamp(int phase) {
  auto* lamp = kiv::itemAs<kiv::StatePicture>(this, kLamps[phase]);
  const uint8_t state = m_alarmStates[size_t(phase)];
  if (m_wAlarmModes[size_t(phase)] == 0) lamp->setState(kiv::PictureState::Unknown);
  else if (state <= 1) lamp->setOn(state == 1);
}

QString CRegisterMapMeterPage::BuildCsvHeader() const {
  return kiv::energy::BuildCsvHeader({.phaseTitles = kMapPhaseTitles, .afterEachPhase = {}, .afterPhaseA = {}}) +
         [this] {
           QString tail;
           for (const char* title : m_model.headerTail) tail += PadCsvField(QString::fromUtf8(title));
           return tail;
         }();
}

// ---- settings ----

// Every typed value is checked first; then each setting is written on its own, and the page scales
// with a value only once the module took it.
void CRegisterMapMeterPage::OnBnClickedSetRange() {
  std::vector<std::pair<const SMapSettingRow*, uint16_t>> typed;
  for (const SMapSettingRow& row : m_model.settings) {
    if (!row.editId) continue;
    uint16_t value = 0;
    if (!TakeRegisterValue(row.editId, value)) {
      kiv::setItemText(this, row.editId, QString::number(Setting(row.role)));
      return;
    }
    typed.emplace_back(&row, value);
  }
  for (const auto& [row, value] : typed) {
    const uint8_t bytes[2] = {uint8_t(value >> 8), uint8_t(value & 0xFF)};
    if (QMR8642K_WriteMultiRegs(Handle(), m_nAddress, row->reg, 1, bytes)) {
      SetSetting(row->role, value);
      continue;
    }
    SendOperationLog(QString::fromUtf8(row->writeFailed));
    kiv::setItemText(this, row->editId, QString::number(Setting(row->role)));
  }
}

void CRegisterMapMeterPage::ClearEnergyRegister(int which) {
  if (!QMR8642K_WriteSingleReg(Handle(), m_nAddress, regmap::kClearEnergy[which], 1)) {
    SendOperationLog(QString::fromUtf8(kClearEnergyFailed[which]));
    return;
  }
  for (int p = 0; p < kPhases; ++p)
    if (which == 3 || which == p)
      for (int id : ids::kPhaseEnergies[p]) kiv::setItemText(this, id, QString());
}

void CRegisterMapMeterPage::OnBnClickedClearAlarm(int phase) {
  const uint8_t zero = 0;
  if (!QMR8642K_ForceMultiCoils(Handle(), m_nAddress, regmap::kAlarmCoil + phase, 1, &zero)) {
    SendOperationLog(QStringLiteral("清除报警状态失败！"));
    return;
  }
  kiv::itemAs<kiv::StatePicture>(this, kLamps[phase])->setOn(false);  // green until the next refresh
}

void CRegisterMapMeterPage::OnStatusWords(const AlarmModes& modes) {
  m_wAlarmModes = modes;
  if (m_pRelay) m_pRelay->OnStatusWords(modes);
}

void CRegisterMapMeterPage::OnBnClickedAlarmSettings() {
  if (m_pAlarm) m_pAlarm->show();
}

void CRegisterMapMeterPage::OnBnClickedShowDo() {
  if (m_pRelay) m_pRelay->show();
}

void CRegisterMapMeterPage::OnBnClickedSensors() {
  if (!m_pSensors) m_pSensors = new CQMR3275NT_Sensors(m_nComPort, m_nAddress, m_strModel);
  m_pSensors->ShowForPage(this);
}

void CRegisterMapMeterPage::OnBnClickedSetSafeTime() {
  kiv::energy_3::SetSafeTime(this, Handle(), m_nAddress, kSafeTime, m_nSafeTime);
}

void CRegisterMapMeterPage::OnCbnSelchangeSafeMode() {
  kiv::energy_3::SetSafeMode(this, Handle(), m_nAddress, kSafeMode, m_nSafeMode);
}
