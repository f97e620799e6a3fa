// A reply that comes after its time-out is a row of its port in the operation log, once per run of
// them, naming the module and how late it came.
#include <gtest/gtest.h>

#include <memory>

#include "core/CQMR8642K_RS485.h"
#include "core/PortRegistry.h"
#include "devicelib/QMR8642K_32.h"
#include "sim/Bus.h"
#include "sim/PtyServer.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SimulatedPort.h"

namespace {

// Runs a simulated module behind a pseudo-terminal and opens it as a port through the registry,
// whose log records rows for the test. One reply is held back past the time-out, then quick reads
// follow, so the port meets the stale reply and must log it exactly once.
constexpr int kCom = 62;

TEST(LateReplyRow, ALateReplyIsOneRowOfThePortForItsRun) {
  kiv::test::app();
  auto bus = std::shared_ptr<sim::Bus>(
      sim::Bus::parse("[Line]\nBaud=115200\nPacing=1\n[M5]\nAddress=5\nModel=QMR-3874\nDeviceType=0x3874\nAI=8\n", nullptr));
  ASSERT_TRUE(bus);
  sim::PtyServer server(bus);
  ASSERT_TRUE(server.open(nullptr));
  server.start();
  ASSERT_NE(QMR8642K_SetPortPath(kCom, server.path().c_str()), 0);
  kiv::test::RecordingLog log;
  kiv::PortRegistry ports;
  ports.log = &log;
  kiv::LineSettings line;
  line.m_nComPort = kCom;
  line.m_nBaudIndex = 7;
  line.m_nTimeout = 200;
  const auto opened = ports.OpenOrTakeOver(line, kiv::PortRegistry::Reconfigure::Never, false);
  ASSERT_TRUE(opened.port);
  const int32_t h = opened.port->m_hDevice;
  auto read = [&] {
    uint16_t v[4];
    return QMR8642K_ReadMultiRegsUInt16(h, 5, 0, 4, v) != 0;
  };
  // The bus is shared with the server, so the delay is changed under the bus mutex.
  auto slow = [&](int ms) {
    std::lock_guard lock(bus->mutex());
    bus->module(5)->faults.slowMs = ms;
  };
  const QString row = QStringLiteral("请加大串口的应答超时");
  auto lateRows = [&] { return int(log.Texts().filter(row).size()); };

  ASSERT_TRUE(read());
  // With a 200 ms time-out, a 450 ms reply arrives about 250 ms after the read has given up.
  slow(450);
  EXPECT_FALSE(read());
  slow(0);
  for (int i = 0; i < 3; ++i) read();  // the first meets the late reply
  ASSERT_TRUE(kiv::test::waitUntil([&] { return lateRows() == 1; })) << log.Texts().join('|').toStdString();
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(read());
  // Serves events still queued, so a second row would be counted below.
  kiv::test::processEvents();
  EXPECT_EQ(lateRows(), 1);
  const QString text = log.Texts().filter(row).first();
  EXPECT_TRUE(text.startsWith(QStringLiteral("地址5的模块"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("（超时200 ms）"))) << text.toStdString();
  // The row's type is the port, although its text names module 5.
  EXPECT_EQ(log.Rows().front().model, QStringLiteral("串口"));
  ports.Close(opened.port);
  QMR8642K_SetPortPath(kCom, nullptr);
}

}  // namespace
