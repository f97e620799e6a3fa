// Broken replies, bad handles and bad arguments: a failed result, no crash, nothing sent where the
// call could tell beforehand.
#include <gtest/gtest.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>

#include "SimBusFixture.h"
#include "protocol/Crc.h"
#include "sim/PtyServer.h"

using kivtest::InProcessBus;
using qmr::Error;

// Each case puts one fault on module 1 and makes two calls, a register read and a device info
// read. Both must fail and leave the caller's memory alone, and the read must also give the case's
// own error. The 300 ms delay is three times the fixture's 100 ms time-out, so it ends in the same
// Timeout as silence.
TEST(BadInput, EveryKindOfBrokenReplyIsAFailedCall) {
  struct Case {
    const char* name;
    std::function<void(sim::Faults&)> set;
    Error expected;
  } cases[] = {
      {"silent", [](sim::Faults& f) { f.silent = true; }, Error::Timeout},
      {"bad CRC", [](sim::Faults& f) { f.badCrc = true; }, Error::BadCrc},
      {"exception", [](sim::Faults& f) { f.exception = 2; }, Error::Exception},
      {"short", [](sim::Faults& f) { f.shortBy = 3; }, Error::ShortReply},
      {"foreign address", [](sim::Faults& f) { f.foreignAddress = 7; }, Error::WrongAddress},
      {"slower than the time-out", [](sim::Faults& f) { f.slowMs = 300; }, Error::Timeout},
      {"5000-byte stream", [](sim::Faults& f) { f.babbleBytes = 5000; }, Error::Overlong},
      {"scripted frame of another module", [](sim::Faults& f) {
         // A sound frame with a valid CRC, but from address 2 while module 1 is asked, so only the
         // address can give it away. It is scripted twice because the loop below makes two calls
         // per case.
         std::vector<uint8_t> foreign{0x02, 0x03, 0x02, 0x00, 0x01};
         qmr::appendCrc(foreign);
         f.scripted = {foreign, foreign};
       }, Error::WrongAddress},
  };
  InProcessBus b;
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      // The fault set is emptied first, or the fault of the case before would still act and could
      // hide this one's error. The lock covers only the setup and is gone before the calls.
      std::lock_guard l(b.bus->mutex());
      b.module(1).faults = {};
      c.set(b.module(1).faults);
      b.module(1).holding[0] = 0x4242;
    }
    // A marker that differs from the 0x4242 held in the register, so a value stored by a failing
    // call would show. The 77 in info.nAddress does the same for the struct, as the module asked
    // is 1.
    uint16_t v = 0xAAAA;
    EXPECT_FALSE(QMR8642K_ReadMultiRegsUInt16(b.h, 1, 0, 4, &v));
    EXPECT_EQ(v, 0xAAAA) << "output untouched on failure";
    EXPECT_EQ(QMR8642K_GetLastError(b.h), int32_t(c.expected)) << QMR8642K_ErrorText(QMR8642K_GetLastError(b.h));
    _QMR8642K_DEVICE_INFO info{};
    info.nAddress = 77;
    EXPECT_FALSE(QMR8642K_GetDeviceInfo(b.h, 1, &info));
    EXPECT_EQ(info.nAddress, 77);
  }
  // Garbage: random bytes; whatever the reader makes of them, the call fails and the port recovers.
  {
    std::lock_guard l(b.bus->mutex());
    b.module(1).faults = {};
    b.module(1).faults.garbage = true;
  }
  uint16_t v = 0;
  // Random bytes can fail in more than one way, so no particular error is expected, and twenty
  // rounds give them a chance to differ.
  for (int i = 0; i < 20; ++i) EXPECT_FALSE(QMR8642K_ReadMultiRegsUInt16(b.h, 1, 0, 10, &v));
  {
    std::lock_guard l(b.bus->mutex());
    b.module(1).faults = {};
  }
  // Clearing the faults leaves the registers as they were, so the 0x4242 set in the loop must come
  // back once replies are sound again.
  EXPECT_TRUE(QMR8642K_ReadMultiRegsUInt16(b.h, 1, 0, 1, &v));
  EXPECT_EQ(v, 0x4242);
}

TEST(BadInput, SilentAddressFailsWithinTheTimeOut) {
  InProcessBus b(kivtest::kTestBus, 41, 150);
  uint16_t v;
  auto t0 = std::chrono::steady_clock::now();
  // The time-out is 150 ms. The lower bound allows 10 ms for timer grain and shows that the call
  // really waited; the upper one leaves 100 ms for scheduling, too little for a second full wait.
  EXPECT_FALSE(QMR8642K_ReadMultiRegsUInt16(b.h, 99, 0, 1, &v));
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_GE(ms, 140);
  EXPECT_LT(ms, 250);
}

