/*
 * Holds the tables and the byte-level helpers for composing Modbus RTU requests by hand. Three
 * parallel arrays describe the functions, and one index selects the name, the request layout and
 * the reply layout together. Typed hex text goes through ParseHexText and can then be given its
 * checksum by AppendCrc, while BuildReadRequest assembles a complete read frame from numbers and
 * uses the same AppendCrc. ExpectedReplyLength works from a request's own bytes, so it serves
 * typed and built frames alike. The helpers keep no state between calls.
 */
#include "app/CmdBuilders.h"

#include "devicelib/QMR8642K_32.h"
#include "platform/Dialogs.h"

// The position in this table, not the function code, is the index used by the text functions
// below. Code 15 sits at index 6, for example, so a code must not be passed as an index. Adding or
// moving an entry means doing the same in both help arrays.
const SModbusFunction g_ModbusFunctions[kModbusFunctionCount] = {
    {1, "Read multiple coils status"},   {2, "Read multiple input discretes"},
    {3, "Read multiple registers"},      {4, "Read multiple input registers"},
    {5, "Write single coil"},            {6, "Write single register"},
    {15, "Force multiple coils"},        {16, "Write multiple registers"},
};

// Each text ends with an empty line, because FunctionHelpText appends the reply text directly with
// no separator of its own.
const char* const g_FunctionRequestHelp[kModbusFunctionCount] = {
    "[Request]\r\nByte 0: Device ID\r\nByte 1: Function code=0x01\r\nByte 2-3: Reference number\r\nByte 4-5: Bit count\r\n\r\n",
    "[Request]\r\nByte 0: Device ID\r\nByte 1: Function code=0x02\r\nByte 2-3: Reference number\r\nByte 4-5: Bit count\r\n\r\n",
    "[Request]\r\nByte 0: Device ID\r\nByte 1: Function code=0x03\r\nByte 2-3: Reference number\r\nByte 4-5: Word count\r\n\r\n",
    "[Request]\r\nByte 0: Device ID\r\nByte 1: Function code=0x04\r\nByte 2-3: Reference number\r\nByte 4-5: Word count\r\n\r\n",
    "[Request]\r\nByte 0: Device ID\r\nByte 1: Function code=0x05\r\nByte 2-3: Reference number\r\nByte 4: =FF to trun ON coil, =00 to trun OFF coil\r\nByte 5: =00\r\n\r\n",
    "[Request]\r\nByte 0: Device ID\r\nByte 1: Function code=0x06\r\nByte 2-3: Reference number\r\nByte 4-5: Register value\r\n\r\n",
    "[Request]\r\nByte 0: Device ID\r\nByte 1: Function code=0x0F\r\nByte 2-3: Reference number\r\nByte 4-5: Bit count\r\nByte 6: Byte count (B=(bit count + 7)/8)\r\nByte 7-(B+6): Data to be written (least significant is first coil!)\r\n\r\n",
    "[Request]\r\nByte 0: Device ID\r\nByte 1: Function code=0x10\r\nByte 2-3: Reference number\r\nByte 4-5: Word count\r\nByte 6: Byte count (B=2 * word count)\r\nByte 7-(B+6): Register values\r\n\r\n",
};

