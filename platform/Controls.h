#pragma once
// Small control services: picture statics that take clicks, the busy state of a page (wait cursor
// and mouse capture), Enter caught per control, what Enter and Esc do in a window and how large a
// window may be, the clipboard.
#include <QLabel>

#include <functional>
#include <optional>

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

// What Enter or Esc does in a window of its own: its OK or its cancel command, or nothing.
// OK presses the window's default button (the one made default, else the one numbered IDOK) when
// it has one and the button is enabled, else accepts a dialog or hides another window (as ending a
// modeless dialog does: not as its close box); cancel presses the button numbered IDCANCEL
// likewise, else rejects a dialog or hides another window.
enum class WindowKey { Nothing, Ok, Cancel };
struct WindowKeys {
  WindowKey enter = WindowKey::Ok;
  WindowKey esc = WindowKey::Cancel;
  bool operator==(const WindowKeys&) const = default;
};
// Gives `window` its keys: an Enter or Esc that no control inside it took does what `keys` says.
void setWindowKeys(QWidget* window, WindowKeys keys);
// The keys `window` was given; none for a window that was given none (the main window, whose
// pages keep both keys inert).
std::optional<WindowKeys> windowKeysOf(const QWidget* window);
// True when `w` lies in a window that was given its keys, so a page-kit widget lets Enter and Esc
// go on to that window instead of keeping them.
bool inWindowWithKeys(const QWidget* w);

// The part of the screen a window may use: the screen's available area, less a task bar's height
// at the bottom where the screen reports none (a bare X server or the offscreen platform).
QRect usableScreenArea(const QWidget* w);
// Caps `window`'s size, its frame (or room for a title bar before it has one) included, to the
// usable area; a window placed by the program is also moved back onto it. What no longer fits is
// the caller's to put in a scroll area.
void fitToUsableArea(QWidget* window);
// A scroll area filling `window` (without margins or frame) and the widget it scrolls, for the
// window's controls; fitScrolled then gives the window its controls' size cut to the usable area,
// with room for the scroll bar where they are cut.
QWidget* scrolledBody(QWidget* window);
void fitScrolled(QWidget* window, QWidget* body);

void setClipboardText(const QString& text);

}  // namespace kiv
