#pragma once
// The application object: start-up, the version check, the state bitmaps every page shows, the
// About box, the data-file viewer command and the exit chain. Owns the list of open ports.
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

class CKivApp {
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
  // "--demo": the demo bus becomes one more port beside the real ones.
  void AddDemoBus();
  void RemoveDemoBus();
  // Gives the library the line of every listed serial port (and of ports that arrive later).
  static void MapPortsToLibrary();
  static void MapPortToLibrary(const kiv::SerialPortInfo& port);

  void OnAppAbout();
  void OnHistoryData();

  // Loads the state bitmaps once (needs a QApplication); start-up calls it, page tests may too.
  void LoadStateBitmaps();
  void DeleteStateBitmaps();
  // Every pixel whose red, green and blue are all 255 becomes m_crButtonFace.
  QPixmap* ReplaceWhiteWithFace(QPixmap* bitmap);

  // Program folder (without a trailing separator) and the viewer's path in it.
  QString AppDirectory() const;
  QString ViewerPath() const;
  // The web address of the About box (setting WebSiteAddress).
  static QString WebSiteAddress();
  // Demo bus description next to the program or in the source tree; empty when none is found.
  static QString DemoBusPath();

  QList<CQMR8642K_RS485*> m_PortList;
  CRS485Doc* m_pDoc = nullptr;
  CRS485Frame* m_pMainWnd = nullptr;
  QString m_pszSavedLocale;
  QStringList m_RecentFiles;
  QPixmap* m_hbmSwitchOn = nullptr;
  QPixmap* m_hbmSwitchOff = nullptr;
  QPixmap* m_hbmDIOn = nullptr;
  QPixmap* m_hbmDIOff = nullptr;
  QPixmap* m_hbmDIUnknown = nullptr;
  QPixmap* m_hbmDOOn = nullptr;
  QPixmap* m_hbmDOOff = nullptr;
  QPixmap* m_hbmDOUnknown = nullptr;
  QPixmap* m_hbmAlarmOn = nullptr;
  QPixmap* m_hbmAlarmOff = nullptr;
  QPixmap* m_hbmAlarmUnknown = nullptr;
  COLORREF m_crButtonFace = RGB(240, 240, 240);

  // Seams for tests: the library's version call, and the folder the viewer is looked for in.
  int32_t (*m_pfnGetDllVersion)(int32_t*) = nullptr;
  QString m_strAppDirOverride;
  // COM number given to the demo bus (0 = none added).
  int m_nDemoComPort = 0;
  QString m_strDemoBus;
};

extern CKivApp theApp;
