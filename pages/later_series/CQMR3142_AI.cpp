/*
 * Runs the AI tab: a paced worker reads the four input codes, and OnReading converts them and
 * feeds the waveform, the recorder and the controls. The settings window owns the ranges, formats,
 * enables and alarm modes; its signals make this tab copy them, and the first such report unlocks
 * the start button. Alarm states are read just in the cycles that are due for display, which needs
 * the tab visible and the throttle time passed. Each run has a number, so readings left over from
 * an earlier run are dropped.
 */
#include "pages/later_series/CQMR3142_AI.h"

#include "core/StatePictures.h"
#include "devicelib/QMR8642K_32.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "pages/base/ReadForm.h"
#include "pages/later_series/CQMR3142_AI_Set.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/Form.h"
#include "platform/WindowMessages.h"

#include <QDateTime>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

namespace {
namespace qmr3142_ai {

using namespace kiv::later_series::mixed;
namespace form = kiv::form;
using Settings = kiv::later_series::mixed::SAISettings;
constexpr int kAITabSettingsTemplate = 326;
// The device calls take a first and a last index, both inclusive: 0 to 3 covers the four channels.
constexpr int kAITabLast = kChannels - 1;
constexpr int kAITabEditW = 40, kAITabValueW = 56;
constexpr QSize kAITabWaveDlu(420, 130);
constexpr auto kAITabThrottle = std::chrono::milliseconds(CQMR3142_AI::kShowThrottleMs);
}  // namespace qmr3142_ai
}  // namespace

// The worker gets what it needs through the Job passed at Start; its readings come back through
// OnReading.
CQMR3142_AI::CQMR3142_AI(const kiv::pages::PageRow& row, int nComPort, int nAddress)
    : CBaseDlgClass(row, nComPort, nAddress), m_Acquirer(this, kiv::WorkerMode::Paced, &CQMR3142_AI::Acquire) {
  m_Acquirer.setPacing(kiv::Pacing::FromStart);
  m_Acquirer.onRow([this](const Reading& r) { OnReading(r); });
}

CQMR3142_AI::~CQMR3142_AI() = default;

// ---- layout ----

void CQMR3142_AI::CreateControls(unsigned) {
  using namespace qmr3142_ai;
  auto* column = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("读数间隔"), this));
  top->addWidget(form::edit(IDC_INTERVAL, this, kAITabEditW));
  top->addWidget(new QLabel(QStringLiteral("ms"), this));
  top->addWidget(form::button(IDC_START, QStringLiteral("开始采集"), this));
  top->addWidget(form::button(IDC_STOP, QStringLiteral("停止采集"), this));
  top->addWidget(form::button(IDC_CONFIG, QStringLiteral("配置"), this));
  top->addWidget(form::button(IDC_CLEAR_ALARM, QStringLiteral("清报警状态"), this));
  top->addStretch(1);
  column->addLayout(top);

  const form::Column columns[] = {
      {.heading = "板载量程", .kind = form::Kind::Value, .width = kAITabValueW, .ids = IDC_RANGE},
      {.heading = "自定义量程", .kind = form::Kind::Value, .width = 2 * kAITabValueW, .ids = IDC_CUSTOM},
      {.heading = "数据", .kind = form::Kind::Value, .width = kAITabValueW, .ids = IDC_VALUE},
      {.heading = "单位", .kind = form::Kind::Label, .width = 24, .ids = IDC_UNIT},
      {.heading = "报警状态", .kind = form::Kind::Picture, .ids = IDC_LAMP, .align = Qt::AlignCenter},
      {.heading = "历史最大值", .kind = form::Kind::Value, .width = kAITabValueW, .ids = IDC_HISTORY_MAX},
      {.heading = "历史最小值", .kind = form::Kind::Value, .width = kAITabValueW, .ids = IDC_HISTORY_MIN},
  };
  const form::Grid grid = form::channelGrid(this, columns, kChannels, {.rowLabel = "AI%1"});
  auto* channels = new QHBoxLayout;
  channels->addLayout(grid.layout());
  channels->addStretch(1);
  column->addLayout(channels);
  for (int ch = 0; ch < kChannels; ++ch)
    for (int id : {IDC_HISTORY_MAX[size_t(ch)], IDC_HISTORY_MIN[size_t(ch)]}) kiv::enableItem(this, id, false);

  // The frames stay empty here; OnInitDialog puts the recorder and the waveform into them. The
  // waveform's frame takes the spare height.
  for (int frame : {IDC_RECORDER_FRAME, IDC_WAVE_FRAME}) {
    auto* box = kiv::makeControl<QGroupBox>(frame, QString(), this);
    // OnInitDialog adds its widgets through this layout and does not test it for null.
    new QVBoxLayout(box);
    column->addWidget(box, frame == IDC_WAVE_FRAME ? 1 : 0);
  }
  kiv::item(this, IDC_WAVE_FRAME)->setMinimumSize(kiv::dluToPixels(font(), kAITabWaveDlu));

  kiv::onClicked(this, IDC_START, [this] { OnBnClickedStart(); });
  kiv::onClicked(this, IDC_STOP, [this] { OnBnClickedStop(); });
  kiv::onClicked(this, IDC_CLEAR_ALARM, [this] { OnBnClickedClearAlarm(); });
  kiv::onClicked(this, IDC_CONFIG, [this] { OnBnClickedConfig(); });
}

