// The frame with the demo bus: a port opened as the search opens it, its modules in the tree, log and
// packet rows; saved as a PNG for looking at (screens/kiv-frame.png in the build folder).
#include "app/CAboutDlg.h"
#include "app/CErrorList.h"
#include "app/CKivApp.h"
#include "app/CModuleView.h"
#include "app/CPackageList.h"
#include "core/CQMR8642K_RS485.h"
#include "app/CRS485Doc.h"
#include "app/CRS485Frame.h"
#include "devicelib/QMR8642K_32.h"
#include "platform/Messages.h"
#include "platform/WindowMessages.h"
#include "tests/support/DialogHook.h"
#include "tests/support/EventLoop.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// The whole life of the program runs in this one test, from InitInstance to ExitInstance, without
// a fixture, because the last checks look at what is left after the exit.
TEST(FrameScreen, DemoBusIsOneMorePortAndTheFrameReadsWell) {
  kiv::test::app();
  kiv::DialogHook hook;
  ASSERT_TRUE(theApp.InitInstance({QStringLiteral("--demo")}));
  const int com = theApp.m_nDemoComPort;
  ASSERT_GT(com, 0) << "demo bus not found";
  CRS485Doc* doc = theApp.m_pDoc;
  auto* tree = qobject_cast<CModuleView*>(theApp.m_pMainWnd->m_pPanes[0]);
  ASSERT_NE(tree, nullptr);
  ASSERT_NE(tree->PortNode(com), nullptr);

  // Open the demo port the way the search does, with packets shown.
  auto* port = new CQMR8642K_RS485;
  port->m_nComPort = com;
  port->m_hDevice = QMR8642K_CreateDevice(com);
  ASSERT_NE(port->m_hDevice, -1);
  ASSERT_NE(QMR8642K_InitDevice(port->m_hDevice, 7, 8, 0, 0, 200, 0), 0);
  // Packet display is switched on before the first address is asked, so the exchanges of the loop
  // below can turn up as rows in the packet list.
  port->m_PacketMonitor.m_bShowPackets = 1;
  port->ArmPacketEvent(1);
  QMR8642K_EnablePacketsGap(port->m_hDevice, 1, 10);
  ASSERT_TRUE(AppendPortObject(port));
  AddOperationLog(doc, QStringLiteral("串口"), com, QStringLiteral("打开串口成功"));
  // An address that gives no information is logged as a failure and the loop goes on; three of the
  // four have to answer.
  for (int address = 1; address <= 4; ++address) {
    _QMR8642K_DEVICE_INFO info{};
    if (QMR8642K_GetDeviceInfo(port->m_hDevice, address, &info)) {
      port->m_DeviceInfoList.push_back(info);
      // The message carries just the address and the port number, so the module's record goes into
      // the port's list first.
      kiv::sendMessage(tree, WM_MODULE_FOUND, static_cast<WPARAM>(address), com);
      AddOperationLog(doc, QStringLiteral("搜索"), address, QStringLiteral("找到模块"));
    } else {
      AddOperationLog(doc, QStringLiteral("搜索"), address, QStringLiteral("读取模块信息失败"));
    }
  }
  EXPECT_GE(port->m_DeviceInfoList.size(), 3u);
  // Rows may arrive after the calls that caused them have returned, hence a wait instead of a
  // count at once.
  ASSERT_TRUE(kiv::test::waitUntil([&] { return doc->m_pPackageList->RowCount() >= 6; }));
  tree->setCurrentItem(tree->PortNode(com));
  kiv::test::processEvents();
  theApp.m_pMainWnd->resize(1280, 800);
  kiv::test::processEvents();

  EXPECT_TRUE(kiv::test::grabToPng(theApp.m_pMainWnd, kiv::test::screenFile(QStringLiteral("kiv-frame.png"))));
  {
    // The box lives on the stack with the frame as its parent; the block ends its life before the
    // frame goes, which would otherwise delete it a second time.
    CAboutDlg about(theApp.m_pMainWnd);
    about.show();
    kiv::test::processEvents();
    EXPECT_TRUE(kiv::test::grabToPng(&about, kiv::test::screenFile(QStringLiteral("kiv-about.png"))));
  }
  theApp.m_pMainWnd->close();
  theApp.ExitInstance();
  EXPECT_TRUE(theApp.m_PortList.isEmpty());
  EXPECT_EQ(theApp.m_nDemoComPort, 0);
}

}  // namespace
