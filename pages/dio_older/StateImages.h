#pragma once
// Puts one of the application's shared state bitmaps on a picture button and tells which one it
// shows (as a page compares a control's current picture with the shared bitmaps).

class QAbstractButton;
class QPixmap;

namespace kiv::dio {

void SetButtonImage(QAbstractButton* button, const QPixmap* image);
const QPixmap* ButtonImage(const QAbstractButton* button);

}  // namespace kiv::dio
