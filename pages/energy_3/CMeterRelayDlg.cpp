/*
 * Shows and toggles three groups of coils, one coil per phase in each: outputs, safe values and
 * power-on values. A one-shot worker reads everything once through ReadPass and TakePass; a second
 * one reads just the outputs through ReadOutputs and TakeOutputs, for a timer tick or for new
 * alarm modes. Both deliver into the same coil members that a click changes through Switch. The
 * modes from OnStatusWords decide whether an output is painted grey and whether a click on it
 * counts. With safeComm in the row there are also a communication time and mode, and a register is
 * written 0 when the window is left.
 */
#include "pages/energy_3/CMeterRelayDlg.h"

#include "core/StatePictures.h"
#include "devicelib/QMR8642K_32.h"
#include "pages/base/ReadForm.h"
#include "pages/energy_3/MeterSafeComm.h"
#include "platform/Controls.h"
#include "platform/CrtNumbers.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/Form.h"
#include "platform/StatePicture.h"
#include "pages/base/WindowFailure.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

using namespace kiv::energy_3;

namespace {
namespace relay_dlg {

// Turns a plain Esc that reaches the dialog into OnClose. The dialog is its QObject parent, so the
// filter is deleted along with it and needs no owner of its own.
class EscCloses : public QObject {
 public:
  explicit EscCloses(CMeterRelayDlg* dlg) : QObject(dlg), m_dlg(dlg) {}
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o != m_dlg || e->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(e);
    // Esc with a modifier is let through, like every other key and event.
    if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier) return false;
    m_dlg->OnClose();
    // The key is consumed, so the window's own key handling does not act on the same Esc.
    return true;
  }

 private:
  CMeterRelayDlg* m_dlg;
};

}  // namespace relay_dlg
}  // namespace

// The row is kept by reference and must outlive the dialog; it is consulted as late as
// DestroyWindow.
CMeterRelayDlg::CMeterRelayDlg(const SRelayDlgRow& row, int nComPort, int nAddress) : m_row(row) {
  m_nComPort = nComPort;
  m_nAddress = nAddress;
}

CMeterRelayDlg::~CMeterRelayDlg() = default;

void CMeterRelayDlg::CreateForPage(CBaseDlgClass* page) {
  SetContext(page->Context());
  m_strModel = page->m_strModel;  // the rows of its workers name the module
  Create(m_row.templateId, page);
}

