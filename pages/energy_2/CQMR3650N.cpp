#include "pages/energy_2/CQMR3650N.h"

#include "core/StatePictures.h"
#include "devicelib/QMR8642K_32.h"
#include "dialogs/digital/ParamLists.h"
#include "pages/base/CDlgParam.h"
#include "pages/base/CFrameParam.h"
#include "pages/base/ContinueAfter.h"
#include "pages/base/ReadForm.h"
#include "pages/base/SafeCommSetting.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"
#include "platform/StatePicture.h"
#include "platform/WindowMessages.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace kiv::energy_2;

namespace {

constexpr int kSafeModeComboW = 70;  // dialog units
// Controls a parameter window keeps disabled while it is open.
constexpr int kLockedByWindow[] = {ids::kStart, ids::kSetRange, ids::kTransform};

kiv::StatePicture* Picture(QWidget* page, int id) { return kiv::itemAs<kiv::StatePicture>(page, id); }

}  // namespace

CQMR3650N::CQMR3650N(const kiv::pages::PageRow& row, int nComPort, int nAddress)
    : CACCurrentPage(kiv::energy_2::kCurrent3650N, row, nComPort, nAddress) {
  for (auto& d : m_DO) d.bHasAlarm = 1;
}

CQMR3650N::~CQMR3650N() = default;

// "报警状态" with a lamp per input; the two outputs, the safe mode and "参数配置" below them.
void CQMR3650N::CreateExtraControls(QWidget* outer, QVBoxLayout* column) {
  auto* box = new QGroupBox(QStringLiteral("DO"), outer);
  auto* rows = new QVBoxLayout(box);
  auto* lamps = new QHBoxLayout;
  auto* outputs = new QHBoxLayout;
  rows->addLayout(lamps);
  rows->addLayout(outputs);
  kiv::StatePictures& pictures = Pictures();
  lamps->addWidget(new QLabel(QStringLiteral("报警状态"), box));
  for (int i = 0; i < 8; ++i) {
    lamps->addWidget(new QLabel(QStringLiteral("CH%1").arg(i), box));
    auto* lamp = kiv::makeControl<kiv::StatePicture>(ids::kLamps[i], box);
    // Red alarm, green no alarm, grey watched by neither output; the unknown lamp until read.
    lamp->setPictures(pictures.m_hbmDIOn, pictures.m_hbmDIOff, pictures.m_hbmAlarmUnknown, pictures.m_hbmDIUnknown);
    lamps->addWidget(lamp);
  }
  lamps->addStretch(1);
  for (int c = 0; c < 2; ++c) {
    outputs->addWidget(new QLabel(QStringLiteral("DO%1:").arg(c), box));
    auto* out = kiv::makeControl<kiv::StatePicture>(ids::kOutputs[c], box);
    out->setPictures(pictures.m_hbmDOOn, pictures.m_hbmDOOff, pictures.m_hbmDOUnknown);
    connect(out, &kiv::StatePicture::clicked, this, [this, c] { OnStnClickedDO(c); });
    outputs->addWidget(out);
  }
  outputs->addSpacing(12);
  outputs->addWidget(new QLabel(QStringLiteral("安全通信模式"), box));
  auto* mode = kiv::makeControl<QComboBox>(ids::kSafeMode, box);
  kiv::addComboItem(mode, QStringLiteral("系统复位重启"));
  kiv::addComboItem(mode, QStringLiteral("进入安全模式"));
  mode->setMinimumWidth(kiv::dluX(mode->font(), kSafeModeComboW));
  outputs->addWidget(mode);
  outputs->addWidget(kiv::form::button(ids::kParamConfig, QStringLiteral("参数配置"), box));
  outputs->addStretch(1);
  column->addWidget(box);
  kiv::onClicked(this, ids::kParamConfig, [this] { OnBnClickedParamConfig(); });
}

void CQMR3650N::OnExtraParams(const Params& p) {
  for (size_t c = 0; c < 2; ++c) {
    SDOAlarmLink& a = m_DO[c].alarm;
    if (p.range) {  // the alarm sources come with the range
      a.wFullScale = uint16_t(p.range.Value());
      a.wChannelCount = uint16_t(outreg::kAlarmSources);
    }
    if (p.out.powerOn) m_DO[c].nPowerOnValue = p.out.powerOn.Value()[c];
    if (p.out.safe) m_DO[c].nSafeValue = p.out.safe.Value()[c];
    using A = SDOAlarmLink;
    uint16_t* fields[kOutputSettingCount] = {&a.wAlarmMode, &a.wAlarmUpVal, &a.wAlarmDownVal, &a.wAlarmChannel,
                                             &a.wAlarmScope};
    constexpr uint32_t kBits[kOutputSettingCount] = {kiv::known::kBit<&A::wAlarmMode>, kiv::known::kBit<&A::wAlarmUpVal>,
                                                     kiv::known::kBit<&A::wAlarmDownVal>, kiv::known::kBit<&A::wAlarmChannel>,
                                                     kiv::known::kBit<&A::wAlarmScope>};
    for (size_t k = 0; k < size_t(kOutputSettingCount); ++k)
      if (p.out.settings[k]) {
        *fields[k] = p.out.settings[k].Value()[c];
        m_DO[c].dwKnown |= kBits[k];
      }
  }
  m_SafeMode = m_SafeMode.Refreshed(p.out.safeMode);
  ShowSafeMode();
  Reading coils;
  coils.states = p.states;
  OnExtraReading(coils);
  ShowLamps();
}

