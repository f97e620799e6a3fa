/*
 * Runs a meter page from a model table that names the registers, scales and extra reads of one
 * meter. A one-shot worker calls ReadMapParams; TakeParams stores and shows the answer, makes the
 * pop-ups and only then enables start. A paced worker then calls ReadMapCycle with a snapshot of
 * handle, address and residual row, and ShowReading or ShowFailedReading puts the result on the
 * page. The two read functions touch no page member: they work from their snapshot and return
 * values that are either read or unread. Settings keep their last good value when a later read
 * fails, while cycle codes become unread.
 */
#include "pages/energy_3/CRegisterMapMeterPage.h"

#include "devicelib/QMR8642K_32.h"
#include "dialogs/analog/CQMR3275NT_Sensors.h"
#include "pages/family_bases/CCalibratel_Energy.h"
#include "pages/family_bases/CHarmonic.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "pages/family_bases/CUnbalance.h"
#include "pages/base/ReadForm.h"
#include "pages/base/ReadingState.h"
#include "pages/base/StoredValue.h"
#include "pages/base/WindowFailure.h"
#include "pages/energy_3/CMeterAlarmDlg.h"
#include "pages/energy_3/CMeterRelayDlg.h"
#include "pages/energy_3/MeterSafeComm.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/StatePicture.h"

#include <QComboBox>

using namespace kiv::energy;
using namespace kiv::energy_3;

namespace {

// The alarm state's title first (meters with alarms only), then the quantities of each phase.
const char* const kMapPhaseTitles[] = {
    "报警状态%s", "电流%s", "电压%s", "线电压值%s", "有功功率%s", "无功功率%s", "视在功率%s", "有功电度%s", "无功电度%s",
    "视在电度%s", "功率因数%s", "信号频率%s",
};
// Indexed by the same number as regmap::kClearEnergy: 0 to 2 for one phase, 3 for all of them.
const char* const kClearEnergyFailed[4] = {"清除A相电度值失败", "清除B相电度值失败", "清除C相电度值失败", "清除所有电度值失败"};

// Where a cycle's extra codes travel in the reading: alarm coils of A, B, C, then the residual code.
constexpr int kResidualSlot = 3;

// One code serves both requests, so each result is put into the reading before the next call. If
// the pause returns false, humidity is not asked for and stays unread; the caller then checks
// stopping() itself, since nothing is returned here.
void ReadEnvironmentRegisters(const SMapCycle& s, SMeterReading& r, kiv::WorkerCycle& cycle) {
  uint16_t code = 0;
  const int64_t temperature = QMR8642K_ReadInputRegsUInt16(s.handle, s.address, regmap::kTemperature, 1, &code);
  r.temperature[0] = cycle.expect(kiv::FromCall(temperature, uint32_t(code)), QStringLiteral("读取温度失败！"));
  if (!cycle.pause(s.model->pauseAfterTemperatureMs)) return;
  const int64_t humidity = QMR8642K_ReadInputRegsUInt16(s.handle, s.address, regmap::kHumidity, 1, &code);
  r.humidity[0] = cycle.expect(kiv::FromCall(humidity, uint32_t(code)), QStringLiteral("读取湿度失败！"));
}

}  // namespace