bool CQMR3142_AI::OnInitDialog() {
  using namespace qmr3142_ai;
  // Without a port the recorder, the waveform and the settings window are not created, which is
  // why DestroyWindow tests for them.
  if (!FindPort()) return false;
  for (int id : IDC_LAMP) Pictures().SetLampPictures(kiv::itemAs<kiv::StatePicture>(this, id));
  // The initial state keeps start, stop, configuration and interval disabled until the settings
  // window sends its first report.
  SetUiState(kInitial);

  m_pRecorder = new CSaveDataDlg_csv(m_nComPort, m_nAddress, m_strModel, nullptr, 0, 0);
  m_pRecorder->Create(IDD_SAVE_DATA_CSV, kiv::item(this, IDC_RECORDER_FRAME));
  kiv::item(this, IDC_RECORDER_FRAME)->layout()->addWidget(m_pRecorder);
  m_pRecorder->show();
  m_pWaveForm = new CDialogWaveForm(kChannels, 0, 0, kFullScale, 1, m_strModel, 1);
  m_pWaveForm->SetContext(Context());
  m_pWaveForm->Create(CDialogWaveForm::IDD, kiv::item(this, IDC_WAVE_FRAME));
  kiv::item(this, IDC_WAVE_FRAME)->layout()->addWidget(m_pWaveForm);
  m_pWaveForm->show();

  // A window of its own (hidden until "配置"): its first read reports to this tab when it ends.
  m_pSet = new CQMR3142_AI_Set(*Row(), m_nComPort, m_nAddress);
  m_pSet->SetContext(Context());
  // Both signals are connected before Create, so a report from the window's first read cannot be
  // missed.
  connect(m_pSet, &CQMR3142_AI_Set::settingsChanged, this, [this](int what, int ch) { OnSetChanged(what, ch); });
  connect(m_pSet, &CQMR3142_AI_Set::formatChanged, this, [this] { OnFormatChanged(); });
  m_pSet->Create(kAITabSettingsTemplate, this);
  return true;
}

void CQMR3142_AI::SetUiState(int state) {
  using namespace qmr3142_ai;
  // The initial state counts as neither running nor stopped, so all four enables below come out
  // false.
  const bool running = state == kRunning, stopped = state != kInitial && !running;
  if (state == kInitial) {
    kiv::setItemText(this, IDC_INTERVAL, QStringLiteral("1000"));
    for (int ch = 0; ch < kChannels; ++ch) {  // nothing read yet
      // Values and lamps are shown as not read instead of as 0 or "no alarm".
      kiv::ShowRead(this, IDC_VALUE[size_t(ch)], m_Texts[size_t(ch)]);
      kiv::setItemText(this, IDC_UNIT[size_t(ch)], QString());  // no settings taken yet
      kiv::ShowRead(this, IDC_LAMP[size_t(ch)], m_AlarmStates[size_t(ch)].Map([](int32_t s) { return s != 0; }));
    }
  }
  kiv::enableItem(this, IDC_INTERVAL, stopped);
  kiv::enableItem(this, IDC_START, stopped);
  kiv::enableItem(this, IDC_STOP, running);
  kiv::enableItem(this, IDC_CONFIG, stopped);
}

