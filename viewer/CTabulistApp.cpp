/*
 * Starts and ends the viewer: InitInstance creates the document, then the frame and its view,
 * shows the window and opens the file named by the first argument. ExitInstance takes these down
 * again, window before document, and also runs from the destructor.
 */
#include "viewer/CTabulistApp.h"

#include "viewer/CAboutDlg.h"
#include "viewer/CMainFrame.h"
#include "viewer/CTabulistDoc.h"
#include "viewer/CTabulistView.h"
#include "widgets/ToolkitTexts.h"

#include <QCoreApplication>

CTabulistApp::CTabulistApp() = default;
CTabulistApp::~CTabulistApp() { ExitInstance(); }

bool CTabulistApp::InitInstance(const QStringList& arguments) {
  QCoreApplication::setOrganizationName(QStringLiteral("应用程序向导生成的本地应用程序"));
  QCoreApplication::setApplicationName(QStringLiteral("Tabulist"));
  // The toolkit's own dialogs (file choice, messages) speak the program's language.
  kiv::InstallToolkitTexts();

  m_pDoc = std::make_unique<CTabulistDoc>();
  if (!m_pDoc->OnNewDocument()) return false;
  auto frame = std::make_unique<CMainFrame>();
  if (!frame->OnCreate()) return false;
  frame->setWindowTitle(QStringLiteral("Tabulist"));
  m_pView = new CTabulistView(frame.get());
  frame->setCentralWidget(m_pView);
  m_pView->OnInitialUpdate();
  QObject::connect(frame.get(), &CMainFrame::aboutRequested, frame.get(), [this] { OnAppAbout(); });
  // Up to here an early return frees the frame through its unique_ptr; from now on ExitInstance
  // deletes it.
  m_pMainWnd = frame.release();

  m_pMainWnd->setGeometry(m_pMainWnd->MaximizedGeometry());
  m_pMainWnd->showMaximized();
  m_pMainWnd->setWindowTitle(QStringLiteral("Tabulist Show"));
  // Opened last, when the view is initialised and the window shown.
  if (!arguments.isEmpty() && !arguments.first().isEmpty()) m_pView->OpenDataFile(arguments.first());
  return true;
}

int CTabulistApp::ExitInstance() {
  // Deleting the frame also deletes the view, its child. The pointers are cleared afterwards, so a
  // second call, such as the destructor's, does nothing.
  delete m_pMainWnd;  // the view stops its indexing thread before its windows go
  m_pMainWnd = nullptr;
  m_pView = nullptr;
  m_pDoc.reset();
  return 0;
}

void CTabulistApp::OnAppAbout() {
  tabulist::CAboutDlg dlg(m_pMainWnd);
  dlg.exec();
}