namespace kiv::energy_3 {

// The mode register has to come first, because the residual kind decides which setting rows are
// read after it. A failed read is reported and leaves its own entry unread; the remaining settings
// are still asked for.
SMapParams ReadMapParams(const SMapParamsSnapshot& s, kiv::WorkerCycle& cycle) {
  const SRegisterMapModel& m = *s.model;
  SMapParams p;
  if (m.modeRegister) {
    // unreadable: neutral; any value but 0 is a leakage meter, read, shown and recorded as one
    uint16_t mode = 0;
    p.residual = kiv::FromCall(QMR8642K_ReadMultiRegsUInt16(s.handle, s.address, m.modeRegister, 1, &mode), mode)
                     .Map([](uint16_t code) { return code != 0 ? Residual::Leakage : Residual::Neutral; });
    // The value stays unread rather than being set to neutral. Measured() falls back to neutral
    // for display, while eitherKind below still sees that the kind is open.
    if (!p.residual) cycle.fail(QStringLiteral("获取零线/漏电流模式失败！"));
  } else {
    // Without a mode register the kind comes from the table and counts as read, so eitherKind is
    // false and only rows of that kind, or of none, are read.
    p.residual = kiv::ReadOf(m.residuals.empty() ? Residual::None : m.residuals.front().kind);
  }
  // A kind not read leaves it open which residual settings the module uses: both kinds' are read.
  const bool eitherKind = !p.residual;
  cycle.log(QStringLiteral("读取界面参数......"));
  for (const SMapSettingRow& row : m.settings) {
    // With leakage told by the module, the neutral rows are skipped and their entries stay unread.
    // With the kind unread, the rows of both kinds pass.
    if (row.residual != Residual::None && row.residual != p.Measured() && !eitherKind) continue;
    const size_t i = size_t(row.role);
    // The model chooses byte or word access separately for plain settings and for residual ones,
    // so one pass can use both calls.
    if (row.residual == Residual::None ? m.settingsAsBytes : m.residualsAsBytes) {
      uint8_t bytes[2] = {};
      const int64_t read = QMR8642K_ReadMultiRegs(s.handle, s.address, row.reg, 1, bytes);
      // The high byte comes first: bytes 0x01 and 0x2C give 1 * 256 + 44 = 300.
      p.values[i] = kiv::FromCall(read, uint16_t(bytes[0] * 256 + bytes[1]));
    } else {
      uint16_t value = 0;
      p.values[i] = kiv::FromCall(QMR8642K_ReadMultiRegsUInt16(s.handle, s.address, row.reg, 1, &value), value);
    }
    if (!p.values[i]) cycle.fail(QString::fromUtf8(row.readFailed));
  }
  // Failures of these two are not reported here; TakeParams finds them unread and shows a box for
  // each.
  if (m.safeOnPage) {
    uint16_t time = 0, mode = 0;
    const int64_t timeRead = QMR8642K_ReadMultiRegsUInt16(s.handle, s.address, regmap::kSafeTime, 1, &time);
    p.safeTime = kiv::FromCall(timeRead, int(time));
    const int64_t modeRead = QMR8642K_ReadMultiRegsUInt16(s.handle, s.address, regmap::kSafeMode, 1, &mode);
    p.safeMode = kiv::FromCall(modeRead, int(mode));
  }
  cycle.log(QStringLiteral("停止读取界面参数......"));
  return p;
}

// Reads the block first, then the environment, the alarm coils and the residual code. A stop
// noticed at a pause returns the reading as far as it got, with the later parts unread, so users
// of a reading must test each value and not assume that a good block means complete extras.
SMeterReading ReadMapCycle(const SMapCycle& s, kiv::WorkerCycle& cycle) {
  const SRegisterMapModel& m = *s.model;
  SMeterReading r;
  r.run = s.run;
  r.time = QDateTime::currentDateTime();
  // Two bytes per register: a block of 40 registers needs 80 bytes.
  std::vector<uint8_t> bytes(size_t(m.blockCount) * 2);
  r.block = kiv::FromCall(QMR8642K_ReadInputRegs(s.handle, s.address, 0, m.blockCount, bytes.data()) == 1, std::move(bytes));
  if (!r.block) cycle.fail(QStringLiteral("读取数据失败！"));
  // Here temperature and humidity cost no further request, being words of the block just read;
  // when the block failed, both stay unread.
  if (r.block && m.environment == MapEnvironment::InBlock) {
    r.temperature[0] = kiv::ReadOf(uint32_t(RegisterWord(r.Bytes(), regmap::kBlockTemperature)));
    r.humidity[0] = kiv::ReadOf(uint32_t(RegisterWord(r.Bytes(), regmap::kBlockHumidity)));
  }
  if (!cycle.pause(m.pauseAfterBlockMs)) return r;
  if (m.environment == MapEnvironment::Registers) {
    ReadEnvironmentRegisters(s, r, cycle);
    // ReadEnvironmentRegisters may have returned early at its own pause, so the stop is checked
    // again before the coils are asked.
    if (cycle.stopping()) return r;
  }
  bool alarmFailed = false;  // one row for the cycle, however many phases' coils
  for (int p = 0; m.alarms && p < kPhases; ++p) {
    uint8_t state = 0;
    // Each phase has its own coil, counted up from kAlarmCoil, so phase C is kAlarmCoil + 2. A
    // failed coil leaves only its own phase unread and the loop goes on.
    const bool ok = QMR8642K_ReadCoils(s.handle, s.address, regmap::kAlarmCoil + p, 1, &state) != 0;
    r.inputs[size_t(p)] = kiv::FromCall(ok, int32_t(state));
    alarmFailed = alarmFailed || !ok;
  }
  if (alarmFailed) cycle.fail(QStringLiteral("读取报警状态失败！"));
  // A null row means that no residual current is measured. After a failed block the code is still
  // read only if the model asks for it; otherwise its slot stays unread and no failure is reported
  // for it.
  if (s.residual && (r.block || m.residualAfterFailedBlock)) {
    uint16_t code = 0;
    bool read = false;
    if (m.residualsAsBytes) {
      uint8_t bytes[2] = {};
      read = QMR8642K_ReadInputRegs(s.handle, s.address, s.residual->reg, 1, bytes) != 0;
      // High byte first again: 0x12 and 0x34 give 0x1234, which is 4660.
      code = uint16_t(bytes[0] << 8 | bytes[1]);
    } else {
      read = QMR8642K_ReadInputRegsUInt16(s.handle, s.address, s.residual->reg, 1, &code) != 0;
    }
    r.inputs[kResidualSlot] = kiv::FromCall(read, int32_t(code));
    if (!read) cycle.fail(QString::fromUtf8(s.residual->readFailed));
  }
  return r;
}

}  // namespace kiv::energy_3

