// The thermocouple conversion and the cold-junction bodies of CBaseDlgClass: the environment
// temperature in two resolutions, the calibration value and its edit's limits.
#include "pages/base/TcTemperature.h"

#include "devicelib/QMR8642K_32.h"
#include "pages/base/CBaseDlgClass.h"
#include "pages/base/StoredValue.h"
#include "platform/CrtNumbers.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"

#include <cmath>
#include <optional>

namespace {

// A range code with the temperatures that code 0 and code 65535 stand for.
struct STcSpan {
  int32_t range;
  double min, max;
};
constexpr STcSpan kTcSpans[] = {{16, 0, 1200},    {18, -200, 400}, {19, 0, 1000}, {20, 0, 1700},
                                {21, 0, 1768},    {23, 0, 1300},   {112, -40, 1300}, {113, 250, 1800}};

const QString& CalibrationRangeText() {
  static const QString text = QStringLiteral("范围在12.7~-12.8");
  return text;
}

}  // namespace

// Scales the code linearly over the span of its range: for range 18, 0 gives -200, 65535 gives 400
// and 32768 about 100. A range that is not in the table gives kNoConversion, which callers must
// tell from a temperature.
float ConvertTcCodeToTemp(uint16_t code, int32_t range) {
  const double x = code / 65535.0;
  for (const STcSpan& s : kTcSpans)
    if (s.range == range) return float((s.max - s.min) * x + s.min);
  return kiv::tc::kNoConversion;
}

void CBaseDlgClass::OnBnClickedReadEnvTemp() {
  uint16_t value = 0;
  if (!QMR8642K_ReadInputRegsUInt16(Handle(), m_nAddress, kiv::tc::kEnvTempInput, 1, &value)) {
    Log(QStringLiteral("读取环境温度失败"));
    // The edit is emptied so that an older temperature is not taken for the current one.
    kiv::setItemText(this, kEnvTempEdit, QString());
    return;
  }
  // The register holds tenths of a degree shifted up by the offset. The word is widened to int
  // before the subtraction, so temperatures below zero come out negative.
  const double temp = (int(value) - kiv::tc::kEnvTempOffset) / 10.0;
  kiv::setItemText(this, kEnvTempEdit, QString::asprintf("%4.1f", temp));
}

void CBaseDlgClass::OnBnClickedReadEnvTempFloat() {
  float value = 0;
  if (!QMR8642K_ReadMultiRegsFloat32(Handle(), m_nAddress, kiv::tc::kEnvTempFloat, 1, &value)) {
    Log(QStringLiteral("读取环境温度失败"));
    // Unlike the read above, a failure here leaves the edit's last text in place.
    return;
  }
  kiv::setItemText(this, kEnvTempFloatEdit, QString::asprintf("%0.3f", double(value)));
}

// Tenths of a degree, truncated toward zero; a text that is no number writes nothing.
void CBaseDlgClass::OnBnClickedCalibrateTemp() {
  const std::optional<double> value = kiv::CheckStoredNumber(this, kiv::itemText(this, kCalibTempEdit),
                                                             kiv::tc::kCalibrationMin, kiv::tc::kCalibrationMax);
  if (!value) return;
  // A negative value is stored as 16-bit two's complement: -1.5 becomes -15 and is written as
  // 0xFFF1. The limits are checked before this, on the value in degrees.
  const uint16_t word = uint16_t(int32_t(std::trunc(*value * 10)) & 0xFFFF);
  if (!QMR8642K_WriteMultiRegsUInt16(Handle(), m_nAddress, kiv::tc::kCalibrationReg, 1, &word))
    Log(QStringLiteral("校准温度失败"));
}

void CBaseDlgClass::OnEnChangeCalibTemp(int id) {
  // Runs while the user is still typing, so text that is no number yet, such as an empty edit or a
  // lone minus, reads as 0 and raises no box. Typing 13 shows the box and leaves 12.7.
  const double v = kiv::crt::atof(kiv::itemText(this, id));
  const char* limit = v > kiv::tc::kCalibrationMax ? "12.7" : v < kiv::tc::kCalibrationMin ? "-12.8" : nullptr;
  if (!limit) return;
  kiv::appMessageBox(CalibrationRangeText(), kiv::MB_OK);
  kiv::setItemText(this, id, QString::fromLatin1(limit));  // in range now: the change it raises does nothing
}
