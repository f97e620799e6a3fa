// The library over a real pseudo-terminal: qmr-sim as its own process, and the tty line settings.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "SimBusFixture.h"
#include "devicelib/Errors.h"
#include "devicelib/Line.h"
#include "sim/PtyServer.h"

using kivtest::SimProcess;

TEST(Pty, QmrSimEndToEnd) {
  SimProcess simProc(kivtest::kTestBus);
  ASSERT_TRUE(simProc.ok());
  int32_t h = kivtest::openTty(51, simProc.path, 7, 150);
  ASSERT_GE(h, 0);
  int ev = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  ASSERT_TRUE(QMR8642K_InitPackageEvent(h, ev));

  _QMR8642K_DEVICE_INFO info{};
  ASSERT_TRUE(QMR8642K_GetDeviceInfo(h, 2, &info));
  EXPECT_EQ(info.nDeviceType, 0x3444);
  EXPECT_EQ(info.nModelSuffix, 0x4148);
  const uint16_t w[4] = {1, 2, 3, 0xFFFF};
  ASSERT_TRUE(QMR8642K_WriteMultiRegsUInt16(h, 1, 10, 4, w));
  uint16_t back[4] = {};
  ASSERT_TRUE(QMR8642K_ReadMultiRegsUInt16(h, 1, 10, 4, back));
  EXPECT_EQ(std::vector<uint16_t>(back, back + 4), std::vector<uint16_t>(w, w + 4));

  // A silent address fails after the time-out, not after a run of them (the bound leaves room for
  // a busy machine; speed is measured by the benchmark, not here).
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_FALSE(QMR8642K_ReadMultiRegsUInt16(h, 200, 0, 1, back));
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_GE(ms, 145);
  EXPECT_LT(ms, 1000);
  EXPECT_EQ(QMR8642K_GetLastError(h), int32_t(qmr::Error::Timeout));

  // Raw frames: one exchange, then a write and a separate read of its reply.
  uint8_t req[8] = {0x01, 0x03, 0x00, 0x0A, 0x00, 0x02};
  int32_t crc = QMR8642K_CRCVerify(req, 6);
  req[6] = uint8_t(crc >> 8);
  req[7] = uint8_t(crc);
  uint8_t reply[256];
  int32_t len = 2 * 2 + 5;
  ASSERT_EQ(QMR8642K_WriteReadChar(h, req, 8, reply, &len, 150), 9);
  EXPECT_EQ(len, 9);
  EXPECT_EQ(reply[4], 1);
  EXPECT_EQ(reply[6], 2);
  uint8_t wr[11] = {0x01, 0x10, 0x02, 0x08, 0x00, 0x01, 0x02, 0x00, 0x01};
  crc = QMR8642K_CRCVerify(wr, 9);
  wr[9] = uint8_t(crc >> 8);
  wr[10] = uint8_t(crc);
  ASSERT_EQ(QMR8642K_WriteDeviceChar(h, wr, 11, 100), 11);
  ASSERT_EQ(QMR8642K_ReadDeviceChar(h, reply, 8, 200), 8);
  EXPECT_EQ(reply[1], 0x10);

  // Packet records: every frame, in order, sent then received.
  std::vector<SPackageRecord> recs(QMR8642K_PACKAGE_BATCH);
  int32_t n = 0;
  ASSERT_GT(QMR8642K_GetPackage(h, &n, recs.data()), 0);
  const int dirs[] = {0, 1, 0, 1, 0, 1, 0, 0, 1, 0, 1};
  ASSERT_EQ(n, int32_t(std::size(dirs)));
  for (int i = 0; i < n; ++i) EXPECT_EQ(recs[i].nDirection, dirs[i]) << i;
  EXPECT_EQ(recs[6].data[0], 200);
  EXPECT_EQ(recs[9].nLength, 11);
  QMR8642K_InitPackageEvent(h, -1);
  QMR8642K_ReleaseDevice(h);
  ::close(ev);
  QMR8642K_SetPortPath(51, nullptr);
}

TEST(Pty, QmrSimRefusesABrokenBusFile) {
  SimProcess broken("[A]\nAddress=0\n");
  EXPECT_FALSE(broken.ok());
}