// The model is kept by reference and must outlive the page. The three callbacks handed to
// m_ParamPasses run later, so they may use m_pParams although it is made only in OnInitDialog.
CRegisterMapMeterPage::CRegisterMapMeterPage(const SRegisterMapModel& model, const kiv::pages::PageRow& row,
                                             int nComPort, int nAddress)
    : CEnergyMeterPage(row, nComPort, nAddress),
      m_model(model),
      m_ParamPasses({.ask = [this] {
                       // Each BeginReading is matched by the EndReading in TakeParams, which is
                       // called on the closing path as well.
                       kiv::BeginReading(this);
                       m_pParams->start({.handle = Handle(), .address = m_nAddress, .model = &m_model});
                     },
                     .known = [this] { return ParamsKnown(); },
                     .complete = [this] { return ParamsComplete(); }}) {}

CRegisterMapMeterPage::~CRegisterMapMeterPage() = default;

// The settings are read on the page's worker; start stays off until they are shown, so no cycle
// scales with settings the page does not have.
bool CRegisterMapMeterPage::OnInitDialog() {
  if (!CEnergyMeterPage::OnInitDialog()) return false;
  kiv::enableItem(this, ids::kStart, false);
  kiv::enableItem(this, StopButtonId(), false);
  MakeRecorder();
  // The worker and its row handler must exist before m_ParamPasses.start(), whose ask callback
  // uses m_pParams without testing it.
  m_pParams = std::make_unique<kiv::PageWorker<SMapParamsSnapshot, SMapParams>>(this, kiv::WorkerMode::Once, &ReadMapParams);
  m_pParams->onRow([this](const SMapParams& p) { TakeParams(p); });
  UseStartPass(&m_ParamPasses);
  m_ParamPasses.start();
  return true;
}

// While m_pResidual is null, only rows without a residual kind count as measured.
bool CRegisterMapMeterPage::Measured(const SMapSettingRow& row) const {
  return row.residual == Residual::None || (m_pResidual && row.residual == m_pResidual->kind);
}

// Counts what has been read so far, over the same items that ParamsComplete totals. An item added
// to one of the two must be added to the other, or the pass would never, or too early, count as
// complete.
int CRegisterMapMeterPage::ParamsKnown() const {
  int n = 0;
  for (const SMapSettingRow& row : m_model.settings) n += Measured(row) && Setting(row.role) ? 1 : 0;
  if (m_model.safeOnPage) n += int(m_SafeTime.IsRead()) + int(m_SafeMode.IsRead());
  return n + int(m_model.modeRegister && m_ResidualKind.IsRead());
}

