// The sensor table's and the temperature codes' calls that hand back what came, request by request.
#include <algorithm>
#include <cstring>

#include "tests/devicelib/calls_Fixture.h"

using namespace callstest;

namespace {

// One refused or unanswered request of the table (or of the codes) costs only the records it
// carries: every other request still goes out and its records come; those of the failed one stay
// as they were.
TEST(SensorTableCalls, HandBackTheRecordsThatCame) {
  struct Case {
    const char* name;
    bool ignore;    // no reply (else an exception reply)
    int reg;        // first register of the failed request
    int first, last;  // records (codes) it carries, whole or in part
  };
  const Case tableCases[] = {
      {"first request refused", false, 16000, 0, 15},
      {"second request refused", false, 16125, 15, 31},
      {"last request unanswered", true, 17000, 125, 127},
  };
  for (const Case& c : tableCases) {
    SCOPED_TRACE(c.name);
    CallsBus b;
    auto& f = b.module(kSensors).faults;
    (c.ignore ? f.ignoreFunction : f.refuseFunction) = 3;
    (c.ignore ? f.ignoreRegister : f.refuseRegister) = c.reg;
    static SSensorParam table[128];
    std::memset(table, 0xEE, sizeof table);
    uint8_t came[128];
    std::memset(came, 0xEE, sizeof came);
    EXPECT_EQ(QMR8642K_GetSensorParaEach(b.h, kSensors, table, came), 0);
    EXPECT_NE(QMR8642K_GetLastError(b.h), 0);
    for (int r = 0; r < 128; ++r) {
      const bool failed = r >= c.first && r <= c.last;
      EXPECT_EQ(came[r], failed ? 0 : 1) << r;
      // Numbers 0..3 are the bus's sensors, the other slots empty; a record that did not come is untouched.
      EXPECT_EQ(table[r].b[0], failed ? 0xEE : r < 4 ? r : 0xFF) << r;
    }
    f = {};
    EXPECT_EQ(QMR8642K_GetSensorParaEach(b.h, kSensors, table, came), 1);
    EXPECT_EQ(std::count(came, came + 128, 1), 128);
  }
  const Case codeCases[] = {
      {"codes' first request refused", false, 17200, 0, 124},
      {"codes' second request unanswered", true, 17325, 125, 127},
  };
  for (const Case& c : codeCases) {
    SCOPED_TRACE(c.name);
    CallsBus b;
    auto& f = b.module(kSensors).faults;
    (c.ignore ? f.ignoreFunction : f.refuseFunction) = 3;
    (c.ignore ? f.ignoreRegister : f.refuseRegister) = c.reg;
    uint16_t codes[128];
    std::fill_n(codes, 128, uint16_t(0xEEEE));
    uint8_t came[128];
    EXPECT_EQ(QMR8642K_ReadMeasuringValueEach(b.h, kSensors, codes, came), 0);
    for (int n = 0; n < 128; ++n) {
      const bool failed = n >= c.first && n <= c.last;
      EXPECT_EQ(came[n], failed ? 0 : 1) << n;
      if (failed) {
        EXPECT_EQ(codes[n], 0xEEEE) << n;
      }
    }
    if (c.first > 0) {
      EXPECT_NE(codes[0], 0xEEEE);  // a sensor's code came
    }
  }
}

}  // namespace