// A running qmr-sim switches faults per module from lines on its standard input, answering each;
// a refused line changes nothing.
TEST(Pty, QmrSimSwitchesFaultsFromItsInput) {
  SimProcess simProc(kivtest::kTestBus);
  ASSERT_TRUE(simProc.ok());
  int32_t h = kivtest::openTty(60, simProc.path, 7, 150);
  ASSERT_GE(h, 0);
  uint16_t v[2];
  // The error of a read of module 1 and of module 2 (Error::None when it succeeds).
  auto errors = [&] {
    std::pair<qmr::Error, qmr::Error> e;
    e.first = QMR8642K_ReadMultiRegsUInt16(h, 1, 0, 2, v) ? qmr::Error::None : qmr::Error(QMR8642K_GetLastError(h));
    e.second = QMR8642K_ReadMultiRegsUInt16(h, 2, 0, 2, v) ? qmr::Error::None : qmr::Error(QMR8642K_GetLastError(h));
    return e;
  };
  using E = qmr::Error;
  const struct {
    const char* line;
    const char* answer;
    E module1, module2;
  } steps[] = {
      {"2 Silent=1", "ok", E::None, E::Timeout},
      {"2 silent=0 BadCrc=1", "ok", E::None, E::BadCrc},
      {"2 BadCrc=0 Exception=2", "ok", E::None, E::Exception},
      {"1 ForeignAddress=7", "ok", E::WrongAddress, E::Exception},
      {"1 ForeignAddress=-1 ShortBy=2", "ok", E::ShortReply, E::Exception},
      {"1 ShortBy=0 Silent=1 Bogus=1", "error: no fault switch Bogus", E::ShortReply, E::Exception},
      {"2 SlowMs=60001", "error: SlowMs must be 0..60000", E::ShortReply, E::Exception},
      {"9 Silent=1", "error: no module at address 9", E::ShortReply, E::Exception},
      {"2 Silent", "error: expected Name=value, got Silent", E::ShortReply, E::Exception},
      {"2", "error: nothing to switch at address 2", E::ShortReply, E::Exception},
      {"Silent=1", "error: a line is ADDRESS Name=value ...", E::ShortReply, E::Exception},
      {"1 ShortBy=0", "ok", E::None, E::Exception},
      {"2 Exception=0", "ok", E::None, E::None},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.line);
    ASSERT_EQ(simProc.control(s.line), s.answer);
    EXPECT_EQ(errors(), std::make_pair(s.module1, s.module2));
  }
  // A slow reply comes that much later.
  ASSERT_EQ(simProc.control("2 SlowMs=100"), "ok");
  auto t0 = std::chrono::steady_clock::now();
  ASSERT_TRUE(QMR8642K_ReadMultiRegsUInt16(h, 2, 0, 2, v));
  EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(100));
  QMR8642K_ReleaseDevice(h);
  QMR8642K_SetPortPath(60, nullptr);
}

TEST(Pty, PortIsExclusive) {
  auto bus = std::shared_ptr<sim::Bus>(sim::Bus::parse(kivtest::kTestBus, nullptr));
  sim::PtyServer srv(bus);
  ASSERT_TRUE(srv.open(nullptr));
  srv.start();
  int32_t h = kivtest::openTty(52, srv.path());
  ASSERT_GE(h, 0);
  QMR8642K_SetPortPath(53, srv.path().c_str());
  EXPECT_EQ(QMR8642K_CreateDevice(53), -1) << "the same terminal under a second COM number";
  QMR8642K_ReleaseDevice(h);
  int32_t again = QMR8642K_CreateDevice(53);
  EXPECT_GE(again, 0) << "free again after release";
  QMR8642K_ReleaseDevice(again);
  QMR8642K_SetPortPath(52, nullptr);
  QMR8642K_SetPortPath(53, nullptr);
}

