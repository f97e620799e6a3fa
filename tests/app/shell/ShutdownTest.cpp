// Closing the program: pages first, then the closing flag, then every port disarmed and released.
#include "app/CKivApp.h"
#include "app/CModuleGUIView.h"
#include "core/CQMR8642K_RS485.h"
#include "app/CRS485Doc.h"
#include "app/CRS485Frame.h"
#include "devicelib/QMR8642K_32.h"
#include "pages/base/CBaseDlgClass.h"
#include "tests/support/DialogHook.h"
#include "tests/support/EventLoop.h"

#include <QFile>
#include <gtest/gtest.h>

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

}  // namespace
