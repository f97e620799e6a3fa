#pragma once
// Row storage of the two bottom lists: rows are appended at the end, and once the list holds more
// than 9,998 rows the oldest 5,000 are dropped before the next row goes in.
#include <QAbstractTableModel>
#include <QStringList>
#include <QTableView>
#include <functional>

class QMenu;
#include <deque>
#include <vector>

struct SListRow {
  QString text[4];
  int tag = 0;  // log: image index (1 = failure); packets: direction (0 sent, 1 received)
};

class CListRowModel : public QAbstractTableModel {
 public:
  static constexpr int kTrimAbove = 9998;
  static constexpr int kTrimCount = 5000;

  explicit CListRowModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

  void setHeaders(const QStringList& headers);
  // Appends in order, trimming as the rows go in; the views get one insert per run of rows.
  void appendRows(std::vector<SListRow>&& rows);
  void clear();

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  const SListRow& row(int r) const { return m_rows[static_cast<size_t>(r)]; }
  // Text of a cell; columns past the last give an empty text.
  QString cellText(int r, int column) const;

 protected:
  virtual QVariant decoration(const SListRow& row, int column, int role) const = 0;

 private:
  QStringList m_headers;
  std::deque<SListRow> m_rows;
};

// The look both bottom lists share: whole-row selection, fixed row height, left-aligned header.
void SetUpListView(QTableView* view, QAbstractItemModel* model);

// The view both bottom lists are. Bringing a row into view (a click, a new row) moves the list up or
// down only: a cell of a column wider than the pane would otherwise scroll the rows sideways, so far
// that their first columns leave the pane.
class CReportListView : public QTableView {
 public:
  explicit CReportListView(QWidget* parent = nullptr);
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

 protected:
  // The list follows its newest rows: it showed the last row when the user last scrolled it (or all
  // rows fit). A pane made shorter or taller (the splitter above it) keeps this as it was.
  bool AtNewestRow() const { return m_bFollow; }
  void resizeEvent(QResizeEvent* event) override;
  // After a clear the next rows start at their first column.
  void ScrollToLineStart();

 private:
  bool m_bFollow = true;
};

// Item numbers of the bottom lists' menu.
enum { ID_CLEAR_LIST = 103, ID_SAVE_LIST = 104 };

// The "清空列表" / "保存列表" menu both bottom lists open with, enabled while
// the list has rows; the caller owns the menu and may add items of its own.
QMenu* NewListMenu(QWidget* parent, bool hasRows, QObject* context, std::function<void()> onClear,
                   std::function<void()> onSave);
