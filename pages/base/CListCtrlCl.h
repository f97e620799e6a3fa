#pragma once
// Report list that paints every cell itself: per-column and per-cell background and text
// colours, a settable row height, and the gradient header CHeaderCtrlCl.

#include "pages/base/CHeaderCtrlCl.h"
#include "widgets/Colors.h"
#include "platform/ReportList.h"

#include <QList>

// One colour entry: the row is unused by the column lists.
struct stColor {
  int nRow;
  int nCol;
  COLORREF rgb;
};

class CListCtrlCl : public kiv::ReportList {
  Q_OBJECT

 public:
  explicit CListCtrlCl(QWidget* parent = nullptr);
  ~CListCtrlCl() override;

  CHeaderCtrlCl& m_Header;  // owned by the view as its horizontal header
  // Colour lists, owned. Owners may append to them directly; the last entry that matches wins.
  QList<stColor*> m_ptrListCol;      // column backgrounds
  QList<stColor*> m_ptrListItem;     // cell backgrounds
  QList<stColor*> m_colTextColor;    // column texts
  QList<stColor*> m_ItemTextColor;   // cell texts
  COLORREF m_color = RGB(0, 0, 0);   // the list's text colour
  int m_fontHeight = 12;
  int m_fontWith = 0;

  // Appends the heading to the header's titles with centred alignment, then the column.
  int InsertColumn(int nCol, const QString& heading, int nWidth = -1, int nSubItem = -1);
  // 0: the platform's row height again.
  void SetRowHeight(int nHeight);
  int GetRowHeight() const { return m_nRowHeight; }

  // Setters replace an entry for the same place.
  void SetColColor(int nCol, COLORREF color);
  void SetItemColor(int nCol, int nRow, COLORREF color);
  void SetColTextColor(int nCol, COLORREF color);
  void SetItemTextColor(int nCol, int nRow, COLORREF color);
  void SetHeaderHeight(float fHeight);
  void SetHeaderFontHW(int nHeight, int nWidth);
  void SetHeaderTextColor(COLORREF color);
  void SetHeaderBKColor(int r, int g, int b, int nGradient);
  void SetFontHW(int nHeight, int nWidth);
  void SetTextColor(COLORREF color) { m_color = color; viewport()->update(); }

  // What a cell is painted with (kNoColor where nothing applies).
  bool FindColColor(int nCol, COLORREF& color) const;
  bool FindItemColor(int nCol, int nRow, COLORREF& color) const;
  bool FindColTextColor(int nCol, COLORREF& color) const;
  bool FindItemTextColor(int nCol, int nRow, COLORREF& color) const;

 private:
  int m_nRowHeight = 0;
  int m_nPlatformRowHeight = 0;
};
