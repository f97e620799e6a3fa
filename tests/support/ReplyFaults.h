// A simulated module's replies spoiled from now on: every one with a wrong CRC (badCrc), and the
// next `unanswered` requests not answered at all (their calls time out), then answered again.
#pragma once

#include "sim/Bus.h"
#include "sim/SimModule.h"

#include <cstddef>
#include <mutex>

namespace kiv::test {

inline void SetReplyFaults(sim::Bus& bus, int address, bool badCrc, int unanswered = 0) {
  std::lock_guard<std::recursive_mutex> lock(bus.mutex());
  sim::Faults& faults = bus.module(address)->faults;
  faults.badCrc = badCrc;
  faults.scripted.assign(size_t(unanswered), {});
}

}  // namespace kiv::test
