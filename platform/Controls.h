#pragma once
// Small control services: picture statics that take clicks, the busy state of a page (wait cursor
// and mouse capture), Enter caught per control, the clipboard.
#include <QLabel>

#include <functional>

namespace kiv {

// A picture (or text) static that reports clicks of the left button.
class ClickableLabel : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;
 signals:
  void clicked();
 protected:
  void mouseReleaseEvent(QMouseEvent* e) override;
};

// Wait cursor on and the mouse captured by `w`; endBusy ends both, also when not busy.
void beginBusy(QWidget* w);
void endBusy(QWidget* w);
bool isBusyCursor();

// Calls `handler` when Enter (or keypad Enter) is pressed in `control`; the key goes no further.
void onEnterKey(QWidget* control, std::function<void()> handler);

void setClipboardText(const QString& text);

}  // namespace kiv
