// The thermocouple base's pages whose channel boxes are the module's AD channel enables: the
// safe-time group, "跟随通道0量程", the enables written on a click and their waveform range.
#include "pages/analog_in_1/CThermocouplePage.h"

#include "devicelib/QMR8642K_32.h"
#include "pages/base/AnalogRange.h"
#include "pages/base/ReadForm.h"
#include "pages/base/SafeTimeSetting.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
namespace thermocouple_ad_enable {

using namespace kiv::analog_in_1;

constexpr int kEditW = 40;        // dialog units
constexpr double kRawTop = 65536;  // the waveform's top in raw display

// The enables a read gave, one flag per channel.
template <class Flags>
std::array<uint8_t, kTcChannels> EnableFlags(const Flags& read, int channels) {
  std::array<uint8_t, kTcChannels> on{};
  for (int c = 0; c < channels; ++c) on[size_t(c)] = read[size_t(c)] ? 1 : 0;
  return on;
}

// The named calls; the group box is the caption, the model's note under the edit.
kiv::SafeTimeRow SafeTimeRowOf(const char* note) {
  return {.editId = tc::kSafeTime, .buttonId = tc::kSetSafeTime, .editWidth = kEditW, .caption = "", .hint = note};
}
}  // namespace thermocouple_ad_enable
}  // namespace

void CThermocouplePage::BuildSafeTime(QGroupBox* outer, QVBoxLayout* column) {
  using namespace thermocouple_ad_enable;
  auto* group = new QGroupBox(QStringLiteral("安全通信时间"), outer);
  auto* grid = new QGridLayout(group);
  kiv::safeTimeRow(grid, 0, group, SafeTimeRowOf(m_Model.safeTimeNote));
  grid->setColumnStretch(4, 1);
  column->addWidget(group);
}

void CThermocouplePage::ConnectAdEnableControls() {
  using namespace thermocouple_ad_enable;
  for (int c = 0; c < Channels(); ++c) kiv::onClicked(this, tc::kChecks[c], [this, c] { OnBnClickedAdEnable(c); });
  kiv::onClicked(this, tc::kFollowChannel0, [this] { OnBnClickedFollowChannel0(); });
  kiv::onClicked(this, tc::kSetSafeTime, [this] { OnBnClickedSetSafeTime(); });
}

// A failed read of the enables is a row and leaves every box in no state; every channel is still
// read and shown.
void CThermocouplePage::TakeAdEnables(const Init& r) {
  using namespace thermocouple_ad_enable;
  m_AdEnables = r.enables.Map([this](const TcFlags& read) { return EnableFlags(read, Channels()); });
  if (!m_AdEnables) Log(QStringLiteral("获取AI通道使能状态失败"));
  ShowAdEnables();
  StoreEnables();
  if (!r.safeTime) Log(QStringLiteral("读取安全通信时间失败"));
  TakeSafeTime(r.safeTime);
}

void CThermocouplePage::TakeAdSettings(const Tick& r) {
  using namespace thermocouple_ad_enable;
  if (r.enables && !m_AdEnables) {  // a click may have read them since
    m_AdEnables = r.enables.Map([this](const TcFlags& read) { return EnableFlags(read, Channels()); });
    ShowAdEnables();
    StoreEnables();
  }
  if (r.safeTime) TakeSafeTime(r.safeTime);
}

void CThermocouplePage::TakeSafeTime(const kiv::ReadValue<int32_t>& time) {
  using namespace thermocouple_ad_enable;
  m_SafeTime = m_SafeTime.Refreshed(time);
  kiv::ShowRead(this, tc::kSafeTime, m_SafeTime.Map([](int32_t t) { return QString::number(t); }));
}