bool CQMR3142_AI::ChannelOn(int ch) const {
  // Enables that were not read count as off here. Code that must tell the two apart tests
  // m_Enabled itself, as UpdateWaveRange does.
  return m_Enabled.Map([ch](const kiv::later_series::mixed::Bytes& b) { return b[size_t(ch)] != 0; }).ValueOr(false);
}

bool CQMR3142_AI::AlarmModeOn(int ch) const {
  // Modes not read count as no alarm mode, so the lamp stays disabled.
  return m_AlarmModes.Map([ch](const kiv::later_series::mixed::AlarmModes& m) { return m[size_t(ch)] != 0; }).ValueOr(false);
}

// ---- settings from the dialog ----

void CQMR3142_AI::OnSetChanged(int what, int channel) {
  using namespace qmr3142_ai;
  // The argument what names the group that changed, and kAll takes every settings group; it does
  // not include kAlarmsCleared, which reports an action and not a setting.
  const Settings& s = m_pSet->CurrentSettings();
  // A channel whose enable or alarm mode is not read shows no value or no lamp.
  if (what == kAll || what == kEnables) m_Enabled = s.enable;
  if (what == kAll || what == kAlarmModes) m_AlarmModes = s.alarmModes;
  // Enables and alarm modes are taken before this loop because ChannelOn, AlarmModeOn and
  // ShowAlarmLamp read the copies. The argument channel counts from 1, with 0 for all: 3 clears
  // the entry at index 2.
  for (int ch = 0; ch < kChannels; ++ch) {
    const size_t i = size_t(ch);
    if (what == kAll || what == kEnables) {
      if (!ChannelOn(ch)) kiv::ShowRead(this, IDC_VALUE[i], kiv::ReadText());
      ShowAlarmLamp(ch);
    }
    if (what == kAll || what == kRanges) CopyRange(ch);
    // Must follow CopyRange: that writes the unit whatever the format is, and CopyFormat then
    // blanks it for a raw code.
    if (what == kAll || what == kFormats) CopyFormat(ch);
    // Only a clear the module accepted shows a state 0: a re-read of the settings reads no state.
    if (what == kAlarmsCleared && (channel == 0 || channel == ch + 1)) ClearAlarmShown(ch);
    if (what == kAll || what == kAlarmModes) ShowAlarmLamp(ch);
  }
  // Passed on even when the modes are not read, so the DO tab does not go on locking outputs by
  // old modes.
  if (what == kAll || what == kAlarmModes) emit alarmModesChanged(m_AlarmModes);
  // The full read gives the waveform its channels and scale too; without it the curves would stay
  // in raw codes until a setting is written.
  if (what == kAll || what == kEnables) UpdateWaveRange(true);
  // The channels' on/off state did not change, so just the scale is sent.
  if (what == kRanges || what == kFormats) UpdateWaveRange(false);
  // Done once: a later report during a run must not put the buttons back to stopped.
  if (m_bFirstSettings) {
    SetUiState(kStopped);
    m_bFirstSettings = false;
  }
}

