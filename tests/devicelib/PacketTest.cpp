// Packet recording: records in order with directions, the event, the bound, disarming.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "SimBusFixture.h"
#include "devicelib/PacketLog.h"

using kivtest::InProcessBus;

namespace {

bool signalled(int fd, int ms) {
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, ms) != 1) return false;
  uint64_t v;
  return ::read(fd, &v, sizeof v) == sizeof v;  // consumes the signal, as an auto-reset wait does
}

std::vector<SPackageRecord> fetchAll(int32_t h) {
  std::vector<SPackageRecord> all;
  std::vector<SPackageRecord> batch(QMR8642K_PACKAGE_BATCH);
  int32_t n = 0;
  while (QMR8642K_GetPackage(h, &n, batch.data()) > 0) all.insert(all.end(), batch.begin(), batch.begin() + n);
  return all;
}

}  // namespace

TEST(Packets, RecordEveryFrameInOrderWithDirection) {
  static_assert(sizeof(SPackageRecord) == 2060);
  static_assert(sizeof(_QMR8642K_DEVICE_INFO) == 28);
  InProcessBus b;
  int ev = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  uint16_t w;
  ASSERT_TRUE(QMR8642K_ReadMultiRegsUInt16(b.h, 1, 0, 1, &w));  // not armed: not recorded
  ASSERT_TRUE(QMR8642K_InitPackageEvent(b.h, ev));
  EXPECT_FALSE(signalled(ev, 0));
  ASSERT_TRUE(QMR8642K_ReadMultiRegsUInt16(b.h, 1, 0, 1, &w));
  EXPECT_FALSE(QMR8642K_ReadMultiRegsUInt16(b.h, 99, 0, 1, &w));  // no reply: only the request
  ASSERT_TRUE(QMR8642K_WriteSingleReg(b.h, 1, 5, 0x0102));
  EXPECT_TRUE(signalled(ev, 0));
  auto recs = fetchAll(b.h);
  ASSERT_EQ(recs.size(), 5u);
  const int dirs[] = {0, 1, 0, 0, 1};
  for (size_t i = 0; i < recs.size(); ++i) {
    EXPECT_EQ(recs[i].nDirection, dirs[i]) << i;
    EXPECT_EQ(recs[i].nPort, b.com);
  }
  EXPECT_EQ(std::vector<uint8_t>(recs[0].data, recs[0].data + recs[0].nLength),
            (std::vector<uint8_t>{0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x84, 0x0A}));
  EXPECT_EQ(recs[1].nLength, 7);
  EXPECT_EQ(recs[2].data[0], 99);
  EXPECT_EQ(recs[4].nLength, 8);  // the echo of the single write

  // Disarmed: nothing more is recorded, the event is left alone.
  ASSERT_TRUE(QMR8642K_InitPackageEvent(b.h, -1));
  ASSERT_TRUE(QMR8642K_ReadMultiRegsUInt16(b.h, 1, 0, 1, &w));
  EXPECT_FALSE(signalled(ev, 0));
  EXPECT_TRUE(fetchAll(b.h).empty());
  ::close(ev);
}

TEST(Packets, BoundedQueueDropsOldestAndCountsDrops) {
  int ev = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  qmr::PacketLog log(5);
  log.arm(ev);
  const size_t total = qmr::PacketLog::kCapacity + 250;
  for (size_t i = 0; i < total; ++i) {
    uint8_t b[3] = {uint8_t(i), uint8_t(i >> 8), uint8_t(i >> 16)};
    log.record(i % 2, b, 3);
  }
  EXPECT_EQ(log.waiting(), qmr::PacketLog::kCapacity);
  EXPECT_EQ(log.dropped(), 250u);
  std::vector<SPackageRecord> r(QMR8642K_PACKAGE_BATCH);
  ASSERT_EQ(log.take(r.data(), QMR8642K_PACKAGE_BATCH), QMR8642K_PACKAGE_BATCH);
  EXPECT_EQ(r[0].data[0] | r[0].data[1] << 8, 250);  // oldest kept
  EXPECT_EQ(r[99].data[0] | r[99].data[1] << 8, 349);
  EXPECT_TRUE(signalled(ev, 0)) << "more waiting keeps the monitor's event set";
  // A frame longer than a record keeps its first 2048 bytes.
  log.arm(-1);
  log.arm(ev);
  std::vector<uint8_t> big(5000, 0x33);
  log.record(1, big.data(), big.size());
  ASSERT_EQ(log.take(r.data(), 1), 1);
  EXPECT_EQ(r[0].nLength, QMR8642K_PACKAGE_DATA_SIZE);
  ::close(ev);
}

// A reply that comes after its call gave up, before the next request, is dropped unread by that
// request: the monitor still shows it, in its place between the two requests.
TEST(Packets, AReplyGivenUpOnShowsBeforeTheNextRequest) {
  constexpr int kTimeoutMs = 60, kSlowMs = 120;
  InProcessBus b(kivtest::kTestBus, 41, kTimeoutMs);
  {
    std::lock_guard lock(b.bus->mutex());
    b.bus->module(1)->faults.slowMs = kSlowMs;
  }
  int ev = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  ASSERT_TRUE(QMR8642K_InitPackageEvent(b.h, ev));
  uint16_t w;
  EXPECT_FALSE(QMR8642K_ReadMultiRegsUInt16(b.h, 1, 0, 1, &w));
  // The request went out at least a time-out ago: its reply is on the line once the rest of the
  // module's delay has passed.
  std::this_thread::sleep_for(std::chrono::milliseconds(kSlowMs - kTimeoutMs + 5));
  {
    std::lock_guard lock(b.bus->mutex());
    b.bus->module(1)->faults.slowMs = 0;
  }
  ASSERT_TRUE(QMR8642K_ReadMultiRegsUInt16(b.h, 2, 0, 1, &w));
  const auto recs = fetchAll(b.h);
  ASSERT_EQ(recs.size(), 4u);
  const int dirs[] = {0, 1, 0, 1};
  const int from[] = {1, 1, 2, 2};
  for (size_t i = 0; i < recs.size(); ++i) {
    EXPECT_EQ(recs[i].nDirection, dirs[i]) << i;
    EXPECT_EQ(recs[i].data[0], from[i]) << i;
  }
  EXPECT_EQ(recs[1].nLength, 7);  // the whole late reply
  ::close(ev);
}
