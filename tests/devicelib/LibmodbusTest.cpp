// Against an independent Modbus implementation: libmodbus as client of the simulator and as
// server answering the library, over pseudo-terminals, for the standard function codes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <modbus/modbus.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <thread>

#include "SimBusFixture.h"
#include "sim/PtyServer.h"

// Each test writes through one Modbus implementation and checks the result through the other, so a
// framing, CRC or bit-order mistake cannot cancel itself out. In the first, the simulator's server
// opens a terminal and the libmodbus client connects to its path. In the second, both ends need a
// terminal path to open, so PtyPair relays bytes between two of them while a thread runs
// libmodbus's receive-and-reply loop and the test thread makes the library calls. The serving side
// must be running before the first request and must outlast the last one.
TEST(Libmodbus, ClientTalksToTheSimulator) {
  auto bus = std::shared_ptr<sim::Bus>(sim::Bus::parse(kivtest::kTestBus, nullptr));
  {
    std::lock_guard l(bus->mutex());
    auto* m = bus->module(1);
    m->input[3000] = 0x1357;  // clear of any model map
    m->discretes[2] = 1;
    m->discretes[9] = 1;
  }
  sim::PtyServer srv(bus);
  ASSERT_TRUE(srv.open(nullptr));
  srv.start();
  modbus_t* ctx = modbus_new_rtu(srv.path().c_str(), 115200, 'N', 8, 1);
  ASSERT_NE(ctx, nullptr);
  ASSERT_EQ(modbus_set_slave(ctx, 1), 0);
  // The arguments are seconds and microseconds, so a reply may take 300 ms.
  modbus_set_response_timeout(ctx, 0, 300000);
  ASSERT_EQ(modbus_connect(ctx), 0) << modbus_strerror(errno);

  const uint16_t regs[3] = {11, 22, 0xFFFF};
  EXPECT_EQ(modbus_write_registers(ctx, 40, 3, regs), 3);          // 16
  // Register 43 directly follows the block at 40 to 42, so the single read of four checks both
  // write functions.
  EXPECT_EQ(modbus_write_register(ctx, 43, 0x0A0B), 1);            // 6
  uint16_t r[4] = {};
  ASSERT_EQ(modbus_read_registers(ctx, 40, 4, r), 4);              // 3
  EXPECT_EQ(r[2], 0xFFFF);
  EXPECT_EQ(r[3], 0x0A0B);
  ASSERT_EQ(modbus_read_input_registers(ctx, 3000, 1, r), 1);      // 4
  EXPECT_EQ(r[0], 0x1357);
  // Ten coils need two data bytes, packed lowest bit first: 0x0D for the first eight and 0x03 for
  // the last two.
  const uint8_t bits[10] = {1, 0, 1, 1, 0, 0, 0, 0, 1, 1};
  EXPECT_EQ(modbus_write_bits(ctx, 100, 10, bits), 10);            // 15
  EXPECT_EQ(modbus_write_bit(ctx, 110, 1), 1);                     // 5
  uint8_t b[11] = {};
  ASSERT_EQ(modbus_read_bits(ctx, 100, 11, b), 11);                // 1
  for (int i = 0; i < 10; ++i) EXPECT_EQ(b[i], bits[i]) << i;
  EXPECT_EQ(b[10], 1);
  ASSERT_EQ(modbus_read_input_bits(ctx, 0, 10, b), 10);            // 2
  EXPECT_EQ(b[2], 1);
  EXPECT_EQ(b[9], 1);
  // The coil read left a 1 in this element, so a 0 shows that the discrete inputs really replaced
  // the old contents.
  EXPECT_EQ(b[3], 0);
  // The identity block reads like any holding registers.
  uint16_t ident[8] = {};
  ASSERT_EQ(modbus_read_registers(ctx, 9000, 8, ident), 8);
  EXPECT_EQ(ident[1], 0x3874);
  // Refusals come back as exceptions libmodbus understands.
  EXPECT_EQ(modbus_read_registers(ctx, 0, 126, r), -1);            // quantity over the limit
  uint8_t id[64];
  EXPECT_EQ(modbus_report_slave_id(ctx, sizeof id, id), -1);
  // libmodbus sets this value when an exception reply with code 1, illegal function, arrives; a
  // time-out would give a different errno.
  EXPECT_EQ(errno, EMBXILFUN);
  modbus_close(ctx);
  modbus_free(ctx);
}

namespace {

// Two pseudo-terminals joined back to back, like a null-modem cable.
class PtyPair {
 public:
  PtyPair() {
    for (int i = 0; i < 2; ++i) {
      master_[i] = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
      ::grantpt(master_[i]);
      ::unlockpt(master_[i]);
      char name[128];
      ::ptsname_r(master_[i], name, sizeof name);
      path[i] = name;
      hold_[i] = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);  // keeps the master from hanging up
      // Raw mode turns off echo, line buffering and newline translation, which would otherwise
      // alter or hold back binary frames.
      termios t{};
      ::tcgetattr(hold_[i], &t);
      ::cfmakeraw(&t);
      ::tcsetattr(hold_[i], TCSANOW, &t);
    }
    // Started last, because the pump uses both master descriptors at once.
    thread_ = std::thread([this] { pump(); });
  }
  // The thread is joined before any descriptor is closed, so the pump cannot touch a closed or
  // reused one.
  ~PtyPair() {
    stop_ = true;
    thread_.join();
    for (int i = 0; i < 2; ++i) {
      ::close(hold_[i]);
      ::close(master_[i]);
    }
  }
  std::string path[2];