void CQMR3142_AI::CopyRange(int ch) {
  using namespace qmr3142_ai;
  const Settings& s = m_pSet->CurrentSettings();
  const size_t i = size_t(ch);
  // The ranges are one value for all channels, read or not read together, so each call copies the
  // whole set and shows its own channel.
  m_Ranges = s.range;
  // A code the list has no name for, or none read, shows no name (not the one shown before).
  kiv::ShowRead(this, IDC_RANGE[i], m_Ranges.Map([i](const Codes& c) {
    const char* text = RangeText(kAIRanges, uint32_t(c[i]));
    return text ? kiv::ReadOf(QString::fromUtf8(text)) : kiv::ReadText();
  }));
  // Unit and custom limits are refreshed with the range, since ConvertValues and the waveform
  // scale use these copies.
  m_strUnits[i] = s.unit[i];
  m_fCustomMax[i] = s.customMax[i];
  m_fCustomMin[i] = s.customMin[i];
  kiv::setItemText(this, IDC_UNIT[i], m_strUnits[i]);
}

void CQMR3142_AI::CopyFormat(int ch) {
  using namespace qmr3142_ai;
  const Settings& s = m_pSet->CurrentSettings();
  const size_t i = size_t(ch);
  m_nFormats[i] = s.format[i];
  m_strUnits[i] = s.unit[i];
  m_fCustomMax[i] = s.customMax[i];
  m_fCustomMin[i] = s.customMin[i];
  // Just the field is blanked for a raw code; m_strUnits keeps the unit, which the CSV header
  // uses.
  kiv::setItemText(this, IDC_UNIT[i], m_nFormats[i] == kRawCode ? QString() : m_strUnits[i]);
}

// A channel with an alarm mode shows no alarm once its state is cleared.
void CQMR3142_AI::ClearAlarmShown(int ch) {
  const size_t i = size_t(ch);
  // Without an alarm mode the stored state is left as it is; a 0 here would claim a state for a
  // channel that has no alarm.
  if (!AlarmModeOn(ch)) return;
  m_AlarmStates[i] = kiv::ReadOf(int32_t(0));
  ShowAlarmLamp(ch);
}

void CQMR3142_AI::OnFormatChanged() {
  using namespace qmr3142_ai;
  for (int ch = 0; ch < kChannels; ++ch) {
    const size_t i = size_t(ch);
    CopyFormat(ch);
    kiv::setItemText(this, IDC_UNIT[i], m_strUnits[i]);
    // With limits 0 and 100 and the unit "Pa" this shows "0.000Pa ~ 100.000Pa". Other formats have
    // no custom range, so the field is emptied.
    kiv::setItemText(this, IDC_CUSTOM[i],
                     m_nFormats[i] == kCustom ? QString::asprintf("%0.3f%s ~ %0.3f%s", double(m_fCustomMin[i]),
                                                                  qUtf8Printable(m_strUnits[i]), double(m_fCustomMax[i]),
                                                                  qUtf8Printable(m_strUnits[i]))
                                              : QString());
  }
  UpdateWaveRange(false);
}

bool CQMR3142_AI::ChannelsShareRange() {
  using namespace qmr3142_ai;
  // Compares each enabled channel with the first enabled one and skips the rest: ranges {13, 11,
  // 13, 12} with channels 0 and 2 on are shared. Ranges not read all count as 0 and so match,
  // which lets custom and raw formats pass; the caller holds engineering back until the ranges are
  // read.
  int first = -1;
  for (int ch = 0; ch < kChannels; ++ch) {
    if (!ChannelOn(ch)) continue;
    if (first < 0) first = ch;
    else if (m_Ranges.ValueOr(Codes{})[size_t(ch)] != m_Ranges.ValueOr(Codes{})[size_t(first)]) return false;
  }
  // With no channel on there is no range to scale by. m_nFirstEnabled changes just on success, and
  // the caller uses it as the index right after.
  if (first < 0) return false;
  m_nFirstEnabled = first;
  return true;
}

