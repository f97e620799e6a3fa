// The weighing pages' settings commands: upper values, gain, zero, tare, filter count, safe time,
// units, relays and the INI file of units and upper values. Each is one or a few writes on the UI
// thread; a value the module refused is not kept, so the page scales only with what it holds.
#include "pages/temperature_weighing/CWeighingPage.h"

#include "devicelib/QMR8642K_32.h"
#include "pages/base/CWaveFormPopupDlg.h"
#include "pages/base/ImportedValue.h"
#include "pages/base/ReadForm.h"
#include "pages/base/StoredValue.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/Profile.h"

#include <QComboBox>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <iterator>

using namespace kiv::temperature_weighing;

namespace {

// An upper value or a gain: the register; the template's "1~65535" is a note, not a check.
constexpr kiv::StoredRange kUpperRange = kiv::kOneRegister;
constexpr const char* kUnitTable[] = {"g", "Kg", "t"};
constexpr int kIniTextMax = 260;  // characters of an INI value taken

QString ChannelSection(int ch) { return QStringLiteral("Channel%1").arg(ch); }

}  // namespace

bool CWeighingPage::WriteUpperValues(int first, int count, uint16_t value) {
  const Bridges<uint16_t> values = [value] {
    Bridges<uint16_t> v{};
    v.fill(value);
    return v;
  }();
  const bool taken = QMR8642K_WriteMultiRegsUInt16(Handle(), m_nAddress, weigh::kUpperReg + first, count, values.data());
  if (!taken) Log(QStringLiteral("设置量程失败!"));
  for (int ch = first; ch < first + count; ++ch) {
    if (taken) {
      m_UpperValue[size_t(ch)] = kiv::ReadOf(value);
      m_nExtent[size_t(ch)] = value;
    } else {
      ShowUpperValue(ch);
    }
  }
  m_pWavePopup->SetChannelExtents(m_nExtent.data());
  return taken;
}

// A refused write puts the edit back on what the module holds.
void CWeighingPage::OnBnClickedSetUpperValue(int nChannel) {
  const std::optional<int64_t> value = kiv::CheckStoredItem(this, weigh::kUpper[size_t(nChannel)], kUpperRange);
  if (value) WriteUpperValues(nChannel, 1, uint16_t(*value));
}

void CWeighingPage::OnBnClickedFollowChannel0() {
  const std::optional<int64_t> value = kiv::CheckStoredItem(this, weigh::kUpper[0], kUpperRange);
  if (!value) return;
  const QString text = kiv::itemText(this, weigh::kUpper[0]);
  for (int ch = 0; ch < Channels(); ++ch) kiv::setItemText(this, weigh::kUpper[size_t(ch)], text);
  WriteUpperValues(0, Channels(), uint16_t(*value));
}

// Tare and zero: the next readings show the effect; a refused write is logged.
void CWeighingPage::OnBnClickedTare(int nChannel) {
  if (!QMR8642K_ForceMultiCoils(Handle(), m_nAddress, weigh::kTareCoil + nChannel, 1, &m_byCoilOn))
    Log(QStringLiteral("去皮失败!"));
}

void CWeighingPage::OnBnClickedZeroCalibrate() {
  const int ch = kiv::comboSelection(kiv::comboItem(this, weigh::kChannel));
  if (ch < 0) return;
  const uint8_t on = 1;
  if (!QMR8642K_ForceMultiCoils(Handle(), m_nAddress, weigh::kZeroCoil + ch, 1, &on))
    Log(QStringLiteral("零点标定失败!"));
}

void CWeighingPage::OnBnClickedSetGain() {
  const int ch = kiv::comboSelection(kiv::comboItem(this, weigh::kChannel));
  if (ch < 0) return;
  const std::optional<int64_t> gain = kiv::CheckStoredItem(this, weigh::kGain, kUpperRange);
  if (!gain) return;
  const uint8_t bytes[2] = {uint8_t(*gain >> 8), uint8_t(*gain)};  // high byte first
  kiv::ReadText& held = m_Gain.at(size_t(ch));
  if (QMR8642K_WriteMultiRegs(Handle(), m_nAddress, weigh::kGainReg + ch, 1, bytes)) {
    held = kiv::ReadOf(QString::number(*gain));
    return;
  }
  Log(QStringLiteral("设置增益失败!"));
  kiv::ShowRead(this, weigh::kGain, held);  // the bridge's gain as the module took it, else none
}

// A refused count puts the combo back to what the module holds.
void CWeighingPage::OnCbnSelchangeFilterCount() {
  QComboBox* combo = kiv::comboItem(this, weigh::kFilter);
  const int index = kiv::comboSelection(combo);
  if (index < 0) return;
  const uint16_t count = uint16_t(index);
  if (QMR8642K_WriteMultiRegsUInt16(Handle(), m_nAddress, weigh::kFilterReg, 1, &count)) {
    m_FilterCount = kiv::ReadOf(index);
    return;
  }
  Log(QStringLiteral("设置滤波次数失败!"));
  kiv::ShowRead(combo, m_FilterCount);
}

