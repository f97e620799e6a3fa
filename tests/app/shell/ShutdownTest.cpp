// Closing the program: pages first, then the closing flag, then every port disarmed and released.
#include "app/CKivApp.h"
#include "app/CModuleGUIView.h"
#include "core/CQMR8642K_RS485.h"
#include "app/CRS485Doc.h"
#include "app/CRS485Frame.h"
#include "devicelib/QMR8642K_32.h"
#include "pages/base/CBaseDlgClass.h"
#include "pages/base/PageWorker.h"
#include "tests/support/DialogHook.h"
#include "tests/support/EventLoop.h"

#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

const char kBus[] =
    "[Line]\r\nBaudIndex=7\r\nDataBits=8\r\nParity=N\r\nStopBits=1\r\nPacing=0\r\n"
    "[DIO]\r\nAddress=1\r\nModel=QMR-3425\r\nDeviceType=0x3425\r\nDI=8\r\nDO=8\r\n";

bool answers(int32_t h) {
  _QMR8642K_DEVICE_INFO info{};
  return QMR8642K_GetDeviceInfo(h, 1, &info) != 0;
}

// A page that notes, when it is destroyed, whether the ports still work.
class WitnessPage : public CBaseDlgClass {
 public:
  explicit WitnessPage(QList<int32_t> handles) : m_handles(std::move(handles)) {}
  bool DestroyWindow() override {
    m_bPortsOpen = theApp.m_PortList.size() == 2 && answers(m_handles[0]) && answers(m_handles[1]);
    m_bClosingSeen = theApp.m_pDoc->m_bClosing.load();
    s_destroyed = true;
    s_portsOpen = m_bPortsOpen;
    s_closingSeen = m_bClosingSeen;
    return CBaseDlgClass::DestroyWindow();
  }
  static inline bool s_destroyed = false, s_portsOpen = false;
  static inline int s_closingSeen = -1;

 private:
  QList<int32_t> m_handles;
  bool m_bPortsOpen = false;
  int m_bClosingSeen = -1;
};

