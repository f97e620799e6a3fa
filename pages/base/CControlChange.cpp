#include "pages/base/CControlChange.h"

#include "platform/DialogBuilder.h"

#include <algorithm>

CControlChange::CControlChange(QWidget* pOwner) : m_pOwner(pOwner) {}

CControlChange::~CControlChange() = default;

void CControlChange::SetReference() {
  // A child page has no frame, so its rectangle in its own coordinates starts at 0,0.
  m_nRefLeft = 0;
  m_nRefTop = 0;
  m_nRefRight = m_pOwner->width();
  m_nRefBottom = m_pOwner->height();
  m_bHaveReference = true;
}

void CControlChange::AddControl(int nId, int nHorizontal, int nVertical) {
  if (!m_bHaveReference) SetReference();
  QWidget* control = kiv::item(m_pOwner, nId);
  if (!control) return;
  // The control's rectangle in the owner's coordinates (right and bottom exclusive).
  const QRect r(control->mapTo(m_pOwner, QPoint(0, 0)), control->size());
  m_Controls.push_back({nId, r.left(), r.top(), r.left() + r.width(), r.top() + r.height(), 0, 1, nHorizontal, nVertical});
}

void CControlChange::Resize(int cx, int cy) {
  for (const _tagControlChange& c : m_Controls) {
    QWidget* control = kiv::item(m_pOwner, c.nId);
    if (!control) continue;
    int left = c.nLeft, top = c.nTop, right = c.nRight, bottom = c.nBottom;
    if (c.nHorizontal == 0 && c.nVertical == 0) {
      left = c.nLeft - m_nRefLeft;
      top = c.nTop - m_nRefTop;
      right = c.nRight + cx - m_nRefRight;
      bottom = c.nBottom - m_nRefTop;
    } else if ((c.nHorizontal == 0 || c.nHorizontal == 2) && c.nVertical == 3) {
      left = c.nLeft - m_nRefLeft;
      top = c.nTop - m_nRefTop;
      right = c.nRight + cx - m_nRefRight;
      bottom = c.nBottom + cy - m_nRefBottom;
    }
    // Positions are in the owner's coordinates; the control may sit inside a group box.
    QPoint topLeft(left, top);
    if (QWidget* parent = control->parentWidget(); parent && parent != m_pOwner)
      topLeft = parent->mapFrom(m_pOwner, topLeft);
    control->setGeometry(topLeft.x(), topLeft.y(), std::max(0, right - left), std::max(0, bottom - top));
    control->update();
  }
}