TEST(BadInput, LateReplyIsNotTakenForTheNextRequest) {
  InProcessBus b;
  {
    // The first reply is due at 150 ms, some 50 ms after its call gave up at 100 ms. That falls
    // inside the second read, ahead of its own reply at 80 ms, so the two values tell which reply
    // was taken.
    std::lock_guard l(b.bus->mutex());
    b.module(1).holding[0] = 111;
    b.module(1).faults.slowMs = 150;  // the time-out is 100 ms
  }
  uint16_t v = 0;
  EXPECT_FALSE(QMR8642K_ReadMultiRegsUInt16(b.h, 1, 0, 1, &v));
  {
    std::lock_guard l(b.bus->mutex());
    b.module(1).holding[0] = 222;
    b.module(1).faults.slowMs = 80;
  }
  ASSERT_TRUE(QMR8642K_ReadMultiRegsUInt16(b.h, 1, 0, 1, &v));
  EXPECT_EQ(v, 222);
}

// Junk that begins with the module's own address and function, the whole reply right behind it in
// the same burst: the junk is passed over like any other and recorded apart from the reply, on the
// line in this process and over a terminal.
TEST(BadInput, JunkWithTheModulesOwnHeadBeforeTheReplyIsPassedOver) {
  // With its CRC this reply is 7 bytes and carries 0x1234. It serves both as the end of each burst
  // and as the expected last record.
  std::vector<uint8_t> good{0x01, 0x03, 0x02, 0x12, 0x34};
  qmr::appendCrc(good);
  // Each head promises a frame that would run into the good reply or past it. Count 4 means 9
  // bytes (3 head, 4 data, 2 CRC) where the junk has 4; an exception takes 5 where it has 3; count
  // 0xFA means 255 bytes in a burst of 11.
  const struct {
    const char* name;
    std::vector<uint8_t> junk;
  } cases[] = {
      {"a read's head with a count it does not keep", {0x01, 0x03, 0x04, 0xAA}},
      {"an exception's head", {0x01, 0x83, 0x05}},
      {"a count past the burst", {0x01, 0x03, 0xFA, 0x00}},
  };
  auto bus = std::shared_ptr<sim::Bus>(sim::Bus::parse(kivtest::kTestBus, nullptr));
  ASSERT_TRUE(bus);
  sim::PtyServer srv(bus);
  ASSERT_TRUE(srv.open(nullptr));
  srv.start();
  // The port must be tied to the bus before CreateDevice(44) can open it. Both handles then reach
  // the same simulated bus, so a fault set on module 1 acts on whichever line is being read.
  qmr::setPortBus(44, bus);
  const int32_t lines[] = {QMR8642K_CreateDevice(44), kivtest::openTty(64, srv.path(), 7)};
  ASSERT_GE(lines[0], 0);
  ASSERT_GE(lines[1], 0);
  ASSERT_TRUE(QMR8642K_InitDevice(lines[0], 7, 8, 0, 0, 150, 0));
  int ev = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  for (int32_t h : lines) {
    ASSERT_TRUE(QMR8642K_InitPackageEvent(h, ev));
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (h == lines[0] ? ", in this process" : ", over a terminal"));
      std::vector<uint8_t> burst = c.junk;
      burst.insert(burst.end(), good.begin(), good.end());
      {
        std::lock_guard l(bus->mutex());
        // One scripted burst for the one read below; a second request in this round would not find
        // it.
        bus->module(1)->faults.scripted = {burst};
      }
      std::vector<SPackageRecord> recs(QMR8642K_PACKAGE_BATCH);
      int32_t n = 0;
      QMR8642K_GetPackage(h, &n, recs.data());  // what earlier cases left
      uint16_t v = 0;
      EXPECT_TRUE(QMR8642K_ReadMultiRegsUInt16(h, 1, 0, 1, &v)) << QMR8642K_ErrorText(QMR8642K_GetLastError(h));
      EXPECT_EQ(v, 0x1234);
      // The queue was emptied before the read, so n counts this exchange alone: record 0 is the
      // request, 1 the junk, 2 the reply. Comparing whole byte vectors also catches a cut made at
      // the wrong place.
      ASSERT_GT(QMR8642K_GetPackage(h, &n, recs.data()), 0);
      ASSERT_EQ(n, 3) << "the request, the junk, the reply";
      EXPECT_EQ(std::vector<uint8_t>(recs[1].data, recs[1].data + recs[1].nLength), c.junk);
      EXPECT_EQ(std::vector<uint8_t>(recs[2].data, recs[2].data + recs[2].nLength), good);
    }
    // The event is taken off each handle before the handle is released and before ev is closed, so
    // no handle is left with a dead descriptor.
    QMR8642K_InitPackageEvent(h, -1);
    QMR8642K_ReleaseDevice(h);
  }
  ::close(ev);
  // Port settings belong to the process and not to a handle, so they are undone here for the tests
  // that follow.
  qmr::setPortBus(44, nullptr);
  QMR8642K_SetPortPath(64, nullptr);
}