void CQMR3650N::ShowSafeMode() {
  kiv::ShowRead(kiv::comboItem(this, ids::kSafeMode), m_SafeMode.Map([](int32_t mode) { return mode == 1 ? 1 : 0; }));
}

// Each cycle's coils as read: a failed read (or a cycle that failed whole) leaves them not read.
void CQMR3650N::OnExtraReading(const Reading& r) {
  m_Alarms = r.states.alarms;
  m_Outputs = r.states.outputs;
}

void CQMR3650N::ShowExtra() { ShowLamps(); }

// Red or green by the alarm coil, grey when neither output watches the channel; the unknown
// picture for a coil or an alarm channel not read, and for an output not read.
void CQMR3650N::ShowLamps() {
  for (int i = 0; i < 8; ++i) {
    bool watched = false, unsure = false;
    for (size_t c = 0; c < 2; ++c) {
      if (!kiv::known::Is<&SDOAlarmLink::wAlarmChannel>(m_DO[c])) unsure = true;  // its channel not read
      else if (m_DO[c].alarm.wAlarmChannel == i) watched = true;
    }
    kiv::StatePicture* lamp = Picture(this, ids::kLamps[i]);
    if (watched || unsure)
      kiv::ShowRead(lamp, watched ? m_Alarms.Map([i](const auto& a) { return a[size_t(i)] != 0; }) : kiv::ReadValue<bool>());
    else
      lamp->setState(kiv::PictureState::Neutral);
  }
  for (int c = 0; c < 2; ++c)
    kiv::ShowRead(Picture(this, ids::kOutputs[c]), m_Outputs.Map([c](const auto& o) { return o[size_t(c)] != 0; }));
}

void CQMR3650N::OnRangeTaken(int range) {
  for (auto& d : m_DO) d.alarm.wFullScale = uint16_t(range);
}

void CQMR3650N::OnAcquiring(bool on) { kiv::enableItem(this, ids::kParamConfig, !on); }

// The opposite of the output's state as read; only a result of 1 is a switch. Outputs never read
// are read first: a switch needs the state it turns over.
void CQMR3650N::OnStnClickedDO(int channel) {
  if (!m_Outputs) {
    std::array<uint8_t, 2> outputs{};
    if (!QMR8642K_ReadCoils(Handle(), m_nAddress, outreg::kOutputCoils, 2, outputs.data())) {
      Log(QStringLiteral("获取DO状态失败"));
      return;
    }
    m_Outputs = kiv::ReadOf(outputs);
    ShowLamps();
  }
  const int32_t state = m_Outputs.Value()[size_t(channel)] != 0 ? 0 : 1;
  if (QMR8642K_DOSetStat(Handle(), m_nAddress, &state, channel, channel) != 1) {
    Log(QStringLiteral("设置DO状态失败!"));  // the picture keeps the state the module holds
    return;
  }
  m_DO[size_t(channel)].nState = state;
  std::array<uint8_t, 2> outputs = m_Outputs.Value();
  outputs[size_t(channel)] = uint8_t(state);
  m_Outputs = kiv::ReadOf(outputs);
  kiv::ShowRead(Picture(this, ids::kOutputs[channel]), kiv::ReadOf(state != 0));
}

// A refused time writes neither setting; otherwise the mode, and 50 ms later the time.
void CQMR3650N::OnBnClickedSetSafeTime() {
  const kiv::SafeTimeRow row = SafeTimeRowOf();
  const std::optional<int64_t> time = kiv::CheckStoredItem(this, row.editId, row.range);
  if (!time) return;
  // With no mode selected (the module's was never read) only the time is written.
  const int32_t mode = kiv::comboSelection(kiv::comboItem(this, ids::kSafeMode));
  if (mode >= 0)
    if (const std::optional<int32_t> held = kiv::WriteSafeModeShown(this, ids::kSafeMode, Handle(), m_nAddress, mode,
                                                                    [this](const QString& text) { Log(text); }))
      m_SafeMode = kiv::ReadOf(*held);
  kiv::ContinueAfter(this, kSafeCommPauseMs, [this, row, t = int32_t(*time)] {
    if (!kiv::WriteSafeTime(Handle(), m_nAddress, row, t)) {
      Log(QString::fromUtf8(row.failure));
      // Refused: the time the module holds again (empty when never read).
      kiv::ShowRead(this, row.editId, m_SafeTime.Map([](int32_t held) { return QString::number(held); }));
      return;
    }
    m_SafeTime = kiv::ReadOf(t);
  });
}

void CQMR3650N::OnBnClickedParamConfig() {
  for (int id : kLockedByWindow) kiv::enableItem(this, id, false);
  kiv::param::OpenParamWindow(this, m_pParamWnd,
                              {.lists = {kiv::dialogs_digital::ParamListMakers()}, .widen = 60,
                               .addCategories = [this](CDlgParam& w) {
                                 w.Frame()->AddDOAlarmCategories(m_DO.data(), 2, m_pPort, m_strModel, m_nAddress,
                                                                 m_pSaveData);
                               }});
}

LRESULT CQMR3650N::onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_PAGE_REFRESH) {
    for (int id : kLockedByWindow) kiv::enableItem(this, id, true);
    return 0;
  }
  return CACCurrentPage::onMessage(msg, wParam, lParam);
}
