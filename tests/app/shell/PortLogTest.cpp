// The program's own wiring of the ports' log: a dialog handed a port reports into the frame's
// operation log (not only in tests, whose fixture sets the log itself).
#include "app/CErrorList.h"
#include "app/CKivApp.h"
#include "app/CRS485Doc.h"
#include "app/CRS485Frame.h"
#include "core/CQMR8642K_RS485.h"
#include "devicelib/QMR8642K_32.h"
#include "dialogs/analog/CDialogSafeCommunicationSet.h"
#include "tests/support/DialogHook.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

namespace {

constexpr int kNoModule = 99;  // no module of the demo bus answers here

TEST(PortLog, ASubDialogsFailureOnASilentModuleReachesTheOperationLog) {
  kiv::test::app();
  kiv::DialogHook boxes;
  ASSERT_TRUE(theApp.InitInstance({QStringLiteral("--demo")}));
  CErrorList* log = theApp.m_pDoc->m_pErrorList;
  ASSERT_NE(log, nullptr);
  auto* port = new CQMR8642K_RS485;  // opened and listed as the search leaves it
  port->m_nComPort = theApp.m_nDemoComPort;
  port->m_hDevice = QMR8642K_CreateDevice(port->m_nComPort);
  ASSERT_NE(QMR8642K_InitDevice(port->m_hDevice, 7, 8, 0, 0, 200, 0), 0);
  ASSERT_TRUE(AppendPortObject(port));
  const int before = log->RowCount();
  {
    CDialogSafeCommunicationSet dlg(kNoModule, 0x3201, port, QStringLiteral("QMR-3201"));
    dlg.OnInitDialog();  // reads the time, on its worker
    ASSERT_TRUE(kiv::test::waitUntil([&] { return !dlg.IsReading(); }));
  }
  ASSERT_TRUE(kiv::test::waitUntil([&] {
    log->FlushPending();
    return log->RowCount() > before;
  }));
  const int row = log->RowCount() - 1;
  EXPECT_EQ(log->ItemText(row, 1), QStringLiteral("QMR-3201"));
  EXPECT_EQ(log->ItemText(row, 2), QString::number(kNoModule));
  EXPECT_EQ(log->ItemText(row, 3), QStringLiteral("获取安全通信时间失败"));
  EXPECT_TRUE(log->IsFailureRow(row));
  if (theApp.m_pMainWnd) theApp.m_pMainWnd->close();
  theApp.ExitInstance();
}

}  // namespace