// For example, four plain settings, two of the measured residual kind and a mode register make 7.
// If only the mode register failed, ParamsKnown gives 6 and the settings remain incomplete, even
// though a neutral row is in use as the fallback.
bool CRegisterMapMeterPage::ParamsComplete() const {
  int all = (m_model.safeOnPage ? 2 : 0) + (m_model.modeRegister ? 1 : 0);
  for (const SMapSettingRow& row : m_model.settings) all += Measured(row) ? 1 : 0;
  return ParamsKnown() == all;
}

void CRegisterMapMeterPage::TakeParams(const SMapParams& p) {
  if (m_bClosing) return kiv::EndReading(this);  // the pass ended while the page goes: no pop-ups
  // Called before anything below changes what ParamsKnown counts; the result goes back to Shown
  // once all values are stored.
  const int before = m_ParamPasses.Taking();
  // This must stand before m_ResidualKind is refreshed, as it asks what was known earlier. On a
  // first pass with an unread kind the neutral row is taken; if leakage was told before and the
  // register fails now, the leakage row stays.
  if (p.residual || !m_ResidualKind) {  // a kind the module told stays
    for (const SResidualRow& r : m_model.residuals)
      if (r.kind == p.Measured()) m_pResidual = &r;
  }
  m_ResidualKind = m_ResidualKind.Refreshed(p.residual);
  for (const SMapSettingRow& row : m_model.settings) {
    const bool measured = row.residual == Residual::None || row.residual == p.Measured();
    if (row.editId && row.residual != Residual::None) kiv::enableItem(this, row.editId, measured);
    const kiv::ReadValue<uint16_t>& fresh = p.values[size_t(row.role)];
    if (!measured && !fresh) continue;  // the other kind's, read while the kind was not
    // an unread setting shows empty and scales nothing; one given before keeps its value
    SetSetting(row.role, Setting(row.role).Refreshed(fresh));
    if (row.editId) ShowSetting(row);
  }
  if (const auto& precision = Setting(MapSetting::Precision)) ShowPrecision(precision.Value());
  kiv::enableItem(this, ids::kPrecision, false);
  if (m_model.safeOnPage) {
    m_SafeTime = m_SafeTime.Refreshed(p.safeTime);
    // The test is on this pass's answer and not on the stored value, so the box appears even when
    // an earlier time is kept and shown.
    if (!p.safeTime) kiv::WindowFailureBox(this, QStringLiteral("获取安全通信时间失败！"));
    m_SafeMode = m_SafeMode.Refreshed(p.safeMode);
    if (!p.safeMode) kiv::WindowFailureBox(this, QStringLiteral("获取安全通信模式失败！"));
    kiv::energy_3::ShowSafeComm(this, kSafeTime, m_SafeTime, kSafeMode, m_SafeMode);
  }
  m_bParamsRead = true;
  // Made after the settings loop, so m_Range already holds the ranges and ratios when the alarm
  // pop-up receives it. Later passes find the pointers set and make no second pair.
  if (m_model.alarms && !m_pAlarm) m_pAlarm = MakeAlarmDialog();
  if (m_model.alarms && !m_pRelay) m_pRelay = MakeRelayDialog();
  // Start becomes available even if some settings failed; values that depend on those settings
  // then stay empty instead of being scaled with a guess.
  kiv::enableItem(this, ids::kStart, !IsAcquiring());
  kiv::EndReading(this);
  m_ParamPasses.Shown(before);
}

// The page's setting and the record the alarm pop-up shares.
void CRegisterMapMeterPage::SetSetting(MapSetting role, const kiv::ReadValue<uint16_t>& value) {
  // Both the start-up pass and the set button store through this method, which keeps m_Settings
  // and m_Range in step. Only the four ranges and ratios have a place in m_Range; other roles live
  // in m_Settings alone.
  m_Settings[size_t(role)] = value;
  switch (role) {
    case MapSetting::VoltageRange: m_Range.wVoltageRange = value; break;
    case MapSetting::CurrentRange: m_Range.wCurrentRange = value; break;
    case MapSetting::CtRatio: m_Range.wCurrentRatio = value; break;
    case MapSetting::PtRatio: m_Range.wVoltageRatio = value; break;
    default: break;
  }
}