// A program that ends without releasing the port (a signal) frees it for the next, as a real port
// is free once its last handle has gone: the simulator's own hold on the terminal keeps it alive,
// so nothing of the first program may stay on it.
TEST(Pty, APortLeftByAKilledProgramOpensInTheNext) {
  SimProcess simProc("[Line]\nBaud=115200\n[M]\nAddress=1\nModel=QMR-3874\nDeviceType=0x3874\nAI=8\n");
  ASSERT_TRUE(simProc.ok());
  int ready[2];
  ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Only system calls here: the line opened as the library opens it, then held until killed.
    qmr::Error e = qmr::Error::None;
    std::unique_ptr<qmr::Line> line = qmr::openTtyLine(simProc.path, &e);
    const char opened = line ? '1' : '0';
    (void)!::write(ready[1], &opened, 1);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char opened = 0;
  ASSERT_EQ(::read(ready[0], &opened, 1), 1);
  ::close(ready[0]);
  EXPECT_EQ(opened, '1');
  ::kill(child, SIGTERM);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));

  // The exclusive mode bars everyone but the superuser, so it is read, not only tried.
  const int fd = ::open(simProc.path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  int exclusive = -1;
  ASSERT_EQ(::ioctl(fd, TIOCGEXCL, &exclusive), 0);
  EXPECT_EQ(exclusive, 0) << "the killed program's exclusive mode stayed on the terminal";
  ::close(fd);
  const int32_t h = kivtest::openTty(56, simProc.path);
  ASSERT_GE(h, 0);
  _QMR8642K_DEVICE_INFO info{};
  EXPECT_NE(QMR8642K_GetDeviceInfo(h, 1, &info), 0);
  QMR8642K_ReleaseDevice(h);
  QMR8642K_SetPortPath(56, nullptr);
}

TEST(Pty, LineSettingsReachTheTerminal) {
  auto bus = std::shared_ptr<sim::Bus>(sim::Bus::parse(kivtest::kTestBus, nullptr));
  sim::PtyServer srv(bus);
  ASSERT_TRUE(srv.open(nullptr));
  constexpr tcflag_t kBaudMask = 0010017, kBaudOther = 0010000;
  struct Case {
    int baudIndex, dataBits, stopIndex, parity, flow;
    bool ok;
    tcflag_t set, clear;
    speed_t speed;  // 0 = a rate of its own (BOTHER)
  } cases[] = {
      {3, 8, 0, 0, 0, true, CS8, PARENB | CSTOPB | CRTSCTS, B9600},
      {7, 7, 2, 1, 0, true, CS7 | PARENB | CSTOPB, PARODD, B115200},
      {0, 8, 0, 2, 2, true, CS8 | PARENB | PARODD | CRTSCTS, CSTOPB, B1200},
      {4, 5, 1, 0, 0, true, CS5 | CSTOPB, PARENB, B19200},    // 1.5 stop bits from 5 data bits
      {8, 8, 0, 0, 0, true, CS8, 0, 0},                        // 128000
      {16, 8, 0, 0, 0, true, CS8, 0, 0},                       // 750000
      {3, 8, 1, 0, 0, false, 0, 0, 0},                         // 1.5 stop bits need 5 data bits
      {3, 5, 2, 0, 0, false, 0, 0, 0},                         // 5 data bits have no 2 stop bits
      {3, 8, 0, 0, 3, false, 0, 0, 0},                         // no DSR/DTR flow control on Linux
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.baudIndex * 1000 + c.dataBits * 100 + c.stopIndex * 10 + c.parity);
    QMR8642K_SetPortPath(54, srv.path().c_str());
    int32_t h = QMR8642K_CreateDevice(54);
    ASSERT_GE(h, 0);
    EXPECT_EQ(QMR8642K_InitDevice(h, c.baudIndex, c.dataBits, c.stopIndex, c.parity, 100, c.flow), c.ok ? 1 : 0);
    if (c.ok) {
      int fd = ::open(srv.path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
      ASSERT_GE(fd, 0);
      termios t{};
      ASSERT_EQ(::tcgetattr(fd, &t), 0);
      EXPECT_EQ(t.c_cflag & CSIZE & c.set, c.set & CSIZE);
      // The pty driver drops PARENB (it has no parity to make); everything else it keeps.
      const tcflag_t flags = c.set & ~CSIZE & ~PARENB;
      EXPECT_EQ(t.c_cflag & flags, flags);
      EXPECT_EQ(t.c_cflag & c.clear, 0u);
      EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u) << "raw";
      if (c.speed) {
        EXPECT_EQ(::cfgetospeed(&t), c.speed);
      } else {
        EXPECT_EQ(t.c_cflag & kBaudMask, kBaudOther);
      }
      if (c.flow == 1) {
        EXPECT_NE(t.c_iflag & IXON, 0u);
      }
      ::close(fd);
    }
    QMR8642K_ReleaseDevice(h);
  }
  QMR8642K_SetPortPath(54, nullptr);
}

