#pragma once
// The application object: start-up, the version check, the state bitmaps every page shows, the
// About box, the data-file viewer command and the exit chain. Owns the list of open ports.
#include "core/PageContext.h"
#include "core/PortRegistry.h"
#include "core/StatePictures.h"
#include "platform/WinTypes.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

class CQMR8642K_RS485;
class CRS485Doc;
class CRS485Frame;
class QPixmap;
namespace kiv {
struct SerialPortInfo;
}

class CKivApp : public kiv::StatePictures {
 public:
  enum {
    ID_APP_ABOUT = 57664,
    ID_HISTORY_DATA = 32783,
    ID_TOOLBAR_SPARE = 32786,
  };
  static constexpr int kExpectedDllVersion = 42;

  CKivApp();
  ~CKivApp();
  CKivApp(const CKivApp&) = delete;
  CKivApp& operator=(const CKivApp&) = delete;

  // Start-up; false when the frame could not be made. Recognises "--demo" (adds the demo bus).
  bool InitInstance(const QStringList& arguments = {});
  // Exit chain: the document's close (if not done), exit event, bitmaps, waiting for the viewers'
  // launcher threads; then the frame and the document are freed.
  int ExitInstance();

  // Gives the page host the port settings page's creation and refresh.
  static void RegisterPortSettingsPage();
  // "--demo": the demo bus's lines become more ports beside the real ones (lists the ports); false
  // when no demo line is found.
  bool AddDemoBus();
  void RemoveDemoBus();
  // Lists the ports once (with the demo bus when asked) and gives the library the line of every
  // listed serial port, each once, and of ports that arrive later.
  void MapPortsToLibrary(bool withDemoBus = false);
  static void MapPortToLibrary(const kiv::SerialPortInfo& port);

  void OnAppAbout();
  void OnHistoryData();

  // What the page host gives every page: the program's ports, its operation log, its pictures.
  kiv::PageContext PageContext();

  // Program folder (without a trailing separator) and the viewer's path in it.
  QString AppDirectory() const;
  QString ViewerPath() const;
  // The web address of the About box (setting WebSiteAddress).
  static QString WebSiteAddress();
  // The demo's line files (demo-line-N.ini, in order) next to the program or in the source tree;
  // empty when none is found. Each carries some of the modules of the demo bus on a line of its own.
  static QStringList DemoLinePaths();

  kiv::PortRegistry m_Ports;
  QList<CQMR8642K_RS485*>& m_PortList = m_Ports.m_PortList;
  CRS485Doc* m_pDoc = nullptr;
  CRS485Frame* m_pMainWnd = nullptr;
  QString m_pszSavedLocale;
  QStringList m_RecentFiles;

  // Seams for tests: the library's version call, and the folder the viewer is looked for in.
  int32_t (*m_pfnGetDllVersion)(int32_t*) = nullptr;
  QString m_strAppDirOverride;
  // COM numbers given to the demo's lines, and the first of them (0 = none added).
  int m_nDemoComPort = 0;
  QList<int> m_DemoComPorts;
  QStringList m_DemoBuses;
};

extern CKivApp theApp;

// The program's open ports (theApp.m_Ports).
CQMR8642K_RS485* FindPortByCom(int com);
bool AppendPortObject(CQMR8642K_RS485* port);
void ClosePortObject(CQMR8642K_RS485* port);
