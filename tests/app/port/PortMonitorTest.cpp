// Port object against the simulator: packet monitor off and on, batches, closing while frames flow.
#include "app/CKivApp.h"
#include "app/CPackageList.h"
#include "core/CQMR8642K_RS485.h"
#include "app/CRS485Doc.h"
#include "devicelib/QMR8642K_32.h"
#include "tests/support/EventLoop.h"

#include <QFile>
#include <atomic>
#include <cstring>
#include <gtest/gtest.h>
#include <thread>

namespace {

constexpr int kCom = 61;

const char kBus[] =
    "[Line]\r\nBaudIndex=7\r\nDataBits=8\r\nParity=N\r\nStopBits=1\r\nPacing=0\r\n"
    "[DIO]\r\nAddress=1\r\nModel=QMR-3425\r\nDeviceType=0x3425\r\nDI=8\r\nDO=8\r\n";

// 01 03 00 00 00 01 + CRC, bits 8..15 of the CRC first.
QByteArray readRequest() {
  QByteArray frame("\x01\x03\x00\x00\x00\x01", 6);
  const int crc = QMR8642K_CRCVerify(reinterpret_cast<const uint8_t*>(frame.constData()), 6);
  frame.append(static_cast<char>((crc >> 8) & 0xFF));
  frame.append(static_cast<char>(crc & 0xFF));
  return frame;
}

QString hexOf(const QByteArray& bytes) {
  QString text;
  for (char b : bytes) text += QString::asprintf("%02x ", static_cast<unsigned char>(b));
  return text;
}

int exchange(int32_t h) {
  const QByteArray request = readRequest();
  uint8_t reply[256];
  int32_t length = 7;
  return QMR8642K_WriteReadChar(h, reinterpret_cast<const uint8_t*>(request.constData()), request.size(), reply,
                                &length, 200);
}

class PortMonitorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kiv::test::app();
    QFile file(dir.file(QStringLiteral("bus.ini")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kBus);
    file.close();
    ASSERT_NE(QMR8642K_SetPortSimulator(kCom, QFile::encodeName(file.fileName()).constData()), 0);
    theApp.m_pDoc = &doc;
    packets = std::make_unique<CPackageList>(&doc);
    packets->OnInitialUpdate();
    packets->InitColumns();

    port = new CQMR8642K_RS485;
    port->m_nComPort = kCom;
    port->m_hDevice = QMR8642K_CreateDevice(kCom);
    ASSERT_NE(port->m_hDevice, -1);
    ASSERT_NE(QMR8642K_InitDevice(port->m_hDevice, 7, 8, 0, 0, 200, 0), 0);
    ASSERT_TRUE(AppendPortObject(port));
  }
  void TearDown() override {
    if (FindPortByCom(kCom)) ClosePortObject(port);
    QMR8642K_SetPortSimulator(kCom, nullptr);
    packets.reset();
    theApp.m_pDoc = nullptr;
  }
  void showPackets(int on) {
    port->m_PacketMonitor.m_bShowPackets = on;
    port->ArmPacketEvent(on);
  }

  kiv::test::TempDir dir;
  CRS485Doc doc;
  std::unique_ptr<CPackageList> packets;
  CQMR8642K_RS485* port = nullptr;
};

TEST_F(PortMonitorTest, LookupFindsOpenPortsOnlyAndRefusesASecondOpenOfTheSameCom) {
  EXPECT_EQ(FindPortByCom(kCom), port);
  EXPECT_EQ(FindPortByCom(kCom + 1), nullptr);
  auto* twin = new CQMR8642K_RS485;
  twin->m_nComPort = kCom;
  EXPECT_FALSE(AppendPortObject(twin));
  EXPECT_EQ(theApp.m_PortList.count(port), 1);
  EXPECT_EQ(theApp.m_PortList.size(), 1);
  twin->StopMonitor();
  delete twin;
}

TEST(PortLookup, EmptyListGivesNull) { EXPECT_EQ(FindPortByCom(1), nullptr); }

