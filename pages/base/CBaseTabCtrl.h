#pragma once
// Tab control base: background colour, draw mode, the strips around the tab row, and (in its own
// drawing modes) painting through virtual hooks.

#include "widgets/Colors.h"

#include <QIcon>
#include <QTabBar>
#include <QTabWidget>
#include <QVector>

class QPainter;
class CBaseTabCtrl;

// What a drawing hook gets: the device, the item's rectangle, its index and state.
struct TabDrawItem {
  QPainter* pDC = nullptr;
  QRect rcItem;   // tab (or pane) rectangle in the painted widget's coordinates
  int nItemID = -1;
  bool bSelected = false;
};

// The tab row; paints through its control's hooks when the control is owner-drawn.
class CBaseTabBar : public QTabBar {
 public:
  explicit CBaseTabBar(CBaseTabCtrl* owner);

 protected:
  void paintEvent(QPaintEvent* event) override;
  QSize tabSizeHint(int index) const override;

 private:
  CBaseTabCtrl* m_pOwner;
};

class CBaseTabCtrl : public QTabWidget {
 public:
  explicit CBaseTabCtrl(QWidget* parent = nullptr);

  // kNoColor: the system 3-D face colour.
  void SetBkgndColor(COLORREF color);
  COLORREF GetBkgndColor() const { return m_crBack; }
  // 0 ordinary, 1 owner-drawn tab faces, 2 everything painted here. Above 2: false, nothing changes.
  bool SetDrawMode(int nMode);
  int GetDrawMode() const { return m_nDrawMode; }
  bool IsOwnerDraw() const { return m_bOwnerDraw; }

  // Tabs as the page code uses them (a tab may carry a child widget, or none).
  int InsertItem(int nItem, const QString& text, int nImage = -1, QWidget* child = nullptr);
  int GetItemCount() const { return count(); }
  int GetCurSel() const { return currentIndex(); }
  int SetCurSel(int nItem);
  QString GetItemText(int nItem) const { return tabText(nItem); }
  void SetImageList(const QVector<QIcon>& images);
  bool HasImageList() const { return !m_ImageList.isEmpty(); }
  int GetItemImage(int nItem) const;
  QIcon GetImage(int nImage) const;
  // The display area below the tabs, in the control's coordinates (where sub-dialogs go).
  QRect GetDisplayRect() const;
  // Fixed tab size (0 = sized to the label).
  void SetItemSize(QSize size);
  QSize GetItemSize() const { return m_ItemSize; }

  // Colour depth of the display the faces are painted for (0 = the screen's).
  void SetColorDepth(int nBits) { m_nColorDepth = nBits; }
  int GetColorDepth() const;

  QColor SysColor3DFace() const;
  QColor SysColorWindowText() const;

  // Hooks (the base draws nothing; faces and labels in the system colours).
  virtual void DrawItem(const TabDrawItem& item);
  virtual void DrawPaneFrame(const TabDrawItem& item);
  virtual void DrawTabFrame(const TabDrawItem& item);
  virtual COLORREF GetTabFaceColor(bool bSelected) const;
  virtual COLORREF GetTabLabelColor(bool bSelected) const;

  CBaseTabBar* TabBar() const { return m_pBar; }

 protected:
  // Run once when the control is polished: mode 1 or 2 makes it owner-drawn.
  virtual void PreSubclassWindow();
  void SetOwnerDraw(bool on);

  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  friend class CBaseTabBar;
  void EraseStrips(QPainter& painter);

  CBaseTabBar* m_pBar;
  COLORREF m_crBack = kNoColor;
  int m_nDrawMode = 0;
  bool m_bOwnerDraw = false;
  bool m_bSubclassed = false;
  int m_nColorDepth = 0;
  QSize m_ItemSize;
  QVector<QIcon> m_ImageList;
};
