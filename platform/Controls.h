#pragma once
// Small control services: picture statics that take clicks, the busy state of a page (wait cursor
// and mouse capture), Enter caught per control, the clipboard.
#include <QLabel>

#include <functional>

namespace kiv {

// A picture (or text) static that reports clicks of the left button; a double click gives one
// click, then doubleClicked(), as a notifying static does. State lamps are StatePicture.
class ClickableLabel : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;
 signals:
  void clicked();
  void doubleClicked();
 protected:
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
 private:
  bool m_bAfterDoubleClick = false;  // the release that ends a double click clicks nothing
};

// Wait cursor on and the mouse captured by `w`; endBusy ends both, also when not busy.
void beginBusy(QWidget* w);
void endBusy(QWidget* w);
bool isBusyCursor();

// Calls `handler` when Enter (or keypad Enter) is pressed in `control`; the key goes no further.
void onEnterKey(QWidget* control, std::function<void()> handler);

void setClipboardText(const QString& text);

}  // namespace kiv
