#pragma once
// Operation log: the lower-left pane. One row per operation, stamped with the local time, with a
// failure image on rows that report a failure. AddOperationLog may be called from any thread.
#include "app/ListRows.h"
#include "core/OperationLog.h"
#include "platform/Messages.h"

#include <QIcon>
#include <QTableView>

class QMenu;
#include <atomic>
#include <mutex>
#include <vector>

class CRS485Doc;

// Carried by WM_ADD_LOG_ROW; allocated by the sender with new, freed by the list.
struct SLogRecord {
  int nComPort = 0;
  int nAddress = 0;
  QString strModuleType;
  QString strMessage;
  int nReserved = 0;
};

class CErrorListModel : public CListRowModel {
 public:
  using CListRowModel::CListRowModel;
  QIcon m_images[2];

 protected:
  QVariant decoration(const SListRow& row, int column, int role) const override;
};

class CErrorList : public CReportListView, public kiv::MessageTarget, public kiv::IOperationLog {
  Q_OBJECT
 public:

  explicit CErrorList(CRS485Doc* doc, QWidget* parent = nullptr);
  ~CErrorList() override;

  // Stores the view in the document and builds the image list.
  void OnInitialUpdate();
  // The four columns and their widths (set by the application's start-up).
  void InitColumns();

  // Adds one row (any thread). The row is stamped now and shown in call order; it is not scrolled
  // into view.
  void AddRow(const QString& moduleType, int address, const QString& message);
  // The pages' way in (any thread): a worker waits until the UI thread has added the row.
  void Add(const QString& model, int address, const QString& text) override;
  LRESULT onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) override;

  void OnClearList();
  void OnSaveList();
  // Writes every row to the file as CP936 text, tab after each field, CRLF after each row.
  bool SaveToFile(const QString& path);

  // Applies the rows queued by other threads (UI thread).
  void FlushPending();

  int RowCount() const { return m_nRows; }
  QString ItemText(int row, int column) const { return m_model.cellText(row, column); }
  bool IsFailureRow(int row) const { return m_model.row(row).tag == 1; }

  // Image rule: 1 when the message contains "失败" or is 60 characters or longer.
  static int ImageOf(const QString& message);
  static QString TimeText(const QDateTime& local);

  CErrorListModel m_model;
  int m_nRows = 0;

  // The right-button menu (commands 103, 104[, 105]); the caller owns it.
  QMenu* CreateContextMenu(QWidget* parent);

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void queueRow(SListRow&& row, bool ensureVisible);

  CRS485Doc* m_pDoc;
  std::mutex m_pendingLock;
  std::vector<SListRow> m_pending;
  std::atomic<bool> m_bFlushQueued{false};
};

// The one entry through which the program writes to the log; null doc or no log: dropped.
void AddOperationLog(CRS485Doc* doc, const QString& moduleType, int address, const QString& message);
