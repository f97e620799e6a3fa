#include "pages/base/CWaveWnd.h"

#include "platform/DialogBuilder.h"

#include <QPainter>
#include <qdrawutil.h>
#include <QPolygon>

#include <algorithm>

CWaveWnd::CWaveWnd(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Client area = the rectangle less the static and client edges (1 + 2 pixels a side).
  setContentsMargins(kEdge, kEdge, kEdge, kEdge);
}

bool CWaveWnd::Create(unsigned, const QRect& rect, QWidget* parent, int nID) {
  if (parent) setParent(parent);
  setGeometry(rect);
  kiv::setControlId(this, nID);
  show();
  return true;
}

void CWaveWnd::appendPoint(int w, int h) {
  const int y = int(h - double(m_wValue) * h / 65535.0);
  // The list holds kMaxPoints points, so wider windows trace over their first kMaxPoints - 1 pixels.
  const int limit = std::min(w, kMaxPoints - 1);
  if (m_nPoints <= limit) {
    m_Points[m_nPoints] = QPoint(m_nPoints, y);
    ++m_nPoints;
  } else {
    for (int i = 0; i < limit; ++i) m_Points[i] = QPoint(i, m_Points[i + 1].y());
    m_Points[limit] = QPoint(limit, y);
  }
}

void CWaveWnd::PushValue(uint16_t value) {
  m_wValue = value;
  if (m_bActive) appendPoint(contentsRect().width(), contentsRect().height() - 1);
  update();
}

void CWaveWnd::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The sunken edges: a one-pixel static edge round a two-pixel client edge.
  qDrawShadePanel(&p, rect(), palette(), true, 1);
  qDrawWinPanel(&p, rect().adjusted(1, 1, -1, -1), palette(), true);
  const QRect client = contentsRect();
  p.translate(client.topLeft());
  p.setClipRect(0, 0, client.width(), client.height());
  const int w = client.width();
  const int h = client.height() - 1;
  p.fillRect(0, 0, client.width(), client.height(), Qt::black);

  // Dotted grid: 1-pixel dashes every 5 pixels.
  p.setPen(QColor(200, 200, 200));
  for (int y : {h / 2, h / 4, 3 * h / 4})
    for (int x = 0; x < w; x += 5) p.drawPoint(x, y);
  for (int x : {w / 2, w / 4, 3 * w / 4})
    for (int y = 0; y < h; y += 5) p.drawPoint(x, y);

  // Scale on the left edge.
  p.setPen(QColor(255, 0, 0));
  p.drawLine(1, 1, 1, h);
  for (int y : {1, h - 1, h / 2}) p.drawLine(1, y, 10, y);
  for (int y : {h / 4, 3 * h / 4}) p.drawLine(1, y, 7, y);
  const int step = h / 19;
  for (int start : {1, h / 4, h / 2, 3 * h / 4})
    for (int k = 0; k < 5; ++k) p.drawLine(1, start + k * step, 5, start + k * step);

  if (m_bActive) {
    if (!m_bPushMode) appendPoint(w, h);
    p.setPen(QColor(255, 255, 0));
    p.drawPolyline(m_Points, m_nPoints);
  }
}
