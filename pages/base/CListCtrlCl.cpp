/*
 * Keeps four lists of colour entries and paints each cell from them through an item delegate. A
 * setter changes or adds an entry and asks for a repaint; the delegate looks the colours up again
 * at each paint, so nothing is cached. Entries are keyed by row and column number and do not
 * follow an item that moves. The header setters write the header's public fields and then repaint
 * it or lay it out again.
 */
#include "pages/base/CListCtrlCl.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// Searches from the back, so of two entries for one place the one appended later is found. On a
// miss color stays untouched, which lets paint() layer the text colours over a default.
bool Find(const QList<stColor*>& list, int row, int col, bool byRow, COLORREF& color) {
  for (auto it = list.crbegin(); it != list.crend(); ++it) {
    if ((*it)->nCol == col && (!byRow || (*it)->nRow == row)) {
      color = (*it)->rgb;
      return true;
    }
  }
  return false;
}

// Keeps one entry per place: colouring column 2 twice changes its first entry's rgb instead of
// adding another. New entries are freed by the list's destructor.
void Set(QList<stColor*>& list, int row, int col, bool byRow, COLORREF color) {
  for (stColor* entry : list) {
    if (entry->nCol == col && (!byRow || entry->nRow == row)) {
      entry->rgb = color;
      return;
    }
  }
  list.append(new stColor{byRow ? row : 0, col, color});
}

// Paints one cell as the list's owner drawing does.
class CellPainter : public QStyledItemDelegate {
 public:
  explicit CellPainter(CListCtrlCl* list) : QStyledItemDelegate(list), m_pList(list) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const int row = index.row(), col = index.column();
    const QRect cell = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    painter->save();
    if (selected) {
      painter->fillRect(cell, option.palette.color(QPalette::Highlight));
    } else {
      painter->fillRect(cell, option.palette.color(QPalette::Base));
      COLORREF back;
      if (m_pList->FindColColor(col, back)) painter->fillRect(cell, ToQColor(back));
      // Painted after the column colour so that the cell's own colour covers it; a selected row
      // shows neither.
      if (m_pList->FindItemColor(col, row, back)) painter->fillRect(cell, ToQColor(back));
    }
    const QString& format = m_pList->m_Header.m_Format;
    const QChar code = col < format.size() ? format[col] : QChar('1');
    const Qt::Alignment align = code == '0' ? Qt::AlignLeft : code == '2' ? Qt::AlignRight : Qt::AlignHCenter;

    // The text colour: the list's, then the column's, then the cell's (also in a selected row).
    COLORREF text = m_pList->m_color;
    m_pList->FindColTextColor(col, text);
    m_pList->FindItemTextColor(col, row, text);
    const QFont font = SongTiFont(m_pList->m_fontHeight, m_pList->m_fontWith);
    painter->setFont(font);
    painter->setPen(ToQColor(text));
    QRect r = cell;
    // AlignTop plus this shift centres the line vertically: a 20 pixel cell with a 12 pixel font
    // moves down by 4.
    r.translate(0, (r.height() - QFontMetrics(font).height()) / 2);
    painter->drawText(r, int(align | Qt::AlignTop | Qt::TextSingleLine), index.data(Qt::DisplayRole).toString().left(512));
    painter->restore();
  }

 private:
  CListCtrlCl* m_pList;
};

}  // namespace

CListCtrlCl::CListCtrlCl(QWidget* parent) : kiv::ReportList(parent), m_Header(*new CHeaderCtrlCl(this)) {
  setHorizontalHeader(&m_Header);
  // A view does not own its delegate, so the list is also made its parent.
  setItemDelegate(new CellPainter(this));
  // Read before any change of height, as SetRowHeight(0) returns to this value.
  m_nPlatformRowHeight = rowHeightPx();
}

CListCtrlCl::~CListCtrlCl() {
  for (QList<stColor*>* list : {&m_ptrListCol, &m_ptrListItem, &m_colTextColor, &m_ItemTextColor}) {
    qDeleteAll(*list);
    list->clear();
  }
}

// Title and format go to the end of their lists, while the delegate reads the format by column
// index. They match when columns are added in order: the third call uses nCol 2 and fills
// format[2].
int CListCtrlCl::InsertColumn(int nCol, const QString& heading, int nWidth, int) {
  m_Header.m_HChar.append(heading);
  m_Header.m_Format.append(QChar('1'));
  return insertColumn(nCol, heading, nWidth, kiv::ColumnAlign::Center);
}

// m_nRowHeight keeps the value as given, so GetRowHeight() returns 0 after a reset although the
// rows have the platform's height.
void CListCtrlCl::SetRowHeight(int nHeight) {
  m_nRowHeight = nHeight;
  setRowHeight(nHeight > 0 ? nHeight : m_nPlatformRowHeight);
}

void CListCtrlCl::SetColColor(int nCol, COLORREF color) { Set(m_ptrListCol, 0, nCol, false, color), viewport()->update(); }
void CListCtrlCl::SetItemColor(int nCol, int nRow, COLORREF color) { Set(m_ptrListItem, nRow, nCol, true, color), viewport()->update(); }
void CListCtrlCl::SetColTextColor(int nCol, COLORREF color) { Set(m_colTextColor, 0, nCol, false, color), viewport()->update(); }
void CListCtrlCl::SetItemTextColor(int nCol, int nRow, COLORREF color) { Set(m_ItemTextColor, nRow, nCol, true, color), viewport()->update(); }

bool CListCtrlCl::FindColColor(int nCol, COLORREF& color) const { return Find(m_ptrListCol, 0, nCol, false, color); }
bool CListCtrlCl::FindItemColor(int nCol, int nRow, COLORREF& color) const { return Find(m_ptrListItem, nRow, nCol, true, color); }
bool CListCtrlCl::FindColTextColor(int nCol, COLORREF& color) const { return Find(m_colTextColor, 0, nCol, false, color); }
bool CListCtrlCl::FindItemTextColor(int nCol, int nRow, COLORREF& color) const { return Find(m_ItemTextColor, nRow, nCol, true, color); }

// The factor is set first because updateGeometries() lays the header out anew from its size hint.
void CListCtrlCl::SetHeaderHeight(float fHeight) {
  m_Header.m_Height = fHeight;
  m_Header.updateGeometry();
  updateGeometries();
}

void CListCtrlCl::SetHeaderFontHW(int nHeight, int nWidth) {
  m_Header.m_fontHeight = nHeight;
  m_Header.m_fontWith = nWidth;
  m_Header.viewport()->update();
}

void CListCtrlCl::SetHeaderTextColor(COLORREF color) {
  m_Header.m_color = color;
  m_Header.viewport()->update();
}

void CListCtrlCl::SetHeaderBKColor(int r, int g, int b, int nGradient) {
  m_Header.m_R = r;
  m_Header.m_G = g;
  m_Header.m_B = b;
  m_Header.m_Gradient = nGradient;
  m_Header.viewport()->update();
}

void CListCtrlCl::SetFontHW(int nHeight, int nWidth) {
  m_fontHeight = nHeight;
  m_fontWith = nWidth;
  viewport()->update();
}
