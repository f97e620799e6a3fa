/*
 * Tab control that can hand its painting to virtual hooks. The control holds the draw mode,
 * colours, item size and images, and its bar reads them back through the owner pointer whenever it
 * measures or paints a tab. In mode 1 the style draws each tab's shape and a hook fills it; in
 * mode 2 hooks paint tabs and pane entirely. The base hooks draw nothing, so a subclass has to
 * supply faces and labels in either mode.
 */
#include "pages/base/CBaseTabCtrl.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QStyleOptionTab>
#include <QStylePainter>

#include <algorithm>

CBaseTabBar::CBaseTabBar(CBaseTabCtrl* owner) : QTabBar(owner), m_pOwner(owner) {
  setDrawBase(false);
  setElideMode(Qt::ElideNone);  // labels are fitted by the owner's drawing
}

QSize CBaseTabBar::tabSizeHint(int index) const {
  if (m_pOwner->GetItemSize().isValid() && !m_pOwner->GetItemSize().isEmpty()) return m_pOwner->GetItemSize();
  QSize hint = QTabBar::tabSizeHint(index);
  if (m_pOwner->IsOwnerDraw()) {
    // Room for the label between the 3-pixel margins, and for the image.
    const int label = fontMetrics().horizontalAdvance(tabText(index));
    // With images, a 40-pixel label needs 40 + 12 + 19 = 71 pixels; a style hint of 60 is widened
    // to 71, a hint of 80 stays.
    hint.setWidth(std::max(hint.width(), label + 12 + (m_pOwner->HasImageList() ? 19 : 0)));
  }
  return hint;
}

void CBaseTabBar::paintEvent(QPaintEvent* event) {
  if (!m_pOwner->IsOwnerDraw()) {
    QTabBar::paintEvent(event);
    return;
  }
  const int selected = currentIndex();
  if (m_pOwner->GetDrawMode() == 2) {
    QPainter painter(this);
    painter.setFont(font());
    // Every tab but the selected one from the last to the first, then the selected one on top.
    for (int i = count() - 1; i >= 0; --i) {
      // Later painting covers earlier where tabs overlap: with four tabs and tab 1 selected, the
      // order is 3, 2, 0, 1.
      if (i == selected) continue;
      TabDrawItem item{&painter, tabRect(i).adjusted(0, 0, 0, -2), i, false};
      m_pOwner->DrawItem(item);
      m_pOwner->DrawTabFrame(item);
    }
    if (selected >= 0) {
      TabDrawItem item{&painter, tabRect(selected).adjusted(0, -2, 0, 2), selected, true};
      m_pOwner->DrawItem(item);
      m_pOwner->DrawTabFrame(item);
    }
    return;
  }
  // Owner-drawn faces: the platform draws each tab's shape, the owner its face and label.
  QStylePainter stylePainter(this);
  for (int i = 0; i < count(); ++i) {
    QStyleOptionTab option;
    initStyleOption(&option, i);
    option.text.clear();
    option.icon = QIcon();
    stylePainter.drawControl(QStyle::CE_TabBarTabShape, option);
    // The inset leaves the style's border visible; the selected face runs to the bottom edge,
    // without a gap above the pane.
    const QRect inner = tabRect(i).adjusted(2, 2, -2, i == selected ? 0 : -2);
    m_pOwner->DrawItem(TabDrawItem{&stylePainter, inner, i, i == selected});
  }
}

CBaseTabCtrl::CBaseTabCtrl(QWidget* parent) : QTabWidget(parent), m_pBar(new CBaseTabBar(this)) {
  setTabBar(m_pBar);
}

void CBaseTabCtrl::SetBkgndColor(COLORREF color) {
  m_crBack = color;
  update();
  m_pBar->update();
}

bool CBaseTabCtrl::SetDrawMode(int nMode) {
  if (nMode < 0 || nMode > 2) return false;
  m_nDrawMode = nMode;
  // The mode is stored first, since the repaint requested here reads it; mode 0 switches owner
  // drawing off again.
  SetOwnerDraw(nMode != 0);
  return true;
}

void CBaseTabCtrl::SetOwnerDraw(bool on) {
  m_bOwnerDraw = on;
  // Tab widths depend on the owner-draw flag, so the layout must be asked for new size hints, not
  // just a repaint.
  m_pBar->updateGeometry();
  m_pBar->update();
  update();
}

void CBaseTabCtrl::PreSubclassWindow() {
  if (m_nDrawMode != 0) SetOwnerDraw(true);
}

bool CBaseTabCtrl::event(QEvent* event) {
  if (event->type() == QEvent::Polish && !m_bSubclassed) {
    // The flag keeps a repeated polish event from running the hook again. By this time
    // construction is over, so a subclass's override is reached.
    m_bSubclassed = true;
    PreSubclassWindow();
  }
  return QTabWidget::event(event);
}

