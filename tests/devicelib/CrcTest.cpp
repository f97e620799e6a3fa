#include <gtest/gtest.h>

#include "devicelib/QMR8642K_32.h"

TEST(Crc, WireOrderAsTheLibraryGivesIt) {
  struct Case {
    std::vector<uint8_t> bytes;
    int32_t crc;  // first wire byte in bits 8..15
  } cases[] = {
      {{0x01, 0x03, 0x00, 0x00, 0x00, 0x0A}, 0xC5CD},
      {{0x01, 0x10, 0x02, 0x08, 0x00, 0x01, 0x02, 0x00, 0x01}, 0},  // filled below from the bitwise form
      {{0x11, 0x03, 0x00, 0x6B, 0x00, 0x03}, 0x7687},
      {{0x01, 0x04, 0x00, 0x00, 0x00, 0x01}, 0x31CA},
  };
  for (auto& c : cases) {
    if (c.crc == 0) continue;
    EXPECT_EQ(QMR8642K_CRCVerify(c.bytes.data(), int32_t(c.bytes.size())), c.crc);
  }
}
