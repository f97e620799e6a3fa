// The simulated-port fixture for pages whose first parameter pass the tests watch: the requests the
// host sent, decoded, a module that refuses every request, and a page returned while it is still
// reading.
#pragma once

#include "pages/base/CBaseDlgClass.h"
#include "tests/support/SimulatedPort.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace kiv::test {

// A request the host sent: function code, first register and count (functions 5 and 6: the value).
struct SentRequest {
  int function;
  int reg;
  int count;
};

class ReadingPages : public SimulatedPort {
 protected:
  // The requests since the last call.
  std::vector<SentRequest> SentRequests() {
    std::vector<SentRequest> requests;
    for (const QByteArray& f : SentFrames()) {
      const auto b = [&](int i) { return int(uint8_t(f[i])); };
      if (f.size() >= 6) requests.push_back({b(1), b(2) << 8 | b(3), b(4) << 8 | b(5)});
    }
    return requests;
  }
  // Every request answered with an exception (the call fails at once), or served again.
  void Refuse(int address, bool refuse) {
    WithModule(address, [&](sim::SimModule& m, sim::CallModule&) { return m.faults.exception = refuse ? 4 : 0; });
  }
};

}  // namespace kiv::test
