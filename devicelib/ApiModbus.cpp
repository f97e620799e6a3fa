// C API: raw register and coil access in its 16-bit, 32-bit, byte and float forms.
#include <cstring>
#include <vector>

#include "devicelib/Core.h"
#include "devicelib/QMR8642K_32.h"

namespace {
namespace api_modbus {

using namespace qmr;

// Counts and starts arrive as int32_t; anything outside the protocol's range is a bad argument.
bool range(int32_t h, int32_t a, int32_t first, int32_t count, int32_t perItem, const void* buf) {
  // A bad handle fails without setError, unlike the argument checks below.
  if (!validHandle(h)) return false;
  // perItem is the number of registers or coils one value takes. With perItem 2 and count 1, first
  // 65534 ends exactly at 65536 and passes, while 65535 gives 65537 and is refused. The sum is
  // made in 64 bits so that a huge count can't overflow it. As count is at least 1, an accepted
  // first fits the uint16_t casts in the callers.
  if (a < 0 || a > 255 || first < 0 || count <= 0 || !buf || int64_t(first) + int64_t(count) * perItem > 65536) {
    setError(h, Error::BadArgument);
    return false;
  }
  return true;
}

// Takes both signed and unsigned readings of a 16-bit word: -1 and 65535 both give 0xFFFF, and
// -32768 gives 0x8000. Outside that range *out is left untouched.
bool value16(int32_t h, int32_t v, uint16_t* out) {
  if (v < -32768 || v > 65535) {
    setError(h, Error::BadArgument);
    return false;
  }
  *out = uint16_t(v);
  return true;
}

// Here count is in registers, so the caller's buffer must hold 2 * count bytes. Reading goes
// through a temporary vector, and bytes is written only after the whole read succeeded.
int32_t readBytesForm(int32_t h, int32_t a, uint8_t fc, int32_t first, int32_t count, uint8_t* bytes) {
  if (!range(h, a, first, count, 1, bytes)) return 0;
  std::vector<uint16_t> regs(static_cast<size_t>(count));
  if (!readRegs(h, a, fc, uint16_t(first), uint16_t(count), regs.data())) return 0;
  for (int32_t i = 0; i < count; ++i) {
    // High byte first, whatever the host's byte order: register 0x1234 becomes 0x12, 0x34.
    bytes[2 * i] = uint8_t(regs[i] >> 8);
    bytes[2 * i + 1] = uint8_t(regs[i] & 0xFF);
  }
  return 1;
}

}  // namespace api_modbus
}  // namespace