void CMeterRelayDlg::CreateControls(unsigned) {
  setWindowFlags(Qt::Dialog);
  setWindowTitle(QStringLiteral("DO设置"));
  kiv::setWindowKeys(this, {kiv::WindowKey::Nothing, kiv::WindowKey::Cancel});
  // Esc closes as the close box does, with its leaving write: seen before the window's keys hide it
  // (the filter installed last runs first).
  installEventFilter(new relay_dlg::EscCloses(this));
  auto* grid = new QGridLayout(this);
  const char* phases[] = {"A相", "B相", "C相"};
  for (int i = 0; i < 3; ++i) grid->addWidget(new QLabel(QString::fromUtf8(phases[i]), this), 0, i + 1, Qt::AlignCenter);
  // One grid row: three control ids, one per phase, and the handler that gets the phase index 0 to
  // 2.
  struct Row {
    const char* caption;
    const int* ids;
    void (CMeterRelayDlg::*click)(int);
  };
  const Row rows[] = {{"DO输出", kOutput, &CMeterRelayDlg::OnBnClickedOutput},
                      {"DO安全值", kSafe, &CMeterRelayDlg::OnBnClickedSafeValue},
                      {"DO上电值", kPowerOn, &CMeterRelayDlg::OnBnClickedPowerOnValue}};
  int r = 1;
  for (const Row& row : rows) {
    grid->addWidget(new QLabel(QString::fromUtf8(row.caption), this), r, 0);
    for (int i = 0; i < 3; ++i) {
      grid->addWidget(kiv::makeControl<kiv::StatePicture>(row.ids[i], this), r, i + 1, Qt::AlignCenter);
      // The handler pointer and the index are captured by value: rows is local to this function
      // and gone by the time of a click.
      kiv::onClicked(this, row.ids[i], [this, click = row.click, i] { (this->*click)(i); });
    }
    ++r;
  }
  auto* readBack = new QHBoxLayout;
  readBack->addWidget(kiv::makeControl<kiv::form::Toggle>(kReadBack, QStringLiteral("定时回读"), QStringLiteral("停止回读"), this));
  readBack->addWidget(kiv::form::edit(kInterval, this, 40));
  readBack->addWidget(new QLabel(QStringLiteral("ms"), this));
  readBack->addStretch(1);
  grid->addLayout(readBack, r++, 0, 1, 4);
  kiv::onClicked(this, kReadBack, [this] { OnBnClickedReadBack(); });
  // Without safeComm the time and mode controls do not exist, so TakePass shows these settings
  // only under the same flag.
  if (!m_row.safeComm) return;
  auto* safe = new QHBoxLayout;
  safe->addWidget(new QLabel(QStringLiteral("安全通信时间"), this));
  safe->addWidget(kiv::form::edit(kSafeTime, this, 36));
  safe->addWidget(new QLabel(QStringLiteral("*0.1s"), this));
  safe->addWidget(kiv::form::button(kSetSafeTime, QStringLiteral("设置"), this));
  grid->addLayout(safe, r++, 0, 1, 4);
  auto* mode = new QHBoxLayout;
  mode->addWidget(new QLabel(QStringLiteral("安全通信模式"), this));
  auto* combo = kiv::makeControl<QComboBox>(kSafeMode, this);
  for (const char* text : {"超时后复位", "超时后输出安全状态"}) kiv::addComboItem(combo, QString::fromUtf8(text));
  mode->addWidget(combo);
  mode->addStretch(1);
  grid->addLayout(mode, r, 0, 1, 4);
  kiv::onClicked(this, kSetSafeTime, [this] { OnBnClickedSetSafeTime(); });
  connect(combo, &QComboBox::activated, this, [this] { OnCbnSelchangeSafeMode(); });
}

bool CMeterRelayDlg::OnInitDialog() {
  if (!FindPort()) {
    kiv::appMessageBox(this, QStringLiteral("未找到设备信息，操作无效。"));
    return false;
  }
  const kiv::StatePictures& p = Pictures();
  // An output its phase's alarm drives shows the grey output picture; a state not read the unknown one.
  for (const int* ids : {kOutput, kSafe, kPowerOn})
    for (int i = 0; i < 3; ++i)
      kiv::itemAs<kiv::StatePicture>(this, ids[i])->setPictures(p.m_hbmDOOn, p.m_hbmDOOff, p.m_hbmDOUnknown, p.m_hbmDONone);
  // Only a proposal in the edit: the text is taken when the read-back is switched on. Until then
  // m_nReadBackMs holds the fallback of 500.
  kiv::setItemText(this, kInterval, QStringLiteral("1000"));
  const Snapshot s{.handle = Handle(), .address = m_nAddress, .safeComm = m_row.safeComm};
  // Not started here: it reads when RequestOutputs asks it to. The pass worker below is started at
  // once and runs a single time.
  m_ReadBack = std::make_unique<kiv::PageWorker<Snapshot, Outputs>>(this, kiv::WorkerMode::Armed, &CMeterRelayDlg::ReadOutputs);
  m_ReadBack->onRow([this](const Outputs& o) { TakeOutputs(o); });
  m_pReader = std::make_unique<kiv::PageWorker<Snapshot, Pass>>(this, kiv::WorkerMode::Once, &CMeterRelayDlg::ReadPass);
  m_pReader->onRow([this](const Pass& pass) { TakePass(pass); });
  m_pReader->start(s);
  return true;
}

bool CMeterRelayDlg::DestroyWindow() {
  // Stopped first, so no tick asks for another read while the window is being destroyed.
  KillTimer(kReadBackTimer);
  // A window hidden by OnClose has already sent its 0, so only one still visible sends it here. A
  // failure is just logged, as the window is about to go.
  if (m_row.safeComm && m_pPort && isVisible()) {  // going with the page: the module is told, as on a close
    const uint16_t zero = 0;
    if (!QMR8642K_WriteMultiRegsUInt16(Handle(), m_nAddress, regmap::kRelayShown, 1, &zero))
      SendOperationLog(QStringLiteral("DO界面退出失败!"));
  }
  return CBaseDlgClass::DestroyWindow();
}