// The terminal shows the speed its client set: a bus at another speed finds nothing, as on a real
// line, and the right speed still finds the module.
TEST(Pty, SearchAtAnotherSpeedFindsNoModule) {
  SimProcess simProc("[Line]\nBaud=9600\n[M]\nAddress=1\nModel=QMR-3874\nDeviceType=0x3874\nAI=8\n");
  ASSERT_TRUE(simProc.ok());
  // The search asks every address for its identity; 1 and 2 are enough here.
  auto search = [&](int baudIndex, int timeoutMs = 1000) {
    int32_t h = kivtest::openTty(55, simProc.path, baudIndex, timeoutMs);
    EXPECT_GE(h, 0);
    std::vector<int> found;
    for (int a = 1; a <= 2; ++a) {
      _QMR8642K_DEVICE_INFO info{};
      if (QMR8642K_GetDeviceInfo(h, a, &info)) found.push_back(info.nDeviceType);
      else EXPECT_EQ(QMR8642K_GetLastError(h), int32_t(qmr::Error::Timeout)) << a;
    }
    QMR8642K_ReleaseDevice(h);
    return found;
  };
  EXPECT_EQ(search(7), std::vector<int>{}) << "115200 on a 9600 bus";
  EXPECT_EQ(search(3), std::vector<int>{0x3874});
  // A rate of its own (128000, 750000) set the terminal's input speed apart from its output speed;
  // the next session at a standard rate takes both, as it does after a standard one.
  for (int wrong : {8, 16}) {
    SCOPED_TRACE(wrong);
    EXPECT_EQ(search(wrong, 200), std::vector<int>{});
    EXPECT_EQ(search(3), std::vector<int>{0x3874});
  }
  QMR8642K_SetPortPath(55, nullptr);
}

// Paced, an exchange takes its 33 characters and the silence before each of its two frames; at
// 115200 bps that silence is 1.75 ms. Only the lower bound holds on a busy machine.
TEST(Pty, PacedExchangesTakeTheirLineTime) {
  auto bus = std::shared_ptr<sim::Bus>(
      sim::Bus::parse("[Line]\nBaud=115200\nPacing=1\n[M]\nAddress=1\nModel=QMR-3874\nAI=8\n", nullptr));
  sim::PtyServer srv(bus);
  ASSERT_TRUE(srv.open(nullptr));
  srv.start();
  int32_t h = kivtest::openTty(56, srv.path());
  ASSERT_GE(h, 0);
  uint16_t v[10];
  ASSERT_TRUE(QMR8642K_ReadMultiRegsUInt16(h, 1, 0, 10, v)) << QMR8642K_GetLastError(h);  // from here on each request keeps its silence
  constexpr int kExchanges = 20;
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < kExchanges; ++i) ASSERT_TRUE(QMR8642K_ReadMultiRegsUInt16(h, 1, 0, 10, v)) << QMR8642K_GetLastError(h);
  double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_GE(s, kExchanges * (33 * 10 / 115200.0 + 2 * 0.00175));
  QMR8642K_ReleaseDevice(h);
  QMR8642K_SetPortPath(56, nullptr);
}

// At 9600 bps a 125-register reply takes 277 ms to cross the line, longer than the default 200 ms
// time-out, which waits for its first byte only: on both simulated lines (in this process and
// qmr-sim's terminal) the reply streams from its first byte, and the next call gets its own reply.
TEST(PacedLine, ALongReplyStartsWithinTheDefaultTimeOut) {
  const std::string ini = "[Line]\nBaud=9600\nPacing=1\n[M]\nAddress=1\nModel=QMR-3874\nDeviceType=0x3874\nAI=8\n";
  constexpr int kDefaultTimeoutMs = 200;
  auto exchanges = [](int32_t h) {
    const uint16_t w[2] = {0x1234, 0x5678};
    ASSERT_TRUE(QMR8642K_WriteMultiRegsUInt16(h, 1, 10, 2, w));
    std::vector<uint16_t> all(125);
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_TRUE(QMR8642K_ReadMultiRegsUInt16(h, 1, 0, 125, all.data())) << QMR8642K_GetLastError(h);
    EXPECT_GE(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(),
              (8 + 255 + 3.5) * 10 / 9600.0 - 0.001);
    EXPECT_EQ(all[10], 0x1234);
    EXPECT_EQ(all[11], 0x5678);
    uint16_t two[2] = {};
    ASSERT_TRUE(QMR8642K_ReadMultiRegsUInt16(h, 1, 11, 1, two)) << QMR8642K_GetLastError(h);
    EXPECT_EQ(two[0], 0x5678);
  };
  {
    SCOPED_TRACE("in-process line");
    kivtest::InProcessBus b(ini, 58, kDefaultTimeoutMs);
    ASSERT_GE(b.h, 0);
    exchanges(b.h);
  }
  {
    SCOPED_TRACE("qmr-sim");
    SimProcess simProc(ini);
    ASSERT_TRUE(simProc.ok());
    int32_t h = kivtest::openTty(59, simProc.path, 3, kDefaultTimeoutMs);
    ASSERT_GE(h, 0);
    exchanges(h);
    QMR8642K_ReleaseDevice(h);
    QMR8642K_SetPortPath(59, nullptr);
  }
}

