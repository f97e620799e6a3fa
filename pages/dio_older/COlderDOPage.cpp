#include "pages/dio_older/COlderDOPage.h"

#include "core/OperationLog.h"
#include "core/StatePictures.h"
#include "core/CQMR8642K_RS485.h"
#include "devicelib/QMR8642K_32.h"
#include "platform/CrtNumbers.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"
#include "platform/StatePicture.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace kiv::dio;
namespace form = kiv::form;

namespace {

const char* const kStartWatchdog = "启动看门狗";
const char* const kStopWatchdog = "停止看门狗";
constexpr int kBlockRows = 8;     // output rows per block; blocks stand side by side
constexpr int kNumberWidth = 40;  // dialog units of the mask and number edits

kiv::StatePicture* Switch(QWidget* page, int id) { return kiv::itemAs<kiv::StatePicture>(page, id); }

}  // namespace

COlderDOPage::COlderDOPage(const SOlderDOModel& model, int nComPort, int nAddress)
    : m_Model(model), m_StatusPoller(this, kiv::WorkerMode::Armed, &COlderDOPage::PollStatus) {
  m_nComPort = nComPort;
  m_nAddress = nAddress;
  m_strModel = QString::fromUtf8(model.model);
  m_strOverflow = QString::fromUtf8(kWatchdogOverflowText).left(200);
  m_strHostLost = QString::fromUtf8(kHostLostText).left(200);
  m_StatusPoller.setLog([this](const QString& text) { Log(text); });
  m_StatusPoller.onResult([this](const StatusPoll& poll) { OnStatusPolled(poll); });
}

COlderDOPage::~COlderDOPage() = default;

void COlderDOPage::Log(const QString& moduleType, const QString& text) const {
  if (Context().log) Context().log->Add(moduleType, m_nAddress, text);
}

// ---- template ----