void CRegisterMapMeterPage::ShowSetting(const SMapSettingRow& row) {
  kiv::ShowRead(this, row.editId, SettingText(Setting(row.role)));
}

// The choice compares the address of the model's table entry, not its contents, so a copy of
// kAlarmDlg3275NT would get the other dialog. The cast gives both branches of the conditional one
// type.
CMeterAlarmDlg* CRegisterMapMeterPage::MakeAlarmDialog() {
  CMeterAlarmDlg* dlg = m_model.alarms == &kAlarmDlg3275NT
                            ? static_cast<CMeterAlarmDlg*>(new CQMR3275NT_ALARM(m_nComPort, m_nAddress, m_Range))
                            : new CQMR3275D_ALARM(m_nComPort, m_nAddress, m_Range);
  dlg->CreateForPage(this);
  connect(dlg, &CMeterAlarmDlg::AlarmModesChanged, this, [this](const AlarmModes& modes) { OnStatusWords(modes); });
  return dlg;
}

// Chosen by address like the alarm dialog. TakeParams asks for this pop-up when the model has
// alarms, and OnBnClickedShowDo then reads m_model.relays, so a model with alarms needs its relays
// entry too.
CMeterRelayDlg* CRegisterMapMeterPage::MakeRelayDialog() {
  CMeterRelayDlg* dlg = m_model.relays == &kRelayDlg3275NT
                            ? static_cast<CMeterRelayDlg*>(new CQMR3275NT_DO(m_nComPort, m_nAddress))
                            : new CQMR3275D_DO(m_nComPort, m_nAddress);
  dlg->CreateForPage(this);
  return dlg;
}

// The closing flag is set before any window goes, so a settings pass that arrives during the
// teardown is merely ended.
bool CRegisterMapMeterPage::DestroyWindow() {
  m_bClosing = true;
  if (m_pCalibrate) m_pCalibrate->close();
  if (m_pRelay) m_pRelay->DestroyWindow();
  if (m_pAlarm) m_pAlarm->DestroyWindow();
  if (m_pSensors) m_pSensors->DestroyWindow();
  return CEnergyMeterPage::DestroyWindow();
}

// ---- acquisition ----

void CRegisterMapMeterPage::StartReading() {
  // The worker is built at the first start and reused afterwards; the normal interval and the
  // pause after a failure are both the model's pauseAfterCycleMs.
  if (!m_pWorker) {
    m_pWorker = std::make_unique<Worker>(this, kiv::WorkerMode::Paced, &ReadMapCycle);
    m_pWorker->setPacing(kiv::Pacing::AfterEnd);
    m_pWorker->setInterval(m_model.pauseAfterCycleMs);
    m_pWorker->setFailurePause(m_model.pauseAfterCycleMs);
    m_pWorker->onRow([this](const Reading& r) { DeliverReading(r); });
  }
  // The snapshot is fixed here: a residual kind learned later reaches the cycles only with the
  // next start. ReadMapCycle copies the run number into its reading, which ties a row to the
  // acquisition that produced it.
  m_pWorker->start({.handle = Handle(), .address = m_nAddress, .run = CurrentRun(), .model = &m_model, .residual = m_pResidual});
}

void CRegisterMapMeterPage::StopReading() {
  if (m_pWorker) m_pWorker->stop();  // joins the cycle under way
}

// The cycle's extra codes; one whose read failed is unread until a later cycle reads it.
void CRegisterMapMeterPage::TakeCycleCodes(const Reading& r) {
  // A failed read replaces the previous code by an unread one; unlike the settings, no old
  // measurement is carried on. Read codes get the time of the reading.
  const auto code = [&r](const auto& read) {
    return read ? kiv::ReadValue<uint16_t>::Of(uint16_t(read.Value()), r.time) : kiv::ReadValue<uint16_t>();
  };
  m_Temperature = code(r.temperature[0]);
  m_Humidity = code(r.humidity[0]);
  for (int p = 0; p < kPhases; ++p)
    m_alarmStates[size_t(p)] = code(r.inputs[size_t(p)]).Map([](uint16_t state) { return uint8_t(state); });
  m_Residual = code(r.inputs[kResidualSlot]);
}

