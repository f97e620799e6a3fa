/*
 * Paces an energy meter's readings with a window timer, reads on a worker and shows and records
 * the results on the page. OnTimer hands a snapshot to the reader, ReadMeter turns it into raw
 * codes there, and OnReading converts them to texts that go to the edits and into one CSV row. The
 * module's settings are kept as read-or-unread values that Rules gathers for each conversion, so a
 * changed setting counts from the next reading shown. m_bReady keeps a single request under way,
 * and m_nRun, raised by Start and Stop, marks readings of an earlier run as stale. Start has to
 * take the settings and the period before the timer is set.
 */
#include "pages/family_bases/CEnergyMeterPage.h"

#include "devicelib/QMR8642K_32.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "pages/base/ReadForm.h"
#include "pages/base/StoredValue.h"
#include "pages/base/WindowFailure.h"
#include "pages/family_bases/EnergyStartPass.h"
#include "platform/CrtNumbers.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/Form.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {
namespace energy_meter_page {

using namespace kiv::energy;
namespace form = kiv::form;

// Indexed by the same phase number that ClearPhase sends to the module.
const char* const kClearPhaseFailed[kPhases] = {"清除A相电度值失败", "清除B相电度值失败", "清除C相电度值失败"};

}  // namespace energy_meter_page
}  // namespace

namespace kiv::energy {

// One value read is enough: a humidity alone makes the reading count as come. A reading in which
// nothing was read is a failed one.
bool SMeterReading::Came() const {
  const auto any = [](const auto& parts) { return std::ranges::any_of(parts, [](const auto& v) { return v.IsRead(); }); };
  return block || any(codes) || any(temperature) || any(humidity) || any(inputs);
}

// Works from the snapshot alone, since it runs on the worker and must not touch the page. The
// first source that applies wins: the page's own read step, a register block, the analog inputs,
// and otherwise one library call per quantity.
SMeterReading ReadMeter(const SMeterSnapshot& s, WorkerCycle& cycle) {
  SMeterReading r;
  // Carried through unchanged so that OnReading can tell which run asked.
  r.run = s.run;
  // Taken before the calls, so the CSV row carries the time the reading began and not the time it
  // was shown.
  r.time = QDateTime::currentDateTime();
  if (s.read) {
    s.read(s, r, cycle);
  } else if (s.block) {
    // The block grows by the environment registers only when the snapshot asks for them. Each
    // register takes two bytes in the buffer.
    const int count = s.environment ? s.block->countWithEnv() : s.block->count;
    std::vector<uint8_t> bytes(size_t(count) * 2, 0);
    r.block = kiv::FromCall(QMR8642K_ReadInputRegs(s.handle, s.address, 0, count, bytes.data()), std::move(bytes));
  } else if (s.inputs > 0) {
    std::array<int32_t, kMaxInputs> codes{};
    // The last argument is an inclusive index: three inputs are read as 0 to 2. One call result
    // decides for all of them, and inputs must not exceed kMaxInputs, the size of the buffer.
    const int64_t read = QMR8642K_ReadDeviceAD(s.handle, s.address, codes.data(), 0, s.inputs - 1);
    for (int i = 0; i < s.inputs; ++i) r.inputs[size_t(i)] = kiv::FromCall(read, codes[size_t(i)]);
  } else {
    // Starts at 0, so a snapshot without quantities ends as a failed reading.
    int32_t last = 0;
    for (int quantity : s.quantities) {
      SMeterReading::PhaseCodes codes{};
      last = QMR8642K_GetEnergyVal(s.handle, s.address, reinterpret_cast<int32_t*>(codes.data()), quantity, 0, kPhases - 1);
      // The quantity number is itself the index into codes, so each number in the snapshot has to
      // lie within that array.
      r.codes[size_t(quantity)] = kiv::FromCall(last, codes);
    }
    // Call results of 1, 0, 1 keep what the first and third calls gave, while 1, 1, 0 empties
    // everything. Emptied codes also stop the loop below before its first call, so a temperature
    // cannot turn a failed reading into one that came.
    if (last == 0) r.codes = {};  // only the last call's result counts: a failed one fails the reading
    // The environment calls follow each phase's values, so three times per reading.
    for (int p = 0; r.Came() && s.environment && p < kPhases; ++p) {
      int32_t code = 0;
      const int64_t temperature = QMR8642K_GetEvrmTemp(s.handle, s.address, &code, 0);
      // Only the low 16 bits count: 0x000100FA gives 0x00FA, which is 250. The cast to unsigned
      // comes first so that a negative code masks cleanly.
      r.temperature[size_t(p)] = kiv::FromCall(temperature, uint32_t(code) & 0xFFFF);
      // Reset so that the temperature's code cannot pass for a humidity.
      code = 0;
      const int64_t humidity = QMR8642K_GetEvrmHum(s.handle, s.address, &code, 0);
      r.humidity[size_t(p)] = kiv::FromCall(humidity, uint32_t(code) & 0xFFFF);
    }
  }
  // Every failed reading is a row: the page's text, its own step's rows, or the family's.
  if (!r.Came() && !cycle.failed()) cycle.fail(QString::fromUtf8(s.failureLog ? s.failureLog : kReadingFailed));
  return r;
}

int SecondsIntervalMs(const QString& text) {
  const uint32_t seconds = kiv::crt::strtoul(text, 10);
  // Multiplied in 64 bits and then capped, because a 32-bit product could wrap to a short
  // interval. 2147483 seconds still fit as 2147483000 ms; 2147484 seconds are cut to 2147483647
  // ms.
  return int(std::min<int64_t>(int64_t(seconds) * 1000, std::numeric_limits<int>::max()));
}

// Returns a pointer into the caller's table, valid as long as that table is, or null when the
// quantity has no row. Of two rows with one quantity the first is taken.
const SPhaseRow* FindPhaseRow(std::span<const SPhaseRow> rows, int quantity) {
  for (const SPhaseRow& row : rows)
    if (row.quantity == quantity) return &row;
  return nullptr;
}

}  // namespace kiv::energy