// A reply whose length its first bytes give is read to its last byte, however long it stops on the
// way within the call's time: through the named calls and the raw exchange, wherever it stops,
// including before its function code or byte count.
TEST(CutReply, AReplyThatStopsWithinTheTimeOutIsReadWhole) {
  SimProcess simProc(kivtest::kTestBus);
  ASSERT_TRUE(simProc.ok());
  int32_t h = kivtest::openTty(61, simProc.path, 7, 1000);
  ASSERT_GE(h, 0);
  const uint16_t w[10] = {0xA0A0, 0xA1A1, 0xA2A2, 0xA3A3, 0xA4A4, 0xA5A5, 0xA6A6, 0xA7A7, 0xA8A8, 0xA9A9};
  ASSERT_TRUE(QMR8642K_WriteMultiRegsUInt16(h, 1, 0, 10, w));
  // Ten registers: the reply to either call is 25 bytes.
  const auto named = [&] {
    uint16_t v[10] = {};
    if (!QMR8642K_ReadMultiRegsUInt16(h, 1, 0, 10, v)) return false;
    return std::equal(v, v + 10, w);
  };
  const auto raw = [&] {
    uint8_t req[8] = {0x01, 0x03, 0x00, 0x00, 0x00, 0x0A};
    const int32_t crc = QMR8642K_CRCVerify(req, 6);
    req[6] = uint8_t(crc >> 8);
    req[7] = uint8_t(crc);
    uint8_t reply[256];
    int32_t len = 0;  // length not given: the library finds it from the reply
    return QMR8642K_WriteReadChar(h, req, 8, reply, &len, 1000) == 25 && reply[3] == 0xA0 && reply[22] == 0xA9;
  };
  constexpr int kPauseMs = 120;  // far past the wait for a next byte between the bytes of a frame
  for (int after : {1, 2, 3, 24}) {
    for (bool viaRaw : {false, true}) {
      SCOPED_TRACE(std::to_string(after) + (viaRaw ? " bytes, raw" : " bytes, named"));
      ASSERT_EQ(simProc.control("1 PauseAfter=" + std::to_string(after) + " PauseMs=" + std::to_string(kPauseMs)), "ok");
      const auto t0 = std::chrono::steady_clock::now();
      EXPECT_TRUE(viaRaw ? raw() : named()) << QMR8642K_ErrorText(QMR8642K_GetLastError(h));
      EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(kPauseMs));
    }
  }
  QMR8642K_ReleaseDevice(h);
  QMR8642K_SetPortPath(61, nullptr);
}