void CWeighingPage::OnCbnSelchangeUnit(int nChannel) {
  const int index = kiv::comboSelection(kiv::comboItem(this, weigh::kUnit[size_t(nChannel)]));
  if (index >= 0 && index < int(std::size(kUnitTable))) m_strUnit[size_t(nChannel)] = QString::fromUtf8(kUnitTable[index]);
}

void CWeighingPage::OnBnClickedSetSafeTime() {
  const kiv::SafeTimeWrite w = kiv::SetSafeTime(this, Handle(), m_nAddress, WeighSafeTimeRow(m_Model),
                                                [this](const QString& text) { Log(text); },
                                                m_SafeTime.Map([](uint16_t t) { return int32_t(t); }));
  if (w.outcome != kiv::SafeTimeWrite::Refused) m_SafeTime = w.held.Map([](int32_t t) { return uint16_t(t); });
}

// A switch whose state the start-up could not read asks the module for the states first: the
// click turns over what the module holds, never a state it did not give.
void CWeighingPage::OnBnClickedRelay(int nRelay) {
  if (!m_RelayState) {
    std::array<uint8_t, kRelays> states{};
    m_RelayState = kiv::FromCall(QMR8642K_ReadDiscretes(Handle(), m_nAddress, weigh::kRelayBit, kRelays, states.data()),
                                 states);
    if (!m_RelayState) {
      Log(QStringLiteral("获取DO输出状态失败!"));
      return;
    }
    for (int n = 0; n < Relays(); ++n) ShowRelay(n);
  }
  std::array<uint8_t, kRelays> states = m_RelayState.Value();
  uint8_t& state = states[size_t(nRelay)];
  state = state ? 0 : 1;
  if (!QMR8642K_ForceMultiCoils(Handle(), m_nAddress, weigh::kRelayBit + nRelay, 1, &state)) {
    Log(QStringLiteral("设置开关量DO失败"));
    return;
  }
  m_RelayState = kiv::ReadOf(states);
  ShowRelay(nRelay);
}

void CWeighingPage::OnBnClickedExportConfig() {
  const QString path = kiv::saveFileName(
      nullptr, {.defaultExt = QStringLiteral("ini"), .fileName = QString::fromUtf8(m_Model.iniName),
                .filter = QStringLiteral("abc(*.ini)|*.ini"), .overwritePrompt = true});
  if (path.isEmpty()) return;
  // A module that never gave an upper value gives no file of its settings.
  if (std::none_of(m_UpperValue.begin(), m_UpperValue.begin() + Channels(),
                   [](const kiv::ReadValue<uint16_t>& u) { return u.IsRead(); })) {
    Log(QStringLiteral("导出配置文件失败"));
    return;
  }
  QFile::remove(path);  // the file holds only what follows
  kiv::Profile ini(path);
  for (int ch = 0; ch < Channels(); ++ch) {
    ini.writeString(ChannelSection(ch), QStringLiteral("Unit"), m_strUnit[size_t(ch)]);
    ini.writeString(ChannelSection(ch), QStringLiteral("MaxValue"),  // empty for one never read
                    m_UpperValue[size_t(ch)].Map([](uint16_t u) { return QString::asprintf("%d", int(u)); }).ValueOr({}));
  }
}

// A channel the file does not list keeps its settings; an upper value is taken toward zero
// (1234.9 gives 1234) and written when it fits the register, the edit showing the file's text.
// One box names every value refused (no number, or past the register); their channels stay as they were.
void CWeighingPage::OnBnClickedImportConfig() {
  const QString path = kiv::openFileName(
      nullptr, {.defaultExt = QStringLiteral("ini"), .fileName = QString::fromUtf8(m_Model.iniName),
                .filter = QStringLiteral("配置文件(*.ini)|*.ini")});
  if (path.isEmpty()) return;
  const kiv::Profile ini(path);
  kiv::ImportRefusals refused;
  for (int ch = 0; ch < Channels(); ++ch) {
    const size_t i = size_t(ch);
    const QString section = ChannelSection(ch);
    if (!ini.hasSection(section)) continue;
    const QString unit = ini.getString(section, QStringLiteral("Unit")).left(kIniTextMax - 1);
    if (!unit.isEmpty()) m_strUnit[i] = unit;
    const QString text = ini.getString(section, QStringLiteral("MaxValue")).left(kIniTextMax - 1);
    if (text.isEmpty()) continue;
    const std::optional<double> number = kiv::TypedNumber(text);
    const double whole = number ? std::trunc(*number) : 0;
    if (!number || whole < double(kUpperRange.min) || whole > double(kUpperRange.max)) {
      refused.Add(section, QStringLiteral("MaxValue"), text);
      continue;
    }
    kiv::setItemText(this, weigh::kUpper[i], text);
    WriteUpperValues(ch, 1, uint16_t(whole));
  }
  refused.Report(path);
}
