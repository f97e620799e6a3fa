/*
 * Keeps the bitmap's address in a dynamic property beside the icon, since a QIcon cannot tell
 * which shared pixmap it was made from. Callers compare addresses, so the same pixmap object has
 * to be passed each time.
 */
#include "pages/dio_older/StateImages.h"

#include <QAbstractButton>
#include <QIcon>
#include <QPixmap>
#include <QVariant>

namespace kiv::dio {

namespace {
constexpr const char* kImageProperty = "kivStateImage";
}

void SetButtonImage(QAbstractButton* button, const QPixmap* image) {
  if (!button) return;
  button->setProperty(kImageProperty, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(image)));
  if (image && !image->isNull()) {
    button->setIcon(QIcon(*image));
    button->setIconSize(image->size());
  } else {
    button->setIcon(QIcon());
  }
}

const QPixmap* ButtonImage(const QAbstractButton* button) {
  if (!button) return nullptr;
  // An unset property converts to 0 and so gives nullptr.
  return reinterpret_cast<const QPixmap*>(button->property(kImageProperty).value<quintptr>());
}

}  // namespace kiv::dio
