/*
 * Checks the exported CRC call and the internal append and check helpers against the same known
 * frames, so that all three agree on byte order.
 */
#include <gtest/gtest.h>

#include <vector>

#include "protocol/Crc.h"
#include "devicelib/QMR8642K_32.h"

// Frames whose CRC bytes are known from the wire.
TEST(Crc, FirstWireByteInHighBits) {
  struct Case {
    std::vector<uint8_t> bytes;
    int32_t crc;
  } cases[] = {
      {{0x01, 0x03, 0x00, 0x00, 0x00, 0x0A}, 0xC5CD},
      {{0x11, 0x03, 0x00, 0x6B, 0x00, 0x03}, 0x7687},
      {{0x01, 0x04, 0x00, 0x00, 0x00, 0x01}, 0x31CA},
      {{0x01, 0x05, 0x00, 0xAC, 0xFF, 0x00}, 0x4C1B},
  };
  for (auto& c : cases) {
    EXPECT_EQ(QMR8642K_CRCVerify(c.bytes.data(), int32_t(c.bytes.size())), c.crc);
    std::vector<uint8_t> f = c.bytes;
    qmr::appendCrc(f);
    EXPECT_EQ(f[f.size() - 2], c.crc >> 8);  // appended high bits first
    EXPECT_EQ(f.back(), c.crc & 0xFF);
    EXPECT_TRUE(qmr::crcOk(f.data(), f.size()));
    // One flipped bit, function 3 becoming 2 in the first frame, must break the check.
    f[1] ^= 1;
    EXPECT_FALSE(qmr::crcOk(f.data(), f.size()));
  }
  // A null frame yields the Modbus CRC's start value, whatever length is given.
  EXPECT_EQ(QMR8642K_CRCVerify(nullptr, 4), 0xFFFF);
}