// One cycle's values: every phase's alarm state and quantities, the totals, then the extras; a
// value whose read failed in this cycle is an empty edit and field.
bool CRegisterMapMeterPage::ShowReading(const Reading& r, CsvRow& row) {
  // The codes are taken first because ShowLamp and ShowExtra work from the members, not from r.
  // The order of fields below must match BuildCsvHeader: per phase the alarm state and quantities,
  // then totals, then extras.
  TakeCycleCodes(r);
  for (int p = 0; p < kPhases; ++p) {
    if (m_model.alarms) {
      row.Field(m_alarmStates[size_t(p)], [](uint8_t s) { return QString::number(s); });
      ShowLamp(p);
    }
    PutBlockPhase(r, kLongBlock, p, kMapRows, row);
  }
  PutBlockTotals(r, kLongBlock, kMapTotals, row);
  for (MapExtra extra : m_model.extras) ShowExtra(extra, row);
  return true;
}

// A cycle without its block is no row; the lamps and the extras read apart from it are shown.
void CRegisterMapMeterPage::ShowFailedReading(const Reading& r) {
  TakeCycleCodes(r);
  for (int p = 0; m_model.alarms && p < kPhases; ++p) ShowLamp(p);
  // ShowExtra fills an edit and a CSV field together, so it is given a row that is dropped
  // afterwards.
  CsvRow none{QDateTime()};
  for (MapExtra extra : m_model.extras) ShowExtra(extra, none);
}

namespace {
namespace register_map_meter_page {
// A code's text (none: not read).
kiv::ReadText CodeText(const QString& text) { return ConvertedRead(true, text, QDateTime()); }

}  // namespace register_map_meter_page
}  // namespace

void CRegisterMapMeterPage::ShowExtra(MapExtra extra, CsvRow& row) {
  using register_map_meter_page::CodeText;
  // Linear over the 16-bit code: 0 gives the offset and 65535 gives offset plus span. With a span
  // of 100 and an offset of -20, code 32768 gives about 30.0.
  const STemperatureScale& t = m_model.temperature;
  const auto temperature = [&t](uint16_t code) {
    return CodeText(TemperatureText(double(float(double(code) * t.span / kD65535 + t.offset))));
  };
  const auto humidity = [arithmetic = Rules().scale.arithmetic](uint16_t code) {
    return CodeText(HumidityText(Humidity(code, kD65535, arithmetic)));
  };
  switch (extra) {
    case MapExtra::Temperature: Put(ids::kTemperature, m_Temperature.Map(temperature), row); break;
    case MapExtra::Humidity: Put(ids::kHumidity, m_Humidity.Map(humidity), row); break;
    case MapExtra::Residual:
      if (m_pResidual) Put(m_pResidual->valueId, ResidualText(), row);
      break;
  }
}

// ratio x range / 65535 x code; a range or ratio the page does not know gives no value.
kiv::ReadText CRegisterMapMeterPage::ResidualText() const {
  // Needs a non-null m_pResidual, which ShowExtra checks before calling. With ratio 10, range 5
  // and code 13107 the value is 10 * 5 / 65535 * 13107 = 10.
  const char* format = m_pResidual->format;
  return kiv::Combine(
      [format](uint16_t code, uint16_t range, uint16_t ratio) {
        const double value = double(ratio) * double(range) / kD65535 * code;
        return register_map_meter_page::CodeText(QString::asprintf(format, double(float(value))));
      },
      m_Residual, Setting(m_pResidual->range), Setting(m_pResidual->ratio));
}

// Energies are taken from a pair of registers and scaled by FullScaleEnergyText; every other
// quantity is left to the base class.
QString CRegisterMapMeterPage::BlockItemText(const BlockItem& item, int phase, std::span<const uint8_t> bytes) const {
  if (!q::IsEnergy(item.quantity)) return CEnergyMeterPage::BlockItemText(item, phase, bytes);
  return FullScaleEnergyText(RegisterPair(bytes, item.reg(phase)), Rules().scale);
}

