// One fixture for the analog blocks of this folder: the output modules and the power module on one
// simulated bus, panels and dialogs made on its port.
#pragma once

#include "pages/base/CBaseDlgClass.h"
#include "protocol/CallMap.h"
#include "platform/DialogBuilder.h"
#include "tests/support/Drive.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SimulatedPort.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <cstdint>
#include <vector>

namespace aotest {

constexpr int kCom = kiv::test::SimulatedPort::kCom;
namespace addr {
constexpr int k3201 = 1, k3905 = 2, k3981 = 3, k3672 = 4;
}
constexpr uint32_t k3672AC = 0x2406A702, k3981 = 0xB9382907;

// One sent frame's function code and first register.
struct FrameHead {
  int fc;
  int reg;
};
inline FrameHead HeadOf(const QByteArray& f) {
  return {uint8_t(f[1]), f.size() >= 4 ? (uint8_t(f[2]) << 8 | uint8_t(f[3])) : -1};
}
// Frames with this function code, as their first registers.
inline std::vector<int> RegistersOf(const std::vector<QByteArray>& frames, std::initializer_list<int> fcs) {
  std::vector<int> regs;
  for (const QByteArray& f : frames)
    for (int fc : fcs)
      if (HeadOf(f).fc == fc) regs.push_back(HeadOf(f).reg);
  return regs;
}
constexpr std::initializer_list<int> kWrites = {6, 16};
constexpr std::initializer_list<int> kReads = {3, 4};

class AnalogBlocks : public kiv::test::SimulatedPort {
 protected:
  void SetUp() override {
    m_modules = {{addr::k3201, 0x3201},
                 {addr::k3905, 0x3905},
                 {addr::k3981, k3981},
                 {addr::k3672, k3672AC}};
    SimulatedPort::SetUp();
  }

  // A panel or dialog page of this fixture, closed with the fixture.
  template <class T>
  T* Keep(T* page) {
    m_pages.push_back(page);
    return page;
  }
};

}  // namespace aotest