void CQMR3142_AI::UpdateWaveRange(bool enableChannels) {
  using namespace qmr3142_ai;
  if (!m_pWaveForm) return;
  if (enableChannels)
    for (int ch = 0; ch < kChannels; ++ch) {
      // Enables that were not read are marked as unread on the waveform, not as switched off.
      if (m_Enabled) m_pWaveForm->EnableChannel(ch, ChannelOn(ch));
      else m_pWaveForm->ShowChannelUnread(ch, false);
    }
  // The formats of all four channels must match, disabled ones included, whereas the ranges are
  // compared among enabled channels alone.
  const bool sameFormat = std::ranges::all_of(m_nFormats, [&](int32_t f) { return f == m_nFormats[0]; });
  // Engineering curves need the range read: until then they stay in raw codes.
  if (sameFormat && (m_Ranges || m_nFormats[0] != kEngineering) && ChannelsShareRange()) {
    const size_t i = size_t(m_nFirstEnabled);
    // One scale serves all curves, so the first enabled channel's settings stand for the others.
    m_WaveRange = {m_nFormats[i], m_Ranges.ValueOr(Codes{})[i], int32_t(kDeviceType), m_fCustomMax[i], m_fCustomMin[i]};
  } else {
    // Mixed formats or ranges have no common axis, so the curves fall back to raw codes.
    m_WaveRange.nMode = kRawCode;
  }
  // The receiver gets the address of a member, so the pointer does not refer to a local that ends
  // with this call.
  kiv::sendMessage(m_pWaveForm, WM_WAVE_SET_RANGE, 0, reinterpret_cast<LPARAM>(&m_WaveRange));
}

// ---- acquisition ----

QString CQMR3142_AI::CsvHeader() const {
  using namespace qmr3142_ai;
  QString header = PadCsvField(QStringLiteral("Time"));
  for (int ch = 0; ch < kChannels; ++ch) {
    // Each enabled channel gets two columns, value and alarm state, in the order in which
    // OnSaveRow writes its fields.
    if (!ChannelOn(ch)) continue;
    header += PadCsvField(QStringLiteral("AI%1(%2)").arg(ch).arg(m_strUnits[size_t(ch)]));
    header += PadCsvField(QStringLiteral("AlarmSts%1").arg(ch));
  }
  return header;
}

void CQMR3142_AI::OnBnClickedStart() {
  m_nInterval = TakeInterval(IDC_INTERVAL, kIntervalRule, m_nInterval);
  m_pWaveForm->ClearData();
  m_bRunning = true;
  SetUiState(kRunning);
  // The recorded channels are fixed with the same test as the header on the next line, so rows
  // keep matching it when channels are switched during the run.
  m_Columns.Fix(kiv::later_series::mixed::kChannels, [this](int ch) { return ChannelOn(ch); });
  m_pRecorder->SetHeader(CsvHeader(), 1, CSaveFile::kSingle);
  // A run's readings carry its number: a cycle of a stopped run shows and records nothing.
  m_nCycles = 0;
  m_Acquirer.setInterval(m_nInterval);
  m_Acquirer.start({Handle(), m_nAddress, ++m_nRun, &m_Acquirer.clock(), m_pShared});
}

kiv::Acquisitions CQMR3142_AI::GetAcquisitions() {
  return {{.host = this, .edit = IDC_INTERVAL, .start = IDC_START, .stop = IDC_STOP, .rule = kIntervalRule}};
}

void CQMR3142_AI::OnBnClickedStop() {
  // Cleared before the worker is asked to stop, so that a reading still on its way is ignored by
  // OnReading.
  m_bRunning = false;
  m_pRecorder->SetHeader(QString(), 1, CSaveFile::kSingle);
  SetUiState(kStopped);
  // Not waited for here: the next start joins it.
  m_Acquirer.requestStop();
}

