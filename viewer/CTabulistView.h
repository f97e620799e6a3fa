#pragma once
// Tabulist's form: file choice and totals at the top, the table / waveform tabs with segment and page
// navigation in the middle, the operation log at the bottom. The engine indexes and pages the file;
// this view shows what it reports. Engine reports from the indexing thread are queued to this thread.
#include "viewer/TabulistEngine.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class CLogEdit;
class CPageTableModel;
class QDateTime;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabBar;
class QTableView;

namespace tabulist {
class CDialogWaveForm;
}

class CTabulistView : public QWidget, public TabulistListener {
  Q_OBJECT
 public:
  enum {
    IDD = 101,
    IDC_PATH = 1349,
    IDC_BROWSE = 1352,
    IDC_LOAD = 1353,
    IDC_POINTS_PER_PAGE = 1354,
    IDC_LOG = 1575,
    IDC_TOTAL_ROWS = 2594,
    IDC_SEGMENT_COUNT = 2593,
    IDC_TAB = 2540,
    IDC_LIST = 2539,
    IDC_WAVE_FRAME = 2598,
    IDC_FIRST_SEGMENT = 2603,
    IDC_PREV_SEGMENT = 2600,
    IDC_NEXT_SEGMENT = 2599,
    IDC_LAST_SEGMENT = 2605,
    IDC_SEGMENT_LABEL = 2606,
    IDC_PREV_PAGE = 2601,
    IDC_NEXT_PAGE = 2602,
    IDC_PAGE_LABEL = 2604,
    ID_CLEAR_LOG = 111
  };

  explicit CTabulistView(QWidget* parent = nullptr);
  // Stops a running indexing (the index is freed and the file closed), then the windows go.
  ~CTabulistView() override;

  void OnInitialUpdate();

  void OnBnClickedBrowse();
  void OnBnClickedLoad();
  void OnTcnSelchangeTab(int tab);
  void OnClearLog();
  // A file named on the command line: chosen as by Browse, then indexed.
  void OpenDataFile(const QString& path);
  // Any thread: a time-stamped line for the log.
  void AppendLog(const QString& text);
  // "%d-%02d-%02d %02d:%02d:%02d %s \r\n"
  static QString LogLine(const QDateTime& time, const QString& text);

  // Right click in the log: the menu with "清空" at `globalPos` (not modal).
  void ShowLogMenu(const QPoint& globalPos);
  QMenu* logMenu() const { return m_pLogMenu; }

  TabulistEngine& engine() { return *m_engine; }
  CLogEdit* logEdit() const { return m_LogEdit; }
  tabulist::CDialogWaveForm* waveForm() const { return m_pWaveForm; }
  QTableView* list() const { return m_pList; }
  CPageTableModel* tableModel() const { return m_pModel; }
  QTabBar* tab() const { return m_pTab; }

  // TabulistListener (called on any thread).
  void messageBox(const QString& text) override;
  void log(const QString& text) override;
  void analysisBusy(bool busy, const IndexTotals& totals) override;
  void indexCleared() override;
  void pageLoaded(const SegmentPage& page) override;

 private:
  void BuildForm();
  void StartIndexing();
  void OnEnterPointsPerPage();
  // Shows `page`; `movable` (the same page) may be moved from instead of copied.
  void ShowPage(const SegmentPage& page, SegmentPage* movable);
  void SetColumns(const QStringList& columns);
  void SetAnalysisBusy(bool busy, const IndexTotals& totals);
  void SetNavigationEnabled(bool enabled);
  void onUiThread(std::function<void()> f);
  // Shows the boxes asked for one after another, each once the one before is closed.
  void ShowPendingBoxes();

  QString m_strFilePath;
  bool m_bBusy = false;
  QStringList m_pendingBoxes;  // asked for, not yet shown (UI thread)
  bool m_bShowingBox = false;
  SegmentPage m_page;  // the page shown; assigned in place so its buffers are reused

  CLogEdit* m_LogEdit = nullptr;
  tabulist::CDialogWaveForm* m_pWaveForm = nullptr;
  QTabBar* m_pTab = nullptr;
  QTableView* m_pList = nullptr;
  CPageTableModel* m_pModel = nullptr;
  QFrame* m_pWaveFrame = nullptr;
  QLineEdit* m_pPathEdit = nullptr;
  QLineEdit* m_pPointsEdit = nullptr;
  QPushButton* m_pLoad = nullptr;
  QMenu* m_pLogMenu = nullptr;

  // Last member: destroyed first, so its indexing thread ends while everything it reports to exists.
  std::unique_ptr<TabulistEngine> m_engine;
};