TEST(BadInput, BadHandlesAndArgumentsSendNothing) {
  InProcessBus b;
  const int32_t h = b.h;
  uint8_t bytes[16] = {};
  uint16_t w[8] = {};
  uint32_t d[4] = {};
  _QMR8642K_DEVICE_INFO info{};
  int32_t n = 0, len = 8;
  SPackageRecord* none = nullptr;
  // Each call has one bad argument and returns 0 when refused. Registers end at 65535: two from
  // 65535 would need 65536, and two 32-bit values from 65534 take four registers, up to 65537.
  // WriteDeviceChar returns a byte count, so its case turns a negative result into 0 and anything
  // else into 1.
  struct Case {
    const char* name;
    std::function<int32_t(int32_t)> call;  // called with a good handle
  } cases[] = {
      {"address 256", [&](int32_t x) { return QMR8642K_ReadMultiRegsUInt16(x, 256, 0, 1, w); }},
      {"negative address", [&](int32_t x) { return QMR8642K_ReadCoils(x, -1, 0, 1, bytes); }},
      {"count 0", [&](int32_t x) { return QMR8642K_ReadInputRegsUInt16(x, 1, 0, 0, w); }},
      {"negative count", [&](int32_t x) { return QMR8642K_WriteMultiRegsUInt16(x, 1, 0, -3, w); }},
      {"past register 65535", [&](int32_t x) { return QMR8642K_ReadMultiRegsUInt16(x, 1, 65535, 2, w); }},
      {"32-bit past the end", [&](int32_t x) { return QMR8642K_ReadMultiRegsUInt32(x, 1, 65534, 2, d); }},
      {"null buffer", [&](int32_t x) { return QMR8642K_ReadMultiRegs(x, 1, 0, 2, nullptr); }},
      {"null coils", [&](int32_t x) { return QMR8642K_ForceMultiCoils(x, 1, 0, 2, nullptr); }},
      {"value too large", [&](int32_t x) { return QMR8642K_WriteSingleReg(x, 1, 0, 70000); }},
      {"read from broadcast", [&](int32_t x) { return QMR8642K_ReadMultiRegsUInt16(x, 0, 0, 1, w); }},
      {"info null", [&](int32_t x) { return QMR8642K_GetDeviceInfo(x, 1, nullptr); }},
      {"info address 0", [&](int32_t x) { return QMR8642K_GetDeviceInfo(x, 0, &info); }},
      {"new address 0", [&](int32_t x) {
         // The module addressed, 1, is valid here; the address to refuse is the one inside the
         // struct.
         _QMR8642K_DEVICE_INFO i{};
         i.nAddress = 0;
         return QMR8642K_SetDeviceInfo(x, 1, &i);
       }},
      {"raw null request", [&](int32_t x) { return QMR8642K_WriteReadChar(x, nullptr, 8, bytes, &len, 100); }},
      {"raw null length", [&](int32_t x) { return QMR8642K_WriteReadChar(x, bytes, 8, bytes, nullptr, 100); }},
      {"raw write length 0", [&](int32_t x) { return QMR8642K_WriteDeviceChar(x, bytes, 0, 100) >= 0 ? 1 : 0; }},
      {"package null", [&](int32_t x) { return QMR8642K_GetPackage(x, &n, none); }},
      {"init bad baud", [&](int32_t x) { return QMR8642K_InitDevice(x, 17, 8, 0, 0, 100, 0); }},
      {"init bad data bits", [&](int32_t x) { return QMR8642K_InitDevice(x, 3, 9, 0, 0, 100, 0); }},
      {"init bad time-out", [&](int32_t x) { return QMR8642K_InitDevice(x, 3, 8, 0, 0, 0, 0); }},
      {"upload without event", [&](int32_t x) { return QMR8642K_InitAutoUpload(x, 3, 100, nullptr, 2, 4000); }},
      {"package event not an fd", [&](int32_t x) { return QMR8642K_InitPackageEvent(x, 987654); }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The frame count is taken anew for each case, so a frame that slips out is blamed on the call
    // that sent it.
    uint64_t before = b.bus->framesSeen();
    EXPECT_EQ(c.call(h), 0);
    EXPECT_EQ(b.bus->framesSeen(), before) << "nothing may reach the line";
    // Every call on -1 or on a handle never handed out fails the same way.
    EXPECT_EQ(c.call(-1), 0);
    EXPECT_EQ(c.call(123456), 0);
  }
  EXPECT_EQ(QMR8642K_GetLastError(-1), int32_t(Error::BadHandle));
  EXPECT_FALSE(QMR8642K_HostIsOK(-1));
  EXPECT_FALSE(QMR8642K_EnablePacketsGap(-1, 1, 10));
  EXPECT_FALSE(QMR8642K_GetAutoUploadPacket(-1, bytes, nullptr, nullptr));
  EXPECT_FALSE(QMR8642K_ReleaseAutoUpload(-1));
}

TEST(BadInput, ReleasingTwiceAndCallsAfterRelease) {
  InProcessBus b;
  int32_t h = b.h;
  // The first release returns 1; after it the number is as bad as one never handed out, so
  // releasing or reading again returns 0.
  EXPECT_EQ(QMR8642K_ReleaseDevice(h), 1);
  EXPECT_EQ(QMR8642K_ReleaseDevice(h), 0);
  uint16_t w;
  EXPECT_FALSE(QMR8642K_ReadMultiRegsUInt16(h, 1, 0, 1, &w));
  EXPECT_EQ(QMR8642K_ReleaseDevice(-1), 0);
  // The fixture must not keep a handle that the test has already released.
  b.h = -1;
}

TEST(BadInput, RawReplyLargerThanTheBufferIsCutAndFails) {
  InProcessBus b;
  // Asks for 10 registers (25-byte reply) but gives room for 8 bytes; the guard bytes must stay.
  uint8_t req[8] = {0x01, 0x03, 0x00, 0x00, 0x00, 0x0A};
  // CRCVerify returns the first wire byte in the high bits, so the high half goes into req[6]. For
  // these six bytes it gives 0xC5CD, sent as C5 CD.
  int32_t crc = QMR8642K_CRCVerify(req, 6);
  req[6] = uint8_t(crc >> 8);
  req[7] = uint8_t(crc & 0xFF);
  uint8_t reply[8 + 4];
  std::memset(reply, 0xEE, sizeof reply);
  int32_t len = 8;
  // len carries the room in and the stored byte count out. Of the 25 bytes the first 8 are kept,
  // yet the result is not positive, so a caller cannot take the cut reply for a whole one.
  EXPECT_LE(QMR8642K_WriteReadChar(b.h, req, 8, reply, &len, 100), 0);
  EXPECT_EQ(len, 8);
  EXPECT_EQ(reply[0], 0x01);
  EXPECT_EQ(reply[1], 0x03);
  EXPECT_EQ(reply[2], 20);
  for (int i = 8; i < 12; ++i) EXPECT_EQ(reply[i], 0xEE);
  EXPECT_EQ(QMR8642K_GetLastError(b.h), int32_t(Error::ReplyTooLong));
  // The rest of that reply was read off the line: the next exchange is clean.
  uint16_t w;
  EXPECT_TRUE(QMR8642K_ReadMultiRegsUInt16(b.h, 1, 0, 1, &w));
}

TEST(BadInput, RawCallsWithoutAReplyStoreNothing) {
  InProcessBus b;
  {
    std::lock_guard l(b.bus->mutex());
    b.module(1).faults.silent = true;
  }
  const uint8_t req[8] = {0x01, 0x03, 0x00, 0x00, 0x00, 0x0A, 0xC5, 0xCD};
  uint8_t reply[8];
  std::memset(reply, 0xEE, sizeof reply);
  int32_t len = 8;
  EXPECT_LE(QMR8642K_WriteReadChar(b.h, req, 8, reply, &len, 20), 0);
  EXPECT_EQ(len, 0);
  EXPECT_EQ(QMR8642K_GetLastError(b.h), int32_t(Error::Timeout));
  // Sending alone succeeds with all 8 bytes even though the module stays silent; the silence shows
  // only in the separate read, which returns 0 bytes.
  EXPECT_EQ(QMR8642K_WriteDeviceChar(b.h, req, 8, 20), 8);
  EXPECT_EQ(QMR8642K_ReadDeviceChar(b.h, reply, 8, 20), 0);
  for (uint8_t byte : reply) EXPECT_EQ(byte, 0xEE);
}

TEST(BadInput, OpeningUnknownOrBusyPorts) {
  EXPECT_EQ(QMR8642K_CreateDevice(777), -1);
  InProcessBus b;
  EXPECT_EQ(QMR8642K_CreateDevice(b.com), -1) << "a port is opened once";
  // Setting a path does not open it, so the failure comes from CreateDevice. A simulator file that
  // cannot be read is refused at once by SetPortSimulator, which leaves port 780 nothing to undo.
  QMR8642K_SetPortPath(778, "/nonexistent/tty");
  EXPECT_EQ(QMR8642K_CreateDevice(778), -1);
  QMR8642K_SetPortPath(779, "/dev/null");  // not a terminal
  EXPECT_EQ(QMR8642K_CreateDevice(779), -1);
  EXPECT_EQ(QMR8642K_SetPortSimulator(780, "/nonexistent/bus.ini"), 0);
  QMR8642K_SetPortPath(778, nullptr);
  QMR8642K_SetPortPath(779, nullptr);
}
