// The thermocouple pages' environment temperature and cold-junction calibration.
#include "pages/family_bases/CEightChannelAIPage.h"

#include "devicelib/QMR8642K_32.h"
#include "pages/base/ReadForm.h"
#include "pages/base/StoredValue.h"
#include "pages/family_bases/TcTemperature.h"
#include "platform/CrtNumbers.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"

#include <cmath>

namespace {
namespace eight_channel_ambient {
using namespace kiv::eight_channel;

constexpr float kNamedAmbientOffset = 40;  // the named call reports the temperature + 40
// The named calibration: 8 bits of tenths.
constexpr double kNamedCalibMax = 12.7, kNamedCalibMin = -12.8;
// The register calibration: 16 signed bits of tenths.
constexpr double kRegisterCalibMax = 3276.7, kRegisterCalibMin = -3276.8;

// Tenths of a degree, truncated toward zero (a hair of slack for decimals binary cannot hold).
int32_t Tenths(double degrees) { return int32_t(std::trunc(degrees * 10 + (degrees < 0 ? -1e-9 : 1e-9))); }

}  // namespace eight_channel_ambient
}  // namespace

void CEightChannelAIPage::OnBnClickedReadEnvTemp() {
  using namespace eight_channel_ambient;
  const SAmbientRow& a = *m_Model.ambient;
  // A failed read shows nothing, not the previous reading.
  if (a.calls == AmbientCalls::Named) {
    float reading = 0;
    const int32_t ok = QMR8642K_GetEnvironmentTemp(Handle(), m_nAddress, &reading);
    m_Ambient = kiv::FromCall(ok, float(reading - kNamedAmbientOffset));
  } else {
    uint16_t word = 0;
    const int32_t ok = QMR8642K_ReadInputRegsUInt16(Handle(), m_nAddress, a.inputRegister, 1, &word);
    m_Ambient = kiv::FromCall(ok, float(int16_t(word) / 10.0));
  }
  if (!m_Ambient) Log(QStringLiteral("读取环境温度失败"));
  ShowAmbient();
}

void CEightChannelAIPage::ShowAmbient() {
  kiv::ShowRead(this, m_Model.ambient->display, m_Ambient.Map([](float t) { return QString::asprintf("%4.1f", double(t)); }));
}

void CEightChannelAIPage::OnBnClickedCalibrateTemp() {
  using namespace eight_channel_ambient;
  const SAmbientRow& a = *m_Model.ambient;
  const QString text = kiv::itemText(this, a.calibEdit);
  if (a.calls == AmbientCalls::Named) {
    // Outside the 8 bits (or no number): the range box, the edit back to 0, nothing written.
    const std::optional<double> v = kiv::ParseStoredNumber(text, kNamedCalibMin, kNamedCalibMax);
    if (!v) {
      kiv::messageBox(this, QStringLiteral("范围在12.7~-12.8"), QString());
      kiv::setItemText(this, a.calibEdit, QStringLiteral("0"));
      return;
    }
    const int32_t byte = Tenths(*v) & 0xFF;
    const bool ok = QMR8642K_SetAdjustTemp(Handle(), m_nAddress, byte) != 0;
    Log(ok ? QStringLiteral("校准温度成功") : QStringLiteral("校准温度失败"));
    kiv::tc::ShowCalibrationWritten(this, a.calibEdit, int8_t(byte), ok);
    return;
  }
  // The register holds 16 signed bits: a value past them is refused, not cut.
  const std::optional<double> v = kiv::CheckStoredNumber(this, text, kRegisterCalibMin, kRegisterCalibMax);
  if (!v) return;
  const uint16_t word = uint16_t(int16_t(Tenths(*v)));
  const bool ok = QMR8642K_WriteMultiRegsUInt16(Handle(), m_nAddress, a.calibRegister, 1, &word) != 0;
  if (!ok) Log(QStringLiteral("校准温度失败"));
  kiv::tc::ShowCalibrationWritten(this, a.calibEdit, int16_t(word), ok);
}
