#pragma once
// List header painted with a vertical gradient, its own titles and a per-column alignment.

#include "widgets/Colors.h"

#include <QHeaderView>
#include <QStringList>

class CHeaderCtrlCl : public QHeaderView {
 public:
  explicit CHeaderCtrlCl(QWidget* parent = nullptr);

  QStringList m_HChar;       // column titles
  QString m_Format;          // per column: '0' left, '1' centre, '2' right (other: centre)
  int m_R = 171, m_G = 199, m_B = 235;  // colour of the top pixel row
  int m_Gradient = 8;        // subtracted per pixel row from red, green and blue, never below 0
  float m_Height = 1.0f;     // header height = the platform's height times this
  int m_fontHeight = 15;
  int m_fontWith = 0;
  COLORREF m_color = RGB(0, 0, 0);  // title colour

  // The colour of pixel row y (0 = top) of the gradient.
  QColor GradientRow(int y) const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

 private:
  void FillGradient(QPainter* painter, const QRect& rect) const;
};

// The font "宋体" of a height and width in pixels (0 width = the face's own proportion).
QFont SongTiFont(int nHeight, int nWidth);
