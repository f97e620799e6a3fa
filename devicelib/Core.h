// Internal C++ API of the device library: the named calls are written on these.
// Every function is one locked exchange on the port (requests beyond the protocol's limits are split
// into consecutive exchanges under the same lock) and returns false on any failure. Nothing is sent
// for a bad handle, an address above 255, a count of 0 or a range past 65535.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "devicelib/Errors.h"

namespace qmr {

class Port;

bool validHandle(int32_t h);

// fc 1 (coils) or 2 (discrete inputs); one byte 0/1 per bit into out.
bool readBits(int32_t h, int addr, uint8_t fc, uint16_t start, uint16_t count, uint8_t* out);
// fc 3 (holding) or 4 (input registers); host-order words into out.
bool readRegs(int32_t h, int addr, uint8_t fc, uint16_t start, uint16_t count, uint16_t* out);
// As readRegs, but every request is sent although an earlier one failed: came[i] = 1 where register
// i came (out[i] then holds it), else 0 and out[i] untouched. True when every one came; the error
// recorded is the last failure's.
bool readRegsEach(int32_t h, int addr, uint8_t fc, uint16_t start, uint16_t count, uint16_t* out, uint8_t* came);
bool writeCoil(int32_t h, int addr, uint16_t coil, bool on);                                    // fc 5
bool writeCoils(int32_t h, int addr, uint16_t start, uint16_t count, const uint8_t* v);       // fc 15, v: 0/1 per coil
bool writeReg(int32_t h, int addr, uint16_t reg, uint16_t v);                                  // fc 6
bool writeRegs(int32_t h, int addr, uint16_t start, uint16_t count, const uint16_t* v);       // fc 16

// 32-bit values of two registers each; highFirst = high-order register first.
bool readU32(int32_t h, int addr, uint8_t fc, uint16_t start, uint16_t count, uint32_t* out,
             bool highFirst = false);
bool writeU32(int32_t h, int addr, uint16_t start, uint16_t count, const uint32_t* v,
              bool highFirst = false);

// Broadcast write of one register (address 0, no reply awaited).
bool broadcastReg(int32_t h, uint16_t reg, uint16_t v);

// Records why a call failed without touching the line (e.g. a bad argument of a named call).
void setError(int32_t h, Error e);
Error lastError(int32_t h);

// Holds the port's exchange lock across several calls (read-modify-write of a register);
// the calls above may be made inside it on the same thread. False when the handle is bad.
class Transaction {
 public:
  explicit Transaction(int32_t h);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  explicit operator bool() const { return port_ != nullptr; }

 private:
  std::shared_ptr<Port> port_;
};

}  // namespace qmr