CEnergyMeterPage::CEnergyMeterPage(const kiv::pages::PageRow& row, int nComPort, int nAddress)
    : CBaseDlgClass(row, nComPort, nAddress),
      m_pReader(std::make_unique<Reader>(this, kiv::WorkerMode::Armed, &kiv::energy::ReadMeter)) {
  m_pReader->setFailurePause(0);  // timer 1 paces the readings
  // OnReading changes widgets and run state without a lock, so it has to be called on the UI
  // thread.
  m_pReader->onRow([this](const Reading& r) { OnReading(r); });
}

CEnergyMeterPage::~CEnergyMeterPage() = default;

bool CEnergyMeterPage::DestroyWindow() {
  using namespace energy_meter_page;
  // Stopped before the base closes the page, so no further tick asks for a reading meanwhile.
  KillTimer(kReadTimer);
  return CBaseDlgClass::DestroyWindow();
}

kiv::energy::SRules CEnergyMeterPage::Rules() const {
  using namespace energy_meter_page;
  SRules rules;
  // The scale's fields are plain numbers, so an unread setting travels as kUnread instead of
  // posing as a register value.
  const auto given = [](const kiv::ReadValue<uint16_t>& v) { return v.IsRead() ? int64_t(v.Value()) : kUnread; };
  rules.scale.voltageRange = given(m_Range.wVoltageRange);
  rules.scale.currentRange = given(m_Range.wCurrentRange);
  rules.scale.ctRatio = given(m_Range.wCurrentRatio);
  rules.scale.ptRatio = given(m_Range.wVoltageRatio);
  rules.scale.divisor = ScaleDivisor();
  rules.form = Form();
  rules.energyDivisor = Divisor().ValueOr(0);  // the rules' 0: not known
  return rules;
}

// ---- page start ----

bool CEnergyMeterPage::OnInitDialog() {
  // The page base's tooltip set-up is not used on these pages.
  return FindPort() != nullptr;
}

void CEnergyMeterPage::TakeIdentity(const kiv::energy::SStartRead& pass, bool logFailure) {
  // A failed identity read keeps the firmware known from an earlier pass.
  m_Firmware = m_Firmware.Refreshed(pass.identity.Map([](const kiv::energy::SIdentity& id) { return id.firmware; }));
  if (!pass.identity && logFailure) Log(QStringLiteral("获取设备信息失败"));
}

void CEnergyMeterPage::TakeStartRanges(const kiv::energy::SStartRead& pass) {
  // Called for a failed read too: the edits are then rewritten from the values held before.
  ShowRanges(pass.ranges);
  if (!pass.ranges) Log(QStringLiteral("获取量程失败"));
}

