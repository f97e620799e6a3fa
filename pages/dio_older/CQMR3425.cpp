#include "pages/dio_older/CQMR3425.h"

#include "core/StatePictures.h"
#include "core/CQMR8642K_RS485.h"
#include "devicelib/QMR8642K_32.h"
#include "pages/dio_older/OlderDiModes.h"
#include "platform/CrtNumbers.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/Form.h"
#include "platform/StatePicture.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace kiv::dio;
namespace form = kiv::form;

namespace {

const char* const kStartCount = "开始计数";
const char* const kStopCount = "停止计数";
constexpr int kRowHeight = 15;  // dialog units of a channel row

QLineEdit* Edit(QWidget* page, int id) { return kiv::itemAs<QLineEdit>(page, id); }
kiv::StatePicture* Lamp(QWidget* page, int id) { return kiv::itemAs<kiv::StatePicture>(page, id); }

}  // namespace

CQMR3425::CQMR3425(int nComPort, int nAddress) : m_Reader(this, kiv::WorkerMode::Paced, &CQMR3425::ReadCycle) {
  m_nComPort = nComPort;
  m_nAddress = nAddress;
  m_strModel = QStringLiteral("QMR-3425D");
  m_Reader.setPacing(kiv::Pacing::AfterEnd);  // the pause follows each display update
  m_Reader.setLog([this](const QString& text) { Log(text); });
  m_Reader.onResult([this](const DiReading& r) { OnPageRefresh(r); });
}

CQMR3425::~CQMR3425() = default;

void CQMR3425::CreateControls(unsigned) {
  QGroupBox* outer = form::outerGroup(this, QStringLiteral("QMR-3425D(8路数字量输入)"), kOuterGroupId);
  auto* channels = new QGroupBox(QStringLiteral("DI 数字量输入"), outer);
  const auto lampPictures = InputLampPictures(Pictures());
  const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
  const form::Column channelColumns[] = {
      {.heading = "通道号", .kind = form::Kind::Value, .width = 40, .ids = kLabelIds},
      {.heading = "输入模式", .kind = form::Kind::Combo, .width = 70, .ids = kModeComboIds, .init = FillModeCombo},
      {.heading = "描述", .kind = form::Kind::Value, .width = 64, .ids = kDescriptionIds},
      {.heading = "计数值/状态", .kind = form::Kind::Edit, .width = 70, .ids = kValueIds, .align = right},
      {.kind = form::Kind::Picture, .ids = kLampIds, .init = lampPictures},
      {.kind = form::Kind::Toggle, .ids = kStartIds, .text = kStartCount, .onText = kStopCount},
      {.kind = form::Kind::Button, .ids = kClearIds, .text = "清除"},
  };
  channels->setLayout(form::channelGrid(channels, channelColumns, kChannels, {.rowLabel = "[%1]", .rowHeight = kRowHeight})
                          .layout());

  auto* initials = new QGroupBox(QStringLiteral("设置计数初值"), outer);
  const form::Column initColumns[] = {
      {.heading = "初值", .kind = form::Kind::Edit, .width = 60, .ids = kInitValueIds, .align = right,
       .headingId = kInitHeadingId},
      {.kind = form::Kind::Button, .ids = kSetInitIds, .text = "设置"},
  };
  form::Grid init = form::channelGrid(initials, initColumns, kChannels, {.rowHeight = kRowHeight});
  init.layout()->setRowStretch(kChannels + 1, 1);
  initials->setLayout(init.layout());

  auto* read = kiv::makeControl<form::Toggle>(kReadButtonId, QStringLiteral("开始读取"), QStringLiteral("停止读取"), outer);
  read->setMinimumWidth(kiv::dluX(font(), 60));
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

  for (int ch = 0; ch < kChannels; ++ch) {
    connect(kiv::comboItem(this, kModeComboIds[ch]), &QComboBox::activated, this, [this, ch] { OnCbnSelchangeInputMode(ch); });
    kiv::onClicked(this, kStartIds[ch], [this, ch] { OnBnClickedStartCount(ch); });
    kiv::onClicked(this, kClearIds[ch], [this, ch] { OnBnClickedClear(ch); });
    kiv::onClicked(this, kSetInitIds[ch], [this, ch] { OnBnClickedSetInitValue(ch); });
  }
  kiv::onClicked(this, kReadButtonId, [this] { OnBnClickedRead(); });
}

