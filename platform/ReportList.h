#pragma once
// A report-style list: columns with headings, rows of texts, one data value per row, optional
// check boxes in the first column, per-cell text and background colours, a fixed row height.
// The rows live in a plain vector behind a table model, so 100,000 rows stay fast.
#include "platform/WinTypes.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <QTableView>

#include <memory>
#include <vector>

namespace kiv {

constexpr COLORREF CLR_DEFAULT = 0xFF000000;

enum class ColumnAlign { Left, Right, Center };

class ReportListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  using QAbstractTableModel::QAbstractTableModel;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

 private:
  friend class ReportList;
  struct CellColor {
    COLORREF text = CLR_DEFAULT;
    COLORREF back = CLR_DEFAULT;
  };
  struct Row {
    std::vector<QString> texts;
    intptr_t data = 0;
    bool checked = false;
    std::unique_ptr<std::vector<CellColor>> colors;  // only rows that have any
  };
  struct Column {
    QString heading;
    ColumnAlign align = ColumnAlign::Left;
    bool editable = false;
  };

  std::vector<Row> m_rows;
  std::vector<Column> m_columns;
  bool m_checkBoxes = false;
  class ReportList* m_list = nullptr;
};

class ReportList : public QTableView {
  Q_OBJECT
 public:
  explicit ReportList(QWidget* parent = nullptr);

  // Columns. width < 0 keeps the default width.
  int insertColumn(int col, const QString& heading, int width = -1, ColumnAlign align = ColumnAlign::Left);
  int columnCount() const;
  void setColumnEditable(int col, bool editable);

  // Rows. insertItem puts a row before `row` (row >= count appends) with its first text; returns its index.
  int insertItem(int row, const QString& text);
  int appendRow(const QStringList& texts, intptr_t data = 0);
  bool deleteItem(int row);
  void deleteAllItems();
  int itemCount() const;

  bool setItemText(int row, int col, const QString& text);
  QString itemText(int row, int col) const;
  bool setItemData(int row, intptr_t data);
  intptr_t itemData(int row) const;

  void setCheckBoxes(bool on);
  bool setCheck(int row, bool checked);
  bool check(int row) const;

  // CLR_DEFAULT restores the list's own colour.
  bool setCellColors(int row, int col, COLORREF text, COLORREF back = CLR_DEFAULT);
  COLORREF cellTextColor(int row, int col) const;
  COLORREF cellBackColor(int row, int col) const;

  void setRowHeight(int px);
  int rowHeightPx() const;
  void setGridLines(bool on) { setShowGrid(on); }

  void ensureVisible(int row);
  int selectedRow() const;  // -1 when none
  void setSelectedRow(int row);

  // Several changes at once repaint once.
  void beginUpdate() { setUpdatesEnabled(false); }
  void endUpdate() { setUpdatesEnabled(true); }

  ReportListModel* reportModel() const { return m_model; }

 signals:
  void checkToggled(int row, bool checked);     // by the user
  void itemEdited(int row, int col, const QString& text);  // in-place edit by the user
  void rowDoubleClicked(int row);

 private:
  friend class ReportListModel;
  bool validRow(int row) const { return row >= 0 && row < itemCount(); }
  ReportListModel* m_model;
};

}  // namespace kiv
