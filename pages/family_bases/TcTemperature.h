#pragma once
// Thermocouple temperatures shared by the thermocouple pages: a linear code's temperature over
// the module's range, and the registers and calibration limits of their cold junctions.
#include <cstdint>
#include <optional>

class QWidget;

namespace kiv::tc {

// A range code without a conversion.
constexpr float kNoConversion = 8888.8f;

// Cold-junction registers (zero-based).
constexpr int32_t kEnvTempInput = 399;      // input register: tenths of a degree plus 400
constexpr int32_t kEnvTempOffset = 400;
constexpr int32_t kEnvTempFloat = 5000;     // holding registers 5000-5001: one float, degrees
constexpr int32_t kCalibrationReg = 287;    // holding register: signed tenths of a degree
constexpr double kCalibrationMax = 12.7;    // the calibration's tenths fit one signed byte
constexpr double kCalibrationMin = -12.8;

// A calibration edit's change: a value past kCalibrationMin .. kCalibrationMax shows the range box
// and the edit takes the nearer limit.
void ClampCalibrationEdit(QWidget* page, int id);

// The byte a calibration of `degrees` is sent as: tenths truncated toward zero, low 8 bits.
int32_t CalibrationByte(double degrees);
// The calibration edit's byte, or nothing after the range box (no number, or past the byte).
std::optional<int32_t> TypedCalibrationByte(QWidget* page, int id);
// The calibration edit `id` after a write of `tenths`: taken, it shows the calibration the module
// took ("%.1f" degrees) and keeps it; refused, it goes back on the one taken last (empty when none
// was: the module's own is not read).
void ShowCalibrationWritten(QWidget* page, int id, int32_t tenths, bool taken);

}  // namespace kiv::tc

// The temperature of a 16-bit code mapped linearly over the thermocouple range (codes 16 J,
// 18 T, 19 E, 20 R, 21 S, 23 N, 112 K, 113 B); kiv::tc::kNoConversion for any other code.
float ConvertTcCodeToTemp(uint16_t code, int32_t range);
