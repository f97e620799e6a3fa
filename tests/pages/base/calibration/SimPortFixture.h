#pragma once
// A port object open on an in-process simulated bus, reporting to a recording operation log, for
// the calibration, energy and harmonic dialogs.
#include "core/CQMR8642K_RS485.h"
#include "core/PortRegistry.h"
#include "devicelib/PortMap.h"
#include "devicelib/QMR8642K_32.h"
#include "sim/Bus.h"
#include "sim/models/CalibrationFrames.h"
#include "tests/support/DialogHook.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SimulatedPort.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace calib_test {

using Bytes = std::vector<uint8_t>;

class SimPort : public ::testing::Test {
 protected:
  static constexpr int kCom = 57;

  // Modules: "address model" pairs become sections of a 115200-baud bus.
  void Open(std::initializer_list<std::pair<int, const char*>> modules) {
    std::string ini = "[Line]\nBaud=115200\n";
    for (const auto& [addr, model] : modules)
      ini += "[M" + std::to_string(addr) + "]\nAddress=" + std::to_string(addr) + "\nModel=" + model +
             "\nDeviceType=0x3874\nAI=8\n";
    std::string err;
    m_bus = std::shared_ptr<sim::Bus>(sim::Bus::parse(ini, &err));
    ASSERT_TRUE(m_bus) << err;
    qmr::setPortBus(kCom, m_bus);
    m_port.m_nComPort = kCom;
    m_port.m_hDevice = QMR8642K_CreateDevice(kCom);
    ASSERT_NE(m_port.m_hDevice, -1);
    ASSERT_TRUE(QMR8642K_InitDevice(m_port.m_hDevice, 7, 8, 0, 0, 60, 0));
  }

  void SetUp() override {
    kiv::test::app();
    m_registry.log = &m_log;
    m_port.m_pRegistry = &m_registry;  // the dialogs log through their port's registry
  }

  void TearDown() override {
    if (m_port.m_hDevice != -1) QMR8642K_ReleaseDevice(m_port.m_hDevice);
    m_port.m_hDevice = -1;
    qmr::setPortBus(kCom, nullptr);
    kiv::test::processEvents();
  }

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

  kiv::DialogHook m_boxes;
  kiv::test::RecordingLog m_log;
  kiv::PortRegistry m_registry;
  CQMR8642K_RS485 m_port;
  std::shared_ptr<sim::Bus> m_bus;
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
