// A simulated module's replies spoiled from now on: every one with a wrong CRC (badCrc), and the
// next `unanswered` requests not answered at all (their calls time out), then answered again.
#pragma once

#include "sim/Bus.h"
#include "sim/ModuleBehaviour.h"
#include "sim/SimModule.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace kiv::test {

inline void SetReplyFaults(sim::Bus& bus, int address, bool badCrc, int unanswered = 0) {
  std::lock_guard<std::recursive_mutex> lock(bus.mutex());
  sim::Faults& faults = bus.module(address)->faults;
  faults.badCrc = badCrc;
  faults.scripted.assign(size_t(unanswered), {});
}

// Reads starting in any listed register span get an exception reply; the spans are shared with the
// test, which adds or clears them (under the bus lock) while the behaviour stays attached.
using ReadSpans = std::vector<std::pair<int, int>>;
class FailReadsIn : public sim::ModuleBehaviour {
 public:
  explicit FailReadsIn(std::shared_ptr<ReadSpans> spans) : m_spans(std::move(spans)) {}
  std::shared_ptr<ReadSpans> Spans() const { return m_spans; }
  void onBusFrame(sim::SimModule& m, sim::SimTime, const uint8_t* f, size_t n) override {
    if (n < 4 || f[0] != m.identity.address) return;
    const int start = (f[2] << 8) | f[3];
    bool failed = false;
    if (f[1] >= 1 && f[1] <= 4)
      for (const auto& [first, count] : *m_spans) failed = failed || (start >= first && start < first + count);
    m.faults.exception = failed ? 4 : 0;
  }

 private:
  std::shared_ptr<ReadSpans> m_spans;
};

// The spans of the module's one FailReadsIn, attached on the first call.
inline std::shared_ptr<ReadSpans> FailedReadSpans(sim::Bus& bus, int address) {
  std::lock_guard<std::recursive_mutex> lock(bus.mutex());
  sim::SimModule& m = *bus.module(address);
  for (const auto& b : m.behaviours())
    if (auto* f = dynamic_cast<FailReadsIn*>(b.get())) return f->Spans();
  auto spans = std::make_shared<ReadSpans>();
  m.attach(std::make_unique<FailReadsIn>(spans));
  return spans;
}

}  // namespace kiv::test
