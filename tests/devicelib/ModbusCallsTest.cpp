// Raw register/coil calls and module information against the simulated bus, in process.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <mutex>

#include "SimBusFixture.h"
#include "protocol/SystemRegisters.h"

using kivtest::InProcessBus;

TEST(ModbusCalls, RegisterFormsRoundTrip) {
  InProcessBus b;
  ASSERT_GE(b.h, 0);
  const int32_t h = b.h;

  const uint16_t words[3] = {0x1234, 0xFFFF, 0};
  ASSERT_TRUE(QMR8642K_WriteMultiRegsUInt16(h, 1, 100, 3, words));
  uint8_t bytes[6] = {};
  ASSERT_TRUE(QMR8642K_ReadMultiRegs(h, 1, 100, 3, bytes));
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 6), (std::vector<uint8_t>{0x12, 0x34, 0xFF, 0xFF, 0, 0}));

  const uint32_t v32[2] = {0x11223344, 0xA0B0C0D0};
  ASSERT_TRUE(QMR8642K_WriteMultiRegsUInt32(h, 1, 200, 2, v32));
  ASSERT_TRUE(QMR8642K_WriteMultiRegsUInt32_BigEndian(h, 1, 300, 2, v32));
  {
    std::lock_guard l(b.bus->mutex());
    auto& m = b.module(1);
    EXPECT_EQ(m.holding[200], 0x3344);  // low-order register first
    EXPECT_EQ(m.holding[201], 0x1122);
    EXPECT_EQ(m.holding[300], 0x1122);  // high-order first
    EXPECT_EQ(m.holding[301], 0x3344);
    m.input[10] = 0xBEEF;
    m.input[11] = 0x0001;
  }
  uint32_t back[2] = {};
  ASSERT_TRUE(QMR8642K_ReadMultiRegsUInt32(h, 1, 200, 2, back));
  EXPECT_EQ(back[0], v32[0]);
  EXPECT_EQ(back[1], v32[1]);
  ASSERT_TRUE(QMR8642K_ReadMultiRegsUInt32_BigEndian(h, 1, 300, 2, back));
  EXPECT_EQ(back[1], v32[1]);
  uint32_t in32 = 0;
  ASSERT_TRUE(QMR8642K_ReadInputRegsUInt32(h, 1, 10, 1, &in32));
  EXPECT_EQ(in32, 0x0001BEEFu);
  uint8_t inBytes[2] = {};
  EXPECT_EQ(QMR8642K_ReadInputRegs(h, 1, 10, 1, inBytes), 1);  // exactly 1 on success
  EXPECT_EQ(inBytes[0], 0xBE);

  const float f[2] = {3.5f, -1.25f};
  ASSERT_TRUE(QMR8642K_WriteMultiRegsFloat32(h, 1, 400, 2, f));
  float fb[2] = {};
  ASSERT_TRUE(QMR8642K_ReadMultiRegsFloat32(h, 1, 400, 2, fb));
  EXPECT_EQ(fb[0], 3.5f);
  EXPECT_EQ(fb[1], -1.25f);

  const uint8_t wire[4] = {0xAB, 0xCD, 0x00, 0x7F};
  ASSERT_TRUE(QMR8642K_WriteMultiRegs(h, 1, 500, 2, wire));
  ASSERT_TRUE(QMR8642K_WriteSingleReg(h, 1, 502, -2));  // 16-bit pattern of a negative value
  ASSERT_TRUE(QMR8642K_WriteOutPutReg(h, 1, 503, 791));
  uint16_t w[4] = {};
  ASSERT_TRUE(QMR8642K_ReadMultiRegsUInt16(h, 1, 500, 4, w));
  EXPECT_EQ(w[0], 0xABCD);
  EXPECT_EQ(w[1], 0x007F);
  EXPECT_EQ(w[2], 0xFFFE);
  EXPECT_EQ(w[3], 791);
}

