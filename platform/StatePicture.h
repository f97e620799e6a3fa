#pragma once
// A picture that shows a state (on, off, unknown, neutral) with one of the shared state bitmaps
// and takes clicks. The state is a property the picture keeps: handlers ask state(), never which
// bitmap is shown. A double click delivers one click, then doubleClicked(), as a notifying bitmap
// static does; a picture standing for a bitmap push button gives a second click instead.
#include <QAbstractButton>

#include <cstdint>

class QPixmap;

namespace kiv {

enum class PictureState { Unknown, Off, On, Neutral };

class StatePicture : public QAbstractButton {
  Q_OBJECT

 public:
  enum class DoubleClick { Notify, SecondClick };

  explicit StatePicture(QWidget* parent = nullptr);

  // The bitmaps of the states; not owned (the application's shared bitmaps). A state without a
  // bitmap of its own (null) shows the unknown one.
  void setPictures(const QPixmap* on, const QPixmap* off, const QPixmap* unknown, const QPixmap* neutral = nullptr);
  void setState(PictureState state);
  void setOn(bool on) { setState(on ? PictureState::On : PictureState::Off); }
  // A stored flag: below 0 never read (unknown), else on for 1 only, or (anyNonzero) for any nonzero.
  void setFlag(int32_t value, bool anyNonzero = false) {
    setState(value < 0 ? PictureState::Unknown : (anyNonzero ? value != 0 : value == 1) ? PictureState::On : PictureState::Off);
  }
  PictureState state() const { return m_state; }
  // The bitmap the current state shows (for screens and tests), or null.
  const QPixmap* shownPicture() const;

  void setDoubleClick(DoubleClick mode) { m_doubleClick = mode; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 signals:
  void doubleClicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  const QPixmap* m_pictures[4] = {};
  PictureState m_state = PictureState::Unknown;
  DoubleClick m_doubleClick = DoubleClick::Notify;
};

}  // namespace kiv
