/*
 * Shows rows and columns kept in vectors as a table. ReportList is the caller's side: as a friend
 * it changes the model's vectors directly, bracketing each insertion, removal or reset with the
 * begin and end calls that keep the view's indexes right. ReportListModel answers the view's
 * questions from the same vectors and takes the user's edits and check clicks in setData, which
 * raises the list's signals. The list's own setters do not raise them, so a change made by the
 * program is not reported as the user's. A row may hold fewer texts or colours than there are
 * columns.
 */
#include "platform/ReportList.h"

#include <QColor>
#include <QHeaderView>

namespace kiv {
namespace {

QColor toColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

}  // namespace

int ReportListModel::rowCount(const QModelIndex& parent) const {
  // A valid parent is a cell, and cells of a flat table have no children.
  return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int ReportListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant ReportListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const Row& row = m_rows[index.row()];
  const int col = index.column();
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      // With one text and three columns, columns 1 and 2 read as empty.
      return col < static_cast<int>(row.texts.size()) ? row.texts[col] : QString();
    case Qt::CheckStateRole:
      if (m_checkBoxes && col == 0) return row.checked ? Qt::Checked : Qt::Unchecked;
      return {};
    case Qt::ForegroundRole:
    case Qt::BackgroundRole: {
      if (!row.colors || col >= static_cast<int>(row.colors->size())) return {};
      const CellColor& c = (*row.colors)[col];
      COLORREF v = role == Qt::ForegroundRole ? c.text : c.back;
      // CLR_DEFAULT has its top byte set, so it differs from black (0). The empty variant leaves
      // the colour to the view.
      return v == CLR_DEFAULT ? QVariant() : QVariant(toColor(v));
    }
    case Qt::TextAlignmentRole:
      switch (m_columns[col].align) {
        case ColumnAlign::Right: return int(Qt::AlignRight | Qt::AlignVCenter);
        case ColumnAlign::Center: return int(Qt::AlignCenter);
        default: return int(Qt::AlignLeft | Qt::AlignVCenter);
      }
    default:
      return {};
  }
}

QVariant ReportListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= static_cast<int>(m_columns.size())) return {};
  if (role == Qt::DisplayRole) return m_columns[section].heading;
  if (role == Qt::TextAlignmentRole) return int(Qt::AlignLeft | Qt::AlignVCenter);
  return {};
}

Qt::ItemFlags ReportListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (m_checkBoxes && index.column() == 0) f |= Qt::ItemIsUserCheckable;
  if (m_columns[index.column()].editable) f |= Qt::ItemIsEditable;
  return f;
}

// Reached when the user toggles a box or finishes an edit. The new value is stored before any
// signal goes out, so handlers already read it through the list.
bool ReportListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid()) return false;
  Row& row = m_rows[index.row()];
  if (role == Qt::CheckStateRole && m_checkBoxes && index.column() == 0) {
    const bool checked = value.toInt() == Qt::Checked;
    row.checked = checked;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    // Nothing uses the row reference after the signals, so a handler that inserts or deletes rows
    // does not leave this method with a stale one.
    if (m_list) emit m_list->checkToggled(index.row(), checked);
    return true;
  }
  if (role == Qt::EditRole && m_columns[index.column()].editable) {
    // Grows a short row just far enough: editing column 2 of a row with one text makes it three,
    // the middle one empty.
    if (row.texts.size() <= static_cast<size_t>(index.column())) row.texts.resize(index.column() + 1);
    row.texts[index.column()] = value.toString();
    emit dataChanged(index, index, {Qt::DisplayRole});
    if (m_list) emit m_list->itemEdited(index.row(), index.column(), value.toString());
    return true;
  }
  return false;
}