TEST(ModbusCalls, CoilsAndDiscretes) {
  InProcessBus b;
  const int32_t h = b.h;
  // 20 coils cross a byte boundary of the packed frame.
  uint8_t on[20];
  for (int i = 0; i < 20; ++i) on[i] = (i % 3 == 0) ? 1 : 0;
  ASSERT_TRUE(QMR8642K_ForceMultiCoils(h, 2, 5, 20, on));
  ASSERT_TRUE(QMR8642K_WriteCoil(h, 2, 30, 1));
  uint8_t back[27] = {};
  ASSERT_TRUE(QMR8642K_ReadCoils(h, 2, 5, 26, back));
  for (int i = 0; i < 20; ++i) EXPECT_EQ(back[i], on[i]) << i;
  EXPECT_EQ(back[25], 1);
  {
    std::lock_guard l(b.bus->mutex());
    b.module(2).discretes[7] = 1;
  }
  uint8_t di[9] = {};
  ASSERT_TRUE(QMR8642K_ReadDiscretes(h, 2, 0, 9, di));
  EXPECT_EQ(di[7], 1);
  EXPECT_EQ(di[8], 0);
}

TEST(ModbusCalls, LargeReadsAreSplitAndComeBackWhole) {
  InProcessBus b;
  {
    std::lock_guard l(b.bus->mutex());
    for (int i = 0; i < 300; ++i) b.module(1).holding[1000 + i] = uint16_t(i * 7);
  }
  std::vector<uint16_t> v(300);
  ASSERT_TRUE(QMR8642K_ReadMultiRegsUInt16(b.h, 1, 1000, 300, v.data()));
  for (int i = 0; i < 300; ++i) ASSERT_EQ(v[i], uint16_t(i * 7)) << i;
  std::vector<uint16_t> w(250, 0x5A5A);
  ASSERT_TRUE(QMR8642K_WriteMultiRegsUInt16(b.h, 1, 2000, 250, w.data()));
  std::lock_guard l(b.bus->mutex());
  EXPECT_EQ(b.module(1).holding[2249], 0x5A5A);
}

TEST(ModuleInfo, IdentityReadChangedAndSystemCommands) {
  InProcessBus b;
  const int32_t h = b.h;
  _QMR8642K_DEVICE_INFO info{};
  ASSERT_TRUE(QMR8642K_GetDeviceInfo(h, 2, &info));
  EXPECT_EQ(info.nDeviceType, 0x3444);
  EXPECT_EQ(info.nModelSuffix, 0x4148);  // "AH"
  EXPECT_EQ(info.nSeriesTag, 0x7365);
  EXPECT_EQ(info.nFirmwareVersion, 0x123);
  EXPECT_EQ(info.nAddress, 2);
  EXPECT_EQ(info.nBaudIndex, 7);
  EXPECT_EQ(info.nCommFormat, 255);
  ASSERT_TRUE(QMR8642K_GetDeviceInfo(h, 1, &info));
  EXPECT_EQ(info.nModelSuffix, 0x2020);  // none
  EXPECT_EQ(info.nCommFormat, 0);

  // New address: the module answers the change from its old address, then only at the new one.
  _QMR8642K_DEVICE_INFO change = info;
  change.nAddress = 9;
  change.nCommFormat = 1;
  ASSERT_TRUE(QMR8642K_SetDeviceInfo(h, 1, &change));
  EXPECT_FALSE(QMR8642K_GetDeviceInfo(h, 1, &info));
  ASSERT_TRUE(QMR8642K_GetDeviceInfo(h, 9, &info));
  EXPECT_EQ(info.nAddress, 9);
  EXPECT_EQ(info.nCommFormat, 1);
  // A module without selectable format refuses one.
  _QMR8642K_DEVICE_INFO bad{};
  ASSERT_TRUE(QMR8642K_GetDeviceInfo(h, 2, &bad));
  bad.nCommFormat = 0;
  EXPECT_FALSE(QMR8642K_SetDeviceInfo(h, 2, &bad));
  EXPECT_EQ(QMR8642K_GetLastError(h), int32_t(qmr::Error::Exception));

  ASSERT_TRUE(QMR8642K_RebootDevice(h, 2, 1));
  ASSERT_TRUE(QMR8642K_ResetDevice(h, 2, 1));
  ASSERT_TRUE(QMR8642K_SetCommunicationMode(h, 2, 1));
  int32_t mode = -1;
  ASSERT_TRUE(QMR8642K_GetCommunicationMode(h, 2, &mode));
  EXPECT_EQ(mode, 1);
  EXPECT_FALSE(QMR8642K_SetCommunicationMode(h, 2, 2));
  ASSERT_TRUE(QMR8642K_HostIsOK(h));
  std::lock_guard l(b.bus->mutex());
  EXPECT_EQ(b.module(2).rebootCount, 1);
  EXPECT_EQ(b.module(2).resetCount, 1);
  // The heartbeat is a broadcast: every module saw it, none answered.
  EXPECT_GT(b.module(9).lastHostFrame.count(), 0);
}

