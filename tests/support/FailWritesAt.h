// A simulated module's switch for one failing call among several: register writes that start
// inside [first, first + count) get an exception reply.
#pragma once

#include "sim/ModuleBehaviour.h"
#include "sim/SimModule.h"

namespace kiv::test {

class FailWritesAt : public sim::ModuleBehaviour {
 public:
  FailWritesAt(int first, int count) : m_first(first), m_count(count) {}
  void onBusFrame(sim::SimModule& m, sim::SimTime, const uint8_t* f, size_t n) override {
    if (n < 4 || f[0] != m.identity.address) return;
    const int start = (f[2] << 8) | f[3];
    const bool write = f[1] == 6 || f[1] == 16;
    m.faults.exception = write && start >= m_first && start < m_first + m_count ? 4 : 0;
  }

 private:
  int m_first, m_count;
};

}  // namespace kiv::test