extern "C" {

// Function code 1 reads coils. The range check comes first in the && chain, so nothing is narrowed
// to 16 bits or requested for refused arguments; the other one-line calls here work the same way.
int32_t QMR8642K_ReadCoils(int32_t h, int32_t a, int32_t first, int32_t count, uint8_t* values) {
  using namespace api_modbus;
  return range(h, a, first, count, 1, values) && readBits(h, a, 1, uint16_t(first), uint16_t(count), values);
}

// Differs from QMR8642K_ReadCoils only in function code 2, the discrete inputs.
int32_t QMR8642K_ReadDiscretes(int32_t h, int32_t a, int32_t first, int32_t count, uint8_t* values) {
  using namespace api_modbus;
  return range(h, a, first, count, 1, values) && readBits(h, a, 2, uint16_t(first), uint16_t(count), values);
}

int32_t QMR8642K_ForceMultiCoils(int32_t h, int32_t a, int32_t first, int32_t count, const uint8_t* values) {
  using namespace api_modbus;
  return range(h, a, first, count, 1, values) && writeCoils(h, a, uint16_t(first), uint16_t(count), values);
}

// Any nonzero value switches the coil on. The address of value only satisfies the buffer check in
// range.
int32_t QMR8642K_WriteCoil(int32_t h, int32_t a, int32_t coil, int32_t value) {
  using namespace api_modbus;
  return range(h, a, coil, 1, 1, &value) && writeCoil(h, a, uint16_t(coil), value != 0);
}

// Function code 4 reads input registers; bytes needs room for two bytes per register.
int32_t QMR8642K_ReadInputRegs(int32_t h, int32_t a, int32_t first, int32_t count, uint8_t* bytes) {
  using namespace api_modbus;
  return readBytesForm(h, a, 4, first, count, bytes);
}

int32_t QMR8642K_ReadInputRegsUInt16(int32_t h, int32_t a, int32_t first, int32_t count, uint16_t* values) {
  using namespace api_modbus;
  return range(h, a, first, count, 1, values) && readRegs(h, a, 4, uint16_t(first), uint16_t(count), values);
}

// count is in 32-bit values of two registers each: first 0 with count 10 covers registers 0 to 19.
int32_t QMR8642K_ReadInputRegsUInt32(int32_t h, int32_t a, int32_t first, int32_t count, uint32_t* values) {
  using namespace api_modbus;
  return range(h, a, first, count, 2, values) && readU32(h, a, 4, uint16_t(first), uint16_t(count), values, false);
}

// Function code 3 reads holding registers, with the same byte layout as QMR8642K_ReadInputRegs.
int32_t QMR8642K_ReadMultiRegs(int32_t h, int32_t a, int32_t first, int32_t count, uint8_t* bytes) {
  using namespace api_modbus;
  return readBytesForm(h, a, 3, first, count, bytes);
}

int32_t QMR8642K_ReadMultiRegsUInt16(int32_t h, int32_t a, int32_t first, int32_t count, uint16_t* values) {
  using namespace api_modbus;
  return range(h, a, first, count, 1, values) && readRegs(h, a, 3, uint16_t(first), uint16_t(count), values);
}

int32_t QMR8642K_ReadMultiRegsUInt32(int32_t h, int32_t a, int32_t first, int32_t count, uint32_t* values) {
  using namespace api_modbus;
  return range(h, a, first, count, 2, values) && readU32(h, a, 3, uint16_t(first), uint16_t(count), values, false);
}

// The same request as QMR8642K_ReadMultiRegsUInt32; only the last flag given to readU32 differs.
int32_t QMR8642K_ReadMultiRegsUInt32_BigEndian(int32_t h, int32_t a, int32_t first, int32_t count,
                                               uint32_t* values) {
  using namespace api_modbus;
  return range(h, a, first, count, 2, values) && readU32(h, a, 3, uint16_t(first), uint16_t(count), values, true);
}

// Reads the values as 32-bit words and copies their bits unchanged, so the word 0x3F800000 arrives
// as 1.0f. A failed read leaves values untouched.
int32_t QMR8642K_ReadMultiRegsFloat32(int32_t h, int32_t a, int32_t first, int32_t count, float* values) {
  using namespace api_modbus;
  if (!range(h, a, first, count, 2, values)) return 0;
  std::vector<uint32_t> raw(static_cast<size_t>(count));
  if (!readU32(h, a, 3, uint16_t(first), uint16_t(count), raw.data(), false)) return 0;
  std::memcpy(values, raw.data(), raw.size() * sizeof(float));
  return 1;
}

// The reverse of readBytesForm: bytes 0x12, 0x34 are sent as register 0x1234. The buffer must hold
// 2 * count bytes.
int32_t QMR8642K_WriteMultiRegs(int32_t h, int32_t a, int32_t first, int32_t count, const uint8_t* bytes) {
  using namespace api_modbus;
  if (!range(h, a, first, count, 1, bytes)) return 0;
  std::vector<uint16_t> regs(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) regs[i] = uint16_t(bytes[2 * i] << 8 | bytes[2 * i + 1]);
  return writeRegs(h, a, uint16_t(first), uint16_t(count), regs.data());
}

int32_t QMR8642K_WriteMultiRegsUInt16(int32_t h, int32_t a, int32_t first, int32_t count, const uint16_t* values) {
  using namespace api_modbus;
  return range(h, a, first, count, 1, values) && writeRegs(h, a, uint16_t(first), uint16_t(count), values);
}

int32_t QMR8642K_WriteMultiRegsUInt32(int32_t h, int32_t a, int32_t first, int32_t count, const uint32_t* values) {
  using namespace api_modbus;
  return range(h, a, first, count, 2, values) && writeU32(h, a, uint16_t(first), uint16_t(count), values, false);
}

int32_t QMR8642K_WriteMultiRegsUInt32_BigEndian(int32_t h, int32_t a, int32_t first, int32_t count,
                                                const uint32_t* values) {
  using namespace api_modbus;
  return range(h, a, first, count, 2, values) && writeU32(h, a, uint16_t(first), uint16_t(count), values, true);
}

// Mirrors QMR8642K_ReadMultiRegsFloat32: the float bits go out unchanged, with the same flag to
// writeU32 as QMR8642K_WriteMultiRegsUInt32 uses.
int32_t QMR8642K_WriteMultiRegsFloat32(int32_t h, int32_t a, int32_t first, int32_t count, const float* values) {
  using namespace api_modbus;
  if (!range(h, a, first, count, 2, values)) return 0;
  std::vector<uint32_t> raw(static_cast<size_t>(count));
  std::memcpy(raw.data(), values, raw.size() * sizeof(float));
  return writeU32(h, a, uint16_t(first), uint16_t(count), raw.data(), false);
}

// The checks run before the write, so 70000 ends in BadArgument with nothing sent, while -1 is
// written as 0xFFFF.
int32_t QMR8642K_WriteSingleReg(int32_t h, int32_t a, int32_t reg, int32_t value) {
  using namespace api_modbus;
  uint16_t v = 0;
  return range(h, a, reg, 1, 1, &value) && value16(h, value, &v) && writeReg(h, a, uint16_t(reg), v);
}

// A second name for QMR8642K_WriteSingleReg, with the same checks and result.
int32_t QMR8642K_WriteOutPutReg(int32_t h, int32_t a, int32_t reg, int32_t value) {
  return QMR8642K_WriteSingleReg(h, a, reg, value);
}

}  // extern "C"
