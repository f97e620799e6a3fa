/*
 * Keeps the harmonic results as numbered rows with alternating backgrounds. m_nRowCounter is the
 * next row's number, its insert position and the source of its colour, so adding, trimming and
 * clearing must keep it equal to the count of rows.
 */
#include "pages/family_bases/CHarmonicListView.h"

#include <QHeaderView>

namespace {
constexpr COLORREF kEvenBack = RGB(176, 224, 230);
constexpr COLORREF kOddBack = RGB(192, 192, 192);
}  // namespace

CHarmonicListView::CHarmonicListView(QWidget* parent) : kiv::ReportList(parent) {
  setStyleSheet(QStringLiteral(
      "QTableView::item:selected { background: rgb(49,106,197); color: white; }"));
}

void CHarmonicListView::SetupColumns() {
  // Existing columns mean the setup has run; a repeated call adds none.
  if (columnCount() > 0) return;
  insertColumn(0, QStringLiteral("序号"), 100);
  insertColumn(1, QStringLiteral("显示名称"), 500);
  insertColumn(2, QStringLiteral("数据"), 270);
  setGridLines(true);
}

// The value is in hundredths of a percent: 1234 is shown as 12.34%.
int CHarmonicListView::AppendValue(const QString& strText, const uint16_t* pValue) {
  // At a count of 9999 the oldest 5000 rows go and 4999 stay; the counter falls with each
  // deletion, so the next insert still lands at the end.
  if (m_nRowCounter > kTrimAbove) {
    beginUpdate();
    for (int i = 0; i < kTrimCount && itemCount() > 0; ++i) {
      deleteItem(0);
      --m_nRowCounter;
    }
    endUpdate();
  }
  const int row = insertItem(m_nRowCounter, QString::number(m_nRowCounter));
  setItemText(row, 1, strText);
  // A failed read is marked, never shown as an older value.
  setItemText(row, 2, pValue ? QString::asprintf("%.2f", double(*pValue) / 100.0) + QLatin1Char('%')
                             : QStringLiteral("读取失败"));
  const COLORREF back = m_nRowCounter % 2 == 0 ? kEvenBack : kOddBack;
  for (int col = 0; col < 3; ++col) setCellColors(row, col, pValue ? kiv::CLR_DEFAULT : RGB(192, 0, 0), back);
  ++m_nRowCounter;
  return row;
}

void CHarmonicListView::ClearRows() {
  deleteAllItems();
  // Without this reset the next row would be inserted beyond the end of the emptied list.
  m_nRowCounter = 0;
}

QStringList CHarmonicListView::ExportLines() const {
  QStringList lines;
  for (int row = 0; row < itemCount(); ++row) {
    QString line;
    for (int col = 0; col < 3; ++col) line += itemText(row, col) + QLatin1Char(',');
    lines << line;
  }
  return lines;
}