// Must keep the order of g_ModbusFunctions. The layouts leave out the two CRC bytes, so a real
// reply is two bytes longer than the last byte listed here suggests.
const char* const g_FunctionResponseHelp[kModbusFunctionCount] = {
    "[Response]\r\nByte 0: Device ID\r\nByte 1: Function code=0x01\r\nByte 2: Byte count of response (B=(bit count + 7)/8)\r\nByte 3-(B+2): Bit values (least significant is first coil!)",
    "[Response]\r\nByte 0: Device ID\r\nByte 1: Function code=0x02\r\nByte 2: Byte count of response (B=(bit count + 7)/8)\r\nByte 3-(B+2): Bit values (least significant is first coil!)",
    "[Response]\r\nByte 0: Device ID\r\nByte 1: Function code=0x03\r\nByte 2: Byte count of response (B=2 * word count)\r\nByte 3-(B+2): Register values",
    "[Response]\r\nByte 0: Device ID\r\nByte 1: Function code=0x04\r\nByte 2: Byte count of response (B=2 * word count)\r\nByte 3-(B+2): Register values",
    "[Response]\r\nByte 0: Device ID\r\nByte 1: Function code=0x05\r\nByte 2-3: Reference number\r\nByte 4: =FF to trun ON coil, =00 to trun OFF coil (echoed)\r\nByte 5: =00",
    "[Response]\r\nByte 0: Device ID\r\nByte 1: Function code=0x06\r\nByte 2-3: Reference number\r\nByte 4-5: Register value",
    "[Response]\r\nByte 0: Device ID\r\nByte 1: Function code=0x0F\r\nByte 2-3: Reference number\r\nByte 4-5: Bit count",
    "[Response]\r\nByte 0: Device ID\r\nByte 1: Function code=0x10\r\nByte 2-3: Reference number\r\nByte 4-5: Word count",
};

// An index outside the table gives an empty string, which also covers the -1 a combo box reports
// when nothing is selected.
QString FunctionComboText(int index) {
  if (index < 0 || index >= kModbusFunctionCount) return {};
  return QStringLiteral("%1 %2").arg(g_ModbusFunctions[index].nCode).arg(QLatin1String(g_ModbusFunctions[index].pszName));
}

// Joins both layouts for one index; the bounds check protects both arrays, since they share the
// same size.
QString FunctionHelpText(int index) {
  if (index < 0 || index >= kModbusFunctionCount) return {};
  return QLatin1String(g_FunctionRequestHelp[index]) + QLatin1String(g_FunctionResponseHelp[index]);
}

