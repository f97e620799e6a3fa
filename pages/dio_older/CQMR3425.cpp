#include "pages/dio_older/CQMR3425.h"

#include "app/CErrorList.h"
#include "app/CKivApp.h"
#include "app/CQMR8642K_RS485.h"
#include "app/CRS485Doc.h"
#include "devicelib/QMR8642K_32.h"
#include "pages/dio_older/OlderDiModes.h"
#include "pages/dio_older/StateImages.h"
#include "platform/CrtNumbers.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/Thread.h"
#include "platform/WindowMessages.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace kiv::dio;

namespace {

const QString kStartCount = QStringLiteral("开始计数");
const QString kStopCount = QStringLiteral("停止计数");
const QString kStartRead = QStringLiteral("开始读取");
const QString kStopRead = QStringLiteral("停止读取");

QLineEdit* Edit(QWidget* page, int id) { return kiv::itemAs<QLineEdit>(page, id); }

}  // namespace

CQMR3425::CQMR3425(int nComPort, int nAddress) {
  m_nComPort = nComPort;
  m_nAddress = nAddress;
  m_strModel = QStringLiteral("QMR-3425D");
}

CQMR3425::~CQMR3425() = default;

void CQMR3425::CreateControls(unsigned) {
  const QFont f = font();
  auto* outer = kiv::makeControl<QGroupBox>(kOuterGroupId, QStringLiteral("QMR-3425D(8路数字量输入)"), this);
  auto* pageLayout = new QVBoxLayout(this);
  pageLayout->setContentsMargins(6, 6, 6, 6);
  pageLayout->addWidget(outer);
  pageLayout->addStretch(1);

  auto* channels = new QGroupBox(QStringLiteral("DI 数字量输入"), outer);
  auto* grid = new QGridLayout(channels);
  grid->setHorizontalSpacing(kiv::dluX(f, 4));
  grid->setVerticalSpacing(kiv::dluY(f, 3));
  const char* heads[] = {"", "通道号", "输入模式", "描述", "计数值/状态"};
  for (int c = 0; c < 5; ++c) {
    auto* head = new QLabel(QString::fromUtf8(heads[c]), channels);
    head->setAlignment(Qt::AlignCenter);
    grid->addWidget(head, 0, c);
  }

  auto* initials = new QGroupBox(QStringLiteral("设置计数初值"), outer);
  auto* initGrid = new QGridLayout(initials);
  initGrid->setHorizontalSpacing(kiv::dluX(f, 4));
  initGrid->setVerticalSpacing(kiv::dluY(f, 3));
  auto* initHead = kiv::makeControl<QLabel>(kInitHeadingId, QStringLiteral("初值"), initials);
  initHead->setAlignment(Qt::AlignCenter);
  initGrid->addWidget(initHead, 0, 0);

  const int editH = kiv::dluY(f, 13);
  for (int ch = 0; ch < kChannels; ++ch) {
    const int row = ch + 1;
    grid->addWidget(new QLabel(QStringLiteral("[%1]").arg(ch), channels), row, 0);
    auto* label = kiv::makeControl<QLineEdit>(kLabelIds[ch], channels);
    label->setReadOnly(true);
    label->setFocusPolicy(Qt::ClickFocus);
    label->setFixedWidth(kiv::dluX(f, 40));
    grid->addWidget(label, row, 1);
    auto* combo = kiv::makeControl<QComboBox>(kModeComboIds[ch], channels);
    for (const DiModeRow& m : DiModeTable()) kiv::addComboItem(combo, QString::fromUtf8(m.text));
    kiv::setComboSelection(combo, -1);  // no row until the module's mode is read
    combo->setFixedWidth(kiv::dluX(f, 70));
    grid->addWidget(combo, row, 2);
    auto* description = kiv::makeControl<QLineEdit>(kDescriptionIds[ch], channels);
    description->setReadOnly(true);
    description->setFocusPolicy(Qt::ClickFocus);
    description->setFixedWidth(kiv::dluX(f, 64));
    grid->addWidget(description, row, 3);
    auto* value = kiv::makeControl<QLineEdit>(kValueIds[ch], channels);
    value->setFixedWidth(kiv::dluX(f, 70));
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(value, row, 4);
    auto* lamp = kiv::makeControl<QPushButton>(kLampIds[ch], channels);
    lamp->setCheckable(true);
    lamp->setFlat(true);
    lamp->setFocusPolicy(Qt::NoFocus);
    lamp->setFixedSize(editH + 4, editH + 4);
    grid->addWidget(lamp, row, 5);
    auto* start = kiv::makeControl<QPushButton>(kStartIds[ch], kStartCount, channels);
    grid->addWidget(start, row, 6);
    auto* clear = kiv::makeControl<QPushButton>(kClearIds[ch], QStringLiteral("清除"), channels);
    grid->addWidget(clear, row, 7);

    auto* init = kiv::makeControl<QLineEdit>(kInitValueIds[ch], initials);
    init->setFixedWidth(kiv::dluX(f, 60));
    init->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    initGrid->addWidget(init, row, 0);
    auto* set = kiv::makeControl<QPushButton>(kSetInitIds[ch], QStringLiteral("设置"), initials);
    initGrid->addWidget(set, row, 1);

    connect(combo, &QComboBox::activated, this, [this, ch] { OnCbnSelchangeInputMode(ch); });
    connect(start, &QPushButton::clicked, this, [this, ch] { OnBnClickedStartCount(ch); });
    connect(clear, &QPushButton::clicked, this, [this, ch] { OnBnClickedClear(ch); });
    connect(set, &QPushButton::clicked, this, [this, ch] { OnBnClickedSetInitValue(ch); });
  }
  for (int row = 1; row <= kChannels; ++row) grid->setRowMinimumHeight(row, editH + 4);
  for (int row = 1; row <= kChannels; ++row) initGrid->setRowMinimumHeight(row, editH + 4);
  initGrid->setRowStretch(kChannels + 1, 1);

  auto* read = kiv::makeControl<QPushButton>(kReadButtonId, kStartRead, outer);
  read->setMinimumWidth(kiv::dluX(f, 60));
  connect(read, &QPushButton::clicked, this, [this] { OnBnClickedRead(); });

  auto* columns = new QHBoxLayout;
  columns->addWidget(channels);
  columns->addWidget(initials);
  columns->addStretch(1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(read);
  auto* outerLayout = new QVBoxLayout(outer);
  outerLayout->addLayout(columns);
  outerLayout->addLayout(buttons);
}

bool CQMR3425::OnInitDialog() {
  // The page base's tooltip set-up is not used on this page.
  m_pDoc = theApp.m_pDoc;
  if (!FindPort()) return false;
  const int32_t h = m_pPort->m_hDevice;
  for (int i = 0; i < kChannels; ++i) {
    kiv::setItemText(this, kLabelIds[i], QStringLiteral("DI[%1]").arg(i));
    int32_t mode = 0, edge = 0;  // a failed read leaves a plain input
    QMR8642K_GetModeDI(h, m_nAddress, &mode, &edge, i, i);
    QComboBox* combo = kiv::comboItem(this, kModeComboIds[i]);
    if (mode != kLibModeInput && mode != kLibModeCounter && mode != kLibModeLatch) {
      kiv::appMessageBox(QStringLiteral("获得错误的输入模式"), kiv::MB_OK | kiv::MB_ICONEXCLAMATION);
      continue;
    }
    const int code = DiModeCodeOf(mode, edge);
    if (code < 0) {  // an edge without a row: the combo stays unselected; a counter still shows its count
      if (mode == kLibModeCounter) {
        QMR8642K_GetCNTDI(h, m_nAddress, reinterpret_cast<uint32_t*>(&m_nStoredCount[i]), i, i);
        kiv::setItemText(this, kValueIds[i], QString::number(m_nStoredCount[i]));
      }
      continue;
    }
    kiv::setComboSelection(combo, code);
    m_nModeCode[i] = code;
    ApplyModeControls(code, i);
    SetDescription(i, code);
    if (IsCounterMode(code)) {
      QMR8642K_GetCNTDI(h, m_nAddress, reinterpret_cast<uint32_t*>(&m_nStoredCount[i]), i, i);
      kiv::setItemText(this, kValueIds[i], QString::number(m_nStoredCount[i]));
    } else if (IsLatchMode(code)) {
      QMR8642K_StartLatch(h, m_nAddress, i);
    }
    SetButtonImage(kiv::itemAs<QPushButton>(this, kLampIds[i]), theApp.m_hbmDIUnknown);
  }
  return true;
}

void CQMR3425::SetDescription(int ch, int code) { kiv::setItemText(this, kDescriptionIds[ch], DiModeText(code)); }

void CQMR3425::Log(const QString& text) { AddOperationLog(m_pDoc, m_strModel, m_nAddress, text); }

void CQMR3425::ApplyModeControls(int mode, int ch) {
  QLineEdit* value = Edit(this, kValueIds[ch]);
  QLineEdit* init = Edit(this, kInitValueIds[ch]);
  auto enable = [&](bool initButton, bool initEdit, bool start, bool clear) {
    kiv::enableItem(this, kSetInitIds[ch], initButton);
    kiv::enableItem(this, kInitValueIds[ch], initEdit);
    kiv::enableItem(this, kStartIds[ch], start);
    kiv::enableItem(this, kClearIds[ch], clear);
  };
  if (IsCounterMode(mode)) {
    enable(true, true, true, true);
    if (!m_pPort) return;
    std::array<int32_t, kChannels> values{};
    if (QMR8642K_GetCNTDI_InitValue(m_pPort->m_hDevice, m_nAddress, values.data(), 0, kChannels - 1))
      init->setText(QString::number(values[ch]));
    else
      Log(QStringLiteral("获取计数初值失败"));
    if (kiv::itemText(this, kStartIds[ch]) == kStartCount) {
      value->setReadOnly(false);
    } else {
      value->setReadOnly(true);
      value->clear();
    }
    return;
  }
  value->setReadOnly(true);
  value->clear();
  init->clear();
  enable(false, false, false, IsLatchMode(mode));
}

void CQMR3425::ShowStoredCount(int ch) {
  kiv::setItemText(this, kValueIds[ch], QString::number(m_nStoredCount[ch]));
  ApplyModeControls(kModeCountRising, ch);
}

void CQMR3425::OnCbnSelchangeInputMode(int ch) {
  if (!m_pPort) return;
  const int32_t h = m_pPort->m_hDevice;
  const int oldCode = m_nModeCode[ch];
  const int code = kiv::comboSelection(kiv::comboItem(this, kModeComboIds[ch]));
  if (code < 0 || code >= kDiModeCount) return;
  m_nModeCode[ch] = code;
  if (IsCounterMode(oldCode)) {
    QMR8642K_StopDeviceDI(h, m_nAddress, ch);
    kiv::setItemText(this, kStartIds[ch], kStartCount);
  }
  const DiModeRow& row = DiModeTable()[code];
  const bool done = QMR8642K_SetModeDI(h, m_nAddress, row.libMode, row.edge, ch) != 0;
  if (!done) Log(QString::fromUtf8(row.setFailure));
  if (code == kModeInput) {
    ApplyModeControls(kModeInput, ch);
  } else if (IsCounterMode(code)) {
    ShowStoredCount(ch);
  } else {
    if (!done) return;  // a failed latch write leaves the controls as they were
    ApplyModeControls(code, ch);
    QMR8642K_StartLatch(h, m_nAddress, ch);
  }
  SetDescription(ch, code);
}

void CQMR3425::OnBnClickedStartCount(int ch) {
  if (!m_pPort) return;
  const int32_t h = m_pPort->m_hDevice;
  if (kiv::itemText(this, kStartIds[ch]) == kStartCount) {
    kiv::enableItem(this, kInitValueIds[ch], false);
    if (QMR8642K_StartDeviceDI(h, m_nAddress, ch)) {
      kiv::setItemText(this, kStartIds[ch], kStopCount);
      m_bCountingStarted[ch] = 1;
    } else {
      Log(QStringLiteral("开始计数器失败"));
    }
  } else {
    kiv::enableItem(this, kInitValueIds[ch], true);
    if (QMR8642K_StopDeviceDI(h, m_nAddress, ch))
      kiv::setItemText(this, kStartIds[ch], kStartCount);
    else
      Log(QStringLiteral("停止计数器失败"));
  }
}

void CQMR3425::OnBnClickedClear(int ch) {
  if (!m_pPort) return;
  const int32_t h = m_pPort->m_hDevice;
  const int code = m_nModeCode[ch];
  if (IsCounterMode(code)) {
    if (QMR8642K_ClearCNTVal(h, m_nAddress, ch))
      kiv::setItemText(this, kValueIds[ch], QString());
    else
      Log(QStringLiteral("清除计数值失败"));
  } else if (IsLatchMode(code)) {
    if (QMR8642K_ClearLatchStatus(h, m_nAddress, ch))
      kiv::setItemText(this, kValueIds[ch], QString());
    else
      Log(QStringLiteral("清除锁存失败"));
  }
}

void CQMR3425::OnBnClickedSetInitValue(int ch) {
  if (!m_pPort) return;
  const int32_t h = m_pPort->m_hDevice;
  const int32_t value = kiv::crt::atoi(kiv::itemText(this, kInitValueIds[ch]));
  m_nStoredCount[ch] = value;
  QMR8642K_SetCNTDI(h, m_nAddress, value, ch);
  if (!QMR8642K_ClearCNTVal(h, m_nAddress, ch)) {
    Log(QStringLiteral("设置计数初始值失败"));
    return;
  }
  std::array<int32_t, kChannels> values{};
  if (QMR8642K_GetCNTDI_InitValue(h, m_nAddress, values.data(), 0, kChannels - 1))
    kiv::setItemText(this, kValueIds[ch], QString::number(values[ch]));
  else
    Log(QStringLiteral("获取计数初值失败"));
}

void CQMR3425::OnBnClickedRead() {
  if (kiv::itemText(this, kReadButtonId) == kStartRead) {
    if (!m_pPort || m_pReadThread) return;
    m_bRun = 1;
    m_StopEvent.reset();
    kiv::setItemText(this, kReadButtonId, kStopRead);
    const ReadJob job{m_pPort->m_hDevice, &m_pPort->m_DI, m_nAddress, m_Timing};
    m_pReadThread = kiv::WorkerThread::AfxBeginThread([this, job] { return ReadThreadProc(job); }, true);
    m_pReadThread->m_bAutoDelete = false;
    m_pReadThread->ResumeThread();
  } else {
    m_bRun = 0;
    m_StopEvent.set();
    kiv::setItemText(this, kReadButtonId, kStartRead);
    m_pReadThread = kiv::WaitAndDeleteThread(m_pReadThread);
  }
}

unsigned CQMR3425::ReadThreadProc(ReadJob job) {
  const int a = job.address;
  while (m_bRun.load()) {
    if (!job.di->GetDeviceDI(a, m_InputStates.data(), kChannels)) Log(QStringLiteral("获取数字量失败"));
    if (Closing()) return 0;
    if (!QMR8642K_GetCNTDI(job.hDevice, a, m_CounterValues.data(), 0, kChannels - 1))
      Log(QStringLiteral("获取计数值失败"));
    if (Closing()) return 0;
    if (!job.di->GetLatchStatus(a, kEdgeFalling, m_FallingLatch.data(), kChannels))
      Log(QStringLiteral("获取锁存状态失败"));
    if (Closing()) return 0;
    m_StopEvent.wait(job.timing.latchGapMs);
    if (!job.di->GetLatchStatus(a, kEdgeRising, m_RisingLatch.data(), kChannels))
      Log(QStringLiteral("获取锁存状态失败"));
    if (Closing()) return 0;
    kiv::sendMessage(this, WM_PAGE_REFRESH, 0, 0);
    // The pause ends early when reading stops or the page closes.
    if (m_StopEvent.wait(job.timing.cyclePauseMs)) break;
  }
  return 0;
}

LRESULT CQMR3425::OnPageRefresh(WPARAM, LPARAM) {
  for (int ch = 0; ch < kChannels; ++ch) {
    switch (m_nModeCode[ch]) {
      case kModeInput:
        kiv::setItemText(this, kValueIds[ch], m_InputStates[ch] ? QStringLiteral("开") : QStringLiteral("关"));
        SetButtonImage(kiv::itemAs<QPushButton>(this, kLampIds[ch]),
                       m_InputStates[ch] == 1 ? theApp.m_hbmDIOn : theApp.m_hbmDIOff);
        break;
      case kModeLatchRising:
        kiv::setItemText(this, kValueIds[ch], m_RisingLatch[ch] ? QStringLiteral("上升沿") : QStringLiteral("无锁存"));
        break;
      case kModeLatchFalling:
        kiv::setItemText(this, kValueIds[ch], m_FallingLatch[ch] ? QStringLiteral("下降沿") : QStringLiteral("无锁存"));
        break;
      default:  // counters
        if (m_bCountingStarted[ch]) kiv::setItemText(this, kValueIds[ch], QString::number(m_CounterValues[ch]));
    }
  }
  return 1;
}

LRESULT CQMR3425::onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAGE_REFRESH:
      return OnPageRefresh(wParam, lParam);
    default:
      return CBaseDlgClass::onMessage(msg, wParam, lParam);
  }
}

bool CQMR3425::DestroyWindow() {
  m_bClosing = 1;
  m_bRun = 0;
  m_StopEvent.set();
  m_pReadThread = kiv::WaitAndDeleteThread(m_pReadThread);
  return CBaseDlgClass::DestroyWindow();
}

KIV_PAGE_CREATOR(CQMR3425)