// A failed read leaves the combo and the stored precision as they are.
void CEnergyMeterPage::TakeStartPrecision(const kiv::energy::SStartRead& pass) {
  if (pass.precision)
    ShowPrecision(pass.precision.Value());
  else
    Log(QStringLiteral("获取电度精度单位失败"));
}

void CEnergyMeterPage::LogStartRatios(const kiv::energy::SStartRead& pass) {
  // A ratio that was never asked for is not a failure and gets no row.
  if (pass.ctAsked && !pass.ct) Log(QStringLiteral("获取电流变比失败"));
  if (pass.ptAsked && !pass.pt) Log(QStringLiteral("获取电压变比失败"));
}

// Into the record and the edit: a setting given before keeps its value when the fresh read failed.
void CEnergyMeterPage::KeepSetting(const kiv::ReadValue<uint16_t>& fresh, kiv::ReadValue<uint16_t>& held, int editId) {
  held = held.Refreshed(fresh);
  kiv::ShowRead(this, editId, SettingText(held));
}

void CEnergyMeterPage::ShowRanges(const kiv::ReadValue<std::array<int32_t, 2>>& ranges) {
  using namespace energy_meter_page;
  // Index 0 is the voltage range and 1 the current range. Map runs the narrowing to 16 bits on a
  // value that was read and passes an unread one on as unread.
  const auto at = [&ranges](size_t i) { return ranges.Map([i](const std::array<int32_t, 2>& r) { return uint16_t(r[i]); }); };
  KeepSetting(at(0), m_Range.wVoltageRange, ids::kVoltageRange);
  KeepSetting(at(1), m_Range.wCurrentRange, ids::kCurrentRange);
}

// Returns the matching row, a pointer into the caller's table, or null. Without a match the model
// text and the title stay as they were, but the environment flag is cleared; the environment
// controls are hidden then only if hideWhenNone says so.
const kiv::energy::SSuffixRow* CEnergyMeterPage::ApplySuffix(uint16_t suffix,
                                                             std::span<const kiv::energy::SSuffixRow> rows,
                                                             bool hideWhenNone) {
  using namespace energy_meter_page;
  for (const SSuffixRow& row : rows) {
    if (suffix != row.suffix) continue;
    m_strModel = QString::fromUtf8(row.model);
    // A row without its own caption gets the model name with the fixed suffix as title.
    kiv::setItemText(this, ids::kTitle,
                     row.caption ? QString::fromUtf8(row.caption) : m_strModel + QStringLiteral(" (电量模块)"));
    m_bEnvironment = row.environment ? 1 : 0;
    ShowEnvironmentGroup(row.environment);
    return &row;
  }
  m_bEnvironment = 0;
  if (hideWhenNone) ShowEnvironmentGroup(false);
  return nullptr;
}

void CEnergyMeterPage::ShowEnvironmentControls(bool show) {
  using namespace energy_meter_page;
  for (int id : {ids::kTemperatureLabel, ids::kHumidityLabel, ids::kTemperature, ids::kHumidity}) kiv::showItem(this, id, show);
}

void CEnergyMeterPage::ShowEnvironmentGroup(bool show) {
  using namespace energy_meter_page;
  ShowEnvironmentControls(show);
  // The group is reached through the temperature edit's parent, which depends on the layout: it
  // can also be the settings column or the page's outer group. The title test keeps those visible,
  // as hiding them would take the settings or the whole page along.
  QWidget* edit = kiv::item(this, ids::kTemperature);
  if (auto* group = edit ? qobject_cast<QGroupBox*>(edit->parentWidget()) : nullptr;
      group && group->title() == QString::fromUtf8(kEnvironmentGroupTitle))
    group->setVisible(show);
}

// Any register other than the current ratio's is taken as the voltage ratio. RatioSlot follows the
// same rule, and the two have to stay in step.
kiv::ReadValue<uint16_t>& CEnergyMeterPage::ScaleRatio(uint16_t reg) {
  return reg == kiv::energy::q::kCtRatioReg ? m_Range.wCurrentRatio : m_Range.wVoltageRatio;
}

size_t CEnergyMeterPage::RatioSlot(uint16_t reg) { return reg == kiv::energy::q::kCtRatioReg ? 0 : 1; }

