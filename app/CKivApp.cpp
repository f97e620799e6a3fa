#include "app/CKivApp.h"

#include "app/CAboutDlg.h"
#include "app/CCOMInfoDlg.h"
#include "app/CErrorList.h"
#include "app/CPackageList.h"
#include "core/CQMR8642K_RS485.h"
#include "core/LineWait.h"
#include "app/CRS485Doc.h"
#include "app/CRS485Frame.h"
#include "app/PageFactory.h"
#include "app/ViewerLauncher.h"
#include "devicelib/QMR8642K_32.h"
#include "platform/Dialogs.h"
#include "platform/SerialPorts.h"
#include "platform/TextUtil.h"
#include "platform/Thread.h"
#include "widgets/ToolkitTexts.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QSignalBlocker>
#include <clocale>

namespace {

// Where dialogs handed a port report (PortRegistry::log): the document's operation log while the
// program has one, nowhere before the frame is made or after it is gone.
class DocumentLog final : public kiv::IOperationLog {
 public:
  void Add(const QString& model, int address, const QString& text) override {
    CRS485Doc* doc = theApp.m_pDoc;
    if (doc && doc->m_pErrorList) doc->m_pErrorList->Add(model, address, text);
  }
};
DocumentLog g_DocumentLog;

}  // namespace

CKivApp theApp;


namespace {

const char kVersionWarning[] =
    "当前dll版本可能过低或不适用。如若程序未能正常执行，请载卸本程序，并从官网重新下载QMR8642K程序安装。"
    "如若仍有问题，请联系我们技术人员，谢谢。";
const char kDefaultWebSite[] = "https://www.example.com/";


}  // namespace

CKivApp::CKivApp() : m_pfnGetDllVersion(&QMR8642K_GetDllVersion) {
  // The packet monitors deliver to the document's packet list and stop delivering while it closes.
  m_Ports.packetSink = [this]() -> kiv::MessageTarget* { return m_pDoc ? m_pDoc->m_pPackageList : nullptr; };
  m_Ports.closing = [this] { return m_pDoc && m_pDoc->m_bClosing.load(); };
  // Sub-dialogs (batch lists, AI/AO and calibration dialogs, harmonic views) log through the port.
  m_Ports.log = &g_DocumentLog;
}

CKivApp::~CKivApp() = default;

bool CKivApp::InitInstance(const QStringList& arguments) {
  kiv::InitResources();
  ExitEvent().reset();
  // The window keeps being served while a page's call on its thread waits on the line.
  kiv::InstallLineWaitPump();
  // Profile key -> the application's own settings.
  QCoreApplication::setOrganizationName(QStringLiteral("Local AppWizard-Generated Applications"));
  QCoreApplication::setApplicationName(QStringLiteral("Kiv"));
  // Every window of the program (frame, dialogs, pages' boxes) shows the program's icon.
  if (qobject_cast<QApplication*>(QCoreApplication::instance()))
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/kiv/app_icon.png")));
  // The toolkit's own dialogs (print, preview, file choice) speak the program's language.
  kiv::InstallToolkitTexts();
  // Four entries of the recent-file list.
  {
    QSettings settings;
    m_RecentFiles.clear();
    for (int i = 1; i <= 4; ++i) {
      const QString file = settings.value(QStringLiteral("Recent File List/File%1").arg(i)).toString();
      if (!file.isEmpty()) m_RecentFiles << file;
    }
  }
  // The library's version: anything but 42 is warned about, and start-up goes on.
  int32_t version = 0;
  if (m_pfnGetDllVersion) m_pfnGetDllVersion(&version);
  if (version != kExpectedDllVersion)
    kiv::messageBox(nullptr, QString::fromUtf8(kVersionWarning), QStringLiteral("Kiv"), kiv::MB_OK);

  kiv::pages::SetWebSiteAddress(WebSiteAddress());
  RegisterPortSettingsPage();

  // The serial ports (and the demo bus with "--demo") and their lines for the library: one listing,
  // each line given once.
  MapPortsToLibrary(arguments.contains(QStringLiteral("--demo")));

  // Document and frame with its bars and the four views.
  m_pDoc = new CRS485Doc();
  m_pMainWnd = new CRS485Frame(m_pDoc);
  if (!m_pMainWnd->Create()) {
    delete m_pMainWnd;
    m_pMainWnd = nullptr;
    delete m_pDoc;
    m_pDoc = nullptr;
    return false;
  }
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect r = m_pMainWnd->frameGeometry();
    r.moveCenter(screen->availableGeometry().center());
    m_pMainWnd->move(r.topLeft());
  }
  // The two bottom lists' columns.
  if (m_pDoc->m_pErrorList) m_pDoc->m_pErrorList->InitColumns();
  if (m_pDoc->m_pPackageList) m_pDoc->m_pPackageList->InitColumns();
  // CP936 conversions go through platform/CodePage, so the C character-type locale is only noted.
  if (const char* locale = std::setlocale(LC_CTYPE, nullptr)) m_pszSavedLocale = QString::fromLatin1(locale);
  m_pMainWnd->showMaximized();
  // The face colour is read and the bitmaps loaded and recoloured.
  LoadStateBitmaps();
  return true;
}

kiv::PageContext CKivApp::PageContext() {
  kiv::PageContext context;
  context.ports = &m_Ports;
  context.log = m_pDoc ? m_pDoc->m_pErrorList : nullptr;
  context.pictures = this;
  return context;
}