TEST_F(PortMonitorTest, FramesAppearOnlyWhileShowingAndInTheirOrder) {
  // Off: exchanges leave the list empty; nothing of them shows up later either.
  for (int i = 0; i < 3; ++i) ASSERT_GT(exchange(port->m_hDevice), 0);
  showPackets(1);
  ASSERT_GT(exchange(port->m_hDevice), 0);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return packets->RowCount() >= 2; }));
  kiv::test::processEvents();
  ASSERT_EQ(packets->RowCount(), 2);
  EXPECT_EQ(packets->ItemText(0, 0), QString::number(kCom));
  EXPECT_EQ(packets->ItemText(0, 1), QStringLiteral("S"));
  EXPECT_EQ(packets->ItemText(0, 2), hexOf(readRequest()));
  EXPECT_EQ(packets->ItemText(1, 1), QStringLiteral("R"));
  EXPECT_TRUE(packets->ItemText(1, 2).startsWith(QStringLiteral("01 03 02 "))) << packets->ItemText(1, 2).toStdString();

  // More frames than one wake hands over: all of them, request before reply.
  std::thread worker([this] {
    for (int i = 0; i < 150; ++i) exchange(port->m_hDevice);
  });
  ASSERT_TRUE(kiv::test::waitUntil([&] { return packets->RowCount() >= 302; }, 20000));
  worker.join();
  for (int r = 0; r < packets->RowCount(); ++r)
    ASSERT_EQ(packets->ItemText(r, 1), r % 2 ? QStringLiteral("R") : QStringLiteral("S")) << r;

  // Off again: stops at once.
  showPackets(0);
  const int rows = packets->RowCount();
  ASSERT_GT(exchange(port->m_hDevice), 0);
  showPackets(1);
  ASSERT_GT(exchange(port->m_hDevice), 0);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return packets->RowCount() >= rows + 2; }));
  kiv::test::processEvents();
  EXPECT_EQ(packets->RowCount(), rows + 2);
}

TEST_F(PortMonitorTest, ClosingThePortWhileFramesFlowCompletes) {
  showPackets(1);
  std::atomic<bool> run{true};
  const int32_t h = port->m_hDevice;
  std::thread worker([&] {
    while (run.load()) exchange(h);
  });
  ASSERT_TRUE(kiv::test::waitUntil([&] { return packets->RowCount() > 50; }));
  ClosePortObject(port);
  EXPECT_EQ(FindPortByCom(kCom), nullptr);
  EXPECT_TRUE(theApp.m_PortList.isEmpty());
  run = false;
  worker.join();
  // Nothing arrives after the close.
  const int rows = packets->RowCount();
  kiv::test::processEvents();
  EXPECT_EQ(packets->RowCount(), rows);
}

TEST_F(PortMonitorTest, DocumentCloseReleasesEveryPort) {
  showPackets(1);
  ASSERT_GT(exchange(port->m_hDevice), 0);
  const int32_t h = port->m_hDevice;
  doc.OnCloseDocument();
  EXPECT_TRUE(theApp.m_PortList.isEmpty());
  EXPECT_EQ(doc.m_bClosing.load(), 1);
  // The device was released: the old handle no longer works, and the COM number opens again.
  EXPECT_LE(exchange(h), 0);
  const int32_t again = QMR8642K_CreateDevice(kCom);
  EXPECT_NE(again, -1);
  QMR8642K_ReleaseDevice(again);
}

// Function groups use the port's current handle and convert between flag bytes, masks and records.
TEST_F(PortMonitorTest, FunctionGroupsConvertFlagsAndRecords) {
  // Flag byte i (its bit 0) becomes bit i of the mask the library sends: 1 + 4 + 128 = 0x85.
  showPackets(1);
  const uint8_t flags[8] = {1, 0, 3, 2, 0, 0, 0, 1};
  ASSERT_NE(port->m_DI.EnableCNT(1, flags), 0);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return packets->RowCount() >= 2; }));
  EXPECT_EQ(packets->ItemText(0, 1), QStringLiteral("S"));
  EXPECT_TRUE(packets->ItemText(0, 2).contains(QStringLiteral("00 85 "))) << packets->ItemText(0, 2).toStdString();
  showPackets(0);

  const uint8_t safe[3] = {1, 0, 1};
  ASSERT_NE(port->m_DO.SetSafeValueDO(1, safe, 3), 0);
  uint8_t out[40];
  std::memset(out, 0xEE, sizeof out);
  ASSERT_NE(port->m_DO.GetSafeValueDO(1, out, 40), 0);  // never more than the 16-byte record
  EXPECT_EQ(out[0], 1);
  EXPECT_EQ(out[1], 0);
  EXPECT_EQ(out[2], 1);
  EXPECT_EQ(out[3], 0);  // the rest of the record was written as 0
  EXPECT_EQ(out[15], 0);
  EXPECT_EQ(out[16], 0xEE);

  // The group follows the handle: with none, the call fails and the output stays as it was.
  const int32_t h = port->m_hDevice;
  port->m_hDevice = -1;
  std::memset(out, 0xEE, sizeof out);
  EXPECT_EQ(port->m_DO.GetDeviceDO(1, out, 8), 0);
  EXPECT_EQ(out[0], 0xEE);
  port->m_hDevice = h;
}

}  // namespace
