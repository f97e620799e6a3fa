// A simulated module's switch for one failing call among several: register writes (FailWritesAt),
// reads (FailReadsAt) or both (FailRequestsAt with Both) that start inside [first, first + count) get an exception reply; with
// `times` only that many of them, the later ones are answered; with `function` only requests of
// that function code. DropReadsAt gives such reads no reply at all (a read that failed, where an
// exception reply tells that the module has no such register).
#pragma once

#include "sim/ModuleBehaviour.h"
#include "sim/SimModule.h"

namespace kiv::test {

class FailRequestsAt : public sim::ModuleBehaviour {
 public:
  enum Kind { Writes, Reads, Both };
  // times: failures to give (-1: every one); function: 0 for every code of the kind.
  FailRequestsAt(Kind kind, int first, int count, int times = -1, int function = 0, bool unanswered = false)
      : m_kind(kind), m_first(first), m_count(count), m_times(times), m_function(function), m_unanswered(unanswered) {}
  void onBusFrame(sim::SimModule& m, sim::SimTime, const uint8_t* f, size_t n) override {
    if (n < 4 || f[0] != m.identity.address) return;
    const int start = (f[2] << 8) | f[3];
    const bool write = f[1] == 6 || f[1] == 16, read = f[1] >= 1 && f[1] <= 4;
    const bool kind = (m_kind == Writes ? write : m_kind == Reads ? read : write || read) &&
                      (m_function == 0 || f[1] == m_function);
    const bool hit = kind && start >= m_first && start < m_first + m_count && m_times != 0;
    if (hit && m_times > 0) --m_times;
    if (!m_unanswered) {
      m.faults.exception = hit ? 4 : 0;
    } else if (hit || m_silenced) {  // a silence of the test's own stays
      m.faults.silent = hit;
      m_silenced = hit;
    }
  }

 private:
  Kind m_kind;
  int m_first, m_count;
  int m_times;  // failures still to give (-1: every one)
  int m_function;
  bool m_unanswered;
  bool m_silenced = false;  // this switch made the module silent for the frame
};

struct FailWritesAt : FailRequestsAt {
  FailWritesAt(int first, int count, int times = -1) : FailRequestsAt(Writes, first, count, times) {}
};
struct FailReadsAt : FailRequestsAt {
  FailReadsAt(int first, int count, int times = -1, int function = 0)
      : FailRequestsAt(Reads, first, count, times, function) {}
};
struct DropReadsAt : FailRequestsAt {
  DropReadsAt(int first, int count, int times = -1) : FailRequestsAt(Reads, first, count, times, 0, true) {}
};

}  // namespace kiv::test
