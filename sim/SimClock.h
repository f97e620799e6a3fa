// Time source of the simulator: real (steady) or driven by a test.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>

namespace sim {

using SimTime = std::chrono::nanoseconds;  // since the clock's start

class Clock {
 public:
  virtual ~Clock() = default;
  virtual SimTime now() const = 0;
};

class SteadyClock : public Clock {
 public:
  SteadyClock() : start_(std::chrono::steady_clock::now()) {}
  SimTime now() const override { return std::chrono::steady_clock::now() - start_; }

 private:
  std::chrono::steady_clock::time_point start_;
};

// Stands still until advanced; lets tests step watchdogs, pulses and waveforms without waiting.
class ManualClock : public Clock {
 public:
  SimTime now() const override { return SimTime(ns_.load()); }
  void advance(SimTime d) { ns_ += d.count(); }
  void set(SimTime t) { ns_ = t.count(); }

 private:
  std::atomic<int64_t> ns_{0};
};

}  // namespace sim
