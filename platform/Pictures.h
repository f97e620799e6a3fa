#pragma once
// Pictures of windows: a widget or an image saved as BMP, JPEG, PNG or GIF, the format taken
// from the file name's suffix (bmp, jpg/jpeg, png, gif) unless given.
#include <QString>

class QImage;
class QWidget;

namespace kiv {

bool saveImage(const QImage& image, const QString& path, const QString& format = QString());
bool savePicture(QWidget* widget, const QString& path, const QString& format = QString());

}  // namespace kiv
