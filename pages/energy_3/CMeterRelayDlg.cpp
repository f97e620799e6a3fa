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
#include "pages/base/ReadForm.h"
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

class EscCloses : public QObject {
 public:
  explicit EscCloses(CMeterRelayDlg* dlg) : QObject(dlg), m_dlg(dlg) {}
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o != m_dlg || e->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(e);
    if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier) return false;
    m_dlg->OnClose();
    return true;
  }

 private:
  CMeterRelayDlg* m_dlg;
};

}  // namespace relay_dlg
}  // namespace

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
  kiv::setItemText(this, kInterval, QStringLiteral("1000"));
  const Snapshot s{.handle = Handle(), .address = m_nAddress, .safeComm = m_row.safeComm};
  m_ReadBack = std::make_unique<kiv::PageWorker<Snapshot, Outputs>>(this, kiv::WorkerMode::Armed, &CMeterRelayDlg::ReadOutputs);
  m_ReadBack->onRow([this](const Outputs& o) { TakeOutputs(o); });
  m_pReader = std::make_unique<kiv::PageWorker<Snapshot, Pass>>(this, kiv::WorkerMode::Once, &CMeterRelayDlg::ReadPass);
  m_pReader->onRow([this](const Pass& pass) { TakePass(pass); });
  m_pReader->start(s);
  return true;
}

bool CMeterRelayDlg::DestroyWindow() {
  KillTimer(kReadBackTimer);
  if (m_row.safeComm && m_pPort && isVisible()) {  // going with the page: the module is told, as on a close
    const uint16_t zero = 0;
    if (!QMR8642K_WriteMultiRegsUInt16(Handle(), m_nAddress, regmap::kRelayShown, 1, &zero))
      SendOperationLog(QStringLiteral("DO界面退出失败!"));
  }
  return CBaseDlgClass::DestroyWindow();
}

void CMeterRelayDlg::closeEvent(QCloseEvent* event) {
  event->ignore();
  OnClose();
}

// ---- reads ----

// Worker thread: per channel output, power-on and safe value; then the safe-communication settings.
CMeterRelayDlg::Pass CMeterRelayDlg::ReadPass(const Snapshot& s, kiv::WorkerCycle& cycle) {
  Pass pass;
  for (int i = 0; i < 3; ++i) {
    const std::pair<uint16_t, uint8_t*> coils[3] = {{regmap::kOutputCoil, &pass.outputs[size_t(i)]},
                                                    {regmap::kPowerOnCoil, &pass.powerOn[size_t(i)]},
                                                    {regmap::kSafeCoil, &pass.safe[size_t(i)]}};
    for (int k = 0; k < 3; ++k) {
      pass.read[size_t(k)][size_t(i)] = QMR8642K_ReadCoils(s.handle, s.address, coils[k].first + i, 1, coils[k].second) != 0;
      if (cycle.stopping()) return pass;
    }
  }
  if (!s.safeComm) return pass;
  pass.safeModeRead = QMR8642K_ReadMultiRegsUInt16(s.handle, s.address, regmap::kSafeMode, 1, &pass.safeMode) != 0;
  if (cycle.stopping()) return pass;
  pass.safeTimeRead = QMR8642K_ReadMultiRegsUInt16(s.handle, s.address, regmap::kSafeTime, 1, &pass.safeTime) != 0;
  return pass;
}

CMeterRelayDlg::Outputs CMeterRelayDlg::ReadOutputs(const Snapshot& s, kiv::WorkerCycle& cycle) {
  Outputs o;
  o.modesChanged = s.modesChanged;
  o.ok = QMR8642K_ReadCoils(s.handle, s.address, regmap::kOutputCoil, 3, o.states.data()) != 0;
  if (!o.ok && !s.modesChanged) cycle.fail(QStringLiteral("获取DO状态失败"));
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
  std::array<uint8_t, 3>* into[3] = {&m_outputs, &m_powerOn, &m_safe};
  std::array<bool, 3>* read[3] = {&m_bOutputsRead, &m_bPowerOnRead, &m_bSafeRead};
  const std::array<uint8_t, 3>* from[3] = {&pass.outputs, &pass.powerOn, &pass.safe};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) {
      const bool ok = pass.read[size_t(k)][size_t(i)];
      (*read[k])[size_t(i)] = ok;
      if (ok) (*into[k])[size_t(i)] = (*from[k])[size_t(i)] ? 1 : 0;
      else ReportFailure(QString::fromUtf8(failed[k]), i);
    }
  if (m_row.safeComm) {
    m_SafeMode = m_SafeMode.Refreshed(kiv::FromCall(pass.safeModeRead, int(pass.safeMode)));
    if (!pass.safeModeRead) ReportFailure(QStringLiteral("获取安全通信模式失败！"));
    m_SafeTime = m_SafeTime.Refreshed(kiv::FromCall(pass.safeTimeRead, int(pass.safeTime)));
    if (!pass.safeTimeRead) ReportFailure(QStringLiteral("获取安全通信时间失败！"));
    kiv::energy_3::ShowSafeComm(this, kSafeTime, m_SafeTime, kSafeMode, m_SafeMode);
  }
  ShowOutputs();
  ShowStates(kSafe, m_safe, m_bSafeRead);
  ShowStates(kPowerOn, m_powerOn, m_bPowerOnRead);
  m_bShown = true;
}