void CMeterRelayDlg::closeEvent(QCloseEvent* event) {
  // Ignoring the event keeps the dialog alive for the next show; OnClose does the write and the
  // hiding.
  event->ignore();
  OnClose();
}

// ---- reads ----

// Worker thread: per channel output, power-on and safe value; then the safe-communication settings.
CMeterRelayDlg::Pass CMeterRelayDlg::ReadPass(const Snapshot& s, kiv::WorkerCycle& cycle) {
  Pass pass;
  for (int i = 0; i < 3; ++i) {
    // The order output, power-on, safe is shared with the texts and target members in TakePass,
    // which uses the same index k; change all three together.
    const uint16_t firstCoils[3] = {regmap::kOutputCoil, regmap::kPowerOnCoil, regmap::kSafeCoil};
    for (int k = 0; k < 3; ++k) {
      uint8_t state = 0;
      // One call per coil, so a failure leaves a single state unread. ReadOutputs fetches the
      // three outputs in one call and loses them together.
      const bool read = QMR8642K_ReadCoils(s.handle, s.address, firstCoils[k] + i, 1, &state) != 0;
      pass.coils[size_t(k)][size_t(i)] = kiv::FromCall(read, uint8_t(state ? 1 : 0));
      if (cycle.stopping()) return pass;
    }
  }
  if (!s.safeComm) return pass;
  uint16_t word = 0;
  const bool modeRead = QMR8642K_ReadMultiRegsUInt16(s.handle, s.address, regmap::kSafeMode, 1, &word) != 0;
  pass.safeMode = kiv::FromCall(modeRead, int(word));
  if (cycle.stopping()) return pass;
  // word still holds the mode if this call fails; FromCall gets the result of the call along with
  // it, so the old content is not taken for a time.
  const bool timeRead = QMR8642K_ReadMultiRegsUInt16(s.handle, s.address, regmap::kSafeTime, 1, &word) != 0;
  pass.safeTime = kiv::FromCall(timeRead, int(word));
  return pass;
}

CMeterRelayDlg::Outputs CMeterRelayDlg::ReadOutputs(const Snapshot& s, kiv::WorkerCycle& cycle) {
  Outputs o;
  // Carried through the worker, so that TakeOutputs knows what the read was for.
  o.modesChanged = s.modesChanged;
  std::array<uint8_t, 3> states{};
  const bool read = QMR8642K_ReadCoils(s.handle, s.address, regmap::kOutputCoil, 3, states.data()) != 0;
  o.states = kiv::FromCall(read, states);
  // Only a tick's failure is reported here. For new alarm modes TakeOutputs reports it, so each
  // failure is told once.
  if (!read && !s.modesChanged) cycle.fail(QStringLiteral("获取DO状态失败"));
  return o;
}

namespace {
const char* const kOutputReadFailed = "获取DO输出状态失败！";
}  // namespace

// phase: the one whose relay the failed read was about (none: the whole dialog's).
void CMeterRelayDlg::ReportFailure(const QString& text, int phase) {
  const QString subject = phase < 0 ? QString() : PhaseName(phase);
  if (isVisible()) kiv::WindowFailureBox(this, text, subject);
  else kiv::LogWindowFailure(this, text, subject);
}

// A row for every read that failed, in the pass's order (channel by channel); the rest is shown,
// an unread state with the unknown picture.
void CMeterRelayDlg::TakePass(const Pass& pass) {
  const char* failed[3] = {kOutputReadFailed, "获取DO上电值失败！", "获取DO安全值失败！"};
  Coils* into[3] = {&m_Outputs, &m_PowerOn, &m_Safe};
  // Coil states are replaced outright: a failed read makes the state unread, and the next click
  // that reaches Switch reads the coil again.
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) {
      (*into[k])[size_t(i)] = pass.coils[size_t(k)][size_t(i)];
      if (!pass.coils[size_t(k)][size_t(i)]) ReportFailure(QString::fromUtf8(failed[k]), i);
    }
  if (m_row.safeComm) {
    m_SafeMode = m_SafeMode.Refreshed(pass.safeMode);
    if (!pass.safeMode) ReportFailure(QStringLiteral("获取安全通信模式失败！"));
    m_SafeTime = m_SafeTime.Refreshed(pass.safeTime);
    if (!pass.safeTime) ReportFailure(QStringLiteral("获取安全通信时间失败！"));
    kiv::energy_3::ShowSafeComm(this, kSafeTime, m_SafeTime, kSafeMode, m_SafeMode);
  }
  // Alarm modes may have arrived before this pass; they are in m_Modes and take effect here.
  ShowOutputs();
  ShowStates(kSafe, m_Safe);
  ShowStates(kPowerOn, m_PowerOn);
  m_bShown = true;
}

