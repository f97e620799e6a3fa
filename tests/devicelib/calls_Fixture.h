// A simulated bus with one module of each family, on a clock the tests drive, opened through the
// library; CALL runs a named call and checks that it went to the line and succeeded with 1.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <set>
#include <string>

#include "devicelib/PortMap.h"
#include "devicelib/QMR8642K_32.h"
#include "sim/Bus.h"
#include "sim/PtyServer.h"
#include "sim/models/CallModule.h"

namespace callstest {

enum Addr { kAi = 1, kDio = 2, kAo = 3, kCnt = 4, kMeter = 5, kSensors = 6, kDisplay = 7, kRaw = 8, kTwoCnt = 9 };

inline const char* kBus =
    "[Line]\nBaud=115200\n"
    "[AI]\nAddress=1\nModel=QMR-3874\nDeviceType=0x3874\nAI=8\n"
    "[DIO]\nAddress=2\nModel=QMR-3444AH\nDeviceType=0x3444\nDI=16\nDO=16\nDIPeriod0=100\nDIPeriod1=0\n"
    "[AO]\nAddress=3\nModel=QMR-3928\nDeviceType=0x3928\nAO=4\n"
    "[CNT]\nAddress=4\nModel=QMR-323BF\nDeviceType=0x323B\nCounters=8\nCntHz0=50\n"
    "[EM]\nAddress=5\nModel=QMR-3828\nDeviceType=0x3828\nPhases=3\nVoltage0=230\nCurrent0=5\nPF=0.9\n"
    "[TS]\nAddress=6\nModel=QMR-3222N\nDeviceType=0x3222\nSensors=4\n"
    "[DISP]\nAddress=7\nModel=QMR-3870\nDeviceType=0x3870\n"
    // A model with no register map of its own: every register is plain.
    "[RAW]\nAddress=8\nModel=QMR-9142\nDeviceType=0x9142\nAI=4\nAO=4\nDI=4\nDO=16\n"
    "[CNT2]\nAddress=9\nModel=QMR-3926\nDeviceType=0x3926\nCounters=2\n";

// Names of the calls that went to the line through CALL (for the coverage check).
inline std::set<std::string>& called() {
  static std::set<std::string> s;
  return s;
}

class CallsBus {
 public:
  // overPty: the bus is served on a pseudo-terminal and reached through the library's tty path.
  explicit CallsBus(int comNumber = 61, bool overPty = false) : com(comNumber) {
    clock = std::make_shared<sim::ManualClock>();
    std::string err;
    bus = sim::Bus::parse(kBus, &err, clock);
    if (!bus) ADD_FAILURE() << err;
    if (overPty) {
      pty = std::make_unique<sim::PtyServer>(bus);
      if (!pty->open(&err)) ADD_FAILURE() << err;
      pty->start();
      QMR8642K_SetPortPath(com, pty->path().c_str());
    } else {
      qmr::setPortBus(com, bus);
    }
    h = QMR8642K_CreateDevice(com);
    // A pty reply comes through another thread: a loaded machine may take longer than the bus time-out.
    if (h >= 0) QMR8642K_InitDevice(h, 7, 8, 0, 0, overPty ? 1000 : 100, 0);
  }
  ~CallsBus() {
    if (h >= 0) QMR8642K_ReleaseDevice(h);
    if (pty) pty->stop();
    QMR8642K_SetPortPath(com, nullptr);
    qmr::setPortBus(com, nullptr);
  }
  uint64_t frames() const { return bus->framesSeen(); }
  void advanceMs(int64_t ms) { clock->advance(std::chrono::milliseconds(ms)); }
  sim::SimModule& module(int a) { return *bus->module(a); }
  sim::CallModule& state(int a) { return *bus->module(a)->behaviour<sim::CallModule>(); }

  int com;
  int32_t h = -1;
  std::shared_ptr<sim::ManualClock> clock;
  std::shared_ptr<sim::Bus> bus;
  std::unique_ptr<sim::PtyServer> pty;
};

}  // namespace callstest

// Runs QMR8642K_<fn>(args...), expects result 1 and at least one request on the line.
#define CALL(bus, fn, ...)                                                  \
  do {                                                                      \
    const uint64_t before_ = (bus).frames();                                \
    const int32_t r_ = QMR8642K_##fn(__VA_ARGS__);                          \
    EXPECT_EQ(r_, 1) << #fn;                                                \
    EXPECT_GT((bus).frames(), before_) << #fn << " sent nothing";           \
    callstest::called().insert("QMR8642K_" #fn);                            \
  } while (0)
