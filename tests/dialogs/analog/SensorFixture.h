// One fixture for the sensor dialogs: a bus with the two kinds of energy meters (4 sensors each),
// the module's sensor table and the frames of the sensor calls; a derived fixture adds modules.
#pragma once

#include "dialogs/analog/HandNumberTemplate.h"
#include "dialogs/analog/SensorRecords.h"
#include "protocol/CallMap.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SimulatedPort.h"

#include <gtest/gtest.h>

#include <QDialog>

#include <functional>
#include <vector>

namespace sensortest {

namespace addr {
constexpr int kMeter3275 = 4, kMeter3222 = 5;
}
constexpr uint32_t kCode3275NT = 0x7B20D5CC;
constexpr uint32_t kCode3222N = 0x3222;

class SensorBus : public kiv::test::SimulatedPort {
 protected:
  SensorBus() {
    m_modules = {{addr::kMeter3275, kCode3275NT, nullptr, "Sensors=4"},
                 {addr::kMeter3222, kCode3222N, nullptr, "Sensors=4"}};
  }
  void SetUp() override {
    if (m_demoBus) {  // the demo bus as the program shows it: 9600 bps at line speed, real time,
      UseDemoBus();
    }
    SimulatedPort::SetUp();
  }
  void TearDown() override {
    kiv::sensors::SetModalRunner({});
    SimulatedPort::TearDown();
  }

  bool m_demoBus = false;  // set by a derived fixture's constructor

  // The renumbering dialog answered by `answer` (it gets the initialised dialog).
  void AnswerNumbering(std::function<int(QDialog&)> answer) { kiv::sensors::SetModalRunner(std::move(answer)); }

  // The module's record of sensor i (as the simulator keeps it).
  std::vector<SSensorParam> ModuleTable(int address) {
    std::vector<SSensorParam> t(qmrmap::kMaxSensors);
    QMR8642K_GetSensorPara(m_port->m_hDevice, address, t.data());
    return t;
  }
  // Register values of the write-multiple frames to `first` since the last call.
  std::vector<std::vector<uint16_t>> Writes(int first) {
    std::vector<std::vector<uint16_t>> out;
    for (const QByteArray& f : SentFrames()) {
      const auto* b = reinterpret_cast<const uint8_t*>(f.constData());
      if (f.size() < 9 || b[1] != 0x10 || ((b[2] << 8) | b[3]) != first) continue;
      std::vector<uint16_t> regs;
      for (int k = 0; k < ((b[4] << 8) | b[5]); ++k) regs.push_back(uint16_t((b[7 + 2 * k] << 8) | b[8 + 2 * k]));
      out.push_back(regs);
    }
    return out;
  }
  // Start registers of the read frames with this function code since the last call.
  std::vector<int> Reads(uint8_t function) {
    std::vector<int> out;
    for (const QByteArray& f : SentFrames()) {
      const auto* b = reinterpret_cast<const uint8_t*>(f.constData());
      if (f.size() >= 6 && b[1] == function) out.push_back((b[2] << 8) | b[3]);
    }
    return out;
  }
};

}  // namespace sensortest