// Sets the scale only. The given ratio stays as it was, so a 1 set here does not count as
// something the module reported.
void CEnergyMeterPage::FixRatio(uint16_t reg) { ScaleRatio(reg) = kiv::ReadOf(uint16_t(1)); }

// Reveals the ratio's label and edit only after a successful read. A failed one leaves their
// visibility alone, so a ratio shown earlier does not disappear.
void CEnergyMeterPage::ShowRatioRead(const kiv::ReadValue<uint16_t>& fresh, uint16_t reg, int editId, int labelId) {
  ShowRatioRead(fresh, reg, editId);
  if (!fresh) return;
  kiv::showItem(this, editId, true);
  kiv::showItem(this, labelId, true);
}

void CEnergyMeterPage::ShowRatioRead(const kiv::ReadValue<uint16_t>& fresh, uint16_t reg, int editId) {
  const size_t at = RatioSlot(reg);
  // Remembered for WriteRatio, which puts the held value back into this edit after a refusal.
  m_nRatioEdit[at] = editId;
  // Read or written before: kept; else 1 where the module lacks it, or not read (the edit shown or
  // hidden as it was).
  m_GivenRatio[at] = m_GivenRatio[at].Refreshed(fresh);
  // A given 20 scales by 20; nothing given on a module that lacks the ratio scales by 1; nothing
  // given otherwise stays unread, so no value is computed with an assumed ratio.
  ScaleRatio(reg) = m_GivenRatio[at] || !m_bRatioLacking[at] ? m_GivenRatio[at] : kiv::ReadOf(uint16_t(1));
  kiv::ShowRead(this, editId, RatioText(at));
}

kiv::ReadText CEnergyMeterPage::RatioText(size_t slot) const {
  // Same condition as the scale in ShowRatioRead; the two must change together, or the edit would
  // show another ratio than the one in use.
  return m_GivenRatio[slot] || !m_bRatioLacking[slot] ? SettingText(m_GivenRatio[slot]) : kiv::ReadOf(QStringLiteral("1"));
}

bool CEnergyMeterPage::TakeStartRatio(const kiv::energy::SStartRead& pass, uint16_t reg, int editId, int labelId) {
  using namespace energy_meter_page;
  const bool ct = reg == q::kCtRatioReg;
  // An undecided ratio goes the same way as an asked one, so it can stay unread instead of being
  // fixed at 1. The result tells the caller whether the ratio is in play at all.
  if (ct ? pass.ctAsked || pass.ctUndecided : pass.ptAsked || pass.ptUndecided) {
    ShowRatioRead(ct ? pass.ct : pass.pt, reg, editId, labelId);
    return true;
  }
  FixRatio(reg);
  return false;
}

void CEnergyMeterPage::ShowPrecision(int32_t index) {
  using namespace energy_meter_page;
  const auto divisor = PrecisionDivisor(index);
  if (!divisor) return;  // an index past the five items selects nothing and keeps the divisor
  // The item's index is stored, not the divisor that belongs to it.
  m_Range.wResolution = kiv::ReadOf(uint16_t(index));
  kiv::ShowRead(kiv::comboItem(this, ids::kPrecision), PrecisionRow());
}

void CEnergyMeterPage::MakeRecorder() {
  if (m_pRecorder) return;  // a start pass asked again
  // The model text is handed over once, here, so ApplySuffix has to run first if the identity
  // names a variant.
  m_pRecorder = new CSaveDataDlg_csv(m_nComPort, m_nAddress, m_strModel, nullptr, 0, 0);
  m_pRecorder->Create(IDD_SAVE_DATA_CSV, this);
  if (auto* frame = kiv::itemAs<QGroupBox>(this, RecorderFrameId())) frame->layout()->addWidget(m_pRecorder);
  m_pRecorder->show();
}

// ---- settings ----

bool CEnergyMeterPage::TakeRegisterValue(int editId, uint16_t& value) {
  // On a refused text the caller's value is left untouched, so the result must be tested before it
  // is used.
  const auto v = kiv::CheckStoredItem(this, editId, kiv::kOneRegister);
  if (v) value = uint16_t(*v);
  return v.has_value();
}

