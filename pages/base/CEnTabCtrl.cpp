/*
 * Paints tabs whose colours all derive from one shading base, adjusted by g_TabLookFlags. DrawItem
 * fills the face, then places the image and the fitted label on it; the two frame methods take
 * their light and dark edges from the same face colour, so borders follow the shading. The flags
 * are read again at every paint, but owner drawing is switched on only in PreSubclassWindow, so
 * they must be nonzero before that runs.
 */
#include "pages/base/CEnTabCtrl.h"

#include <QPainter>

#include <algorithm>

uint32_t g_TabLookFlags = 0;

QSize FitTextToWidth(QString& strText, const QFontMetrics& metrics, int nWidth) {
  // A negative width, possible on very narrow tabs, counts as zero.
  strText = metrics.elidedText(strText, Qt::ElideRight, std::max(0, nWidth));
  return metrics.size(Qt::TextSingleLine, strText);
}

CEnTabCtrl::CEnTabCtrl(QWidget* parent) : CBaseTabCtrl(parent) {}

void CEnTabCtrl::PreSubclassWindow() {
  CBaseTabCtrl::PreSubclassWindow();
  if (g_TabLookFlags != 0) SetOwnerDraw(true);
}

COLORREF CEnTabCtrl::ShadingBase() const {
  const COLORREF back = GetBkgndColor();
  if ((g_TabLookFlags & ETC_COLOR) && back != kNoColor) return back;
  return FromQColor(SysColor3DFace());
}

COLORREF CEnTabCtrl::GetTabFaceColor(bool bSelected) const {
  const COLORREF face3d = FromQColor(SysColor3DFace());
  if (bSelected) return (g_TabLookFlags & ETC_SELECTION) ? LightenColor(ShadingBase(), 1.4f) : face3d;
  // Only ETC_FLAT without ETC_BACKTABS escapes the darkening; with no flags at all an unselected
  // face is still darkened.
  if ((g_TabLookFlags & ETC_BACKTABS) || !(g_TabLookFlags & ETC_FLAT)) return DarkenColor(ShadingBase(), 0.9f);
  return GetBkgndColor() == kNoColor ? face3d : GetBkgndColor();
}

COLORREF CEnTabCtrl::GetTabLabelColor(bool bSelected) const {
  if (bSelected) return FromQColor(SysColorWindowText());
  const COLORREF back = GetBkgndColor();
  // ETC_FLAT alone is enough here, unlike in ShadingBase, because flat faces are filled with the
  // background colour itself and the label must contrast with that.
  const bool useBack = (g_TabLookFlags & (ETC_FLAT | ETC_COLOR)) && back != kNoColor;
  return DarkenColor(useBack ? back : FromQColor(SysColor3DFace()), 0.5f);
}

void CEnTabCtrl::DrawItem(const TabDrawItem& item) {
  QPainter* dc = item.pDC;
  const bool selected = item.nItemID == GetCurSel();
  QRect face = item.rcItem;
  face.setBottom(face.bottom() + (selected ? -1 : 2));

  const COLORREF crFace = GetTabFaceColor(selected);
  if ((g_TabLookFlags & ETC_GRADIENT) && GetColorDepth() >= 16) {
    const COLORREF crEnd = selected ? FromQColor(SysColor3DFace()) : DarkenColor(ShadingBase(), 0.7f);
    const int height = face.height();
    const int r = int(GetRValue(crFace)), g = int(GetGValue(crFace)), b = int(GetBValue(crFace));
    // The differences are signed, since the end colour may be darker than the start. With red
    // going from 200 to 100 over 20 rows, the band at y = 10 gets 200 - 100 * 10 / 20 = 150.
    const int dr = int(GetRValue(crEnd)) - r, dg = int(GetGValue(crEnd)) - g, db = int(GetBValue(crEnd)) - b;
    for (int y = 0; y < height; y += 2) {
      const QColor band(r + dr * y / height, g + dg * y / height, b + db * y / height);
      // Bands are two rows high; an odd height leaves one row for the last band, so it does not
      // spill below the face.
      dc->fillRect(QRect(face.left(), face.top() + y, face.width(), std::min(2, height - y)), band);
    }
  } else {
    dc->fillRect(face, ToQColor(crFace));
  }

  QRect label = face;
  label.setLeft(label.left() + 3);
  label.setTop(label.top() + 3 + (selected ? 1 : 0));
  if (HasImageList()) {
    const QIcon image = GetImage(GetItemImage(item.nItemID));
    if (!image.isNull()) dc->drawPixmap(label.topLeft(), image.pixmap(16, 16));
    // 16 pixels of image plus a gap of 3. The space is taken even when this item has no image, so
    // labels line up across the tabs.
    label.setLeft(label.left() + 19);
  }
  label.setRight(label.right() - 3);
  QString text = GetItemText(item.nItemID).left(99);
  FitTextToWidth(text, QFontMetrics(dc->font()), label.width());
  dc->setPen(ToQColor(GetTabLabelColor(selected)));
  dc->setBackgroundMode(Qt::TransparentMode);
  dc->drawText(label, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, text);
}

void CEnTabCtrl::DrawTabFrame(const TabDrawItem& item) {
  QPainter* dc = item.pDC;
  const bool selected = item.bSelected;
  const COLORREF crFace = GetTabFaceColor(selected);
  const QColor light = ToQColor(LightenColor(crFace, 1.5f));
  const QColor dark = ToQColor(DarkenColor(crFace, 0.75f));
  QRect r = item.rcItem;
  dc->save();
  dc->setRenderHint(QPainter::Antialiasing, false);
  if (selected || (g_TabLookFlags & ETC_BACKTABS)) {
    // With an item bottom of 20 the selected frame ends at 19 and an unselected one at 21.
    r.setBottom(item.rcItem.bottom() - 2 * int(selected) + 1);
    dc->setPen(light);
    dc->drawLine(r.left(), r.bottom(), r.left(), r.top());
    dc->drawLine(r.left(), r.top(), r.right(), r.top());
    dc->setPen(dark);
    dc->drawLine(r.right(), r.top(), r.right(), r.bottom());
  } else {
    dc->setPen(dark);
    // The left line lies one pixel outside the item, unlike the right one.
    dc->drawLine(r.left() - 1, r.top(), r.left() - 1, r.bottom());
    dc->drawLine(r.right(), r.top(), r.right(), r.bottom());
  }
  dc->restore();
}

void CEnTabCtrl::DrawPaneFrame(const TabDrawItem& item) {
  QPainter* dc = item.pDC;
  const COLORREF crFace = GetTabFaceColor(false);
  const QRect r = item.rcItem;
  dc->save();
  dc->setPen(ToQColor(LightenColor(crFace, 1.5f)));
  dc->drawLine(r.topLeft(), r.topRight());
  dc->drawLine(r.topLeft(), r.bottomLeft());
  dc->setPen(ToQColor(DarkenColor(crFace, 0.75f)));
  dc->drawLine(r.bottomLeft(), r.bottomRight());
  dc->drawLine(r.topRight(), r.bottomRight());
  dc->restore();
}
