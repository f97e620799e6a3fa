// The power module pages' settings and the active upload: channel enables, energy clearing, the
// settings dialog's confirmed values, the waveform's set-up and the module's own frames.
#include "pages/energy_1/CPowerModulePage.h"

#include "devicelib/QMR8642K_32.h"
#include "dialogs/analog/CAIChannelSetDialog.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "pages/base/ReadForm.h"
#include "pages/base/StoredValue.h"
#include "pages/base/WindowFailure.h"
#include "platform/CrtNumbers.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/Event.h"
#include "platform/WindowMessages.h"

#include <QCheckBox>
#include <QComboBox>

#include <algorithm>
#include <tuple>

using namespace kiv::power;


namespace {
constexpr int kUploadSilenceMs = 10000;
constexpr int kUploadWaitMs = 100;
constexpr int kMaxFramesPerTurn = 256;
}  // namespace

bool CPowerModulePage::DestroyWindow() {
  if (m_pPoller) m_pPoller->stop();
  EndUpload(true);
  if (m_pRecorder && m_pRecorder->IsRecording()) m_pRecorder->StopRecording();
  return CBaseDlgClass::DestroyWindow();
}

LRESULT CPowerModulePage::onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_AI_DISPLAY_FORMAT:
      OnDisplayFormat(int(wParam));
      return 0;
    case WM_AI_TRANSFORM_MODE:
      m_Conv.transform = kiv::ReadOf(int(wParam));
      ConfigureWaveform();
      return 0;
    case WM_AI_RANGES_SET:
      if (lParam == 0)
        m_Conv.voltageRange = kiv::ReadOf(int(wParam));
      else if (lParam == 1)
        m_Conv.currentRange = kiv::ReadOf(int(wParam));
      ConfigureWaveform();
      return 0;
    case WM_WDG_TIME_SET:
      m_nSafeTime = kiv::ReadOf(int32_t(wParam));
      return 0;
    case WM_SAMPLE_PERIOD_SET:
      m_nPeriodIndex = kiv::ReadOf(int32_t(wParam));
      return 0;
    default:
      return CBaseDlgClass::onMessage(msg, wParam, lParam);
  }
}

// ---- settings ----

// The clicked channel turned over, the others as the module holds them; enables never read are
// read first. A refused write keeps the module's enables on the boxes.
void CPowerModulePage::OnBnClickedChannelEnable(int channel) {
  Enables flags{};
  if (!m_Enables) {
    if (!ReadEnablesFirst()) return;
    flags = m_Enables.Value();
    flags[size_t(channel)] = flags[size_t(channel)] ? 0 : 1;
  } else {
    for (int ch = 0; ch < kChannels; ++ch) flags[size_t(ch)] = kiv::isChecked(this, powerids::kEnable[ch]) == kiv::BST_CHECKED ? 1 : 0;
  }
  if (QMR8642K_AISetChanEn(Handle(), m_nAddress, flags.data(), 0, kChannels - 1, 2)) m_Enables = kiv::ReadOf(flags);
  else Log(QStringLiteral("使能AD失败"));
  ShowChecks();
  ShowWaveChannel(channel);
}

// The curve's box follows the module's enable, and shows no state while it was never read.
void CPowerModulePage::ShowWaveChannel(int channel) {
  if (!m_Enables) m_pWaveForm->ShowChannelUnread(channel, false);
  else m_pWaveForm->EnableChannel(channel, m_Enables.Value()[size_t(channel)] != 0);
}

void CPowerModulePage::OnBnClickedCopyEnableDown() {
  if (!ReadEnablesFirst()) return;  // AI0's enable is copied as the module holds it
  Enables flags{};
  flags.fill(m_Enables.Value()[0] ? 1 : 0);
  if (!QMR8642K_AISetChanEn(Handle(), m_nAddress, flags.data(), 0, kChannels - 1, 2)) {
    Log(QStringLiteral("修改使能状态失败"));
  } else {
    m_Enables = kiv::ReadOf(flags);
    ShowChecks();
  }
  ConfigureWaveform();
}