void COlderDOPage::CreateControls(unsigned) {
  const int n = m_Model.channels;
  QGroupBox* outer = form::outerGroup(this, QString::fromUtf8(m_Model.caption), m_Model.captionId);
  auto* outputs = new QGroupBox(QStringLiteral("DO 数字量输出"), outer);
  auto* outputsLayout = new QVBoxLayout(outputs);
  auto* blocks = new QHBoxLayout;
  outputsLayout->addLayout(blocks);
  kiv::StatePictures& pictures = Pictures();
  auto switchPictures = [&pictures](QWidget* w, int) {
    auto* sw = static_cast<kiv::StatePicture*>(w);
    sw->setPictures(pictures.m_hbmDOOn, pictures.m_hbmDOOff, pictures.m_hbmDOUnknown);
    sw->setDoubleClick(kiv::StatePicture::DoubleClick::SecondClick);  // a bitmap push button
    sw->setFocusPolicy(Qt::TabFocus);
  };
  const form::Column columns[] = {
      {.heading = "通道", .kind = form::Kind::Value, .width = 34, .ids = m_Model.labelIds},
      {.heading = "描述", .kind = form::Kind::Value, .width = n > 8 ? 56 : 80, .ids = m_Model.descriptionIds},
      {.heading = "状态", .kind = form::Kind::Value, .width = 22, .ids = m_Model.stateIds, .align = Qt::AlignCenter},
      {.heading = "控制", .kind = form::Kind::Picture, .width = 30, .height = 14, .ids = m_Model.switchIds,
       .init = switchPictures},
  };
  for (int first = 0; first < n; first += kBlockRows) {
    const form::GridOptions rows{.first = first, .rowLabel = "[%1]", .rowHeight = 16, .vSpacing = 2};
    blocks->addLayout(form::channelGrid(outputs, columns, std::min(kBlockRows, n - first), rows).layout());
  }
  if (m_Model.note) outputsLayout->addWidget(new QLabel(QString::fromUtf8(m_Model.note), outputs));
  outputsLayout->addStretch(1);

  auto* values = new QGroupBox(outer);  // safe and power-on values
  auto* valuesGrid = new QGridLayout(values);
  form::hexMaskRow(valuesGrid, 0, QStringLiteral("原安全值"), ids::kSafeShown, ids::kSafeInput, ids::kSetSafe,
                   QStringLiteral("设置安全值"), kNumberWidth);
  form::hexMaskRow(valuesGrid, 1, QStringLiteral("原上电值"), ids::kPowerOnShown, ids::kPowerOnInput, ids::kSetPowerOn,
                   QStringLiteral("设置上电值"), kNumberWidth);

  auto* watchdog = new QGroupBox(QStringLiteral("软件看门狗"), outer);
  auto* wg = new QGridLayout(watchdog);
  auto number = [&](int id, const char* text) {
    return form::edit(id, watchdog, kNumberWidth, Qt::AlignRight | Qt::AlignVCenter, QString::fromUtf8(text));
  };
  auto unit = [&](const char* text) { return new QLabel(QString::fromUtf8(text), watchdog); };
  form::labelledRow(wg, 0, QStringLiteral("间隔时间"),
                    {number(ids::kHeartbeatMs, "1000"), unit("mS"),
                     kiv::makeControl<QCheckBox>(ids::kHostIsOk, QStringLiteral("发送Host is OK"), watchdog)});
  form::labelledRow(wg, 1, QStringLiteral("超时时间"),
                    {number(ids::kTimeoutMs, "5000"), unit("mS"),
                     kiv::makeControl<form::Toggle>(ids::kStartWatchdog, QString::fromUtf8(kStartWatchdog),
                                                    QString::fromUtf8(kStopWatchdog), watchdog)});
  wg->addWidget(form::button(ids::kResetWatchdog, QStringLiteral("复位看门狗"), watchdog), 2, 3);
  wg->addWidget(form::button(ids::kReadStatus, QStringLiteral("读看门狗状态"), watchdog), 3, 3);
  wg->addWidget(form::valueEdit(ids::kStatus, watchdog, kNumberWidth, Qt::AlignCenter), 2, 1, 2, 1, Qt::AlignVCenter);
  wg->addWidget(new QLabel(QStringLiteral("0:OK, \n1:Host is down"), watchdog), 2, 0, 2, 1);
  if (m_Model.hasSafeTime)
    form::labelledRow(wg, 4, QStringLiteral("安全通信时间"),
                      {number(ids::kSafeTime, ""), unit("*0.1s"),
                       form::button(ids::kSetSafeTime, QStringLiteral("设置"), watchdog)});

  auto* right = new QVBoxLayout;
  right->addWidget(values);
  right->addWidget(watchdog);
  right->addStretch(1);
  auto* columnsLayout = new QHBoxLayout(outer);
  columnsLayout->addWidget(outputs);
  columnsLayout->addLayout(right);
  columnsLayout->addStretch(1);

  for (int ch = 0; ch < n; ++ch) kiv::onClicked(this, m_Model.switchIds[ch], [this, ch] { ToggleChannel(ch); });
  kiv::onClicked(this, ids::kSetSafe, [this] { OnBnClickedSetSafeValue(); });
  kiv::onClicked(this, ids::kSetPowerOn, [this] { OnBnClickedSetPowerOnValue(); });
  kiv::onClicked(this, ids::kHostIsOk, [this] { OnBnClickedHostIsOk(); });
  kiv::onClicked(this, ids::kStartWatchdog, [this] { OnBnClickedStartWatchdog(); });
  kiv::onClicked(this, ids::kResetWatchdog, [this] { OnBnClickedResetWatchdog(); });
  kiv::onClicked(this, ids::kReadStatus, [this] { OnBnClickedReadWatchdogStatus(); });
  if (m_Model.hasSafeTime) kiv::onClicked(this, ids::kSetSafeTime, [this] { OnBnClickedSetSafeTime(); });
}

// ---- initialisation ----

