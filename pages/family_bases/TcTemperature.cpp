// The thermocouple conversion and the calibration edit's limits.
#include "pages/family_bases/TcTemperature.h"

#include "platform/CrtNumbers.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"

#include <QString>

namespace {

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

float ConvertTcCodeToTemp(uint16_t code, int32_t range) {
  const double x = code / 65535.0;
  for (const STcSpan& s : kTcSpans)
    if (s.range == range) return float((s.max - s.min) * x + s.min);
  return kiv::tc::kNoConversion;
}

void kiv::tc::ClampCalibrationEdit(QWidget* page, int id) {
  const double v = kiv::crt::atof(kiv::itemText(page, id));
  const char* limit = v > kCalibrationMax ? "12.7" : v < kCalibrationMin ? "-12.8" : nullptr;
  if (!limit) return;
  kiv::appMessageBox(CalibrationRangeText(), kiv::MB_OK);
  kiv::setItemText(page, id, QString::fromLatin1(limit));  // in range now: the change it raises does nothing
}
