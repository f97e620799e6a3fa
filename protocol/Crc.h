// Modbus RTU CRC-16 (polynomial 0xA001 reflected, start 0xFFFF).
#pragma once

#include <cstddef>
#include <cstdint>

namespace qmr {

// The CRC as a number; on the wire its low byte goes first.
inline uint16_t crc16(const uint8_t* p, size_t n) {
  uint16_t crc = 0xFFFF;
  for (size_t i = 0; i < n; ++i) {
    crc ^= p[i];
    for (int b = 0; b < 8; ++b) crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0xA001) : uint16_t(crc >> 1);
  }
  return crc;
}

// The CRC with its first wire byte in bits 8..15, as QMR8642K_CRCVerify gives it.
inline uint16_t crcWireOrder(const uint8_t* p, size_t n) {
  uint16_t c = crc16(p, n);
  return uint16_t((c << 8) | (c >> 8));
}

template <class Bytes> void appendCrc(Bytes& v) {
  uint16_t c = crc16(v.data(), v.size());
  v.push_back(uint8_t(c & 0xFF));
  v.push_back(uint8_t(c >> 8));
}

inline bool crcOk(const uint8_t* p, size_t n) {
  if (n < 3) return false;
  uint16_t c = crc16(p, n - 2);
  return p[n - 2] == (c & 0xFF) && p[n - 1] == (c >> 8);
}

}  // namespace qmr
