#include "pages/dio_older/COlderDOPage.h"

#include "app/CErrorList.h"
#include "app/CKivApp.h"
#include "app/CQMR8642K_RS485.h"
#include "app/CRS485Doc.h"
#include "devicelib/QMR8642K_32.h"
#include "pages/dio_older/StateImages.h"
#include "platform/CrtNumbers.h"
#include "platform/DialogBuilder.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace kiv::dio;

namespace {

const QString kStartWatchdog = QStringLiteral("启动看门狗");
const QString kStopWatchdog = QStringLiteral("停止看门狗");

QLabel* Caption(const char* text, QWidget* parent) { return new QLabel(QString::fromUtf8(text), parent); }

}  // namespace

COlderDOPage::COlderDOPage(const SOlderDOModel& model, int nComPort, int nAddress) : m_Model(model) {
  m_nComPort = nComPort;
  m_nAddress = nAddress;
  m_strModel = QString::fromUtf8(model.model);
  m_strOverflow = QString::fromUtf8(kWatchdogOverflowText).left(200);
  m_strHostLost = QString::fromUtf8(kHostLostText).left(200);
}

COlderDOPage::~COlderDOPage() = default;

int32_t COlderDOPage::Handle() const { return m_pPort ? m_pPort->m_hDevice : -1; }

void COlderDOPage::Log(const QString& text) const { AddOperationLog(m_pDoc, m_strModel, m_nAddress, text); }

void COlderDOPage::Log(const QString& moduleType, const QString& text) const {
  AddOperationLog(m_pDoc, moduleType, m_nAddress, text);
}

// ---- template ----