// Worker thread: the codes every cycle; the alarm states only when a display is due.
CQMR3142_AI::Reading CQMR3142_AI::Acquire(const Job& job, kiv::WorkerCycle& cycle) {
  using namespace qmr3142_ai;
  Reading r;
  r.run = job.run;
  std::array<uint16_t, kChannels> codes{};
  r.codes = kiv::FromCall(QMR8642K_ReadDeviceAD_WORD_Addr(job.handle, job.address, regs::kAICodes, codes.data(), 0, kAITabLast), codes);
  // No alarm read is tried after a failed code read; the reading goes back without codes, and
  // OnReading then shows the values as not read.
  if (!r.codes) {
    cycle.fail(QStringLiteral("数据读取失败"));
    return r;
  }
  Shared& shared = *job.shared;
  const kiv::Clock::time_point now = job.clock->now();
  // A hidden tab, or one shown within the throttle time, skips the extra device call. shownOnce
  // makes the first visible cycle due at once, when lastShown holds no time yet.
  if (shared.visible && (!shared.shownOnce || now - shared.lastShown > kAITabThrottle)) {
    Codes alarms{};
    r.alarms = kiv::FromCall(QMR8642K_GetAlarmSts_Addr(job.handle, job.address, regs::kAlarmState, alarms.data(), 0, kAITabLast), alarms);
    r.show = true;
    // Set even when the alarm read failed, so a failing read is tried again after the throttle
    // time and not in each cycle.
    shared.lastShown = now;
    shared.shownOnce = true;
  }
  return r;
}

void CQMR3142_AI::OnReading(const Reading& r) {
  using namespace qmr3142_ai;
  // Both tests are needed: the flag drops readings that arrive after Stop, and the number drops
  // those of run 3 that arrive once run 4 has started.
  if (r.run != m_nRun || !m_bRunning) return;
  if (!r.codes) {  // a failed read: the values are not read (not the last reading's)
    for (int ch = 0; ch < kChannels; ++ch) {
      m_Texts[size_t(ch)] = {};
      kiv::ShowRead(this, IDC_VALUE[size_t(ch)], m_Texts[size_t(ch)]);
    }
    // A failed cycle adds no sample to the waveform and no row to the recording.
    return;
  }
  ++m_nCycles;
  m_wCodes = r.codes.Value();
  // Comes before the waveform, the recorder and the display, which all use the texts or values it
  // fills.
  ConvertValues();
  m_pWaveForm->AddSamplesU16(m_fValues.data(), m_wCodes.data());
  // The alarm states of a display's read go into its row too. A failed read leaves them not read
  // (not the last ones): one row when they go.
  if (r.show) {
    if (!r.alarms && std::ranges::any_of(m_AlarmStates, [](const kiv::ReadValue<int32_t>& a) { return a.IsRead(); }))
      Log(QStringLiteral("读取AI报警状态失败"));
    // Overwritten after the test above, which needs the previous states to tell a new failure from
    // a continuing one.
    for (size_t i = 0; i < m_AlarmStates.size(); ++i) m_AlarmStates[i] = r.alarms.Map([i](const Codes& c) { return c[i]; });
  }
  if (m_pRecorder->IsRecording()) OnSaveRow(r.show);
  if (r.show) OnShowData();
}

void CQMR3142_AI::ConvertValues() {
  using namespace qmr3142_ai;
  for (int ch = 0; ch < kChannels; ++ch) {
    const size_t i = size_t(ch);
    // Raw and custom formats go on without a range. An engineering channel gets an unread text,
    // and 0 as its number for the waveform.
    if (m_nFormats[i] == kEngineering && !m_Ranges) {  // nothing converts by a range never read
      m_Texts[i] = {};
      m_fValues[i] = 0;
      continue;
    }
    // For a raw code AIValueText leaves m_fValues as it was; the waveform is given the codes
    // beside it.
    const SAIDisplay d{m_nFormats[i], uint32_t(m_Ranges.ValueOr(Codes{})[i]), m_fCustomMax[i], m_fCustomMin[i]};
    m_Texts[i] = kiv::ReadOf(AIValueText(d, m_wCodes[i], m_fValues[i]));
  }
}

void CQMR3142_AI::OnShowData() {
  using namespace qmr3142_ai;
  // Runs when a reading is due for display and also from showEvent, so it draws from the members
  // and not from a reading.
  ++m_nDisplays;
  for (int ch = 0; ch < kChannels; ++ch) {
    // Switched-off channels are converted too, but their value is shown as not read.
    kiv::ShowRead(this, IDC_VALUE[size_t(ch)], ChannelOn(ch) ? m_Texts[size_t(ch)] : kiv::ReadText());
    ShowAlarmLamp(ch);
  }
  Codes colors{};  // a state not read has no alarm color
  for (size_t i = 0; i < colors.size(); ++i) colors[i] = m_AlarmStates[i].ValueOr(0);
  m_pWaveForm->ApplyAlarmColors(colors.data());
  m_pWaveForm->RedrawSeries();
}

