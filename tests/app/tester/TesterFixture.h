#pragma once
// Shared set-up of the tester tests: a document with an operation log, a simulated bus reached
// in-process under a COM number, and a recorder of every frame the host puts on that bus.
#include "app/CErrorList.h"
#include "app/CKivApp.h"
#include "core/CQMR8642K_RS485.h"
#include "app/CRS485Doc.h"
#include "devicelib/PortMap.h"
#include "devicelib/QMR8642K_32.h"
#include "sim/Bus.h"
#include "sim/ModuleBehaviour.h"
#include "tests/support/DialogHook.h"
#include "tests/support/EventLoop.h"

#include <QByteArray>
#include <QList>
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>

namespace tester_test {

constexpr int kCom = 57;

// Frames the host sent, as seen by the bus (any length, any CRC).
struct FrameLog {
  std::mutex mutex;
  QList<QByteArray> frames;
  static FrameLog& instance() {
    static FrameLog log;
    return log;
  }
  void clear() {
    std::lock_guard l(mutex);
    frames.clear();
  }
  QList<QByteArray> all() {
    std::lock_guard l(mutex);
    return frames;
  }
};

// 9600 8N1, one module at address 1 that records the bus frames. extra: more lines of its section.
inline std::string BusText(const std::string& extra = "") {
  return "[Line]\nBaud=9600\nDataBits=8\nParity=N\nStopBits=1\n"
         "[M1]\nAddress=1\nModel=QMR-3444HA\nDeviceType=0x3444\nSuffix=HA\nFirmware=0x613\nAI=8\n"
         "Behaviours=tester_frames\n" +
         extra;
}

class TesterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kiv::test::app();
    m_doc = std::make_unique<CRS485Doc>();
    theApp.m_pDoc = m_doc.get();
    m_log = std::make_unique<CErrorList>(m_doc.get());
    m_log->OnInitialUpdate();
    std::string err;
    m_bus = std::shared_ptr<sim::Bus>(sim::Bus::parse(BusText(), &err));
    ASSERT_TRUE(m_bus) << err;
    qmr::setPortBus(kCom, m_bus);
    FrameLog::instance().clear();
  }

  void TearDown() override {
    while (!theApp.m_PortList.isEmpty()) ClosePortObject(theApp.m_PortList.first());
    qmr::setPortBus(kCom, nullptr);
    kiv::test::processEvents();
    m_log.reset();
    theApp.m_pDoc = nullptr;
    m_doc.reset();
  }

  sim::SimModule& Module() { return *m_bus->module(1); }

  // A port object opened the way the search opens one, with one module in its list.
  CQMR8642K_RS485* OpenPortWithModule() {
    auto* port = new CQMR8642K_RS485;
    port->m_nComPort = kCom;
    port->m_hDevice = QMR8642K_CreateDevice(kCom);
    QMR8642K_InitDevice(port->m_hDevice, 3, 8, 0, 0, 200, 0);
    _QMR8642K_DEVICE_INFO info{};
    QMR8642K_GetDeviceInfo(port->m_hDevice, 1, &info);
    port->m_DeviceInfoList.push_back(info);
    EXPECT_TRUE(AppendPortObject(port));
    return port;
  }

  // Operation-log messages so far.
  QStringList LogMessages() {
    m_log->FlushPending();
    QStringList out;
    for (int r = 0; r < m_log->RowCount(); ++r) out << m_log->ItemText(r, 3);
    return out;
  }

  std::unique_ptr<CRS485Doc> m_doc;
  std::unique_ptr<CErrorList> m_log;
  std::shared_ptr<sim::Bus> m_bus;
};

inline QByteArray Bytes(std::initializer_list<int> b) {
  QByteArray out;
  for (int v : b) out.append(char(v));
  return out;
}

}  // namespace tester_test