// A refused write leaves the edits on what the module holds (empty when never read).
bool CEnergyMeterPage::WriteRanges(uint16_t voltage, uint16_t current) {
  using namespace energy_meter_page;
  // Both ranges go in one call and are accepted or refused together, so the record never takes
  // just one of them.
  if (!QMR8642K_SetInputRange(Handle(), m_nAddress, voltage, current)) {
    // The empty value counts as a failed read: KeepSetting then keeps what is held and writes it
    // back over the user's text.
    KeepSetting({}, m_Range.wVoltageRange, ids::kVoltageRange);
    KeepSetting({}, m_Range.wCurrentRange, ids::kCurrentRange);
    return false;
  }
  m_Range.wVoltageRange = kiv::ReadOf(voltage);
  m_Range.wCurrentRange = kiv::ReadOf(current);
  return true;
}

bool CEnergyMeterPage::WriteRatio(uint16_t reg, uint16_t value) {
  // High byte first: 300 is 0x012C and goes out as 0x01, 0x2C.
  const uint8_t bytes[2] = {uint8_t(value >> 8), uint8_t(value & 0xFF)};
  const size_t at = RatioSlot(reg);
  if (!QMR8642K_WriteMultiRegs(Handle(), m_nAddress, reg, 1, bytes)) {
    // the edit on what the module gave (the scale left as it is)
    if (m_nRatioEdit[at]) kiv::ShowRead(this, m_nRatioEdit[at], RatioText(at));
    return false;
  }
  RatioWritten(reg, value);
  return true;
}

// Both records are set, so a later failed read keeps the written ratio instead of falling back to
// 1 or to unread.
void CEnergyMeterPage::RatioWritten(uint16_t reg, uint16_t value) {
  m_GivenRatio[RatioSlot(reg)] = kiv::ReadOf(value);
  ScaleRatio(reg) = kiv::ReadOf(value);
}

// ---- shared handlers ----

// The edits are emptied whatever the module answered; a refusal is a log row.
void CEnergyMeterPage::ClearPhase(int phase) {
  using namespace energy_meter_page;
  if (!QMR8642K_ClrEnergyReg(Handle(), m_nAddress, phase)) SendOperationLog(QString::fromUtf8(kClearPhaseFailed[phase]));
  for (int id : PhaseEnergyEdits(phase)) kiv::ShowRead(this, id, kiv::ReadText());  // not read until the next reading
}

// Goes through the three phase handlers, so anything a page does when clearing one phase happens
// here as well. There is one write per phase, and a refusal of one does not stop the next.
void CEnergyMeterPage::OnBnClickedClearAllEnergy() {
  OnBnClickedClearEnergyPhaseA();
  OnBnClickedClearEnergyPhaseB();
  OnBnClickedClearEnergyPhaseC();
}

void CEnergyMeterPage::OnCbnSelchangeEnergyPrecision() {
  using namespace energy_meter_page;
  const int index = kiv::comboSelection(kiv::comboItem(this, ids::kPrecision));
  const auto divisor = PrecisionDivisor(index);
  if (!divisor) return;
  // The precision is stored only after the module accepts it; until then conversions go on with
  // the old one.
  if (!QMR8642K_SetEnergyPerLSB(Handle(), m_nAddress, index)) {
    // the combo shows the precision the module holds again (none when unread), the divisor keeps its value
    kiv::ShowRead(kiv::comboItem(this, ids::kPrecision), PrecisionRow());
    OnPrecisionRefused();
    return;
  }
  m_Range.wResolution = kiv::ReadOf(uint16_t(index));
}

void CEnergyMeterPage::OnPrecisionRefused() { ReportSettingFailure(QStringLiteral("设置失败")); }

void CEnergyMeterPage::SetAcquiringControls(bool acquiring) {
  using namespace energy_meter_page;
  // Where the precision does not follow acquisition it can be changed during a run, and the next
  // reading is converted with the new one.
  if (PrecisionFollowsAcquisition()) kiv::enableItem(this, ids::kPrecision, !acquiring);
  kiv::enableItem(this, ids::kStart, !acquiring);
  kiv::enableItem(this, StopButtonId(), acquiring);
}

void CEnergyMeterPage::ReportSettingFailure(const QString& text) { kiv::WindowFailureBox(this, text); }

void CEnergyMeterPage::ReportRefused(const char* text, const char* row) {
  // The box has precedence: row is used only when there is no text.
  if (text) ReportSettingFailure(QString::fromUtf8(text));
  else SendOperationLog(QString::fromUtf8(row));
}