TEST(Shutdown, PagesGoFirstThenBothPortsAreReleased) {
  kiv::test::app();
  kiv::DialogHook hook;
  kiv::test::TempDir dir;
  QFile file(dir.file(QStringLiteral("bus.ini")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(kBus);
  file.close();
  ASSERT_TRUE(theApp.InitInstance({}));

  QList<int32_t> handles;
  for (int com : {62, 63}) {
    ASSERT_NE(QMR8642K_SetPortSimulator(com, QFile::encodeName(file.fileName()).constData()), 0);
    auto* port = new CQMR8642K_RS485;
    port->m_nComPort = com;
    port->m_hDevice = QMR8642K_CreateDevice(com);
    ASSERT_NE(port->m_hDevice, -1);
    ASSERT_NE(QMR8642K_InitDevice(port->m_hDevice, 7, 8, 0, 0, 200, 0), 0);
    port->m_PacketMonitor.m_bShowPackets = 1;
    port->ArmPacketEvent(1);
    ASSERT_TRUE(AppendPortObject(port));
    handles << port->m_hDevice;
  }
  ASSERT_TRUE(answers(handles[0]) && answers(handles[1]));
  theApp.m_pDoc->m_pGUIView->m_PageList.append(new WitnessPage(handles));

  EXPECT_TRUE(theApp.m_pMainWnd->close());
  EXPECT_TRUE(WitnessPage::s_destroyed);
  EXPECT_TRUE(WitnessPage::s_portsOpen);
  EXPECT_EQ(WitnessPage::s_closingSeen, 0);
  EXPECT_EQ(theApp.m_pDoc->m_bClosing.load(), 1);
  EXPECT_TRUE(theApp.m_PortList.isEmpty());
  EXPECT_FALSE(answers(handles[0]));
  EXPECT_FALSE(answers(handles[1]));
  theApp.ExitInstance();
  EXPECT_EQ(theApp.m_pMainWnd, nullptr);
  EXPECT_EQ(theApp.m_pDoc, nullptr);
  for (int com : {62, 63}) QMR8642K_SetPortSimulator(com, nullptr);
}

// A page acquiring back to back from a slow module on the one line the pages share.
class AcquiringPage : public CBaseDlgClass {
 public:
  AcquiringPage(int32_t handle, std::shared_ptr<std::atomic<int>> calls)
      : m_Worker(this, kiv::WorkerMode::Paced, [calls](const int32_t& h, kiv::WorkerCycle&) {
          ++*calls;
          _QMR8642K_DEVICE_INFO info{};
          return QMR8642K_GetDeviceInfo(h, 1, &info);
        }) {
    m_Worker.setInterval(0);
    m_Worker.start(handle);
  }
  bool DestroyWindow() override {
    if (s_callsAtFirstStop < 0) s_callsAtFirstStop = s_calls->load();
    return CBaseDlgClass::DestroyWindow();
  }
  bool Running() const { return m_Worker.isRunning(); }
  static inline int s_callsAtFirstStop = -1;
  static inline std::shared_ptr<std::atomic<int>> s_calls;

 private:
  kiv::PageWorker<int32_t, int32_t> m_Worker;
};

// Closing with pages acquiring: every worker is asked to stop before the first page waits for its
// own, so while the pages go one after another the others start no further calls.
TEST(Shutdown, PagesAcquiringEndTogether) {
  kiv::test::app();
  kiv::DialogHook hook;
  kiv::test::TempDir dir;
  QFile file(dir.file(QStringLiteral("bus.ini")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray(kBus) + "SlowMs=40\r\n");
  file.close();
  ASSERT_TRUE(theApp.InitInstance({}));
  constexpr int kCom = 64;
  ASSERT_NE(QMR8642K_SetPortSimulator(kCom, QFile::encodeName(file.fileName()).constData()), 0);
  auto* port = new CQMR8642K_RS485;
  port->m_nComPort = kCom;
  port->m_hDevice = QMR8642K_CreateDevice(kCom);
  ASSERT_NE(port->m_hDevice, -1);
  ASSERT_NE(QMR8642K_InitDevice(port->m_hDevice, 7, 8, 0, 0, 200, 0), 0);
  ASSERT_TRUE(AppendPortObject(port));

  constexpr int kPages = 8;
  AcquiringPage::s_calls = std::make_shared<std::atomic<int>>(0);
  AcquiringPage::s_callsAtFirstStop = -1;
  QList<AcquiringPage*> pages;
  for (int i = 0; i < kPages; ++i) {
    pages << new AcquiringPage(port->m_hDevice, AcquiringPage::s_calls);
    theApp.m_pDoc->m_pGUIView->m_PageList.append(pages.last());
  }
  // Every page has made calls and is in the middle of more.
  ASSERT_TRUE(kiv::test::waitUntil([&] { return AcquiringPage::s_calls->load() >= 3 * kPages; }));
  for (AcquiringPage* page : pages) ASSERT_TRUE(page->Running());

  QElapsedTimer closing;
  closing.start();
  EXPECT_TRUE(theApp.m_pMainWnd->close());
  EXPECT_TRUE(theApp.m_pDoc->m_pGUIView->m_PageList.isEmpty());
  EXPECT_TRUE(theApp.m_PortList.isEmpty());
  ASSERT_GE(AcquiringPage::s_callsAtFirstStop, 0);
  // At most the calls the workers had begun when they were asked (one each) were still started;
  // pages stopped one by one while the others polled would start several times as many.
  EXPECT_LE(AcquiringPage::s_calls->load() - AcquiringPage::s_callsAtFirstStop, kPages);
  EXPECT_LT(closing.elapsed(), 20000);
  theApp.ExitInstance();
  QMR8642K_SetPortSimulator(kCom, nullptr);
}

}  // namespace