namespace {
// name, analog inputs, registers per channel, default first register
const SAnalogModel kAnalogModels[kAnalogModelCount] = {
    {QStringLiteral("QMR3647N"), 0, 0, 0},
    {QStringLiteral("QMR3444"), 8, 2, 256},
    {QStringLiteral("QMR3721"), 8, 2, 256},
    {QStringLiteral("QMR3578F"), 8, 2, 256},
    {QStringLiteral("QMR3209"), 1, 2, 256},
    {QStringLiteral("QMR3956"), 3, 2, 256},
    {QStringLiteral("QMR3374"), 6, 2, 256},
    {QStringLiteral("QMR3374C"), 6, 2, 256},
    {QStringLiteral("QMR3374D"), 6, 2, 256},
    {QStringLiteral("QMR3850"), 8, 2, 256},
    {QStringLiteral("QMR3850N"), 7, 1, 0},
    {QStringLiteral("QMR3850NS"), 7, 1, 0},
    {QStringLiteral("QMR3909"), 14, 2, 256},
    {QStringLiteral("QMR3741"), 4, 2, 256},
    {QStringLiteral("QMR3385"), 1, 2, 256},
    {QStringLiteral("QMR3636"), 1, 2, 256},
    {QStringLiteral("QMR3672AH"), 8, 2, 256},
    {QStringLiteral("QMR3639"), 4, 2, 256},
    {QStringLiteral("QMR3639P"), 8, 2, 256},
    {QStringLiteral("QMR3639PA"), 8, 1, 0},
    {QStringLiteral("QMR3104"), 16, 2, 256},
    {QStringLiteral("QMR3104N"), 16, 1, 0},
    {QStringLiteral("QMR3289AH"), 8, 2, 256},
    {QStringLiteral("QMR3333"), 12, 2, 256},
    {QStringLiteral("QMR3204AH"), 4, 2, 256},
    {QStringLiteral("QMR3204S2"), 8, 2, 256},
    {QStringLiteral("QMR3362"), 8, 2, 256},
    {QStringLiteral("QMR3362A"), 8, 2, 256},
    {QStringLiteral("QMR3362AH"), 4, 2, 256},
    {QStringLiteral("QMR3362F"), 8, 2, 256},
    {QStringLiteral("QMR3362N"), 8, 1, 0},
    {QStringLiteral("QMR3362R"), 8, 2, 256},
    {QStringLiteral("QMR3766"), 6, 1, 0},
    {QStringLiteral("QMR3449"), 8, 1, 256},
    {QStringLiteral("QMR3457"), 8, 1, 256},
    {QStringLiteral("QMR3341"), 4, 1, 0},
    {QStringLiteral("QMR3481"), 8, 1, 0},
    {QStringLiteral("QMR3481H"), 8, 1, 0},
    {QStringLiteral("QMR3977"), 2, 1, 0},
    {QStringLiteral("QMR3874-1"), 8, 1, 256},
    {QStringLiteral("QMR3874-2"), 8, 1, 256},
    {QStringLiteral("QMR3874-3"), 8, 1, 256},
    {QStringLiteral("QMR3874-4"), 8, 1, 256},
    {QStringLiteral("QMR3874A1"), 8, 1, 0},
    {QStringLiteral("QMR3874A2"), 8, 1, 0},
    {QStringLiteral("QMR3874A3"), 8, 1, 0},
    {QStringLiteral("QMR3874A4"), 8, 1, 0},
    {QStringLiteral("QMR3874A5"), 8, 1, 0},
    {QStringLiteral("QMR3874V1"), 8, 1, 0},
    {QStringLiteral("QMR3874V2"), 8, 1, 0},
    {QStringLiteral("QMR3342"), 4, 1, 0},
    {QStringLiteral("QMR3769"), 8, 1, 256},
    {QStringLiteral("QMR3769A"), 8, 1, 256},
    {QStringLiteral("QMR3769H"), 8, 1, 256},
    {QStringLiteral("QMR3769Y"), 8, 1, 0},
    {QStringLiteral("QMR3769-1"), 8, 1, 256},
    {QStringLiteral("QMR3769C4"), 8, 1, 256},
    {QStringLiteral("QMR3769G-4"), 4, 1, 256},
    {QStringLiteral("QMR3769V4"), 8, 1, 256},
    {QStringLiteral("QMR3908C1"), 8, 1, 0},
    {QStringLiteral("QMR3908HA"), 8, 1, 0},
    {QStringLiteral("QMR3908HB"), 8, 1, 0},
    {QStringLiteral("QMR3107"), 3, 1, 0},
    {QStringLiteral("QMR3437"), 4, 1, 0},
    {QStringLiteral("QMR3735"), 8, 1, 0},
    {QStringLiteral("QMR3575HC"), 1, 1, 0},
    {QStringLiteral("QMR3575HV"), 1, 1, 0},
    {QStringLiteral("QMR3577"), 8, 1, 0},
    {QStringLiteral("QMR38F5"), 12, 1, 0},
    {QStringLiteral("QMR3142"), 4, 1, 0},
    {QStringLiteral("QMR3730"), 32, 1, 0},
    {QStringLiteral("QMR3738"), 24, 1, 0},
};
}  // namespace

// Never fails: an index out of range gives entry 0, whose zero channels mean there is nothing to
// read. For QMR3444 the entry says 8 channels of 2 registers from register 256, so a full read
// covers 16 registers, 256 to 271. The reference points into a constant table and stays valid
// while the program runs.
const SAnalogModel& AnalogModel(int index) {
  return kAnalogModels[index >= 0 && index < kAnalogModelCount ? index : 0];
}

