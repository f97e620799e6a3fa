#pragma once
// Tiny oscilloscope trace of one 16-bit value: every paint appends the current value as a point
// and draws the trace, scrolling once the client area's width is filled. In push mode a point is
// added only by PushValue, so a repaint (uncovering, resizing) draws the same trace again.
#include <QPoint>
#include <QWidget>

#include <cstdint>

class CWaveWnd : public QWidget {
 public:
  static constexpr int kMaxPoints = 1024;
  static constexpr int kEdge = 3;  // the sunken edges round the client area, pixels a side

  explicit CWaveWnd(QWidget* parent = nullptr);
  // Places the window (child of parent) with its sunken frame; the style is the page's visible child.
  bool Create(unsigned dwStyle, const QRect& rect, QWidget* parent, int nID);

  // The page sets the value, then asks for a repaint.
  void SetValue(uint16_t value) { m_wValue = value; }
  void SetPushMode(bool on) { m_bPushMode = on; }
  // Push mode: the value becomes a point (while the trace is on) and the window repaints.
  void PushValue(uint16_t value);

  float m_fReserved1 = 0;
  float m_fReserved2 = 0;
  uint16_t m_wValue = 0;
  int m_nPoints = 0;
  QPoint m_Points[kMaxPoints];
  int m_bActive = 0;
  int m_nPageWord1 = 1;
  int m_nPageWord2 = 0;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void appendPoint(int w, int h);

  bool m_bPushMode = false;
};
