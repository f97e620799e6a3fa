#pragma once
// The unit texts of the AI channels as the module keeps them: one field of L bytes per channel in
// one block of holding registers, channel after channel, code page 936, blank-padded, no
// terminator. Each channel's field is laid out with that channel's own L.
#include <QByteArray>
#include <QString>

#include <span>

struct SAnalogChannelParam;

namespace kiv::analog {

constexpr int kUnitBase = 7000;

// Registers of a field of L bytes (an odd L takes one more byte of padding).
int UnitFieldRegisters(int bytes);
// First register of channel ch's field.
int UnitFieldRegister(std::span<const SAnalogChannelParam> records, int ch);
// The field of a text: its bytes cut at the last whole character that fits, then spaces; a zero
// byte becomes a space. 2 * UnitFieldRegisters(bytes) bytes.
QByteArray UnitField(const QString& text, int bytes);
// The text of a field: zero bytes as spaces, trimmed.
QString UnitText(QByteArrayView field);

}  // namespace kiv::analog