// The alarm mode is looked at before the coil: in mode 0 the lamp is neutral whatever the coil
// says.
void CRegisterMapMeterPage::ShowLamp(int phase) {
  auto* lamp = kiv::itemAs<kiv::StatePicture>(this, kLamps[phase]);
  if (ModeIs(m_AlarmModes[size_t(phase)], 0)) return lamp->setState(kiv::PictureState::Neutral);  // "不报警"
  // A coil not read, or a state that is neither 0 nor 1, is the unknown picture.
  kiv::ShowRead(lamp, m_alarmStates[size_t(phase)].Map([](uint8_t s) {
    return s <= 1 ? kiv::ReadOf(s == 1) : kiv::ReadValue<bool>();
  }));
}

QString CRegisterMapMeterPage::BuildCsvHeader() const {
  // Without alarms the first title is dropped, leaving 11 titles for the 11 entries of kMapRows.
  // The residual title below likewise depends on m_pResidual, the same test ShowExtra uses for the
  // field, so header and rows keep equal width.
  const Titles phaseTitles = m_model.alarms ? Titles(kMapPhaseTitles) : Titles(kMapPhaseTitles).subspan(1);
  QString header = kiv::energy::BuildCsvHeader({.phaseTitles = phaseTitles, .afterEachPhase = {}, .afterPhaseA = {}});
  for (const SValueRow& total : kMapTotals) header += PadCsvField(QString::fromUtf8(total.caption));
  for (MapExtra extra : m_model.extras) {
    if (extra == MapExtra::Temperature) header += PadCsvField(QStringLiteral("温度"));
    if (extra == MapExtra::Humidity) header += PadCsvField(QStringLiteral("湿度"));
    if (extra == MapExtra::Residual && m_pResidual) header += PadCsvField(QString::fromUtf8(m_pResidual->title));
  }
  return header;
}

// ---- settings ----

// Every typed value is checked first; then each setting of the measured kinds is written on its
// own, and the page scales with a value only once the module took it.
void CRegisterMapMeterPage::OnBnClickedSetRange() {
  // Collecting before writing means that one bad entry leaves the module untouched: the loop
  // restores that edit and returns with nothing sent.
  std::vector<std::pair<const SMapSettingRow*, uint16_t>> typed;
  for (const SMapSettingRow& row : m_model.settings) {
    if (!row.editId || (row.residual != Residual::None && (!m_pResidual || row.residual != m_pResidual->kind))) continue;
    uint16_t value = 0;
    if (!TakeRegisterValue(row.editId, value)) {
      ShowSetting(row);
      return;
    }
    typed.emplace_back(&row, value);
  }
  for (const auto& [row, value] : typed) {
    // High byte first, matching the byte reads in ReadMapParams: 300 is sent as 1 and 44.
    const uint8_t bytes[2] = {uint8_t(value >> 8), uint8_t(value & 0xFF)};
    if (QMR8642K_WriteMultiRegs(Handle(), m_nAddress, row->reg, 1, bytes)) {
      SetSetting(row->role, kiv::ReadOf(value));
      continue;
    }
    // A refused setting is logged and its edit goes back to the stored value; the rows after it
    // are still written and those accepted before it stay in force.
    SendOperationLog(QString::fromUtf8(row->writeFailed));
    ShowSetting(*row);
  }
  AskStartAgain();
}

// Takes 0 to 2 for phase A to C and 3 for all. The edits are emptied only after the module
// accepted the write, so a refusal leaves the shown energies alone.
void CRegisterMapMeterPage::ClearEnergyRegister(int which) {
  if (!QMR8642K_WriteSingleReg(Handle(), m_nAddress, regmap::kClearEnergy[which], 1)) {
    SendOperationLog(QString::fromUtf8(kClearEnergyFailed[which]));
    return;
  }
  // With which = 1 only phase B's energy edits are emptied; with 3 those of all phases are.
  for (int p = 0; p < kPhases; ++p)
    if (which == 3 || which == p)
      for (int id : ids::kPhaseEnergies[p]) kiv::ShowRead(this, id, kiv::ReadText());  // until the next cycle
}

