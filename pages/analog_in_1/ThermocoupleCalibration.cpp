// The thermocouple base's cold junction (its temperature read, the adjustment typed and written)
// and calibration (the secondary calibration switch, the K/B and two-point dialogs).
#include "pages/analog_in_1/CThermocouplePage.h"

#include "pages/analog_in_1/CQMR3444KB.h"
#include "pages/analog_in_1/CQMR3444_TwoPoint.h"

#include "devicelib/QMR8642K_32.h"
#include "pages/base/ReadForm.h"
#include "pages/family_bases/TcTemperature.h"
#include "platform/CrtNumbers.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/Form.h"

namespace {
namespace thermocouple_calibration {

using namespace kiv::analog_in_1;

constexpr double kAdjustMax = kiv::tc::kCalibrationMax, kAdjustMin = kiv::tc::kCalibrationMin;

QString Utf8(const char* text) { return QString::fromUtf8(text); }

}  // namespace thermocouple_calibration
}  // namespace

// A failed read leaves no temperature of an earlier read on show; nor is one shown while the
// variant, which decides its offset, is not known (the click asks for it again).
void CThermocouplePage::OnBnClickedReadColdJunction() {
  using namespace thermocouple_calibration;
  AsksIdentityAgain();
  const kiv::ReadValue<double> temp = ReadColdJunction();
  if (!temp) Log(QStringLiteral("读取环境温度失败"));
  const auto shown = [](double t, bool w) { return QString::asprintf("%4.1f", w ? t - kWColdJunctionOffset : t); };
  kiv::ShowRead(this, m_Model.coldJunctionIds.temperature, kiv::Combine(shown, temp, m_W));
}

kiv::ReadValue<double> CThermocouplePage::ReadColdJunction() const {
  using namespace thermocouple_calibration;
  if (m_Model.coldJunction == TcColdJunction::EnvironmentTemp) {
    float value = 0;
    const int32_t read = QMR8642K_GetEnvironmentTemp(Handle(), m_nAddress, &value);
    return kiv::FromCall(read, double(value));
  }
  uint16_t word = 0;
  const int32_t read = QMR8642K_ReadInputRegsUInt16(Handle(), m_nAddress, tc::kColdJunctionInput, 1, &word);
  return kiv::FromCall(read, int16_t(word) / 10.0);
}

// EN_CHANGE of the cold-junction adjustment edit 1544: a value past -12.8 .. 12.7 shows the range
// box and is clamped to the nearer limit.
void CThermocouplePage::OnEnChangeCalibData() {
  using namespace thermocouple_calibration;
  const double value = kiv::crt::atof(kiv::itemText(this, kCalibDataEdit));
  if (value <= kAdjustMax && value >= kAdjustMin) return;
  kiv::messageBox(this, QStringLiteral("校准数据范围在-12.8~12.7"), QString());
  kiv::setItemText(this, kCalibDataEdit, value > kAdjustMax ? QStringLiteral("12.7") : QStringLiteral("-12.8"));
}

void CThermocouplePage::OnEnChangeAdjust() {
  using namespace thermocouple_calibration;
  if (!m_Model.adjustRangeBox) {
    OnEnChangeCalibData();
    return;
  }
  const int id = m_Model.coldJunctionIds.value;
  const double value = kiv::crt::atof(kiv::itemText(this, id));
  if (value <= kAdjustMax && value >= kAdjustMin) return;
  if (m_Model.adjustRangeLogged)
    Log(Utf8(m_Model.adjustRangeBox));
  else
    kiv::messageBox(this, Utf8(m_Model.adjustRangeBox), QString());
  kiv::setItemText(this, id, value > kAdjustMax ? QStringLiteral("12.7") : QStringLiteral("-12.8"));
}

void CThermocouplePage::OnBnClickedAdjustColdJunction() {
  const std::optional<int32_t> byte = kiv::tc::TypedCalibrationByte(this, m_Model.coldJunctionIds.value);
  if (!byte) return;
  const bool taken = QMR8642K_SetAdjustTemp(Handle(), m_nAddress, *byte) != 0;
  if (!taken) Log(QStringLiteral("校准温度失败"));
  kiv::tc::ShowCalibrationWritten(this, m_Model.coldJunctionIds.value, int8_t(*byte), taken);
}

void CThermocouplePage::ShowSecondaryCalibration(bool on) {
  using namespace thermocouple_calibration;
  m_SecondaryCal = kiv::ReadOf(on);
  kiv::setItemText(this, tc::kSecondaryCal, Utf8(on ? tc::kSecondaryOff : tc::kSecondaryOn));
}

// The caption says what a click does; while the switch is not known a click reads it first and
// shows it, and writes nothing.
void CThermocouplePage::OnBnClickedSecondaryCalibration() {
  using namespace thermocouple_calibration;
  if (!m_SecondaryCal) {
    uint16_t value = 0;
    if (!QMR8642K_ReadMultiRegsUInt16(Handle(), m_nAddress, tc::kSecondaryCalRegister, 1, &value)) {
      Log(QStringLiteral("读取二次校准使能失败"));
      return;
    }
    ShowSecondaryCalibration(value != 0);
    return;
  }
  const bool off = !m_SecondaryCal.Value();
  const uint16_t word = off ? tc::kSecondaryCalOn : 0;
  if (!QMR8642K_WriteMultiRegsUInt16(Handle(), m_nAddress, tc::kSecondaryCalRegister, 1, &word)) {
    Log(off ? QStringLiteral("二次校准使能失败") : QStringLiteral("关闭二次校准使能失败"));
    return;
  }
  ShowSecondaryCalibration(off);
}

bool CThermocouplePage::SecondaryCalibrationOff() {
  using namespace thermocouple_calibration;
  const uint16_t word = 0;
  if (!QMR8642K_WriteMultiRegsUInt16(Handle(), m_nAddress, tc::kSecondaryCalRegister, 1, &word)) {
    Log(QStringLiteral("关闭二次校准使能失败"));
    return false;
  }
  ShowSecondaryCalibration(false);
  return true;
}

// The dialog names the module "QMR-3444" (log and file) whichever thermocouple page opens it.
void CThermocouplePage::OnBnClickedOffsetCalibration() {
  using namespace thermocouple_calibration;
  if (!SecondaryCalibrationOff()) return;
  CQMR3444KB dlg(Port(), Utf8(kCalibrationModel), m_nAddress, kChannels, m_Params.data(), m_nDisplayType, this);
  dlg.DoModal();
}

void CThermocouplePage::OnBnClickedTwoPointCalibration() {
  if (SecondaryCalibrationOff()) RunTwoPointCalibration();
}

void CThermocouplePage::RunTwoPointCalibration() {
  CQMR3444_TwoPoint dlg(Port(), m_nAddress, m_Params, m_fTwoPointTemp[0], m_fTwoPointTemp[1], PageClock(), this);
  dlg.DoModal();
}
