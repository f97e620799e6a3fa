#include "platform/Messages.h"
#include "platform/SerialPorts.h"
#include "platform/WindowMessages.h"
#include "tests/support/DialogHook.h"
#include "tests/support/EventLoop.h"

#include <QFile>
#include <QObject>

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

using namespace kiv;

namespace {

struct Tree : QObject, MessageTarget {
  std::vector<std::pair<WPARAM, LPARAM>> changes;
  LRESULT onMessage(unsigned msg, WPARAM w, LPARAM l) override {
    if (msg == WM_DEVICECHANGE) changes.emplace_back(w, l);
    return 1;
  }
};

class SerialPortsTest : public ::testing::Test {
 protected:
  void SetUp() override { test::app(); }
  // A port list over a fake device listing.
  std::unique_ptr<SerialPorts> make() {
    auto p = std::make_unique<SerialPorts>(dir.file("settings.ini"));
    p->setDeviceSource([this] { return devices; });
    return p;
  }
  test::TempDir dir;
  QStringList devices;
};

}  // namespace

TEST_F(SerialPortsTest, NumbersStayForTheRunAndTheNextStart) {
  devices = {"/dev/ttyUSB0", "/dev/ttyACM0"};
  auto ports = make();
  ports->setSimulatedBuses({"/tmp/demo-bus.ini"});
  EXPECT_EQ(ports->enumerate(), (QStringList{"COM1", "COM2", "COM3"}));
  EXPECT_EQ(ports->pathOf(2), "/dev/ttyACM0");
  EXPECT_TRUE(ports->isSimulated(3));
  EXPECT_FALSE(ports->isSimulated(1));

  // ttyUSB0 goes, a new adapter comes: it must not take COM1, which ttyUSB0 gets back on return.
  devices = {"/dev/ttyACM0", "/dev/ttyUSB1"};
  EXPECT_EQ(ports->enumerate(), (QStringList{"COM2", "COM3", "COM4"}));
  EXPECT_EQ(ports->comOf("/dev/ttyUSB1"), 4);
  devices = {"/dev/ttyUSB0", "/dev/ttyACM0", "/dev/ttyUSB1"};
  ports->enumerate();
  EXPECT_EQ(ports->comOf("/dev/ttyUSB0"), 1);

  // Next start, devices found in another order: same numbers.
  ports.reset();
  devices = {"/dev/ttyUSB1", "/dev/ttyACM0"};
  auto again = make();
  EXPECT_EQ(again->enumerate(), (QStringList{"COM2", "COM4"}));
  EXPECT_EQ(again->pathOf(4), "/dev/ttyUSB1");
  // A device never seen before takes a free number no earlier path holds.
  devices << "/dev/ttyUSB7";
  again->enumerate();
  EXPECT_EQ(again->comOf("/dev/ttyUSB7"), 5);
}

TEST_F(SerialPortsTest, ArrivalAndRemovalReachListenersAsMessages) {
  devices = {"/dev/ttyUSB0"};
  auto ports = make();
  ports->enumerate();
  Tree tree;
  ports->addListener(&tree);
  int arrivedSignals = 0;
  QObject::connect(ports.get(), &SerialPorts::portArrived, [&](const SerialPortInfo& p) { arrivedSignals += p.com; });

  devices = {"/dev/ttyUSB0", "/dev/ttyUSB1"};
  ports->deviceChanged();
  devices = {"/dev/ttyUSB1"};
  ports->deviceChanged();
  ports->deviceChanged();  // nothing changed: no message
  ports->setSimulatedBuses({"/tmp/pty-bus"});
  ASSERT_TRUE(test::waitUntil([&] { return tree.changes.size() >= 3; }));
  test::processEvents();
  const std::vector<std::pair<WPARAM, LPARAM>> expected = {
      {DBT_DEVICEARRIVAL, 2}, {DBT_DEVICEREMOVECOMPLETE, 1}, {DBT_DEVICEARRIVAL, 3}};
  EXPECT_EQ(tree.changes, expected);
  EXPECT_EQ(arrivedSignals, 2 + 3);
  // A listing the program asks for reports new ports by signal, not by message.
  devices << "/dev/ttyACM0";
  EXPECT_EQ(ports->enumerate().size(), 3);
  EXPECT_EQ(arrivedSignals, 2 + 3 + 4);
  test::processEvents();
  EXPECT_EQ(tree.changes.size(), 3u);
  ports->removeListener(&tree);
}

TEST_F(SerialPortsTest, SettingsGiveBusesAndCorruptSavedNumbersAreIgnored) {
  {
    QFile f(dir.file("settings.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[SerialPorts]\nAssigned=0|/dev/ttyUSB0, 999|/dev/ttyUSB1, x|/dev/ttyUSB2, 7|/dev/ttyUSB3\n"
            "SimulatedBuses=/tmp/demo.ini\n");
  }
  devices = {"/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/ttyUSB2", "/dev/ttyUSB3"};
  auto ports = make();
  EXPECT_EQ(ports->enumerate(), (QStringList{"COM1", "COM2", "COM3", "COM4", "COM7"}));
  EXPECT_EQ(ports->configuredSimulatedBuses(), QStringList{"/tmp/demo.ini"});
  EXPECT_TRUE(ports->isSimulated(4)) << "configured buses are listed from the start";
}

// A device listing that cannot be read: the box at every listing, no real port, the buses stay;
// the real ports come back with the next good listing under their numbers.
TEST_F(SerialPortsTest, UnreadableListingShowsItsBoxAndKeepsOnlyTheBuses) {
  DialogHook boxes;
  devices = {"/dev/ttyUSB0"};
  auto ports = make();
  ports->setSimulatedBuses({"/tmp/demo-bus.ini"});
  EXPECT_EQ(ports->enumerate(), (QStringList{"COM1", "COM2"}));
  bool readable = false;
  ports->setDeviceSource([&]() -> std::optional<QStringList> {
    if (readable) return devices;
    return std::nullopt;
  });
  boxes.clear();
  for (int i = 0; i < 2; ++i) EXPECT_EQ(ports->enumerate(), QStringList{"COM2"});
  EXPECT_TRUE(ports->isSimulated(2));
  EXPECT_EQ(boxes.messages(), (QStringList{"获取串口列表信息失败", "获取串口列表信息失败"}));
  readable = true;
  EXPECT_EQ(ports->enumerate(), (QStringList{"COM1", "COM2"}));
  EXPECT_EQ(ports->pathOf(1), "/dev/ttyUSB0");
  EXPECT_EQ(boxes.count(), 2);
}

TEST_F(SerialPortsTest, UdevListingHoldsOnlySerialDevices) {
  // Whatever this machine has: only serial device nodes, never consoles or pseudo-terminals.
  const std::optional<QStringList> nodes = SerialPorts::udevSerialDevices();
  ASSERT_TRUE(nodes) << "udev cannot enumerate here";
  for (const QString& node : *nodes)
    EXPECT_TRUE(node.startsWith("/dev/ttyUSB") || node.startsWith("/dev/ttyACM") || node.startsWith("/dev/ttyS")) << node.toStdString();
}