CQMR8642K_RS485* FindPortByCom(int com) { return theApp.m_Ports.Find(com); }
bool AppendPortObject(CQMR8642K_RS485* port) { return theApp.m_Ports.Append(port); }
void ClosePortObject(CQMR8642K_RS485* port) { theApp.m_Ports.Close(port); }

int CKivApp::ExitInstance() {
  // Pages, closing flag, ports: the document's close (normally already run by the frame's close).
  if (m_pDoc) m_pDoc->OnCloseDocument();
  kiv::RemoveLineWaitPump();
  if (!m_pszSavedLocale.isEmpty()) std::setlocale(LC_CTYPE, m_pszSavedLocale.toLatin1().constData());
  m_pszSavedLocale.clear();
  // Every launcher ends its viewer and removes its record.
  ExitEvent().set();
  DeleteStateBitmaps();
  while (ViewerProcessCount() > 0) kiv::SleepPumping(10);
  delete m_pMainWnd;
  m_pMainWnd = nullptr;
  delete m_pDoc;
  m_pDoc = nullptr;
  RemoveDemoBus();
  return 0;
}

void CKivApp::OnAppAbout() {
  CAboutDlg dlg(m_pMainWnd);
  dlg.exec();
}

void CKivApp::OnHistoryData() {
  auto* record = new _CREATEPROCESSINFO;
  record->strPath = ViewerPath();
  const QFileInfo info(record->strPath);
  if (!info.isFile() || !info.isExecutable()) {
    delete record;
    kiv::messageBox(m_pMainWnd, QStringLiteral("该功能暂未开放"), QStringLiteral("Kiv"), kiv::MB_OK);
    return;
  }
  StartViewerLauncher(record);
}

QString CKivApp::AppDirectory() const {
  if (!m_strAppDirOverride.isEmpty()) return m_strAppDirOverride;
  return kiv::GetAppDirectory();
}

QString CKivApp::ViewerPath() const { return AppDirectory() + QStringLiteral("/Tabulist"); }

QString CKivApp::WebSiteAddress() {
  QSettings settings;
  return settings.value(QStringLiteral("WebSiteAddress"), QString::fromLatin1(kDefaultWebSite)).toString();
}

QStringList CKivApp::DemoLinePaths() {
  const QStringList folders = {
      QCoreApplication::applicationDirPath(),
      QCoreApplication::applicationDirPath() + QStringLiteral("/../../sim"),
      QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../sim"),
  };
  for (const QString& folder : folders) {
    QStringList lines;
    // demo-line-1.ini, demo-line-2.ini, ... until the first one missing.
    for (int n = 1;; ++n) {
      const QFileInfo line(folder + QStringLiteral("/demo-line-%1.ini").arg(n));
      if (!line.isFile()) break;
      lines << line.canonicalFilePath();
    }
    if (!lines.isEmpty()) return lines;
  }
  return {};
}

void CKivApp::RegisterPortSettingsPage() {
  kiv::pages::SetPortSettingsHooks({[](QWidget* parent) -> QWidget* {
                                      auto* page = new CCOMInfoDlg(parent);
                                      page->OnInitDialog();
                                      return page;
                                    },
                                    [](QWidget* page) {
                                      if (auto* info = qobject_cast<CCOMInfoDlg*>(page)) info->ShowPort();
                                    }});
}

bool CKivApp::AddDemoBus() {
  const QStringList lines = DemoLinePaths();
  if (lines.isEmpty()) return false;
  kiv::SerialPorts& ports = kiv::SerialPorts::instance();
  QStringList buses = ports.simulatedBuses();
  for (const QString& line : lines)
    if (!buses.contains(line)) buses << line;
  // Lists the ports with the demo's lines among them.
  ports.setSimulatedBuses(buses);
  m_DemoBuses = lines;
  m_DemoComPorts.clear();
  for (const QString& line : lines) m_DemoComPorts << ports.comOf(line);
  m_nDemoComPort = m_DemoComPorts.first();
  return true;
}

void CKivApp::RemoveDemoBus() {
  if (!m_DemoBuses.isEmpty()) {
    kiv::SerialPorts& ports = kiv::SerialPorts::instance();
    QStringList buses = ports.simulatedBuses();
    for (const QString& line : std::as_const(m_DemoBuses)) buses.removeAll(line);
    ports.setSimulatedBuses(buses);
  }
  m_nDemoComPort = 0;
  m_DemoComPorts.clear();
  m_DemoBuses.clear();
}

void CKivApp::MapPortToLibrary(const kiv::SerialPortInfo& port) {
  if (port.com <= 0) return;
  const QByteArray path = QFile::encodeName(port.path);
  if (port.simulated && port.path.endsWith(QLatin1String(".ini"), Qt::CaseInsensitive))
    QMR8642K_SetPortSimulator(port.com, path.constData());
  else
    QMR8642K_SetPortPath(port.com, path.constData());
}

void CKivApp::MapPortsToLibrary(bool withDemoBus) {
  kiv::SerialPorts& ports = kiv::SerialPorts::instance();
  static bool connected = false;
  if (!connected && qApp) {
    connected = true;
    QObject::connect(&ports, &kiv::SerialPorts::portArrived, qApp,
                     [](const kiv::SerialPortInfo& port) { MapPortToLibrary(port); });
  }
  {
    // Every listed port is given below, once: the start's own listing maps nothing itself.
    const QSignalBlocker quiet(&ports);
    if (!withDemoBus || !AddDemoBus()) ports.enumerate();
  }
  for (const kiv::SerialPortInfo& port : ports.ports()) MapPortToLibrary(port);
}