bool COlderDOPage::OnInitDialog() {
  // The page base's tooltip set-up is not used on these pages.
  if (!FindPort()) return false;
  const int n = m_Model.channels;
  ReadIdentity();
  if (!QMR8642K_GetWatchdogStatus(Handle(), m_nAddress, &m_nWatchdogStatus))
    Log(QString::fromUtf8(m_Model.statusReadFailure));

  std::array<uint8_t, kMaxOutputs> powerOn{}, safe{};
  // Separate buffers: a failed read never shows another value set in place of the outputs.
  if (m_pPort->m_DO.GetPowerOnValueDO(m_nAddress, powerOn.data(), n))
    kiv::setItemText(this, ids::kPowerOnShown, MaskText(powerOn.data()));
  if (m_pPort->m_DO.GetSafeValueDO(m_nAddress, safe.data(), n))
    kiv::setItemText(this, ids::kSafeShown, MaskText(safe.data()));
  m_bStatesKnown = ReadOutputs(m_States.data()) != 0;
  if (m_bStatesKnown) {
    kiv::setItemText(this, ids::kSafeInput, MaskText(m_States.data()));
    kiv::setItemText(this, ids::kPowerOnInput, MaskText(m_States.data()));
  }
  for (int ch = 0; ch < n; ++ch) {
    kiv::setItemText(this, m_Model.labelIds[ch], QString::fromUtf8(m_Model.labelFormat).arg(ch));
    kiv::setItemText(this, m_Model.descriptionIds[ch], QString::fromUtf8(m_Model.description));
    ShowChannel(ch);
  }
  if (m_nWatchdogStatus == 1)
    Log(m_Model.startupTripModel ? QString::fromUtf8(m_Model.startupTripModel) : m_strModel, m_strOverflow);
  kiv::setItemText(this, ids::kHeartbeatMs, QStringLiteral("1000"));
  kiv::setItemText(this, ids::kTimeoutMs, QStringLiteral("5000"));
  if (m_Model.hasSafeTime) {
    QMR8642K_GetDevSafeTime(Handle(), m_nAddress, &m_nSafeTime);
    kiv::setItemText(this, ids::kSafeTime, QString::number(m_nSafeTime));
  }
  kiv::setItemText(this, ids::kStatus, StatusText(m_nWatchdogStatus));
  return true;
}

// ---- outputs ----

int COlderDOPage::ReadOutputs(uint8_t* states) { return m_pPort->m_DO.GetDeviceDO(m_nAddress, states, m_Model.channels); }

int COlderDOPage::WriteOutputs(const uint8_t* states) {
  return QMR8642K_SetDeviceDO(Handle(), m_nAddress, states, 0, m_Model.channels - 1);
}

void COlderDOPage::ShowChannel(int ch) {
  kiv::StatePicture* sw = Switch(this, m_Model.switchIds[ch]);
  if (!m_bStatesKnown) {  // not yet read: grey, no state
    sw->setState(kiv::PictureState::Unknown);
    kiv::setItemText(this, m_Model.stateIds[ch], QString());
    return;
  }
  sw->setOn(m_States[ch] != 0);
  kiv::setItemText(this, m_Model.stateIds[ch], QString::number(m_States[ch]));
}

void COlderDOPage::ToggleChannel(int ch) {
  if (!m_pPort || ch < 0 || ch >= m_Model.channels) return;
  if (m_nWatchdogStatus == 1) {
    Log(m_strOverflow);
    return;
  }
  m_States[ch] = m_States[ch] ? 0 : 1;
  if (WriteOutputs(m_States.data())) {
    m_bStatesKnown = true;
    kiv::setItemText(this, ids::kPowerOnInput, MaskText(m_States.data()));
    kiv::setItemText(this, ids::kSafeInput, MaskText(m_States.data()));
    ShowChannel(ch);
  } else {
    Log(QStringLiteral("设置开关量DO失败"));
    m_States[ch] = m_States[ch] ? 0 : 1;
  }
}

