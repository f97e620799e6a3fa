#include "app/CRS485Doc.h"

#include "app/CKivApp.h"
#include "core/CQMR8642K_RS485.h"
#include "app/CRS485Frame.h"
#include "platform/Messages.h"
#include "platform/WindowMessages.h"

#include "app/CModuleGUIView.h"
#include "app/CModuleView.h"
#include "app/CSearchDlg.h"

// The command tester and the password dialog are built by their own developers; until their sources
// exist the two commands do nothing.
#if __has_include("app/CSelfCmdTest.cpp")
#include "app/CSelfCmdTest.h"
#define KIV_HAVE_TESTER 1
#endif
#if __has_include("app/CLogin.cpp")
#include "app/CLogin.h"
#define KIV_HAVE_LOGIN 1
#endif

CRS485Doc::CRS485Doc(QObject* parent) : QObject(parent) {}

CRS485Doc::~CRS485Doc() { m_bClosing = 1; }

void CRS485Doc::OnCloseDocument() {
  if (m_bClosed) return;
  m_bClosed = true;
  // 1-2. Every page is destroyed (each stops its own threads), the host's list emptied.
  if (m_pGUIView) m_pGUIView->DestroyAllPages();
  m_pCurPage = nullptr;
  // 3. Packet threads stop when they see this.
  m_bClosing = 1;
  // 4-5. Every port: disarm, release, stop its monitor, free.
  const QList<CQMR8642K_RS485*> ports = theApp.m_PortList;
  theApp.m_PortList.clear();
  for (CQMR8642K_RS485* port : ports) {
    port->Close();
    port->StopMonitor();
    delete port;
  }
}

void CRS485Doc::OnSearchModule() {
  if (!m_bCanSearch) return;
  CSearchDlg dlg(theApp.m_pMainWnd);
  dlg.exec();
}

void CRS485Doc::OnDeleteModule() {
  if (!m_bCanDeleteModule) return;
  if (theApp.m_pMainWnd) theApp.m_pMainWnd->EnableClose(false);
  kiv::postMessage(m_pModuleView, WM_DELETE_MODULE, 0, 0);
}

void CRS485Doc::OnCommandTester() {
#ifdef KIV_HAVE_TESTER
  CSelfCmdTest dlg(theApp.m_pMainWnd);
  dlg.exec();
#endif
}

void CRS485Doc::OnInternalFunctions() {
  if (!m_bCanInternal) return;
#ifdef KIV_HAVE_LOGIN
  CLogin dlg(theApp.m_pMainWnd);
  dlg.exec();
#endif
}
