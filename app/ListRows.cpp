/*
 * Stores the rows of a report list, trims the oldest ones as new rows arrive, and sets up the view
 * and menu that go with it. The model announces each change to its views around the change itself,
 * and a derived model supplies the roles other than text through decoration. The view remembers
 * whether it stood at the end of the list, so that a resize can bring it back there.
 */
#include "app/ListRows.h"

#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>

#include <algorithm>

void CListRowModel::setHeaders(const QStringList& headers) {
  beginResetModel();
  m_headers = headers;
  endResetModel();
}

// Works in runs, so that a large batch costs few view updates and still trims at the same points
// as single rows would. With 9,990 rows held and 20 arriving, the first run takes 9 and makes
// 9,999; the trim leaves 4,999, and the second run adds the other 11, giving 5,010.
void CListRowModel::appendRows(std::vector<SListRow>&& rows) {
  size_t next = 0;
  while (next < rows.size()) {
    if (m_rows.size() > static_cast<size_t>(kTrimAbove)) {
      // The last row number is inclusive, hence the minus 1: rows 0 to 4999 go. The call must come
      // before the erase, while the views' row numbers still match the storage.
      beginRemoveRows({}, 0, kTrimCount - 1);
      m_rows.erase(m_rows.begin(), m_rows.begin() + kTrimCount);
      endRemoveRows();
    }
    // Rows that fit before the next trim.
    const size_t room = static_cast<size_t>(kTrimAbove) + 1 - m_rows.size();
    // Never 0: after the check above at most 9,998 rows are held, so room is at least 1 and the
    // loop moves on.
    const size_t run = std::min(room, rows.size() - next);
    const int first = static_cast<int>(m_rows.size());
    beginInsertRows({}, first, first + static_cast<int>(run) - 1);
    for (size_t i = 0; i < run; ++i) m_rows.push_back(std::move(rows[next + i]));
    endInsertRows();
    next += run;
  }
}

// The headers stay, so the columns remain while the list is empty.
void CListRowModel::clear() {
  beginResetModel();
  m_rows.clear();
  endResetModel();
}

int CListRowModel::rowCount(const QModelIndex& parent) const {
  // A valid parent is a cell, and cells of a table have no children.
  return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int CListRowModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_headers.size());
}

QString CListRowModel::cellText(int r, int column) const {
  if (r < 0 || r >= rowCount() || column < 0 || column >= 4) return {};
  return m_rows[static_cast<size_t>(r)].text[column];
}

QVariant CListRowModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const SListRow& r = m_rows[static_cast<size_t>(index.row())];
  // The tooltip has the whole text of a cell that its column cuts.
  if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return index.column() < 4 ? r.text[index.column()] : QString();
  // Roles other than text and tooltip are left to the derived model, which gets the whole row and
  // can go by its tag.
  return decoration(r, index.column(), role);
}

QVariant CListRowModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_headers.size())
    return m_headers[section];
  if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole)
    return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
  return {};
}

void SetUpListView(QTableView* view, QAbstractItemModel* model) {
  view->setModel(model);
  view->setShowGrid(true);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setSelectionMode(QAbstractItemView::ExtendedSelection);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setWordWrap(false);
  view->setFrameShape(QFrame::Box);
  view->verticalHeader()->hide();
  view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // The height is taken from the view's font at this moment; a font set later does not change it.
  view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 4);
  view->horizontalHeader()->setHighlightSections(false);
  view->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void CReportListView::scrollTo(const QModelIndex& index, ScrollHint hint) {
  // Rows just added are laid out first: the scroll range still ends at the rows before them.
  executeDelayedItemsLayout();
  QScrollBar* bar = horizontalScrollBar();
  // The base class may scroll both ways, so the sideways position is saved here and put back
  // afterwards.
  const int x = bar->value();
  QTableView::scrollTo(index, hint);
  bar->setValue(x);
}

CReportListView::CReportListView(QWidget* parent) : QTableView(parent) {
  // Only a move of the list decides: new rows and a new pane height widen the range and leave it.
  QScrollBar* bar = verticalScrollBar();
  connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) { m_bFollow = value >= bar->maximum(); });
}

void CReportListView::resizeEvent(QResizeEvent* event) {
  // Saved first, because the base class can change the scroll range and move the bar, which would
  // overwrite m_bFollow through the valueChanged handler.
  const bool follow = m_bFollow;
  QTableView::resizeEvent(event);
  if (follow) verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void CReportListView::ScrollToLineStart() { horizontalScrollBar()->setValue(horizontalScrollBar()->minimum()); }

// The rows are judged once, through hasRows, so the menu should be made each time it opens. Both
// callbacks are tied to context and are no longer called once it is destroyed.
QMenu* NewListMenu(QWidget* parent, bool hasRows, QObject* context, std::function<void()> onClear,
                   std::function<void()> onSave) {
  auto* menu = new QMenu(parent);
  QAction* clear = menu->addAction(QStringLiteral("清空列表"));
  QAction* save = menu->addAction(QStringLiteral("保存列表"));
  clear->setData(ID_CLEAR_LIST);
  save->setData(ID_SAVE_LIST);
  clear->setEnabled(hasRows);
  save->setEnabled(hasRows);
  QObject::connect(clear, &QAction::triggered, context, std::move(onClear));
  QObject::connect(save, &QAction::triggered, context, std::move(onSave));
  return menu;
}