void CMeterRelayDlg::ShowStates(const int* ids, const Coils& states) {
  for (int i = 0; i < 3; ++i)
    kiv::ShowRead(kiv::itemAs<kiv::StatePicture>(this, ids[i]), states[size_t(i)].Map([](uint8_t s) { return s != 0; }));
}

// An output its phase's alarm drives shows grey.
void CMeterRelayDlg::ShowOutputs() {
  // The states are painted first and grey goes over them; the other way round the grey would be
  // lost. m_Outputs keeps the real state underneath, so it can be shown once the alarm no longer
  // drives the output.
  ShowStates(kOutput, m_Outputs);
  for (int i = 0; i < 3; ++i)
    if (ModeIs(m_Modes[size_t(i)], 1) || ModeIs(m_Modes[size_t(i)], 2))
      kiv::itemAs<kiv::StatePicture>(this, kOutput[i])->setState(kiv::PictureState::Neutral);
}

// ---- switches ----

// The opposite of the coil's state: a state not read yet is read first (no write of a guess).
void CMeterRelayDlg::Switch(int channel, const SCoilRow& row) {
  // A reference into m_Outputs, m_Safe or m_PowerOn through the row, so the assignments below
  // update the dialog's member itself.
  kiv::ReadValue<uint8_t>& held = row.states[size_t(channel)];
  auto* picture = kiv::itemAs<kiv::StatePicture>(this, row.ids[channel]);
  if (!held) {
    uint8_t state = 0;
    if (!QMR8642K_ReadCoils(Handle(), m_nAddress, uint16_t(row.firstCoil + channel), 1, &state)) {
      kiv::WindowFailureBox(this, QString::fromUtf8(row.readFailed), PhaseName(channel));
      return;
    }
    held = kiv::ReadOf(uint8_t(state ? 1 : 0));
  }
  // Example: an unread coil is read as 1, next is 0, and held becomes 0 only if the module accepts
  // the write. After a refusal held stays 1.
  const uint8_t next = held.Value() ? 0 : 1;
  if (QMR8642K_ForceMultiCoils(Handle(), m_nAddress, uint16_t(row.firstCoil + channel), 1, &next))
    held = kiv::ReadOf(next);
  else
    kiv::WindowFailureBox(this, QStringLiteral("设置开关量DO失败"), PhaseName(channel));
  // Painted without regard to grey, which is right for an output only because OnBnClickedOutput
  // lets through mode 0 alone.
  kiv::ShowRead(picture, held.Map([](uint8_t s) { return s != 0; }));  // refused: the state the module holds
}

void CMeterRelayDlg::OnBnClickedOutput(int channel) {
  if (!ModeIs(m_Modes[size_t(channel)], 0)) return;  // the limit alarm drives it (or its mode is not read yet)
  Switch(channel, {regmap::kOutputCoil, m_Outputs, kOutput, kOutputReadFailed});
}

void CMeterRelayDlg::OnBnClickedSafeValue(int channel) {
  // No look at the alarm mode, here or for the power-on value: that check belongs to the output
  // coils.
  Switch(channel, {regmap::kSafeCoil, m_Safe, kSafe, "获取DO安全值失败！"});
}

void CMeterRelayDlg::OnBnClickedPowerOnValue(int channel) {
  Switch(channel, {regmap::kPowerOnCoil, m_PowerOn, kPowerOn, "获取DO上电值失败！"});
}

void CMeterRelayDlg::OnStatusWords(const AlarmModes& modes) {
  // Stored before the read is requested, so clicks obey the new modes at once; the pictures follow
  // when the read arrives, even a failed one.
  m_Modes = modes;
  RequestOutputs(true);
}

