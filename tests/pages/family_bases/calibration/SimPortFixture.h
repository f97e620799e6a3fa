#pragma once
// The simulated-port fixture for the calibration, energy and harmonic dialogs: their pages'
// modules on the bus, the port object and the recording operation log of the shared fixture.
#include "core/CQMR8642K_RS485.h"
#include "devicelib/QMR8642K_32.h"
#include "sim/Bus.h"
#include "sim/models/CalibrationFrames.h"
#include "tests/support/DialogHook.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SimulatedPort.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace calib_test {

using Bytes = std::vector<uint8_t>;

// Models whose pages open these dialogs: the eight-channel current input (AI calibration) and the
// register-map meter (energy calibration, harmonics, unbalance).
constexpr uint32_t kAIModule = 0x359600BD;     // QMR-3908C1
constexpr uint32_t kMeterModule = 0xC844A5BE;  // QMR-3275D

// The shared simulated-port fixture on the modules a test names.
class SimPort : public kiv::test::SimulatedPort {
 protected:
  // The modules (row codes at their addresses) on the bus, the port opened on it.
  void Open(std::initializer_list<std::pair<int, uint32_t>> modules) {
    for (const auto& [addr, code] : modules) m_modules.push_back({addr, code});
    SimulatedPort::SetUp();
  }
  void SetUp() override { kiv::test::app(); }  // Open makes the bus
  SimPort() { m_realTimeBus = true; }  // frames keep the time they came at

  sim::SimModule& Module(int addr) { return *m_bus->module(addr); }
  sim::CalibrationFrames& Frames(int addr) { return *Module(addr).behaviour<sim::CalibrationFrames>(); }
  std::vector<Bytes> FrameBytes(int addr) {
    std::lock_guard lock(m_bus->mutex());
    std::vector<Bytes> out;
    for (const auto& f : Frames(addr).frames) out.push_back(f.bytes);
    return out;
  }
  size_t FrameCount(int addr) {
    std::lock_guard lock(m_bus->mutex());
    return Frames(addr).frames.size();
  }
  template <class F>
  void WithModule(int addr, F f) {
    std::lock_guard lock(m_bus->mutex());
    f(Module(addr));
  }

  // Log messages added since the last call.
  QStringList NewLog() {
    const QStringList all = m_log.Texts();
    const QStringList rows = all.mid(m_logSeen);
    m_logSeen = int(all.size());
    return rows;
  }

  int m_logSeen = 0;
};

// Modbus CRC-16 written out bit by bit, to check the dialogs' frames independently.
inline Bytes WithCrc(Bytes f) {
  uint16_t crc = 0xFFFF;
  for (uint8_t b : f) {
    crc ^= b;
    for (int i = 0; i < 8; ++i) crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0xA001) : uint16_t(crc >> 1);
  }
  f.push_back(uint8_t(crc & 0xFF));  // low byte first on the wire
  f.push_back(uint8_t(crc >> 8));
  return f;
}

}  // namespace calib_test
