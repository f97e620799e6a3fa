/*
 * Holds the calibration edit within -12.8 to 12.7, both included: a number outside brings a
 * message box, then the nearer limit replaces the text, so 13 becomes 12.7.
 */
#include "pages/base/CBaseDlgClass.h"

#include "platform/CrtNumbers.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"

namespace {
constexpr double kCalibMax = 12.7;
constexpr double kCalibMin = -12.8;
}  // namespace

void CBaseDlgClass::OnEnChangeCalibData() {
  const double value = kiv::crt::atof(kiv::itemText(this, kCalibDataEdit));
  if (value <= kCalibMax && value >= kCalibMin) return;
  kiv::messageBox(this, QStringLiteral("校准数据范围在-12.8~12.7"), QString());
  kiv::setItemText(this, kCalibDataEdit, value > kCalibMax ? QStringLiteral("12.7") : QStringLiteral("-12.8"));
}
