// Frames recorded for the packet monitor: a bounded queue that drops its oldest records.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "devicelib/QMR8642K_32.h"

namespace qmr {

class PacketLog {
 public:
  static constexpr size_t kCapacity = 4096;  // records kept while nobody fetches

  explicit PacketLog(int com) : com_(com) {}
  // eventFd >= 0 arms recording, -1 disarms it and drops what waits.
  void arm(int eventFd);
  bool armed() const;
  void record(int direction, const uint8_t* p, size_t n);
  // Moves up to max records, oldest first, into out; returns their number.
  int take(SPackageRecord* out, int max);
  uint64_t dropped() const;
  size_t waiting() const;

 private:
  struct Frame {
    int direction;
    std::vector<uint8_t> bytes;
  };
  mutable std::mutex mutex_;
  int com_;
  int eventFd_ = -1;
  std::deque<Frame> frames_;
  uint64_t dropped_ = 0;
};

}  // namespace qmr