 private:
  void pump() {
    uint8_t buf[512];
    while (!stop_) {
      pollfd p[2] = {{master_[0], POLLIN, 0}, {master_[1], POLLIN, 0}};
      // The 20 ms limit lets the loop notice stop_ on an idle line; a time-out and a poll error
      // both just go round again.
      if (::poll(p, 2, 20) <= 0) continue;
      for (int i = 0; i < 2; ++i)
        if (p[i].revents & POLLIN) {
          ssize_t n = ::read(master_[i], buf, sizeof buf);
          // Bytes written to one master appear as input on its terminal, so what is sent into
          // path[0] comes out of path[1], in whatever pieces it was read.
          if (n > 0) (void)!::write(master_[1 - i], buf, size_t(n));
        }
    }
  }
  int master_[2] = {-1, -1}, hold_[2] = {-1, -1};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace

TEST(Libmodbus, ServerAnswersTheLibrary) {
  // Declared first so that it is destroyed last, after both ends have closed their terminals.
  PtyPair pair;
  modbus_t* srv = modbus_new_rtu(pair.path[0].c_str(), 115200, 'N', 8, 1);
  ASSERT_NE(srv, nullptr);
  modbus_set_slave(srv, 5);
  ASSERT_EQ(modbus_connect(srv), 0);
  // Makes modbus_receive give up after 50 ms without a request; otherwise it could wait forever
  // and the join at the end would hang.
  modbus_set_indication_timeout(srv, 0, 50000);
  modbus_mapping_t* map = modbus_mapping_new(64, 64, 64, 64);
  // The 32-bit read takes the lower register as the low half: 0xCAFE at 7 and 0x0001 at 8 give
  // 0x0001CAFE.
  map->tab_input_registers[7] = 0xCAFE;
  map->tab_input_registers[8] = 0x0001;
  map->tab_input_bits[4] = 1;
  std::atomic<bool> stop{false};
  std::thread server([&] {
    uint8_t q[MODBUS_RTU_MAX_ADU_LENGTH];
    while (!stop) {
      int rc = modbus_receive(srv, q);
      // A time-out returns -1 and a request for another slave returns 0; neither gets a reply.
      if (rc > 0) modbus_reply(srv, q, rc, map);
    }
  });

  int32_t h = kivtest::openTty(61, pair.path[1]);
  ASSERT_GE(h, 0);
  const uint16_t w[3] = {100, 200, 300};
  EXPECT_TRUE(QMR8642K_WriteMultiRegsUInt16(h, 5, 10, 3, w));
  EXPECT_TRUE(QMR8642K_WriteSingleReg(h, 5, 13, 400));
  uint16_t r[4] = {};
  EXPECT_TRUE(QMR8642K_ReadMultiRegsUInt16(h, 5, 10, 4, r));
  EXPECT_EQ(r[3], 400);
  uint32_t v = 0;
  EXPECT_TRUE(QMR8642K_ReadInputRegsUInt32(h, 5, 7, 1, &v));
  EXPECT_EQ(v, 0x0001CAFEu);
  const uint8_t coils[9] = {1, 1, 0, 0, 1, 0, 0, 0, 1};
  EXPECT_TRUE(QMR8642K_ForceMultiCoils(h, 5, 20, 9, coils));
  EXPECT_TRUE(QMR8642K_WriteCoil(h, 5, 30, 1));
  uint8_t c[11] = {};
  EXPECT_TRUE(QMR8642K_ReadCoils(h, 5, 20, 11, c));
  for (int i = 0; i < 9; ++i) EXPECT_EQ(c[i], coils[i]) << i;
  // Element 10 of a read starting at coil 20 is coil 30, the one set by the single write.
  EXPECT_EQ(c[10], 1);
  EXPECT_TRUE(QMR8642K_ReadDiscretes(h, 5, 0, 8, c));
  EXPECT_EQ(c[4], 1);
  // Looks in the server's own table to show that addresses arrive unshifted: register 11 is w[1]
  // and coil 24 is coils[4].
  EXPECT_EQ(map->tab_registers[11], 200);
  EXPECT_EQ(map->tab_bits[24], 1);
  // Beyond the server's map: its exception reply is a failed call.
  EXPECT_FALSE(QMR8642K_ReadMultiRegsUInt16(h, 5, 60, 10, r));
  EXPECT_EQ(QMR8642K_GetLastError(h), int32_t(qmr::Error::Exception));

  QMR8642K_ReleaseDevice(h);
  QMR8642K_SetPortPath(61, nullptr);
  // The server thread uses both srv and map, so it has to end before either is freed.
  stop = true;
  server.join();
  modbus_mapping_free(map);
  modbus_close(srv);
  modbus_free(srv);
}