// Expects a phase from 0 to 2, used both as coil offset and as index. On a refusal the stored
// state and the lamp remain as they were.
void CRegisterMapMeterPage::OnBnClickedClearAlarm(int phase) {
  const uint8_t zero = 0;
  if (!QMR8642K_ForceMultiCoils(Handle(), m_nAddress, regmap::kAlarmCoil + phase, 1, &zero)) {
    SendOperationLog(QStringLiteral("清除报警状态失败！"));
    return;
  }
  // The coil the module took: green until the next refresh.
  m_alarmStates[size_t(phase)] = kiv::ReadOf(uint8_t(0));
  kiv::ShowRead(kiv::itemAs<kiv::StatePicture>(this, kLamps[phase]), kiv::ReadOf(false));
}

// The modes are only stored here; the lamps follow them the next time ShowLamp runs.
void CRegisterMapMeterPage::OnStatusWords(const AlarmModes& modes) {
  m_AlarmModes = modes;
  if (m_pRelay) m_pRelay->OnStatusWords(modes);
}

// ---- pop-ups and windows ----

void CRegisterMapMeterPage::OnBnClickedAlarmSettings() {
  // The pop-up does not exist until the first settings pass has been shown, and never for a model
  // without alarms.
  if (m_pAlarm) m_pAlarm->show();
}

// With the shown flag, the module is told first; a refusal leaves the pop-up hidden.
void CRegisterMapMeterPage::OnBnClickedShowDo() {
  if (!m_pRelay) return;
  if (m_model.relays->safeComm) {  // the pop-up whose showing the module is told of in 272
    const uint16_t one = 1;
    if (!QMR8642K_WriteMultiRegsUInt16(Handle(), m_nAddress, regmap::kRelayShown, 1, &one)) {
      SendOperationLog(QStringLiteral("DO界面显示失败!"));
      m_pRelay->hide();
      return;
    }
  }
  m_pRelay->show();
}

void CRegisterMapMeterPage::OnBnClickedSensors() {
  // Made on first use and kept, so later clicks show the same window again.
  if (!m_pSensors) m_pSensors = new CQMR3275NT_Sensors(m_nComPort, m_nAddress, m_strModel);
  m_pSensors->ShowForPage(this);
}

// The windows opened after this get the page's own port, so a running acquisition is ended first.
void CRegisterMapMeterPage::StopForWindow() {
  if (IsAcquiring()) OnBnClickedStop();
}

void CRegisterMapMeterPage::OnBnClickedCalibrate() {
  StopForWindow();
  // Deleting a null pointer does nothing, so the first click needs no special case.
  delete m_pCalibrate;
  m_pCalibrate = new CCalibratel_Energy(m_pPort, m_nAddress, m_strModel, this);
  m_pCalibrate->show();
}

void CRegisterMapMeterPage::OnBnClickedHarmonic() {
  StopForWindow();
  const uint16_t one = 1;
  // A refused request is only logged and the window opens all the same, unlike the relay pop-up,
  // which stays hidden.
  if (!QMR8642K_WriteMultiRegsUInt16(Handle(), m_nAddress, regmap::kHarmonicRequest, 1, &one))
    SendOperationLog(QStringLiteral("谐波含量显示失败!"));
  CHarmonic dlg(m_pPort, m_nAddress, m_strModel, this);
  dlg.exec();
}

void CRegisterMapMeterPage::OnBnClickedUnbalance() {
  StopForWindow();
  const uint16_t one = 1;
  if (!QMR8642K_WriteMultiRegsUInt16(Handle(), m_nAddress, regmap::kUnbalanceRequest, 1, &one))
    SendOperationLog(QStringLiteral("不平衡度显示失败!"));
  // Lives on the stack because exec() returns only when the window is closed.
  CUnbalance dlg(m_pPort, m_nAddress, m_strModel, this);
  dlg.exec();
}

void CRegisterMapMeterPage::OnBnClickedSetSafeTime() {
  // m_SafeTime goes by reference and changes only when the module takes the new time;
  // AskStartAgain runs in either case.
  kiv::energy_3::SetSafeTime(this, Handle(), m_nAddress, kSafeTime, m_SafeTime);
  AskStartAgain();
}

void CRegisterMapMeterPage::OnCbnSelchangeSafeMode() {
  kiv::energy_3::SetSafeMode(this, Handle(), m_nAddress, kSafeMode, m_SafeMode);
  AskStartAgain();
}
