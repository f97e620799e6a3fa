#pragma once
// Edit control with its own text and background colours, or a transparent background.

#include "widgets/Colors.h"

#include <QLineEdit>

class CEditTrans : public QLineEdit {
 public:
  explicit CEditTrans(QWidget* parent = nullptr);

  COLORREF m_TextColor = RGB(0, 0, 0);
  COLORREF m_BackColor = kNoColor;  // kNoColor: transparent, the parent shows through

  // Applies the colours (as the control does before each paint).
  void CtlColor();
  // Asks the parent to repaint the area under the edit (shrunk by 2 pixels on each side).
  void OnEnUpdate();
  // The area OnEnUpdate invalidates, in the parent's coordinates.
  QRect RepaintArea() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
};
