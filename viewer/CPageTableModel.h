#pragma once
// Table model of the viewer's list: the columns of the current segment and the rows of the current
// page. Cells stay in the page's file bytes and are decoded only when the view asks for them, so a
// page of 10,000 rows by 99 columns is shown at once.
#include "viewer/SegmentPage.h"

#include <QAbstractTableModel>
#include <QStringList>


class CPageTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit CPageTableModel(QObject* parent = nullptr);

  void setColumns(const QStringList& columns);  // also removes the rows
  // The page stays owned by the caller and must live until the next setPage.
  void setPage(const SegmentPage* page);
  void clearRows();
  const QStringList& columns() const { return m_columns; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  QStringList m_columns;
  const SegmentPage* m_page = nullptr;
};
