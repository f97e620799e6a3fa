// The simulated models' own register maps against an independent Modbus client (libmodbus) over a
// pseudo-terminal.
#include <gtest/gtest.h>
#include <modbus/modbus.h>

#include <cerrno>
#include <mutex>
#include <vector>

#include "SimBusFixture.h"
#include "protocol/CallMap.h"
#include "sim/PtyServer.h"
#include "sim/models/CallModule.h"

// Model maps: 32-bit values high-order register first (the thirty-two output module's delays),
// and settings that FC 04 reads where FC 06/16 writes them (the eight-channel input's alarm modes).
TEST(ModelMaps, LibmodbusSeesHighFirstValuesAndSettingsInBothTables) {
  auto bus = std::shared_ptr<sim::Bus>(sim::Bus::parse(
      "[Line]\nBaud=115200\n[AI]\nAddress=1\nModel=QMR-3874\nAI=8\n[DO]\nAddress=2\nModel=QMR-35642\nDO=32\n",
      nullptr));
  ASSERT_TRUE(bus);
  auto state = [&](int address) { return bus->module(address)->behaviour<sim::CallModule>(); };
  ASSERT_NE(state(1), nullptr);
  ASSERT_NE(state(2), nullptr);
  sim::PtyServer srv(bus);
  ASSERT_TRUE(srv.open(nullptr));
  srv.start();
  modbus_t* ctx = modbus_new_rtu(srv.path().c_str(), 115200, 'N', 8, 1);
  ASSERT_NE(ctx, nullptr);
  modbus_set_response_timeout(ctx, 0, 300000);
  ASSERT_EQ(modbus_connect(ctx), 0) << modbus_strerror(errno);
  auto value = [&](int address, int block, int ch) {
    std::lock_guard l(bus->mutex());
    return state(address)->value(block, ch);
  };

  modbus_set_slave(ctx, 2);
  const uint16_t delay[2] = {0x0001, 0x86A0};                        // 100000 x 0.1 ms
  ASSERT_EQ(modbus_write_registers(ctx, 2762 + 2 * 3, 2, delay), 2);
  EXPECT_EQ(value(2, qmrmap::bDoDelayLH, 3), 100000u);
  ASSERT_EQ(modbus_write_register(ctx, 2762 + 2 * 3 + 1, 0x0005), 1);  // the low-order half alone
  EXPECT_EQ(value(2, qmrmap::bDoDelayLH, 3), 0x00010005u);
  {
    std::lock_guard l(bus->mutex());
    state(2)->value(qmrmap::bDoDelayHL, 31) = 0x12345678;
  }
  uint16_t r[4] = {};
  ASSERT_EQ(modbus_read_registers(ctx, 2891 + 2 * 30, 4, r), 4);
  EXPECT_EQ(std::vector<uint16_t>(r, r + 4), (std::vector<uint16_t>{0, 0, 0x1234, 0x5678}));

  modbus_set_slave(ctx, 1);
  ASSERT_EQ(modbus_write_register(ctx, 522 + 2, 3), 1);               // high alarm mode, channel 2
  EXPECT_EQ(value(1, qmrmap::bAiAlmModeHi, 2), 3u);
  ASSERT_EQ(modbus_read_input_registers(ctx, 522, 3, r), 3);
  EXPECT_EQ(r[2], 3);
  ASSERT_EQ(modbus_read_registers(ctx, 522 + 2, 1, r), 1);
  EXPECT_EQ(r[0], 3);
  // A holding-only setting (the ranges at 136) stays out of the input table.
  const uint16_t range = 9;
  ASSERT_EQ(modbus_write_registers(ctx, 136, 1, &range), 1);
  ASSERT_EQ(modbus_read_input_registers(ctx, 136, 1, r), 1);
  EXPECT_EQ(r[0], 0);
  modbus_close(ctx);
  modbus_free(ctx);
}