int CBaseTabCtrl::InsertItem(int nItem, const QString& text, int nImage, QWidget* child) {
  if (!child) child = new QWidget;
  const int index = insertTab(nItem, child, text);
  // The image number lives in the tab's data, so storing anything else there would break
  // GetItemImage. The index returned by insertTab is used because an out-of-range nItem appends: 9
  // with two tabs present gives 2.
  m_pBar->setTabData(index, nImage);
  return index;
}

int CBaseTabCtrl::SetCurSel(int nItem) {
  const int previous = currentIndex();
  // -1 means the index was refused and the selection kept; success returns the earlier selection,
  // so going from 0 to 2 returns 0.
  if (nItem < 0 || nItem >= count()) return -1;
  setCurrentIndex(nItem);
  return previous;
}

void CBaseTabCtrl::SetImageList(const QVector<QIcon>& images) {
  m_ImageList = images;
  m_pBar->updateGeometry();
  m_pBar->update();
}

int CBaseTabCtrl::GetItemImage(int nItem) const {
  const QVariant data = m_pBar->tabData(nItem);
  return data.isValid() ? data.toInt() : -1;
}

QIcon CBaseTabCtrl::GetImage(int nImage) const {
  return nImage >= 0 && nImage < m_ImageList.size() ? m_ImageList[nImage] : QIcon();
}

QRect CBaseTabCtrl::GetDisplayRect() const {
  QRect area = rect();
  // QRect's bottom is inclusive, hence the + 1: a 24-pixel bar at y 0 has bottom 23, the area
  // starts at 24, and the inset moves it to 26.
  area.setTop(m_pBar->geometry().bottom() + 1);
  return area.adjusted(2, 2, -2, -2);
}

void CBaseTabCtrl::SetItemSize(QSize size) {
  m_ItemSize = size;
  m_pBar->updateGeometry();
}

int CBaseTabCtrl::GetColorDepth() const {
  if (m_nColorDepth > 0) return m_nColorDepth;
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->depth() : 32;
}

QColor CBaseTabCtrl::SysColor3DFace() const { return palette().color(QPalette::Button); }
QColor CBaseTabCtrl::SysColorWindowText() const { return palette().color(QPalette::WindowText); }

void CBaseTabCtrl::DrawItem(const TabDrawItem&) {}
void CBaseTabCtrl::DrawPaneFrame(const TabDrawItem&) {}
void CBaseTabCtrl::DrawTabFrame(const TabDrawItem&) {}

COLORREF CBaseTabCtrl::GetTabFaceColor(bool) const { return FromQColor(SysColor3DFace()); }
COLORREF CBaseTabCtrl::GetTabLabelColor(bool) const { return FromQColor(SysColorWindowText()); }

void CBaseTabCtrl::EraseStrips(QPainter& painter) {
  if (count() == 0) return;
  QRect tabs;
  // Tab rectangles are in the bar's coordinates; adding the bar's position brings them into the
  // control's.
  for (int i = count() - 1; i >= 0; --i) tabs |= m_pBar->tabRect(i).translated(m_pBar->pos());
  tabs.adjust(-2, -3, 2, 3);
  const QColor back = m_crBack == kNoColor ? SysColor3DFace() : ToQColor(m_crBack);
  const QRect client = rect();
  const int rowHeight = tabs.height() + 2;
  painter.fillRect(QRect(client.left(), client.top(), client.width(), std::max(0, tabs.top() - client.top())), back);
  painter.fillRect(QRect(client.left(), client.top(), 2, rowHeight), back);
  // For tabs covering 80 pixels from the left edge, the widened width is 84 and the right strip
  // starts at 82.
  const int rightStart = client.left() + tabs.width() - 2;
  painter.fillRect(QRect(rightStart, client.top(), std::max(0, client.right() + 1 - rightStart), rowHeight), back);
}

// The inner block ends the painter before the base class paints, as a widget takes one active
// painter at a time. Mode 2 returns early, so the style's own pane is never drawn over the hook's.
void CBaseTabCtrl::paintEvent(QPaintEvent* event) {
  {
    QPainter painter(this);
    EraseStrips(painter);
    if (m_nDrawMode == 2) {
      QRect pane = rect();
      // The pane starts two rows inside the bar's area; index -1 tells the hook that no tab is
      // meant.
      pane.setTop(m_pBar->geometry().bottom() + 1 - 2);
      DrawPaneFrame(TabDrawItem{&painter, pane, -1, false});
      return;
    }
  }
  QTabWidget::paintEvent(event);
}