void CQMR3142_AI::ShowAlarmLamp(int ch) {
  const size_t i = size_t(ch);
  auto* lamp = kiv::itemAs<kiv::StatePicture>(this, IDC_LAMP[i]);
  // The lamp has three looks: disabled and blank without an alarm mode, enabled but blank when the
  // channel is off, and the state when both are on. A nonzero state counts as an alarm.
  const bool drawn = AlarmModeOn(ch) && ChannelOn(ch);
  kiv::ShowRead(lamp, drawn ? m_AlarmStates[i].Map([](int32_t state) { return state != 0; }) : kiv::ReadValue<bool>());
  lamp->setEnabled(AlarmModeOn(ch));
}

void CQMR3142_AI::OnSaveRow(bool alarmsRead) {
  using namespace qmr3142_ai;
  // The header's channels whatever was switched since; a value not read is an empty field, and so
  // are the alarm states of a row whose cycle did not read them (not the last display's).
  CRecordRow row(QDateTime::currentDateTime());
  // If channels 0 and 2 were on at Start and 2 is then switched off, the row still has four fields
  // after the time, the last two empty. A channel switched on since Start has no column and is
  // left out.
  for (int ch : m_Columns.Channels()) {
    if (!ChannelOn(ch)) {  // switched off since Start
      row.Unread().Unread();
      continue;
    }
    row.Field(m_Texts[size_t(ch)]);
    row.Field(alarmsRead ? m_AlarmStates[size_t(ch)] : kiv::ReadValue<int32_t>(), [](int32_t state) { return QString::number(state); });
  }
  const QString line = row.Line();
  if (!line.isEmpty()) m_pRecorder->WriteLine(line, 1, CSaveFile::kSingle);
}

void CQMR3142_AI::OnBnClickedClearAlarm() {
  using namespace qmr3142_ai;
  const Codes zeros{};
  // Writes 0 to the alarm state of all four channels in one call. On failure the lamps keep what
  // they showed, since the module's states may be unchanged.
  if (!QMR8642K_SetAlarmSts_Addr(Handle(), m_nAddress, regs::kAlarmState, zeros.data(), 0, kAITabLast)) {
    Log(QStringLiteral("清AI报警状态失败"));
    return;
  }
  Log(QStringLiteral("清AI报警状态成功"));
  for (int ch = 0; ch < kChannels; ++ch) ClearAlarmShown(ch);
}

void CQMR3142_AI::OnBnClickedConfig() {
  if (!m_pSet->isVisible()) m_pSet->show();
  // Raised also when it was already open, as it may lie behind other windows.
  m_pSet->raise();
}

// ---- visibility and closing ----

void CQMR3142_AI::showEvent(QShowEvent* event) {
  CBaseDlgClass::showEvent(event);
  // From here on the worker reads alarm states again when a display is due.
  m_pShared->visible = true;
  // Shows the latest converted values at once instead of waiting for the next due cycle.
  if (m_bRunning) OnShowData();
}

void CQMR3142_AI::hideEvent(QHideEvent* event) {
  CBaseDlgClass::hideEvent(event);
  // Hiding does not stop the run: codes are still read, drawn into the waveform and recorded.
  // Alarm states are not read meanwhile, so their fields in recorded rows stay empty.
  m_pShared->visible = false;
}

bool CQMR3142_AI::DestroyWindow() {
  // Cleared first, so that a reading arriving during the teardown reaches neither the recorder nor
  // the controls.
  m_bRunning = false;
  if (m_pRecorder && m_pRecorder->IsRecording()) m_pRecorder->StopRecording();
  // The settings window is a window of its own, so it is closed explicitly here before the tab.
  if (m_pSet) m_pSet->DestroyWindow();
  return CBaseDlgClass::DestroyWindow();
}