ReportList::ReportList(QWidget* parent) : QTableView(parent), m_model(new ReportListModel(this)) {
  // Set before the model is attached; without it setData stores changes but has no list to signal
  // through.
  m_model->m_list = this;
  setModel(m_model);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
  setShowGrid(false);
  setWordWrap(false);
  setCornerButtonEnabled(false);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  verticalHeader()->hide();
  // Fixed row heights keep the view's cost independent of the number of rows.
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // The vertical header is hidden but still decides the row height: a font 16 pixels high gives
  // rows of 20.
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setStretchLastSection(false);
  connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) { emit rowDoubleClicked(i.row()); });
}

// Returns the position really used: with 3 columns, a col of 10 becomes 3 and a negative one 0.
int ReportList::insertColumn(int col, const QString& heading, int width, ColumnAlign align) {
  auto& cols = m_model->m_columns;
  col = std::clamp(col, 0, static_cast<int>(cols.size()));
  m_model->beginInsertColumns(QModelIndex(), col, col);
  cols.insert(cols.begin() + col, ReportListModel::Column{heading, align, false});
  for (auto& row : m_model->m_rows) {
    // Cells from col onwards move right with their columns: inserting at 1 turns {a, b} into {a,
    // empty, b}. A row that ends before col needs no change, and its colours are shifted by the
    // same rule.
    if (static_cast<int>(row.texts.size()) > col) row.texts.insert(row.texts.begin() + col, QString());
    if (row.colors && static_cast<int>(row.colors->size()) > col) row.colors->insert(row.colors->begin() + col, {});
  }
  m_model->endInsertColumns();
  // The header knows the new column only after endInsertColumns, so the width has to wait until
  // here.
  if (width >= 0) setColumnWidth(col, width);
  return col;
}

int ReportList::columnCount() const { return static_cast<int>(m_model->m_columns.size()); }

void ReportList::setColumnEditable(int col, bool editable) {
  // No signal is sent: flags and setData read the setting afresh each time they are called.
  if (col >= 0 && col < columnCount()) m_model->m_columns[col].editable = editable;
}

// Rows from the insertion point on move down by one, so row numbers a caller has kept go stale,
// while each row's data value moves with it.
int ReportList::insertItem(int row, const QString& text) {
  auto& rows = m_model->m_rows;
  row = std::clamp(row, 0, static_cast<int>(rows.size()));
  m_model->beginInsertRows(QModelIndex(), row, row);
  ReportListModel::Row r;
  r.texts.push_back(text);
  rows.insert(rows.begin() + row, std::move(r));
  m_model->endInsertRows();
  return row;
}

int ReportList::appendRow(const QStringList& texts, intptr_t data) {
  auto& rows = m_model->m_rows;
  const int row = static_cast<int>(rows.size());
  m_model->beginInsertRows(QModelIndex(), row, row);
  ReportListModel::Row r;
  // Texts beyond the last column are kept but not shown.
  r.texts.assign(texts.begin(), texts.end());
  r.data = data;
  rows.push_back(std::move(r));
  m_model->endInsertRows();
  return row;
}

bool ReportList::deleteItem(int row) {
  if (!validRow(row)) return false;
  m_model->beginRemoveRows(QModelIndex(), row, row);
  m_model->m_rows.erase(m_model->m_rows.begin() + row);
  m_model->endRemoveRows();
  return true;
}

void ReportList::deleteAllItems() {
  // A reset makes the view drop its selection and its indexes; the columns stay.
  m_model->beginResetModel();
  m_model->m_rows.clear();
  m_model->endResetModel();
}

int ReportList::itemCount() const { return static_cast<int>(m_model->m_rows.size()); }

bool ReportList::setItemText(int row, int col, const QString& text) {
  // Writing needs an existing column, while itemText merely returns an empty text for one past the
  // end.
  if (!validRow(row) || col < 0 || col >= columnCount()) return false;
  auto& texts = m_model->m_rows[row].texts;
  if (static_cast<int>(texts.size()) <= col) texts.resize(col + 1);
  texts[col] = text;
  const QModelIndex i = m_model->index(row, col);
  emit m_model->dataChanged(i, i, {Qt::DisplayRole});
  return true;
}

