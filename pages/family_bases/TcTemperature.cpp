// The thermocouple conversion and the calibration edit's limits.
#include "pages/family_bases/TcTemperature.h"

#include "pages/base/StoredValue.h"

#include "platform/CrtNumbers.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"

#include <QString>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <cmath>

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

// The code is a fraction of 65535, so code 0 gives the range's minimum and 65535 its maximum.
// Range 18 spans -200 to 400, and code 32768 gives about 100.
float ConvertTcCodeToTemp(uint16_t code, int32_t range) {
  const double x = code / 65535.0;
  for (const STcSpan& s : kTcSpans)
    if (s.range == range) return float((s.max - s.min) * x + s.min);
  return kiv::tc::kNoConversion;
}

void kiv::tc::ClampCalibrationEdit(QWidget* page, int id) {
  const double v = kiv::crt::atof(kiv::itemText(page, id));
  // Values exactly at a limit pass; only those beyond it get a replacement text.
  const char* limit = v > kCalibrationMax ? "12.7" : v < kCalibrationMin ? "-12.8" : nullptr;
  if (!limit) return;
  kiv::appMessageBox(page, CalibrationRangeText(), kiv::MB_OK);
  kiv::setItemText(page, id, QString::fromLatin1(limit));  // in range now: the change it raises does nothing
}

int32_t kiv::tc::CalibrationByte(double degrees) {
  // NaN has to leave here, because converting it to an integer is undefined.
  if (std::isnan(degrees)) return 0;
  // The clamp keeps the product within int64_t before the cast. The mask then leaves the two's
  // complement byte: -0.5 becomes -5 and is returned as 251.
  return int32_t(int64_t(std::trunc(std::clamp(degrees * 10, -1e9, 1e9))) & 0xFF);
}

std::optional<int32_t> kiv::tc::TypedCalibrationByte(QWidget* page, int id) {
  const std::optional<double> v = kiv::CheckStoredNumber(page, kiv::itemText(page, id), kCalibrationMin, kCalibrationMax);
  if (!v) return std::nullopt;
  return CalibrationByte(*v);
}

void kiv::tc::ShowCalibrationWritten(QWidget* page, int id, int32_t tenths, bool taken) {
  QWidget* edit = kiv::item(page, id);
  if (!edit) return;
  static constexpr const char* kTaken = "kivCalibrationTaken";  // the text of the one taken last
  // `tenths` is taken as a signed count: -5 is kept as "-0.5", while 251, the byte for the same
  // calibration, would show "25.1".
  if (taken) edit->setProperty(kTaken, QString::asprintf("%.1f", tenths / 10.0));
  // Runs for both outcomes. A property never set converts to an empty string, which clears the
  // edit.
  kiv::setItemText(page, id, edit->property(kTaken).toString());
}