TEST(ModuleInfo, VersionIs42) {
  int32_t v = 0;
  ASSERT_TRUE(QMR8642K_GetDllVersion(&v));
  EXPECT_EQ(v, 42);
  EXPECT_FALSE(QMR8642K_GetDllVersion(nullptr));
}

TEST(ModbusCalls, PacedBusRepliesAtLineSpeed) {
  // 9600 8N1: an 8-byte request and a 25-byte reply take 33 characters of 10 bits, and each frame
  // waits for 3.5 characters of silence: the reply after the request, the next request after it.
  InProcessBus b("[Line]\nBaud=9600\nPacing=1\n[M]\nAddress=1\n", 43, 500);
  const double ch = 10 / 9600.0;
  uint16_t v[10];
  auto since = [](auto t0) { return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(); };
  auto t0 = std::chrono::steady_clock::now();
  ASSERT_TRUE(QMR8642K_ReadMultiRegsUInt16(b.h, 1, 0, 10, v));
  EXPECT_GE(since(t0), (33 + 3.5) * ch);  // nothing before it to keep silence from
  EXPECT_LT(since(t0), 0.5);  // taken when it came, not at the 500 ms time-out
  t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(QMR8642K_ReadMultiRegsUInt16(b.h, 1, 0, 10, v));
  EXPECT_GE(since(t0), 3 * (33 + 7) * ch);
}

TEST(ModuleInfo, DemoBusThroughTheSimulatorMap) {
  const std::string file = kivtest::binDir() + "/demo-bus.ini";
  ASSERT_TRUE(QMR8642K_SetPortSimulator(44, file.c_str())) << file;
  int32_t h = QMR8642K_CreateDevice(44);
  ASSERT_GE(h, 0);
  ASSERT_TRUE(QMR8642K_InitDevice(h, 3, 8, 0, 0, 200, 0));  // the demo bus runs at 9600 8N1
  const int32_t types[] = {0x3874, 0x3444, 0x3469, 0x3518, 0x3765, 0x3828};
  for (int a = 1; a <= 6; ++a) {
    _QMR8642K_DEVICE_INFO info{};
    ASSERT_TRUE(QMR8642K_GetDeviceInfo(h, a, &info)) << a;
    EXPECT_EQ(info.nDeviceType, types[a - 1]);
    EXPECT_EQ(info.nAddress, a);
  }
  QMR8642K_ReleaseDevice(h);
  // At another speed the modules stay silent, as on a real bus.
  h = QMR8642K_CreateDevice(44);
  ASSERT_TRUE(QMR8642K_InitDevice(h, 7, 8, 0, 0, 50, 0));
  _QMR8642K_DEVICE_INFO info{};
  EXPECT_FALSE(QMR8642K_GetDeviceInfo(h, 1, &info));
  QMR8642K_ReleaseDevice(h);
  QMR8642K_SetPortSimulator(44, nullptr);
}

TEST(ModbusCalls, PacketGapSpacesTheExchanges) {
  InProcessBus b;
  uint16_t v;
  auto span = [&] {
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(QMR8642K_ReadMultiRegsUInt16(b.h, 1, 0, 1, &v));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  };
  ASSERT_TRUE(QMR8642K_EnablePacketsGap(b.h, 1, 100));
  span();                  // the first exchange has nothing before it to keep a gap from
  EXPECT_GE(span(), 0.3);  // three gaps of 100 ms
  ASSERT_TRUE(QMR8642K_EnablePacketsGap(b.h, 0, 0));
  span();
  // Off, nothing holds the exchanges back; the bound only tells "no gaps" from three of them.
  EXPECT_LT(span(), 0.25);
}
