#pragma once
// One fixture for the live DI and DO rows and the DO channel sub-pages: a bus with a 16-output
// 3469-type module, a 4 DI / 4 DO module and a 16 DI / 16 DO module, and a host window standing for
// the page's tab.
#include "protocol/CallMap.h"
#include "sim/SimModule.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SimulatedPort.h"

#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

namespace digitaltest {

namespace addr {
constexpr int k3469 = 1, kSmall = 2, kWide = 3;
}

class DigitalRows : public kiv::test::SimulatedPort {
 protected:
  void SetUp() override {
    m_modules = {{addr::k3469, 0x3469A, nullptr, "DO=16"},
                 {addr::kSmall, 0xC844A233, nullptr, "DI=4\nDO=4"},
                 {addr::kWide, 0xC8CF279F, nullptr, "DI=16\nDO=16"}};
    SimulatedPort::SetUp();
    m_host = std::make_unique<QWidget>();
    new QVBoxLayout(m_host.get());
  }
  void TearDown() override {
    m_host.reset();
    SimulatedPort::TearDown();
  }

  // Puts w in the host window (the page's tab).
  template <class W>
  W* Host(W* w) {
    m_host->layout()->addWidget(w);
    return w;
  }
  void Show() {
    m_host->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_host.get()));
  }
  // A click and a double click through the window, as the platform delivers them.
  void Click(QWidget* w) { QTest::mouseClick(m_host->windowHandle(), Qt::LeftButton, {}, Centre(w)); }
  void DoubleClick(QWidget* w) { QTest::mouseDClick(m_host->windowHandle(), Qt::LeftButton, {}, Centre(w)); }
  QPoint Centre(QWidget* w) { return w->mapTo(m_host.get(), w->rect().center()); }

  // Every request of the module answered with an exception (the call fails at once), or served again.
  void Refuse(int address, bool refuse) {
    WithModule(address, [&](sim::SimModule& m, sim::CallModule&) { return m.faults.exception = refuse ? 4 : 0; });
  }

  std::unique_ptr<QWidget> m_host;
};

}  // namespace digitaltest
