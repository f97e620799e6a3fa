/*
 * Turns channel unit texts into fixed-width code page 936 register fields and back, and adds up
 * field sizes to find where a channel's field starts.
 */
#include "dialogs/analog/UnitFields.h"

#include "pages/base/ChannelParams.h"
#include "platform/CodePage.h"

namespace kiv::analog {

int UnitFieldRegisters(int bytes) { return bytes > 0 ? (bytes + 1) / 2 : 0; }

// With lengths 4, 5 and 8, channel 2 starts at 7000 + 2 + 3 = 7005. A ch past the end gives the
// register after the last field.
int UnitFieldRegister(std::span<const SAnalogChannelParam> records, int ch) {
  int reg = kUnitBase;
  for (int i = 0; i < ch && i < int(records.size()); ++i) reg += UnitFieldRegisters(records[size_t(i)].nUnitBytes);
  return reg;
}

QByteArray UnitField(const QString& text, int bytes) {
  QByteArray field;
  const int limit = std::max(bytes, 0);
  for (int i = 0; i < text.size();) {
    // A surrogate pair is converted as one unit, since half of it is no character.
    const int len = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    const QByteArray ch = kiv::codepage::toCp936(text.mid(i, len));
    if (field.size() + ch.size() > limit) break;
    field += ch;
    i += len;
  }
  field.replace('\0', ' ');
  return field.leftJustified(2 * UnitFieldRegisters(bytes), ' ');
}

QString UnitText(QByteArrayView field) {
  QByteArray bytes(field.data(), field.size());
  bytes.replace('\0', ' ');
  return kiv::codepage::fromCp936(bytes).trimmed();
}

}  // namespace kiv::analog