// Walks the text once, holding the first digit of a pair until the second arrives. Since blanks
// are skipped even inside a pair, "01 03", "0103" and "0 10 3" all give the bytes 01 03, and "01
// 3" gives just 01. Lower-case digits are refused. On failure count is left untouched, though out
// may already hold some bytes.
bool ParseHexText(const char* text, int length, uint8_t* out, int capacity, int* count) {
  int n = 0;
  // -1 marks "no digit waiting"; 0 would not do, as it is a valid first digit.
  int high = -1;  // pending first digit of a pair
  for (int i = 0; i < length; ++i) {
    const char c = text[i];
    int v;
    if (c >= '0' && c <= '9')
      v = c - '0';
    else if (c >= 'A' && c <= 'F')
      v = c - 'A' + 10;
    else if (c == ' ')
      continue;
    else
      return false;
    if (high < 0) {
      high = v;
    } else {
      // For "1F" high is 1 and v is 15, giving 0x1F. Pairs beyond capacity are still checked for
      // wrong characters but not stored, so count never exceeds capacity.
      if (n < capacity) out[n++] = uint8_t(high << 4 | v);
      high = -1;
    }
  }
  *count = n;
  return true;
}

void AppendCrc(uint8_t* bytes, int* count) {
  // Computed before count grows, so the checksum covers exactly the bytes already in the frame.
  // Calling this twice on a frame would add a second checksum over the first.
  const int32_t crc = QMR8642K_CRCVerify(bytes, *count);
  bytes[(*count)++] = uint8_t((crc >> 8) & 0xFF);
  bytes[(*count)++] = uint8_t(crc & 0xFF);
}

// Works out how many bytes a normal reply has, CRC included, using the function code in byte 1 and
// the quantity in bytes 4 and 5. The result does not apply to an exception reply, which is
// shorter.
int ExpectedReplyLength(const uint8_t* request, int count) {
  if (count < 2) return 0;
  // The quantity is sent high byte first: 01 02 means 258. Bytes missing from a short request
  // count as zero, so nothing past count is read.
  const int n = (count > 4 ? request[4] : 0) * 256 + (count > 5 ? request[5] : 0);
  switch (request[1]) {
    case 1:
    case 2:
      // Bits are packed eight to a byte, rounded up. The 5 covers device id, function code, byte
      // count and two CRC bytes: 10 coils need 2 data bytes, so the reply has 7.
      return (n + 7) / 8 + 5;
    case 3:
    case 4:
      // Each register takes two bytes, so reading 2 registers gives 4 + 5 = 9.
      return 2 * n + 5;
    case 5:
    case 6:
    case 15:
    case 16:
      // Write replies have a fixed size whatever was written: id, function code, two 2-byte fields
      // and the CRC.
      return 8;
    default:
      return 0;
  }
}

bool BuildReadRequest(int functionCode, int deviceId, int firstRegister, int regsPerUnit, int count,
                      uint8_t out[8], int* length) {
  // Refused before anything is written, so out and length keep their old contents.
  if (functionCode < 1 || functionCode > 4) {
    kiv::appMessageBox(QStringLiteral("not support"));
    return false;
  }
  // Functions 1 and 2 count bits, one per unit, so regsPerUnit is ignored; 3 and 4 count
  // registers. With count 8 and regsPerUnit 2, function 4 asks for 16, sent as 00 10. The mask
  // keeps the value within the two-byte field.
  const int quantity = (functionCode <= 2 ? count : count * regsPerUnit) & 0xFFFF;
  out[0] = uint8_t(deviceId);
  out[1] = uint8_t(functionCode);
  // High byte first, as Modbus expects: register 256 becomes 01 00.
  out[2] = uint8_t((firstRegister >> 8) & 0xFF);
  out[3] = uint8_t(firstRegister & 0xFF);
  out[4] = uint8_t(quantity >> 8);
  out[5] = uint8_t(quantity & 0xFF);
  // Six bytes are filled so far; AppendCrc raises n to 8, which is exactly the size of out.
  int n = 6;
  AppendCrc(out, &n);
  *length = n;
  return true;
}