// The timer id is filled in only for Pace::Timer; with another pace the description carries none.
kiv::SAcquisition CEnergyMeterPage::IntervalAcquisition(int edit, kiv::SIntervalRule rule, Pace pace, int floorMs) const {
  using namespace energy_meter_page;
  return {.edit = edit, .start = ids::kStart, .stop = StopButtonId(), .rule = rule,
          .timer = pace == Pace::Timer ? std::optional<unsigned>(kiv::energy::kReadTimer) : std::nullopt, .floorMs = floorMs};
}

// Uses the period as it stands, so TakePeriod has to come before.
void CEnergyMeterPage::StartReading() { SetTimer(kiv::energy::kReadTimer, m_nPeriod); }
void CEnergyMeterPage::StopReading() { KillTimer(kiv::energy::kReadTimer); }

// Unlike Start, this passes no continuation: the pass is repeated and nothing follows it. Before
// there is a start pass it does nothing.
void CEnergyMeterPage::AskStartAgain() {
  if (m_pStartPass) m_pStartPass->again();
}

// A start pass that left settings not read is asked again first; Start goes on once it is shown.
void CEnergyMeterPage::OnBnClickedStart() {
  // The continuation enters this handler again from the top, so the settings are taken after the
  // repeated pass and not from the values before it.
  if (m_pStartPass && m_pStartPass->again([this] { OnBnClickedStart(); })) return;
  // A refusal leaves before anything changes: the buttons, the run number and the recorder stay as
  // they were.
  if (!TakeStartSettings()) return;
  TakePeriod();
  SetAcquiringControls(true);
  m_bAcquiring = true;
  ++m_nRun;
  ShowLiveNotRead();  // nothing of an earlier run shows as this run's
  // Set before the timer starts, so that the first reading's row finds its header in place.
  if (m_pRecorder) m_pRecorder->SetHeader(BuildCsvHeader(), 1, CSaveFile::kSingle);
  StartReading();
}

void CEnergyMeterPage::OnBnClickedStop() {
  SetAcquiringControls(false);
  m_bAcquiring = false;
  ++m_nRun;  // a reading still on its way is not shown
  if (m_pRecorder) m_pRecorder->SetHeader(QString(), 1, CSaveFile::kSingle);
  StopReading();
}

// ---- readings ----

void CEnergyMeterPage::OnTimer(unsigned) {
  // A tick that finds a reading under way is dropped, not queued. With a 1000 ms period and a
  // reading that takes 2500 ms from the tick at 1000, the ticks at 2000 and 3000 do nothing and
  // the next request goes out at 4000.
  if (!m_pPort || !m_pReader || !m_bReady) return;
  m_bReady = 0;
  Snapshot snapshot = TakeSnapshot();
  // Handle, address and run are filled in here for all pages, over anything TakeSnapshot put
  // there.
  snapshot.handle = Handle();
  snapshot.address = m_nAddress;
  snapshot.run = m_nRun;
  // Without setting the flag back no row would come to do it, and all later ticks would be
  // dropped.
  if (!m_pReader->request(snapshot)) m_bReady = 1;  // a reading of the previous run still on its way
}

void CEnergyMeterPage::OnReading(const Reading& reading) {
  using namespace energy_meter_page;
  // Set before the stale test: a dropped reading must free the flag too, or the timer would never
  // ask again.
  m_bReady = 1;
  // Stop and Start each raise the number, so after both a reading asked for in run 5 meets run 7
  // and is dropped. This holds even though the page is acquiring again.
  if (reading.run != m_nRun || !m_bAcquiring) return;
  // Counts failed readings too, while m_nShown counts only those that were shown.
  ++m_nDone;
  if (!ReadingCame(reading)) {
    ShowLiveNotRead();
    ShowFailedReading(reading);
    return;
  }
  CsvRow row(reading.time);
  // Fills the edits and the CSV row in one pass, so the file gets the same texts as the screen.
  // Its result says whether this reading may be recorded.
  const bool record = ShowReading(reading, row);
  ++m_nShown;
  if (record && m_pRecorder && m_pRecorder->IsRecording()) m_pRecorder->WriteLine(row.Line(), 1, CSaveFile::kSingle);
}

// ---- live values ----

void CEnergyMeterPage::ShowLive(int id, const kiv::ReadText& value) {
  kiv::ShowRead(this, id, value);
  // Remembers each id that has shown a live value, so that ShowLiveNotRead empties those fields
  // and leaves settings alone.
  m_LiveIds.insert(id);
}

