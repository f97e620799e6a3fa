// A line carries bytes to and from the modules: a real serial device or a simulated bus.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "devicelib/Errors.h"

namespace sim {
class Bus;
}

namespace qmr {

struct LineSettings {
  int baud = 9600;
  int dataBits = 8;       // 5..8
  int stopBitsIndex = 0;  // 0 = 1, 1 = 1.5, 2 = 2
  int parityIndex = 0;    // 0 none, 1 even, 2 odd
  int flowIndex = 0;      // 0 none, 1 XON/XOFF, 2 RTS/CTS, 3 DSR/DTR
  // Seconds per character: start, data, parity and stop bits.
  double charSeconds() const;
};

class Line {
 public:
  virtual ~Line() = default;
  virtual Error configure(const LineSettings& s) = 0;
  virtual void flushInput() = 0;
  // Sends all bytes; returns once they have left (or the line failed).
  virtual Error write(const uint8_t* p, size_t n) = 0;
  // Waits at most timeoutMs for input, then returns what is there, up to n bytes.
  // 0 = nothing within the time, negative = the line failed.
  virtual int read(uint8_t* p, size_t n, int timeoutMs) = 0;
  // True when the line has its own timing (a tty): frame gaps must then be kept.
  virtual bool timed() const = 0;
};

// Opens a tty: exclusive, raw, non-blocking reads by poll. Sets *error on failure.
std::unique_ptr<Line> openTtyLine(const std::string& path, Error* error);
// A line onto a simulated bus in this process.
std::unique_ptr<Line> openSimLine(std::shared_ptr<sim::Bus> bus);

}  // namespace qmr