void CThermocouplePage::UpdateAdWaveRange() {
  using namespace thermocouple_ad_enable;
  float mn = 0, mx = 0;
  const bool common = IsCommonRange();
  if (common) {
    QString unit;
    const int32_t code = m_nFirstCommon < 0 ? 0 : m_Range[size_t(m_nFirstCommon)].Value();
    if (!GetRangeLimits(uint32_t(code), mn, mx, unit)) mn = mx = 0;
  }
  m_WaveRange = {.nMode = m_nDisplayType, .nReserved1 = 0, .nReserved2 = 0, .fMax = mx, .fMin = mn};
  m_pWaveForm->OnWaveModeChange(0, reinterpret_cast<LPARAM>(&m_WaveRange));
  if (m_nDisplayType == 0 && common)
    m_pWaveForm->SetYRange(mx, mn);
  else
    m_pWaveForm->SetYRange(kRawTop, 0);
}

void CThermocouplePage::ShowAdEnables() {
  using namespace thermocouple_ad_enable;
  for (int c = 0; c < Channels(); ++c)
    kiv::ShowRead(this, tc::kChecks[c], m_AdEnables.Map([c](const std::array<uint8_t, kTcChannels>& e) { return e[size_t(c)] != 0; }));
}

bool CThermocouplePage::ReadAdEnablesBeforeWrite() {
  using namespace thermocouple_ad_enable;
  if (m_AdEnables) return true;
  std::array<uint8_t, kChannels> enables{};
  if (!QMR8642K_GetDeviceADStatus(Handle(), m_nAddress, Channels(), enables.data())) {
    Log(QStringLiteral("获取AI通道使能状态失败"));
    return false;
  }
  m_AdEnables = kiv::ReadOf(EnableFlags(enables, Channels()));
  m_bEnable = m_AdEnables.Value();
  return true;
}

// The write carries every channel's enable: the others must be the module's. A refused write
// leaves the boxes as the module keeps them.
void CThermocouplePage::OnBnClickedAdEnable(int nChannel) {
  using namespace thermocouple_ad_enable;
  const uint8_t tick = kiv::isChecked(this, tc::kChecks[nChannel]) == kiv::BST_CHECKED ? 1 : 0;
  if (!ReadAdEnablesBeforeWrite()) {
    ShowAdEnables();
    return;
  }
  std::array<uint8_t, kChannels> enables = m_AdEnables.Value();
  enables[size_t(nChannel)] = tick;
  if (QMR8642K_SetDeviceADEanble(Handle(), m_nAddress, enables.data(), 0, Channels() - 1))
    m_AdEnables = kiv::ReadOf(enables);
  else
    Log(QStringLiteral("使能AD失败"));
  m_bEnable = m_AdEnables.Value();
  ShowAdEnables();
  if (m_pWaveForm) m_pWaveForm->EnableChannel(nChannel, m_bEnable[size_t(nChannel)] != 0);
  UpdateWaveChannels(false);
}

// Every channel takes channel 0's entry; one write per channel, no pause, the waveform unchanged.
// A channel whose write is refused keeps the range the module holds (none when never read).
void CThermocouplePage::OnBnClickedFollowChannel0() {
  using namespace thermocouple_ad_enable;
  const int index = kiv::comboSelection(kiv::comboItem(this, tc::kRanges[0]));
  if (index < 0 || size_t(index) >= m_Model.ranges.size()) return;
  const int32_t code = m_Model.ranges[size_t(index)].code;
  for (int c = 0; c < Channels(); ++c) {
    if (QMR8642K_SetModeAD(Handle(), m_nAddress, code, c))
      TakeRange(c, code);
    else
      Log(QStringLiteral("修改输入量程失败"));
    ShowRange(c);
  }
}

void CThermocouplePage::OnBnClickedSetSafeTime() {
  using namespace thermocouple_ad_enable;
  // A refused write whose read again fails too puts the edit back on the time read before.
  const kiv::SafeTimeWrite write = kiv::SetSafeTime(this, Handle(), m_nAddress, SafeTimeRowOf(m_Model.safeTimeNote),
                                                    [this](const QString& text) { Log(text); }, m_SafeTime);
  if (write.outcome != kiv::SafeTimeWrite::Refused) TakeSafeTime(write.held);
}