void COlderDOPage::RefreshDOStates(const uint8_t* states) {
  std::copy(states, states + m_Model.channels, m_States.begin());
  m_bStatesKnown = true;
  for (int ch = 0; ch < m_Model.channels; ++ch) ShowChannel(ch);
  kiv::setItemText(this, ids::kSafeInput, MaskText(m_States.data()));
  kiv::setItemText(this, ids::kPowerOnInput, MaskText(m_States.data()));
}

QString COlderDOPage::MaskText(const uint8_t* bytes) const {
  unsigned word = 0;
  for (int ch = 0; ch < m_Model.channels; ++ch) word |= unsigned(bytes[ch] & 1) << ch;
  return QStringLiteral("%1").arg(word, m_Model.hexDigits, 16, QLatin1Char('0')).toUpper();
}

void COlderDOPage::ExpandMask(const QString& text, uint8_t* bytes) const {
  const uint32_t mask = kiv::crt::strtoul(text, 16);
  for (int ch = 0; ch < m_Model.channels; ++ch) bytes[ch] = (mask >> ch) & 1;
}

// ---- safe and power-on values ----

void COlderDOPage::OnBnClickedSetSafeValue() {
  if (!m_pPort) return;
  const QString typed = kiv::itemText(this, ids::kSafeInput);
  std::array<uint8_t, kMaxOutputs> bytes{};
  ExpandMask(typed, bytes.data());
  if (m_pPort->m_DO.SetSafeValueDO(m_nAddress, bytes.data(), m_Model.channels)) {
    Log(QStringLiteral("设置安全值成功"));
    kiv::setItemText(this, ids::kSafeShown, typed.toUpper());
  } else {
    Log(QStringLiteral("设置安全值失败"));
  }
}

void COlderDOPage::OnBnClickedSetPowerOnValue() {
  if (!m_pPort) return;
  const QString typed = kiv::itemText(this, ids::kPowerOnInput);
  std::array<uint8_t, kMaxOutputs> bytes{};
  ExpandMask(typed, bytes.data());
  if (m_pPort->m_DO.SetPowerOnValueDO(m_nAddress, bytes.data(), m_Model.channels)) {
    Log(QStringLiteral("设置上电值成功"));
    kiv::setItemText(this, ids::kPowerOnShown, typed.toUpper());
  } else {
    Log(QStringLiteral("设置上电值失败"));
  }
}

void COlderDOPage::OnBnClickedSetSafeTime() {
  if (!m_pPort) return;
  const int32_t value = kiv::crt::strtol(kiv::itemText(this, ids::kSafeTime), 10);
  if (!QMR8642K_SetDevSafeTime(Handle(), m_nAddress, int32_t(value))) Log(QStringLiteral("设置安全通信时间失败"));
}

// ---- software watchdog ----

QString COlderDOPage::StatusText(int32_t status) {
  return status == 0 || status == 2 ? QStringLiteral("0") : QStringLiteral("1");
}

void COlderDOPage::OnBnClickedHostIsOk() {
  if (kiv::isChecked(this, ids::kHostIsOk) == kiv::BST_CHECKED) {
    const int32_t period = kiv::crt::strtol(kiv::itemText(this, ids::kHeartbeatMs), 10);
    kiv::enableItem(this, ids::kHeartbeatMs, false);
    SetTimer(kHeartbeatTimer, unsigned(std::max(0, period)));
  } else {
    kiv::enableItem(this, ids::kHeartbeatMs, true);
    KillTimer(kHeartbeatTimer);
  }
}

void COlderDOPage::OnTimer(unsigned id) {
  if (!m_pPort) return;
  if (id == kHeartbeatTimer) {
    if (m_bHeartbeatGuard) {
      m_bHeartbeatGuard = 0;
      QMR8642K_HostIsOK(Handle());
      m_bHeartbeatGuard = 1;
    }
    return;
  }
  if (m_bStatusGuard) {
    m_bStatusGuard = 0;  // until the poll's result is shown
    m_StatusPoller.request(
        StatusJob{Handle(), m_nAddress, m_nWatchdogStatus, [this](uint8_t* states) { return ReadOutputs(states); }});
  }
}

