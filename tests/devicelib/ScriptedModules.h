// A module of a test's own on a pseudo-terminal, and reads that check the registers they return.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "SimBusFixture.h"
#include "protocol/Crc.h"

namespace kivtest {

using Steady = std::chrono::steady_clock;

inline constexpr int kTimeoutMs = 200;

inline uint16_t valueAt(int reg) { return uint16_t(1000 + reg); }

// Reads count registers from reg: their first value, nullopt when the read failed; a block that is
// not the one asked for fails the test.
inline std::optional<uint16_t> readBlock(int32_t h, int address, int reg, int count = 10) {
  uint16_t v[125] = {};
  if (!QMR8642K_ReadMultiRegsUInt16(h, address, reg, count, v)) return std::nullopt;
  for (int i = 0; i < count; ++i) EXPECT_EQ(v[i], valueAt(reg + i)) << "register " << reg + i << " of module " << address;
  return v[0];
}

// A module of the test's own on a terminal: each request to it gets what the script says, at the
// times it says; genuine replies come once the request and the reply could have crossed the line.
// A module that queues takes a request that came while it was busy only once its last reply is out.
class ScriptedModules {
 public:
  struct Send {
    int afterMs;  // from the request's arrival (for a module that queues, from when it takes it up)
    std::vector<uint8_t> bytes;
  };
  // For the n-th request (address, first register, register count or a single write's value): what
  // to send. function() is the request's function code meanwhile.
  using Script = std::function<std::vector<Send>(int n, int address, int reg, int count)>;

  ScriptedModules(int baud, Script script, bool queues = false)
      : baud_(baud), queues_(queues), script_(std::move(script)) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
    path_ = ::ptsname(master_);
    thread_ = std::thread([this] { run(); });
  }
  ~ScriptedModules() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (master_ >= 0) ::close(master_);
  }
  const std::string& path() const { return path_; }

  int function() const { return function_; }

  // The reply to the request being scripted (or, fc given, to a request of that function), delayed
  // as a module on the wire would send it: for a read count registers from reg, for a write its echo.
  Send reply(int address, int reg, int count = 10, int fc = 0) const {
    if (!fc) fc = function_ ? function_.load() : 3;
    std::vector<uint8_t> r{uint8_t(address), uint8_t(fc)};
    if (fc == 5 || fc == 6 || fc == 15 || fc == 16) {
      r.insert(r.end(), {uint8_t(reg >> 8), uint8_t(reg), uint8_t(count >> 8), uint8_t(count)});
    } else if (fc == 1 || fc == 2) {
      r.push_back(uint8_t((count + 7) / 8));
      for (int i = 0; i < (count + 7) / 8; ++i) r.push_back(uint8_t(valueAt(reg + i)));
    } else {
      r.push_back(uint8_t(2 * count));
      for (int i = 0; i < count; ++i) {
        r.push_back(uint8_t(valueAt(reg + i) >> 8));
        r.push_back(uint8_t(valueAt(reg + i)));
      }
    }
    qmr::appendCrc(r);
    return {wireMs(8 + int(r.size())) + 1, r};
  }
  int wireMs(int chars) const { return chars * 10 * 1000 / baud_ + 1; }

 private:
  void run() {
    std::vector<uint8_t> in;
    std::vector<std::pair<Steady::time_point, std::vector<uint8_t>>> out;
    int n = 0;
    while (!stop_) {
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, 1) > 0 && (p.revents & POLLIN)) {
        uint8_t b[256];
        const ssize_t got = ::read(master_, b, sizeof b);
        if (got > 0) in.insert(in.end(), b, b + got);
      }
      while (in.size() >= 8) {
        const int address = in[0], reg = in[2] << 8 | in[3], count = in[4] << 8 | in[5];
        const size_t len = (in[1] == 15 || in[1] == 16) ? 9 + size_t(in[6]) : 8;
        if (in.size() < len) break;
        function_ = in[1];
        const auto at = queues_ ? std::max(Steady::now(), busyUntil_) : Steady::now();
        for (Send& s : script_(n++, address, reg, count)) {
          out.emplace_back(at + std::chrono::milliseconds(s.afterMs), s.bytes);
          busyUntil_ = std::max(busyUntil_, out.back().first);
        }
        in.erase(in.begin(), in.begin() + long(len));
      }
      const auto now = Steady::now();
      for (auto it = out.begin(); it != out.end();) {
        if (it->first <= now) {
          (void)!::write(master_, it->second.data(), it->second.size());
          it = out.erase(it);
        } else {
          ++it;
        }
      }
    }
  }
  int baud_;
  bool queues_;
  std::atomic<int> function_{0};
  Steady::time_point busyUntil_{};
  Script script_;
  int master_ = -1;
  std::string path_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};



inline int32_t openScripted(int com, const ScriptedModules& m, int baudIndex) {
  return openTty(com, m.path(), baudIndex, kTimeoutMs);
}

}  // namespace kivtest