// The order of the calls is the order of the CSV columns, so it has to match BuildCsvHeader. An
// unread value is handed to the row as well and not skipped.
void CEnergyMeterPage::Put(int id, const kiv::ReadText& value, kiv::energy::CsvRow& row) {
  ShowLive(id, value);
  row.Field(value);
}

void CEnergyMeterPage::ShowLiveNotRead() {
  for (int id : m_LiveIds) kiv::ShowRead(this, id, kiv::ReadText());
}

QString CEnergyMeterPage::BlockItemText(const kiv::energy::BlockItem& item, int phase,
                                        std::span<const uint8_t> bytes) const {
  return ItemText(item, phase, bytes, Rules());
}

void CEnergyMeterPage::PutBlockPhase(const Reading& r, const kiv::energy::BlockLayout& layout, int phase,
                                     std::span<const kiv::energy::SPhaseRow> rows, kiv::energy::CsvRow& row) {
  using namespace energy_meter_page;
  // The block's layout sets the column order here, not the page's rows. Totals and quantities
  // without a row on the page add no field.
  for (int i = 0; i < layout.size; ++i) {
    const BlockItem& item = layout.items[i];
    const SPhaseRow* ids = item.total ? nullptr : FindPhaseRow(rows, item.quantity);
    if (ids) Put(ids->ids[size_t(phase)], BlockValue(r, [&](std::span<const uint8_t> b) { return BlockItemText(item, phase, b); }), row);
  }
}

void CEnergyMeterPage::PutBlockTotals(const Reading& r, const kiv::energy::BlockLayout& layout,
                                      std::span<const kiv::energy::SValueRow> totals, kiv::energy::CsvRow& row) {
  using namespace energy_meter_page;
  // Here the page's table sets the order. A total that the block does not contain is skipped, on
  // screen and in the row.
  for (const SValueRow& total : totals)
    if (const BlockItem* item = layout.find(total.quantity, true))
      Put(total.id, BlockValue(r, [&](std::span<const uint8_t> b) { return BlockItemText(*item, 0, b); }), row);
}

void CEnergyMeterPage::PutLibraryPhase(const Reading& r, std::span<const int> quantities, int phase,
                                       std::span<const kiv::energy::SPhaseRow> rows, kiv::energy::CsvRow& row) {
  using namespace energy_meter_page;
  // Gathered once, so all quantities of the phase are converted with the same settings.
  const SRules rules = Rules();
  for (int quantity : quantities)
    if (const SPhaseRow* ids = FindPhaseRow(rows, quantity)) {
      const auto text = [&](const SMeterReading::PhaseCodes& codes) { return QuantityText(quantity, codes[size_t(phase)], rules); };
      Put(ids->ids[size_t(phase)], ReadingValue(r, r.codes[size_t(quantity)], text), row);
    }
}

// Called once per phase it writes to the same two edits each time, so the last phase's reading
// stays on screen while the row gains two fields per call.
void CEnergyMeterPage::PutLibraryEnvironment(const Reading& r, int phase, kiv::energy::CsvRow& row) {
  using namespace energy_meter_page;
  const double d = ScaleDivisor();
  const size_t p = size_t(phase);
  Put(ids::kTemperature, ReadingValue(r, r.temperature[p], [d](uint32_t code) { return TemperatureText(Temperature(code, d)); }), row);
  Put(ids::kHumidity, ReadingValue(r, r.humidity[p], [d](uint32_t code) { return HumidityText(Humidity(code, d)); }), row);
}

void CEnergyMeterPage::PutBlockEnvironment(const Reading& r, const kiv::energy::BlockLayout& layout,
                                           kiv::energy::CsvRow& row) {
  using namespace energy_meter_page;
  // The words come out of the block at the layout's positions, so the snapshot must have asked for
  // the environment; otherwise ReadMeter fetched the shorter block.
  const double d = ScaleDivisor();
  Put(ids::kTemperature, BlockValue(r, [&](std::span<const uint8_t> b) { return TemperatureText(Temperature(RegisterWord(b, layout.temperature), d)); }), row);
  Put(ids::kHumidity, BlockValue(r, [&](std::span<const uint8_t> b) { return HumidityText(Humidity(RegisterWord(b, layout.humidity), d)); }), row);
}