void CPowerModulePage::OnBnClickedClear(int reg) {
  if (!QMR8642K_WriteSingleReg(Handle(), m_nAddress, reg, 1)) {  // refused: the edits stay, a row tells it
    Log(QString::fromUtf8(reg == kClearAllReg     ? "所有电量清零失败"
                          : reg == kClearForwardReg ? "正向电度清零失败"
                                                    : "反向电度清零失败"));
    return;
  }
  // The cleared energies are not read until the next reading gives them.
  const bool forward = reg != kClearReverseReg, reverse = reg != kClearForwardReg;
  for (int ch = 0; ch < kChannels; ++ch)
    for (const auto& [cleared, k, id] : {std::tuple{forward, ch, powerids::kForward[ch]}, {reverse, ch + kChannels, powerids::kReverse[ch]}}) {
      if (!cleared) continue;
      m_Values.energies[size_t(k)] = {};
      m_Values.energyTexts[size_t(k)] = {};
      kiv::ShowRead(this, id, m_Values.energyTexts[size_t(k)]);
    }
  Log(QString::fromUtf8(reg == kClearAllReg     ? "所有电量已全部清零！"
                        : reg == kClearForwardReg ? "所有正向电度已全部清零！"
                                                  : "所有反向电度已全部清零！"));
}

void CPowerModulePage::OnBnClickedChannelParams() {
  if (!m_pParamDlg) return;
  // What the module has not given shows empty or unselected.
  const auto known = [](const kiv::ReadValue<int>& v) { return v.Map([](int x) { return int32_t(x); }).Optional(); };
  m_pParamDlg->SetValues(known(m_Conv.transform), known(m_Conv.voltageRange), known(m_Conv.currentRange),
                         m_nSafeTime.Optional(), m_nPeriodIndex.Optional());
  m_pParamDlg->show();
  m_pParamDlg->raise();
}

void CPowerModulePage::OnCbnSelchangeWaveSource() {
  m_nWaveSource = std::max(0, kiv::comboSelection(kiv::comboItem(this, powerids::kWaveSource)));
  ConfigureWaveform();
}

// The units follow the format ("mA" of a large DC current goes back to "A"); the shown channels
// are shown again in it.
void CPowerModulePage::OnDisplayFormat(int format) {
  m_Conv.format = format;
  m_Milliamps.fill(false);
  ShowUnits();
  Convert(m_Model, m_Conv, m_Values);
  ShowValues();
  ConfigureWaveform();
}

void CPowerModulePage::ShowUnits() {
  const bool engineering = m_Conv.format == 0;
  const auto unit = [engineering](const char* text) { return engineering ? QString::fromUtf8(text) : QStringLiteral(" "); };
  for (int ch = 0; ch < kChannels; ++ch) {
    kiv::setItemText(this, powerids::kVoltageUnit[ch], unit("V"));
    kiv::setItemText(this, powerids::kCurrentUnit[ch], unit("A"));
    kiv::setItemText(this, powerids::kPowerUnit[ch], unit("W"));
    kiv::setItemText(this, powerids::kForwardUnit[ch], unit("kWh"));
    kiv::setItemText(this, powerids::kReverseUnit[ch], unit("kWh"));
  }
}

void CPowerModulePage::ConfigureWaveform() {
  if (!m_pWaveForm) return;
  for (int ch = 0; ch < kChannels; ++ch) ShowWaveChannel(ch);
  // The source's full scale: the voltages', the currents' or the powers' (both ways). No sample comes
  // while it is not read, so its axis waits at 0.
  const float max = float(RangeOf(m_Conv, m_nWaveSource * kChannels).ValueOr(0));
  const float min = m_nWaveSource == 2 ? -max : 0;
  m_WaveRange = {.nMode = m_Conv.format == 0 ? 2 : 1, .nReserved1 = 0, .nReserved2 = int32_t(m_Model.waveCode),
                 .fMax = max, .fMin = min};
  kiv::sendMessage(m_pWaveForm, WM_WAVE_SET_RANGE, 0, reinterpret_cast<LPARAM>(&m_WaveRange));
}

// ---- active upload ----

CPowerModulePage::SUploadFrames CPowerModulePage::ReadUploadFrames(const SUploadJob& job, kiv::WorkerCycle& cycle) {
  SUploadFrames r;
  kiv::waitForSignalFd(job.eventFd, *job.wake, kUploadWaitMs);
  if (cycle.stopping()) return r;
  std::vector<uint8_t> frame(QMR8642K_UPLOAD_FRAME_SIZE);
  int32_t pending = 0, active = 1;
  for (int i = 0; i < kMaxFramesPerTurn; ++i) {
    std::fill(frame.begin(), frame.end(), 0);
    if (!QMR8642K_GetAutoUploadPacket(job.handle, frame.data(), &pending, &active)) break;
    r.frames.push_back(frame);
    if (pending <= 0 || !active) break;
  }
  r.active = active != 0;
  return r;
}