void CMeterRelayDlg::RequestOutputs(bool modesChanged) {
  // There is no worker before OnInitDialog or after it failed. New modes are not lost then, as
  // they are already in m_Modes.
  if (!m_ReadBack) return;
  const Snapshot s{.handle = Handle(), .address = m_nAddress, .safeComm = m_row.safeComm, .modesChanged = modesChanged};
  // A refused tick is simply dropped, since the next one comes anyway. A refused mode change is
  // remembered, however many of them come, and leads to one more read.
  if (!m_ReadBack->request(s) && modesChanged) m_bModesPending = true;  // asked again when the read arrives
}

// Outputs read on a tick (a failure is logged by the worker; the next tick tries again) or for new
// alarm modes (a failure is a box); a failed read shows the states not read, not the last ones.
void CMeterRelayDlg::TakeOutputs(const Outputs& o) {
  // Counts every read that arrived, failed ones included.
  ++m_nReadBacks;
  for (size_t i = 0; i < m_Outputs.size(); ++i) m_Outputs[i] = o.states.Map([i](const auto& s) { return s[i]; });
  ShowOutputs();
  if (!o.states && o.modesChanged) ReportFailure(QString::fromUtf8(kOutputReadFailed));
  if (m_bModesPending) {
    // Cleared before asking again, because RequestOutputs may set it once more; clearing it
    // afterwards would drop that request.
    m_bModesPending = false;
    RequestOutputs(true);
  }
}

// ---- read-back ----

void CMeterRelayDlg::OnBnClickedReadBack() {
  kiv::form::Toggle* toggle = kiv::form::toggleItem(this, kReadBack);
  if (toggle->isOn()) {
    // Switching off stops further ticks; a read already on its way still arrives and is shown.
    toggle->setOn(false);
    kiv::enableItem(this, kInterval, true);
    KillTimer(kReadBackTimer);
    return;
  }
  // A text that is no number: the integer box, and the interval in force stays and is shown.
  int interval = m_nReadBackMs;
  if (!ExchangeInt(kInterval, interval)) kiv::setItemText(this, kInterval, QString::number(interval));
  // 20 is still accepted. An entry of 5, or a negative one, brings the box, and 500 is both shown
  // and used.
  if (interval < kMinIntervalMs) {
    kiv::appMessageBox(this, QStringLiteral("DO回读时间间隔不建议小于20ms，此处强制将时间间隔设置为默认值500ms。"));
    kiv::setItemText(this, kInterval, QString::number(kFallbackIntervalMs));
    interval = kFallbackIntervalMs;
  }
  // Remembered as the value to fall back on when a later entry is no number.
  m_nReadBackMs = interval;
  toggle->setOn(true);
  kiv::enableItem(this, kInterval, false);
  // The interval is at least 20 here, so the cast cannot turn a negative number into a huge one.
  SetTimer(kReadBackTimer, unsigned(interval));
}

void CMeterRelayDlg::OnTimer(unsigned id) {
  // Passing false makes a failure a log entry; with true, a module that stopped answering would
  // bring up a box at every tick.
  if (id == kReadBackTimer) RequestOutputs(false);
}

// ---- safe communication ----

void CMeterRelayDlg::OnBnClickedSetSafeTime() {
  kiv::energy_3::SetSafeTime(this, Handle(), m_nAddress, kSafeTime, m_SafeTime);
}

void CMeterRelayDlg::OnCbnSelchangeSafeMode() {
  kiv::energy_3::SetSafeMode(this, Handle(), m_nAddress, kSafeMode, m_SafeMode);
}

void CMeterRelayDlg::OnClose() {
  // The write comes before the hiding, and its failure is reported but does not keep the window
  // open. The read-back timer is left alone: it runs on behind the hidden window until it is
  // switched off or the window is destroyed.
  if (m_row.safeComm && m_pPort) {
    const uint16_t zero = 0;
    if (!QMR8642K_WriteMultiRegsUInt16(Handle(), m_nAddress, regmap::kRelayShown, 1, &zero))
      kiv::WindowFailureBox(this, QStringLiteral("DO界面退出失败!"));
  }
  hide();
}
