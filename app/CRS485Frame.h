#pragma once
// The main window: menus, tool bar, status bar with the progress bar, and a client area split into
// the port tree beside the page host above the operation log beside the packet list.
#include <QMainWindow>
#include <QMap>

class CRS485Doc;
class LockKeyIndicators;
class QAction;
class QLabel;
class QPrinter;
class QProgressBar;
class QSplitter;
class QStatusBar;
class QTimer;
class QToolBar;

class CRS485Frame : public QMainWindow {
  Q_OBJECT
 public:
  enum {
    ID_FILE_OPEN = 57601,
    ID_FILE_SAVE = 57603,
    ID_FILE_PRINT = 57607,
    ID_FILE_PRINT_DIRECT = 57608,
    ID_FILE_PRINT_PREVIEW = 57609,
    ID_APP_EXIT = 57665,
    ID_VIEW_TOOLBAR = 59392,
    ID_VIEW_STATUS_BAR = 59393,
    ID_VIEW_PACKET_LIST = 32774,
    ID_WINDOW_NEW = 57648,
    ID_WINDOW_ARRANGE = 57649,
    ID_WINDOW_CASCADE = 57650,
    ID_WINDOW_TILE_HORZ = 57651,
    ID_STATUS_PANE_PROGRESS = 101,
  };

  explicit CRS485Frame(CRS485Doc* doc, QWidget* parent = nullptr);
  ~CRS485Frame() override;

  // Bars, progress control and the splitter with the four views; false on failure.
  bool Create();

  // The action of a command number (menu or tool bar), or null.
  QAction* Action(int id) const { return m_actions.value(id, nullptr); }
  // Greys or enables closing the main window (the delete command greys it while the tree works).
  void EnableClose(bool enable);
  bool CloseEnabled() const { return m_bCloseEnabled; }
  // Enables the commands from the document's flags.
  void UpdateCommandUI();

  // The view the print commands print: the page host's shown page, else the tree.
  QWidget* PrintableView() const;
  // The printer the print commands use (its settings are kept for the whole run).
  QPrinter* Printer();
  void OnFilePrint();         // print dialog, then print
  void OnFilePrintDirect();   // the printer as it is set, no dialog
  void OnFilePrintPreview();  // preview window

  QSplitter* m_wndSplitter = nullptr;
  QSplitter* m_wndSplitterTop = nullptr;
  QSplitter* m_wndSplitterBottom = nullptr;
  QProgressBar* m_wndProgress = nullptr;
  QStatusBar* m_wndStatusBar = nullptr;
  LockKeyIndicators* m_pLockKeys = nullptr;  // the CAP, NUM and SCRL panes
  QToolBar* m_wndToolBar = nullptr;
  // The four panes: tree, page host, operation log, packet list.
  QWidget* m_pPanes[4] = {};

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QAction* AddCommand(QMenu* menu, int id, const QString& text, const QString& prompt = {});
  void CreateMenus();
  bool CreateToolBar();
  bool CreateStatusBar();
  bool OnCreateClient();
  // Prints PrintableView() as the printer is set; a box when no printer takes it.
  void PrintCurrentView();

  CRS485Doc* m_pDoc;
  QMap<int, QAction*> m_actions;
  QTimer* m_pUpdateTimer = nullptr;
  QPrinter* m_pPrinter = nullptr;
  bool m_bCloseEnabled = true;
};
