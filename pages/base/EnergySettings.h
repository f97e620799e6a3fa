#pragma once
// The typed ranges and ratios of the energy modules are 16-bit holding registers: a value that is
// no number or lies past 0..65535 is refused with a box naming the range, and nothing is written.
#include <QString>

#include <cstdint>

class QWidget;

namespace kiv::energy {

// The edit's number, or false after the box "<what>超出范围(0~65535)".
bool TakeRegisterValue(QWidget* dlg, int editId, const QString& what, uint16_t& value);

}  // namespace kiv::energy