QString ReportList::itemText(int row, int col) const {
  if (!validRow(row) || col < 0) return QString();
  const auto& texts = m_model->m_rows[row].texts;
  return col < static_cast<int>(texts.size()) ? texts[col] : QString();
}

bool ReportList::setItemData(int row, intptr_t data) {
  if (!validRow(row)) return false;
  // The data value is never displayed, so the view is not told.
  m_model->m_rows[row].data = data;
  return true;
}

intptr_t ReportList::itemData(int row) const { return validRow(row) ? m_model->m_rows[row].data : 0; }

void ReportList::setCheckBoxes(bool on) {
  if (m_model->m_checkBoxes == on) return;
  // The rows keep their check states while the boxes are off, and these show again when they are
  // turned on. Only column 0 needs repainting.
  m_model->m_checkBoxes = on;
  if (itemCount() > 0) emit m_model->dataChanged(m_model->index(0, 0), m_model->index(itemCount() - 1, 0));
}

bool ReportList::setCheck(int row, bool checked) {
  if (!validRow(row)) return false;
  m_model->m_rows[row].checked = checked;
  const QModelIndex i = m_model->index(row, 0);
  // Tells the view alone; checkToggled stays reserved for setData, so a handler of it may call
  // setCheck without being called again.
  emit m_model->dataChanged(i, i, {Qt::CheckStateRole});
  return true;
}

bool ReportList::check(int row) const { return validRow(row) && m_model->m_rows[row].checked; }

bool ReportList::setCellColors(int row, int col, COLORREF text, COLORREF back) {
  if (!validRow(row) || col < 0 || col >= columnCount()) return false;
  auto& colors = m_model->m_rows[row].colors;
  // Colours are allocated on a row's first use, so uncoloured rows cost one null pointer. Cells
  // skipped by the resize start as CLR_DEFAULT.
  if (!colors) colors = std::make_unique<std::vector<ReportListModel::CellColor>>();
  if (static_cast<int>(colors->size()) <= col) colors->resize(col + 1);
  (*colors)[col] = {text, back};
  const QModelIndex i = m_model->index(row, col);
  emit m_model->dataChanged(i, i, {Qt::ForegroundRole, Qt::BackgroundRole});
  return true;
}

COLORREF ReportList::cellTextColor(int row, int col) const {
  if (!validRow(row) || col < 0) return CLR_DEFAULT;
  const auto& colors = m_model->m_rows[row].colors;
  return colors && col < static_cast<int>(colors->size()) ? (*colors)[col].text : CLR_DEFAULT;
}

COLORREF ReportList::cellBackColor(int row, int col) const {
  if (!validRow(row) || col < 0) return CLR_DEFAULT;
  const auto& colors = m_model->m_rows[row].colors;
  return colors && col < static_cast<int>(colors->size()) ? (*colors)[col].back : CLR_DEFAULT;
}

void ReportList::setRowHeight(int px) {
  // The minimum is only ever lowered, to make room for small rows: with a minimum of 20, a px of
  // 16 brings it to 16 and a px of 30 leaves it.
  verticalHeader()->setMinimumSectionSize(std::min(px, verticalHeader()->minimumSectionSize()));
  verticalHeader()->setDefaultSectionSize(px);
}

int ReportList::rowHeightPx() const { return verticalHeader()->defaultSectionSize(); }

void ReportList::ensureVisible(int row) {
  if (validRow(row)) scrollTo(m_model->index(row, 0), QAbstractItemView::EnsureVisible);
}

int ReportList::selectedRow() const {
  const QModelIndexList rows = selectionModel()->selectedRows();
  // Single selection of whole rows means there is at most one entry.
  return rows.isEmpty() ? -1 : rows.front().row();
}

void ReportList::setSelectedRow(int row) {
  // Any row out of range clears the selection, so the -1 from selectedRow can be passed back to
  // restore "none".
  if (!validRow(row)) {
    clearSelection();
    return;
  }
  selectRow(row);
}

}  // namespace kiv