// Worker thread: the status read, and after a trip the outputs it switched to.
COlderDOPage::StatusPoll COlderDOPage::PollStatus(const StatusJob& job, kiv::WorkerCycle& cycle) {
  StatusPoll poll;
  poll.status = job.lastStatus;
  QMR8642K_GetWatchdogStatus(job.hDevice, job.address, &poll.status);  // a failed read keeps the last
  if (poll.status == 1) {
    poll.outputsRead = job.readOutputs(poll.states.data()) != 0;
    if (!poll.outputsRead) cycle.fail(QStringLiteral("读取DO数字量输出失败"));
  }
  return poll;
}

void COlderDOPage::OnStatusPolled(const StatusPoll& poll) {
  m_nWatchdogStatus = poll.status;
  if (poll.status == 1) {
    if (poll.outputsRead) RefreshDOStates(poll.states.data());
    kiv::setItemText(this, ids::kStatus, QStringLiteral("1"));
    Log(m_strHostLost);
  }
  m_bStatusGuard = 1;
}

void COlderDOPage::OnBnClickedStartWatchdog() {
  if (!m_pPort) return;
  form::Toggle* start = form::toggleItem(this, ids::kStartWatchdog);
  if (!start->isOn()) {
    const int32_t timeout = int32_t(kiv::crt::strtol(kiv::itemText(this, ids::kTimeoutMs), 10) / 100);  // units of 100 ms
    if (!QMR8642K_SetWatchdogTimeoutVal(Handle(), m_nAddress, timeout)) {
      Log(QStringLiteral("设置看门狗溢出时间失败"));
      return;
    }
    QMR8642K_EnableWatchdog(Handle(), m_nAddress);
    kiv::enableItem(this, ids::kTimeoutMs, false);
    SetTimer(kStatusTimer, kStatusPollMs);
    start->setOn(true);
  } else {
    KillTimer(kStatusTimer);
    m_StatusPoller.stop();  // a poll under way is shown first
    kiv::enableItem(this, ids::kTimeoutMs, true);
    QMR8642K_CloseWatchdog(Handle(), m_nAddress);
    AfterWatchdogStopped();
    kiv::setItemText(this, ids::kStatus, QStringLiteral("0"));
    start->setOn(false);
  }
}

bool COlderDOPage::ResetWatchdog() {
  if (!QMR8642K_ResetWatchdogStatus(Handle(), m_nAddress)) {
    Log(QStringLiteral("复位看门狗失败"));
    return false;
  }
  for (int i = 0; i < kResetStatusReads; ++i)
    if (QMR8642K_GetWatchdogStatus(Handle(), m_nAddress, &m_nWatchdogStatus)) break;
  kiv::setItemText(this, ids::kStatus, StatusText(m_nWatchdogStatus));
  return true;
}

void COlderDOPage::OnBnClickedResetWatchdog() {
  if (m_pPort) ResetWatchdog();
}

void COlderDOPage::OnBnClickedReadWatchdogStatus() {
  if (!m_pPort) return;
  if (QMR8642K_GetWatchdogStatus(Handle(), m_nAddress, &m_nWatchdogStatus))
    kiv::setItemText(this, ids::kStatus, StatusText(m_nWatchdogStatus));
  else
    Log(QStringLiteral("取得看门狗状态失败"));
}

// ---- closing ----

void COlderDOPage::OnClose() {
  if (m_pPort) QMR8642K_CloseWatchdog(Handle(), m_nAddress);
}

void COlderDOPage::closeEvent(QCloseEvent* event) {
  OnClose();
  CBaseDlgClass::closeEvent(event);
}

bool COlderDOPage::DestroyWindow() {
  // The heartbeat stops with the page, so a watchdog left on would trip the module.
  killAllTimers();
  StopWorkers();
  if (m_pPort) QMR8642K_CloseWatchdog(Handle(), m_nAddress);
  return CBaseDlgClass::DestroyWindow();
}