void CMeterRelayDlg::ShowStates(const int* ids, const std::array<uint8_t, 3>& states, const std::array<bool, 3>& read) {
  for (int i = 0; i < 3; ++i) {
    kiv::ShowRead(kiv::itemAs<kiv::StatePicture>(this, ids[i]),
                  read[size_t(i)] ? kiv::ReadOf(states[size_t(i)] != 0) : kiv::ReadValue<bool>());
  }
}

// An output its phase's alarm drives shows grey.
void CMeterRelayDlg::ShowOutputs() {
  ShowStates(kOutput, m_outputs, m_bOutputsRead);
  for (int i = 0; i < 3; ++i)
    if (m_wModes[size_t(i)] == 1 || m_wModes[size_t(i)] == 2)
      kiv::itemAs<kiv::StatePicture>(this, kOutput[i])->setState(kiv::PictureState::Neutral);
}

// ---- switches ----

// The opposite of the coil's state: a state not read yet is read first (no write of a guess).
void CMeterRelayDlg::Switch(int channel, const SCoilRow& row) {
  const size_t c = size_t(channel);
  if (!row.read[c]) {
    uint8_t state = 0;
    if (!QMR8642K_ReadCoils(Handle(), m_nAddress, uint16_t(row.firstCoil + channel), 1, &state)) {
      kiv::WindowFailureBox(this, QString::fromUtf8(row.readFailed), PhaseName(channel));
      return;
    }
    row.states[c] = state ? 1 : 0;
    row.read[c] = true;
  }
  const uint8_t next = row.states[c] ? 0 : 1;
  if (!QMR8642K_ForceMultiCoils(Handle(), m_nAddress, uint16_t(row.firstCoil + channel), 1, &next)) {
    kiv::WindowFailureBox(this, QStringLiteral("设置开关量DO失败"), PhaseName(channel));
    kiv::itemAs<kiv::StatePicture>(this, row.ids[channel])->setOn(row.states[c] != 0);
    return;
  }
  row.states[c] = next;
  kiv::itemAs<kiv::StatePicture>(this, row.ids[channel])->setOn(next != 0);
}

void CMeterRelayDlg::OnBnClickedOutput(int channel) {
  if (m_wModes[size_t(channel)] != 0) return;  // the limit alarm drives it (or its mode is not read yet)
  Switch(channel, {regmap::kOutputCoil, m_outputs, m_bOutputsRead, kOutput, kOutputReadFailed});
}

void CMeterRelayDlg::OnBnClickedSafeValue(int channel) {
  Switch(channel, {regmap::kSafeCoil, m_safe, m_bSafeRead, kSafe, "获取DO安全值失败！"});
}

void CMeterRelayDlg::OnBnClickedPowerOnValue(int channel) {
  Switch(channel, {regmap::kPowerOnCoil, m_powerOn, m_bPowerOnRead, kPowerOn, "获取DO上电值失败！"});
}

void CMeterRelayDlg::OnStatusWords(const AlarmModes& modes) {
  m_wModes = modes;
  RequestOutputs(true);
}

void CMeterRelayDlg::RequestOutputs(bool modesChanged) {
  if (!m_ReadBack) return;
  const Snapshot s{.handle = Handle(), .address = m_nAddress, .safeComm = m_row.safeComm, .modesChanged = modesChanged};
  if (!m_ReadBack->request(s) && modesChanged) m_bModesPending = true;  // asked again when the read arrives
}

// Outputs read on a tick (a failure is logged by the worker; the next tick tries again) or for new
// alarm modes (a failure is a box); a failed read shows the states not read, not the last ones.
void CMeterRelayDlg::TakeOutputs(const Outputs& o) {
  ++m_nReadBacks;
  if (o.ok) m_outputs = o.states;
  m_bOutputsRead.fill(o.ok);
  ShowOutputs();
  if (!o.ok && o.modesChanged) ReportFailure(QString::fromUtf8(kOutputReadFailed));
  if (m_bModesPending) {
    m_bModesPending = false;
    RequestOutputs(true);
  }
}

// ---- read-back ----

void CMeterRelayDlg::OnBnClickedReadBack() {
  kiv::form::Toggle* toggle = kiv::form::toggleItem(this, kReadBack);
  if (toggle->isOn()) {
    toggle->setOn(false);
    kiv::enableItem(this, kInterval, true);
    KillTimer(kReadBackTimer);
    return;
  }
  // A text that is no number: the integer box, and the interval in force stays and is shown.
  int interval = m_nReadBackMs;
  if (!ExchangeInt(kInterval, interval)) kiv::setItemText(this, kInterval, QString::number(interval));
  if (interval < kMinIntervalMs) {
    kiv::appMessageBox(this, QStringLiteral("DO回读时间间隔不建议小于20ms，此处强制将时间间隔设置为默认值500ms。"));
    kiv::setItemText(this, kInterval, QString::number(kFallbackIntervalMs));
    interval = kFallbackIntervalMs;
  }
  m_nReadBackMs = interval;
  toggle->setOn(true);
  kiv::enableItem(this, kInterval, false);
  SetTimer(kReadBackTimer, unsigned(interval));
}

void CMeterRelayDlg::OnTimer(unsigned id) {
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
  if (m_row.safeComm && m_pPort) {
    const uint16_t zero = 0;
    if (!QMR8642K_WriteMultiRegsUInt16(Handle(), m_nAddress, regmap::kRelayShown, 1, &zero))
      kiv::WindowFailureBox(this, QStringLiteral("DO界面退出失败!"));
  }
  hide();
}