// A reply that stops past the call's time fails that call; its rest, coming during the next call,
// is recorded but not taken for that call's reply.
TEST(CutReply, ALateRestFailsItsOwnCallOnly) {
  SimProcess simProc(kivtest::kTestBus);
  ASSERT_TRUE(simProc.ok());
  constexpr int kTimeoutMs = 300, kPauseMs = 1200;
  int32_t h = kivtest::openTty(62, simProc.path, 7, kTimeoutMs);
  ASSERT_GE(h, 0);
  const uint16_t w[10] = {0xB0B0, 0xB1B1, 0xB2B2, 0xB3B3, 0xB4B4, 0xB5B5, 0xB6B6, 0xB7B7, 0xB8B8, 0xB9B9};
  ASSERT_TRUE(QMR8642K_WriteMultiRegsUInt16(h, 1, 0, 10, w));
  int ev = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  ASSERT_TRUE(QMR8642K_InitPackageEvent(h, ev));
  ASSERT_EQ(simProc.control("1 PauseAfter=5 PauseMs=" + std::to_string(kPauseMs)), "ok");
  uint16_t v[10] = {};
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_FALSE(QMR8642K_ReadMultiRegsUInt16(h, 1, 0, 10, v));
  EXPECT_EQ(QMR8642K_GetLastError(h), int32_t(qmr::Error::ShortReply)) << QMR8642K_ErrorText(QMR8642K_GetLastError(h));
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(kPauseMs)) << "within its own time";
  // The next call waits long enough for the rest to come first.
  ASSERT_EQ(simProc.control("1 PauseAfter=0"), "ok");
  ASSERT_TRUE(QMR8642K_InitDevice(h, 7, 8, 0, 0, 2 * kPauseMs, 0));
  ASSERT_TRUE(QMR8642K_ReadMultiRegsUInt16(h, 1, 0, 10, v)) << QMR8642K_ErrorText(QMR8642K_GetLastError(h));
  EXPECT_TRUE(std::equal(v, v + 10, w));
  EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(kPauseMs)) << "the rest came first";
  // Every byte is recorded: the cut reply's 5, then after the second request its 20 late ones and
  // the 25 of its own reply, that last.
  std::vector<SPackageRecord> recs(QMR8642K_PACKAGE_BATCH);
  int32_t n = 0;
  ASSERT_GT(QMR8642K_GetPackage(h, &n, recs.data()), 0);
  std::vector<int> received;  // bytes received after each request
  for (int i = 0; i < n; ++i) {
    if (recs[i].nDirection == 0) received.push_back(0);
    else if (!received.empty()) received.back() += recs[i].nLength;
  }
  EXPECT_EQ(received, (std::vector<int>{5, 45}));
  EXPECT_EQ(recs[n - 1].nDirection, 1);
  EXPECT_EQ(recs[n - 1].nLength, 25);
  QMR8642K_InitPackageEvent(h, -1);
  ::close(ev);
  QMR8642K_ReleaseDevice(h);
  QMR8642K_SetPortPath(62, nullptr);
}

// A reply that stops past its call's time, with the rest coming one or more calls later: the calls
// behind it may fail, but none returns another read's registers. Each block of registers starts with
// its own value, so a reply taken for the wrong read shows.
TEST(CutReply, NoReadReturnsTheRegistersOfAnEarlierOne) {
  SimProcess simProc("[Line]\nBaud=115200\nPacing=1\n[M]\nAddress=1\nModel=QMR-3874\nDeviceType=0x3874\nAI=8\n");
  ASSERT_TRUE(simProc.ok());
  int32_t h = kivtest::openTty(63, simProc.path, 7, 200);
  ASSERT_GE(h, 0);
  const std::pair<int, uint16_t> starts[] = {{200, 1200}, {220, 0}, {240, 1240}, {260, 1260}};
  for (auto [reg, value] : starts) ASSERT_TRUE(QMR8642K_WriteSingleReg(h, 1, reg, value));
  // The first register of a 10-register read at reg; nullopt when the read failed.
  const auto read = [&](int reg) -> std::optional<uint16_t> {
    uint16_t v[10] = {};
    if (!QMR8642K_ReadMultiRegsUInt16(h, 1, reg, 10, v)) return std::nullopt;
    return v[0];
  };
  for (int pauseMs : {700, 950}) {
    SCOPED_TRACE(std::to_string(pauseMs) + " ms");
    ASSERT_EQ(simProc.control("1 PauseAfter=12 PauseMs=" + std::to_string(pauseMs)), "ok");
    EXPECT_EQ(read(200), std::nullopt) << "cut past its time";
    ASSERT_EQ(simProc.control("1 PauseAfter=0"), "ok");
    for (auto [reg, value] : starts) {
      if (reg == 200) continue;
      const auto got = read(reg);
      EXPECT_TRUE(!got || *got == value) << "read at " << reg << " returned " << *got;
    }
    // The line comes back in step: a read gets its own registers again.
    std::optional<uint16_t> again;
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         !again && std::chrono::steady_clock::now() < until;)
      again = read(260);
    EXPECT_EQ(again, std::optional<uint16_t>(1260));
  }
  QMR8642K_ReleaseDevice(h);
  QMR8642K_SetPortPath(63, nullptr);
}