void COlderDOPage::CreateControls(unsigned) {
  const QFont f = font();
  const int n = m_Model.channels;
  auto* outer = new QGroupBox(QString::fromUtf8(m_Model.caption), this);
  if (m_Model.captionId > 0) kiv::setControlId(outer, m_Model.captionId);
  auto* pageLayout = new QVBoxLayout(this);
  pageLayout->setContentsMargins(6, 6, 6, 6);
  pageLayout->addWidget(outer);
  pageLayout->addStretch(1);

  // Outputs: blocks of eight rows side by side.
  auto* outputs = new QGroupBox(QStringLiteral("DO 数字量输出"), outer);
  auto* outputsLayout = new QVBoxLayout(outputs);
  auto* blocks = new QHBoxLayout;
  outputsLayout->addLayout(blocks);
  const int rowH = kiv::dluY(f, 16);
  for (int first = 0; first < n; first += 8) {
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(kiv::dluX(f, 4));
    grid->setVerticalSpacing(kiv::dluY(f, 2));
    const char* heads[] = {"", "通道", "描述", "状态", "控制"};
    for (int c = 0; c < 5; ++c) {
      auto* head = Caption(heads[c], outputs);
      head->setAlignment(Qt::AlignCenter);
      grid->addWidget(head, 0, c);
    }
    for (int ch = first; ch < std::min(n, first + 8); ++ch) {
      const int row = ch - first + 1;
      grid->addWidget(new QLabel(QStringLiteral("[%1]").arg(ch), outputs), row, 0);
      auto* label = kiv::makeControl<QLineEdit>(m_Model.labelIds[ch], outputs);
      label->setReadOnly(true);
      label->setFocusPolicy(Qt::ClickFocus);
      label->setFixedWidth(kiv::dluX(f, 34));
      grid->addWidget(label, row, 1);
      auto* description = kiv::makeControl<QLineEdit>(m_Model.descriptionIds[ch], outputs);
      description->setReadOnly(true);
      description->setFocusPolicy(Qt::ClickFocus);
      description->setFixedWidth(kiv::dluX(f, n > 8 ? 56 : 80));
      grid->addWidget(description, row, 2);
      auto* state = kiv::makeControl<QLineEdit>(m_Model.stateIds[ch], outputs);
      state->setReadOnly(true);
      state->setFocusPolicy(Qt::ClickFocus);
      state->setAlignment(Qt::AlignCenter);
      state->setFixedWidth(kiv::dluX(f, 22));
      grid->addWidget(state, row, 3);
      auto* sw = kiv::makeControl<QPushButton>(m_Model.switchIds[ch], outputs);
      sw->setFixedSize(kiv::dluX(f, 30), rowH - 2);
      sw->setFocusPolicy(Qt::TabFocus);
      SetButtonImage(sw, theApp.m_hbmDOUnknown);
      grid->addWidget(sw, row, 4);
      grid->setRowMinimumHeight(row, rowH);
      connect(sw, &QPushButton::clicked, this, [this, ch] { ToggleChannel(ch); });
    }
    blocks->addLayout(grid);
  }
  if (m_Model.note) outputsLayout->addWidget(Caption(m_Model.note, outputs));
  outputsLayout->addStretch(1);

  // Safe and power-on values.
  auto* values = new QGroupBox(outer);
  auto* valuesGrid = new QGridLayout(values);
  const int maskW = kiv::dluX(f, 40);
  auto addMaskRow = [&](int row, const char* shownText, int shownId, int inputId, int buttonId, const char* buttonText) {
    valuesGrid->addWidget(Caption(shownText, values), row, 0);
    auto* shown = kiv::makeControl<QLineEdit>(shownId, values);
    shown->setReadOnly(true);
    shown->setFocusPolicy(Qt::ClickFocus);
    shown->setFixedWidth(maskW);
    valuesGrid->addWidget(shown, row, 1);
    auto* input = kiv::makeControl<QLineEdit>(inputId, values);
    input->setFixedWidth(maskW);
    valuesGrid->addWidget(input, row, 2);
    valuesGrid->addWidget(kiv::makeControl<QPushButton>(buttonId, QString::fromUtf8(buttonText), values), row, 3);
  };
  addMaskRow(0, "原安全值", ids::kSafeShown, ids::kSafeInput, ids::kSetSafe, "设置安全值");
  addMaskRow(1, "原上电值", ids::kPowerOnShown, ids::kPowerOnInput, ids::kSetPowerOn, "设置上电值");
  connect(kiv::itemAs<QPushButton>(values, ids::kSetSafe), &QPushButton::clicked, this,
          [this] { OnBnClickedSetSafeValue(); });
  connect(kiv::itemAs<QPushButton>(values, ids::kSetPowerOn), &QPushButton::clicked, this,
          [this] { OnBnClickedSetPowerOnValue(); });

  // Software watchdog.
  auto* watchdog = new QGroupBox(QStringLiteral("软件看门狗"), outer);
  auto* wg = new QGridLayout(watchdog);
  const int numW = kiv::dluX(f, 40);
  auto addNumber = [&](int row, const char* caption, int id, const char* unit, const char* initial) {
    wg->addWidget(Caption(caption, watchdog), row, 0);
    auto* edit = kiv::makeControl<QLineEdit>(id, QString::fromUtf8(initial), watchdog);
    edit->setFixedWidth(numW);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    wg->addWidget(edit, row, 1);
    wg->addWidget(Caption(unit, watchdog), row, 2);
  };
  addNumber(0, "间隔时间", ids::kHeartbeatMs, "mS", "1000");
  auto* hostIsOk = kiv::makeControl<QCheckBox>(ids::kHostIsOk, QStringLiteral("发送Host is OK"), watchdog);
  wg->addWidget(hostIsOk, 0, 3);
  addNumber(1, "超时时间", ids::kTimeoutMs, "mS", "5000");
  auto* start = kiv::makeControl<QPushButton>(ids::kStartWatchdog, kStartWatchdog, watchdog);
  wg->addWidget(start, 1, 3);
  auto* reset = kiv::makeControl<QPushButton>(ids::kResetWatchdog, QStringLiteral("复位看门狗"), watchdog);
  wg->addWidget(reset, 2, 3);
  auto* read = kiv::makeControl<QPushButton>(ids::kReadStatus, QStringLiteral("读看门狗状态"), watchdog);
  wg->addWidget(read, 3, 3);
  auto* status = kiv::makeControl<QLineEdit>(ids::kStatus, watchdog);
  status->setReadOnly(true);
  status->setFocusPolicy(Qt::ClickFocus);
  status->setFixedWidth(numW);
  status->setAlignment(Qt::AlignCenter);
  wg->addWidget(status, 2, 1, 2, 1, Qt::AlignVCenter);
  auto* legend = new QLabel(QStringLiteral("0:OK, \n1:Host is down"), watchdog);
  wg->addWidget(legend, 2, 0, 2, 1);
  connect(hostIsOk, &QCheckBox::clicked, this, [this] { OnBnClickedHostIsOk(); });
  connect(start, &QPushButton::clicked, this, [this] { OnBnClickedStartWatchdog(); });
  connect(reset, &QPushButton::clicked, this, [this] { OnBnClickedResetWatchdog(); });
  connect(read, &QPushButton::clicked, this, [this] { OnBnClickedReadWatchdogStatus(); });
  if (m_Model.hasSafeTime) {
    addNumber(4, "安全通信时间", ids::kSafeTime, "*0.1s", "");
    auto* set = kiv::makeControl<QPushButton>(ids::kSetSafeTime, QStringLiteral("设置"), watchdog);
    wg->addWidget(set, 4, 3);
    connect(set, &QPushButton::clicked, this, [this] { OnBnClickedSetSafeTime(); });
  }

  auto* right = new QVBoxLayout;
  right->addWidget(values);
  right->addWidget(watchdog);
  right->addStretch(1);
  auto* columns = new QHBoxLayout(outer);
  columns->addWidget(outputs);
  columns->addLayout(right);
  columns->addStretch(1);
}

