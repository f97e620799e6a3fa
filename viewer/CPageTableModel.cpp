/*
 * Presents one borrowed page as a flat, read-only table with left-aligned cells. Column names and
 * page are set separately, each inside a model reset, so attached views drop their old indexes and
 * ask again. Without a page there are headers but no rows.
 */
#include "viewer/CPageTableModel.h"

CPageTableModel::CPageTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void CPageTableModel::setColumns(const QStringList& columns) {
  beginResetModel();
  m_columns = columns;
  // The old page belongs to the old columns, so setPage has to follow setColumns for rows to
  // appear.
  m_page = nullptr;
  endResetModel();
}

void CPageTableModel::setPage(const SegmentPage* page) {
  beginResetModel();
  m_page = page;
  endResetModel();
}

void CPageTableModel::clearRows() { setPage(nullptr); }

int CPageTableModel::rowCount(const QModelIndex& parent) const {
  // A valid parent is a cell, and cells have no children in a flat table.
  if (parent.isValid() || !m_page) return 0;
  return static_cast<int>(m_page->rowCount());
}

int CPageTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant CPageTableModel::data(const QModelIndex& index, int role) const {
  if (!m_page || !index.isValid()) return {};
  if (role == Qt::DisplayRole) return m_page->cell(static_cast<size_t>(index.row()), index.column());
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
  return {};
}

QVariant CPageTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size()) return {};
  if (role == Qt::DisplayRole) return m_columns[section];
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
  return {};
}