bool CQMR3425::OnInitDialog() {
  // The page base's tooltip set-up is not used on this page.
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
    Lamp(this, kLampIds[i])->setState(kiv::PictureState::Unknown);
  }
  return true;
}

void CQMR3425::SetDescription(int ch, int code) { kiv::setItemText(this, kDescriptionIds[ch], DiModeText(code)); }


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
    if (!form::toggleItem(this, kStartIds[ch])->isOn()) {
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
    form::toggleItem(this, kStartIds[ch])->setOn(false);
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
  form::Toggle* start = form::toggleItem(this, kStartIds[ch]);
  if (!start->isOn()) {
    kiv::enableItem(this, kInitValueIds[ch], false);
    if (QMR8642K_StartDeviceDI(h, m_nAddress, ch)) {
      start->setOn(true);
      m_bCountingStarted[ch] = 1;
    } else {
      Log(QStringLiteral("开始计数器失败"));
    }
  } else {
    kiv::enableItem(this, kInitValueIds[ch], true);
    if (QMR8642K_StopDeviceDI(h, m_nAddress, ch))
      start->setOn(false);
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
  form::Toggle* read = form::toggleItem(this, kReadButtonId);
  if (!read->isOn()) {
    if (!m_pPort || m_Reader.isRunning()) return;
    read->setOn(true);
    m_Reader.setInterval(m_Timing.cyclePauseMs);
    m_Reader.start(ReadJob{m_pPort->m_hDevice, &m_pPort->m_DI, m_nAddress, m_Timing.latchGapMs});
  } else {
    read->setOn(false);
    m_Reader.stop();
  }
}

// Worker thread: the four reads of a cycle; a failed read is reported and the cycle goes on. A
// stopping page (or reading) ends the cycle after the read under way.
CQMR3425::DiReading CQMR3425::ReadCycle(const ReadJob& job, kiv::WorkerCycle& cycle) {
  DiReading r;
  const int a = job.address;
  r.inputsRead = job.di->GetDeviceDI(a, r.inputs.data(), kChannels) != 0;
  if (!r.inputsRead) cycle.fail(QStringLiteral("获取数字量失败"));
  if (cycle.stopping()) return r;
  r.countersRead = QMR8642K_GetCNTDI(job.hDevice, a, r.counters.data(), 0, kChannels - 1) != 0;
  if (!r.countersRead) cycle.fail(QStringLiteral("获取计数值失败"));
  if (cycle.stopping()) return r;
  r.fallingRead = job.di->GetLatchStatus(a, kEdgeFalling, r.falling.data(), kChannels) != 0;
  if (!r.fallingRead) cycle.fail(QStringLiteral("获取锁存状态失败"));
  if (!cycle.pause(job.latchGapMs)) return r;
  r.risingRead = job.di->GetLatchStatus(a, kEdgeRising, r.rising.data(), kChannels) != 0;
  if (!r.risingRead) cycle.fail(QStringLiteral("获取锁存状态失败"));
  return r;
}

void CQMR3425::OnPageRefresh(const DiReading& r) {
  // A failed read leaves the last values, as the module's buffers did.
  if (r.inputsRead) m_InputStates = r.inputs;
  if (r.countersRead) m_CounterValues = r.counters;
  if (r.fallingRead) m_FallingLatch = r.falling;
  if (r.risingRead) m_RisingLatch = r.rising;
  for (int ch = 0; ch < kChannels; ++ch) {
    switch (m_nModeCode[ch]) {
      case kModeInput:
        kiv::setItemText(this, kValueIds[ch], m_InputStates[ch] ? QStringLiteral("开") : QStringLiteral("关"));
        Lamp(this, kLampIds[ch])->setOn(m_InputStates[ch] == 1);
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
}