// ---- initialisation ----

bool COlderDOPage::OnInitDialog() {
  // The page base's tooltip set-up is not used on these pages.
  m_pDoc = theApp.m_pDoc;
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
  auto* sw = kiv::itemAs<QPushButton>(this, m_Model.switchIds[ch]);
  if (!m_bStatesKnown) {  // not yet read: grey, no state
    SetButtonImage(sw, theApp.m_hbmDOUnknown);
    kiv::setItemText(this, m_Model.stateIds[ch], QString());
    return;
  }
  SetButtonImage(sw, m_States[ch] ? theApp.m_hbmDOOn : theApp.m_hbmDOOff);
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

void COlderDOPage::RefreshDOStates() {
  if (!ReadOutputs(m_States.data())) {
    Log(QStringLiteral("读取DO数字量输出失败"));
    return;
  }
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
    m_bStatusGuard = 0;
    QMR8642K_GetWatchdogStatus(Handle(), m_nAddress, &m_nWatchdogStatus);  // a failed read keeps the last
    if (m_nWatchdogStatus == 1) {
      RefreshDOStates();
      kiv::setItemText(this, ids::kStatus, QStringLiteral("1"));
      Log(m_strHostLost);
    }
    m_bStatusGuard = 1;
  }
}

void COlderDOPage::OnBnClickedStartWatchdog() {
  if (!m_pPort) return;
  if (kiv::itemText(this, ids::kStartWatchdog) == kStartWatchdog) {
    const int32_t timeout = int32_t(kiv::crt::strtol(kiv::itemText(this, ids::kTimeoutMs), 10) / 100);  // units of 100 ms
    if (!QMR8642K_SetWatchdogTimeoutVal(Handle(), m_nAddress, timeout)) {
      Log(QStringLiteral("设置看门狗溢出时间失败"));
      return;
    }
    QMR8642K_EnableWatchdog(Handle(), m_nAddress);
    kiv::enableItem(this, ids::kTimeoutMs, false);
    SetTimer(kStatusTimer, kStatusPollMs);
    kiv::setItemText(this, ids::kStartWatchdog, kStopWatchdog);
  } else {
    KillTimer(kStatusTimer);
    kiv::enableItem(this, ids::kTimeoutMs, true);
    QMR8642K_CloseWatchdog(Handle(), m_nAddress);
    AfterWatchdogStopped();
    kiv::setItemText(this, ids::kStatus, QStringLiteral("0"));
    kiv::setItemText(this, ids::kStartWatchdog, kStartWatchdog);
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
  if (m_pPort) QMR8642K_CloseWatchdog(Handle(), m_nAddress);
  return CBaseDlgClass::DestroyWindow();
}