void CPowerModulePage::OnBnClickedUploadEnable() {
  auto* box = kiv::itemAs<QCheckBox>(this, powerids::kUpload);
  if (!box->isChecked()) {
    EndUpload(false, true);
    return;
  }
  if (m_bUploading || !m_pPort) return;
  const std::optional<int64_t> first = kiv::CheckStoredItem(this, powerids::kUploadFirst);
  const std::optional<int64_t> count = first ? kiv::CheckStoredItem(this, powerids::kUploadCount) : std::nullopt;
  if (!count) {  // refused with the range: no window to upload
    box->setChecked(false);
    return;
  }
  if (IsPolling()) {
    m_pPoller->requestStop();
    kiv::messageBox(this, QStringLiteral("监测到上位机程序正在进行数据采集，自动上传功能需要等待上位机采集结束后方可使能。"),
                    QString(), kiv::MB_OK);
    m_pPoller->stop();
  }
  m_Window = {.address = m_nAddress, .first = uint16_t(*first), .count = uint16_t(*count)};
  // Frames are decoded by this window: one the module did not take starts no upload.
  bool windowTaken = true;
  const std::pair<int, int> writes[] = {{kUploadFirstReg, m_Window.first}, {kUploadCountReg, m_Window.count}};
  for (const auto& [reg, value] : writes) {
    const uint8_t bytes[2] = {uint8_t(value >> 8), uint8_t(value & 0xFF)};
    kiv::ReadValue<int>& held = reg == kUploadFirstReg ? m_UploadFirst : m_UploadCount;
    if (QMR8642K_WriteMultiRegs(Handle(), m_nAddress, reg, 1, bytes)) {
      held = kiv::ReadOf(value);  // the module took it
      continue;
    }
    windowTaken = false;
    Log(QString::fromUtf8(reg == kUploadFirstReg ? "设置自动上传起始地址失败" : "设置自动上传寄存器个数失败"));
    // Refused: the edit shows what the module holds (empty when never read).
    kiv::ShowRead(this, reg == kUploadFirstReg ? powerids::kUploadFirst : powerids::kUploadCount,
                  held.Map([](int v) { return QString::number(v); }));
  }
  if (!windowTaken || !QMR8642K_InitAutoUpload(Handle(), m_nAddress, kUploadSilenceMs, &m_hUploadEvent,
                                               m_Window.count * 2, kUploadControlReg)) {
    kiv::WindowFailureBox(this, QStringLiteral("使能失败，请稍后重试"));  // a row and the box
    box->setChecked(false);
    return;
  }
  m_pRecorder->SetHeader(CsvHeader(), 1, 0);
  m_Values.Forget();  // nothing of the window is given before its first frame
  ResumeUpload();
}

void CPowerModulePage::ResumeUpload() {
  kiv::setCheck(this, powerids::kUpload, 1);
  m_bUploading = true;
  m_pUploadWake->reset();
  m_pUploader->start({.handle = Handle(), .eventFd = m_hUploadEvent, .wake = m_pUploadWake.get()});
  kiv::enableItem(this, powerids::kStart, false);
  kiv::enableItem(this, powerids::kStop, false);
}

void CPowerModulePage::TakeUpload(const SUploadFrames& r) {
  if (!m_bUploading) return;
  for (const std::vector<uint8_t>& frame : r.frames) {
    if (!DecodeUploadFrame(frame, m_Window, m_Values)) continue;
    ConvertAll();
    ++m_nFrames;
    ShowValues();
    if (m_Model.uploadRows && m_pRecorder->IsRecording()) SaveRow();
  }
  // The library says the upload is over; the reader is stopped outside its own delivery.
  if (!r.active) QMetaObject::invokeMethod(this, [this] { EndUpload(false); }, Qt::QueuedConnection);
}

void CPowerModulePage::EndUpload(bool closing, bool keepIfRefused) {
  if (!m_bUploading) return;
  m_bUploading = false;
  m_pUploadWake->set();
  m_pUploader->stop();  // the reader is out of the library before the release
  if (!QMR8642K_ReleaseAutoUpload(Handle())) {
    kiv::UploadEndRefused(this, closing);
    if (keepIfRefused && !closing) return ResumeUpload();  // the module still sends
  }
  m_hUploadEvent = -1;
  if (closing) return;
  m_pRecorder->SetHeader(QString(), 1, 0);
  kiv::setCheck(this, powerids::kUpload, 0);
  kiv::enableItem(this, powerids::kStart, true);
  kiv::enableItem(this, powerids::kStop, true);
}
