// The one-template pages' settings: the safe-communication time and the sample rate, each held as
// the module gave it (read, or written) and drawn from that.
#include "dialogs/analog/COneTemplatePage.h"

#include "devicelib/QMR8642K_32.h"
#include "pages/base/ReadForm.h"
#include "pages/base/SafeTimeSetting.h"
#include "platform/DialogBuilder.h"

#include <QComboBox>

namespace {
namespace one_template_settings {

constexpr int kSampleRateCodeOffset = 4;  // "10Hz" = code 4, "100Hz" = 5

}  // namespace one_template_settings
}  // namespace

// The named calls; the template places the row's controls itself. The range note is no check: a
// refused time gets the register's range box.
kiv::SafeTimeRow COneTemplatePage::SafeTimeRowOf(const Model& m) {
  return {.editId = m.ids.safeTime, .buttonId = m.ids.setSafeTime,
          .success = m.logSafeTimeSetSuccess ? "设置安全通信时间成功!" : ""};
}

void COneTemplatePage::ReadSafeTimeInto(const StartSnapshot& s, StartRead& r) {
  int32_t time = 0;
  r.safeTime = kiv::FromCall(kiv::ReadSafeTime(s.handle, s.address, SafeTimeRowOf(*s.model), &time), time);
}

void COneTemplatePage::TakeSafeTime(int32_t time) {
  m_SafeTime = kiv::ReadOf(time);
  kiv::ShowSafeTime(this, SafeTimeRowOf(m_Model), time);
}

void COneTemplatePage::TakeSampleRate(const kiv::ReadValue<int32_t>& code) {
  m_SampleRate = m_SampleRate.Refreshed(code);
  ShowSampleRate();
}

// The module's rate in its combo; the combo is on only while it shows one.
void COneTemplatePage::ShowSampleRate() {
  QComboBox* rate = kiv::comboItem(this, m_Model.sampleRateCombo);
  if (!rate) return;
  kiv::ShowRead(rate, m_SampleRate.Map([](int32_t code) { return int(code) - one_template_settings::kSampleRateCodeOffset; }));
  rate->setEnabled(kiv::comboSelection(rate) >= 0);
}

void COneTemplatePage::OnBnClickedSetSafeTime() {
  if (!m_pDialogAI) return;  // no port: the page has no panels and does nothing
  const kiv::SafeTimeWrite w =
      kiv::SetSafeTime(this, Handle(), m_nAddress, SafeTimeRowOf(m_Model), [this](const QString& text) { Log(text); }, m_SafeTime);
  if (w.outcome != kiv::SafeTimeWrite::Refused) m_SafeTime = w.held;
}

void COneTemplatePage::OnSampleRateChange() {
  if (!m_pDialogAI) return;
  const int item = kiv::comboSelection(kiv::comboItem(this, m_Model.sampleRateCombo));
  if (item < 0) return;
  if (QMR8642K_SetDevSampleRate(Handle(), m_nAddress, item + one_template_settings::kSampleRateCodeOffset)) {
    m_SampleRate = kiv::ReadOf(int32_t(item + one_template_settings::kSampleRateCodeOffset));
    return;
  }
  Log(QStringLiteral("不支持设置采样率"));
  ShowSampleRate();  // the module's rate
}

