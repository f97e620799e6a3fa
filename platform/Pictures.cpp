/*
 * Writes images to disk through QSaveFile, which leaves the file at the path as it was until
 * commit succeeds. savePicture renders a widget and hands the image to saveImage, which picks the
 * format, sends GIF to saveGif and leaves BMP, JPEG and PNG to Qt.
 */
#include "platform/Pictures.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSaveFile>
#include <QWidget>

#include <gif_lib.h>

namespace kiv {
namespace {

// giflib compares the returned count with len, so a short write or the -1 of a failed one makes
// its current call fail.
int writeToSaveFile(GifFileType* gif, const GifByteType* data, int len) {
  auto* f = static_cast<QSaveFile*>(gif->UserData);
  return static_cast<int>(f->write(reinterpret_cast<const char*>(data), len));
}

// Qt has no GIF writer: reduce to a 256-colour palette (exact when the picture has no more
// colours, as window pictures mostly do) and write it with giflib.
bool saveGif(const QImage& source, const QString& path) {
  const QImage img = source.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_Indexed8);
  if (img.isNull() || img.colorCount() == 0) return false;
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;

  int err = 0;
  GifFileType* gif = EGifOpen(&file, writeToSaveFile, &err);
  if (!gif) return false;
  // The colour table size must be a power of two.
  int mapSize = 2;
  while (mapSize < img.colorCount()) mapSize *= 2;
  ColorMapObject* map = GifMakeMapObject(mapSize, nullptr);
  bool ok = map != nullptr;
  if (ok) {
    for (int i = 0; i < mapSize; ++i) {
      // Entries past the picture's own colours are filled with black: 5 colours give a map of 8,
      // with 3 fillers.
      const QRgb c = i < img.colorCount() ? img.color(i) : 0;
      map->Colors[i] = GifColorType{static_cast<GifByteType>(qRed(c)), static_cast<GifByteType>(qGreen(c)),
                                    static_cast<GifByteType>(qBlue(c))};
    }
    // Without a map of its own (nullptr) the image uses the screen's colour map. Each step runs
    // only if the one before succeeded.
    ok = EGifPutScreenDesc(gif, img.width(), img.height(), 8, 0, map) == GIF_OK &&
         EGifPutImageDesc(gif, 0, 0, img.width(), img.height(), false, nullptr) == GIF_OK;
    // Indexed8 holds one byte per pixel, but scan lines may be padded, so rows are passed one at a
    // time with the plain width.
    for (int y = 0; ok && y < img.height(); ++y)
      ok = EGifPutLine(gif, const_cast<GifPixelType*>(img.constScanLine(y)), img.width()) == GIF_OK;
    GifFreeMapObject(map);
  }
  // The close comes before "&& ok" so that it runs after a failure too: it frees gif. It also
  // writes the file's end, so it must precede commit.
  ok = EGifCloseFile(gif, &err) == GIF_OK && ok;
  if (!ok) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

}  // namespace

bool saveImage(const QImage& image, const QString& path, const QString& format) {
  if (image.isNull()) return false;
  // The comparison ignores case: "Photo.JPG" without a given format becomes "jpg" and is saved as
  // JPEG. An unknown format returns false before any file is opened.
  const QString f = (format.isEmpty() ? QFileInfo(path).suffix() : format).toLower();
  if (f == QLatin1String("gif")) return saveGif(image, path);
  const char* qtFormat = f == QLatin1String("bmp")                                 ? "BMP"
                         : (f == QLatin1String("jpg") || f == QLatin1String("jpeg")) ? "JPEG"
                         : f == QLatin1String("png")                               ? "PNG"
                                                                                   : nullptr;
  if (!qtFormat) return false;
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  // JPEG has no alpha channel: flatten onto white first.
  QImage out = image;
  if (qstrcmp(qtFormat, "PNG") != 0 && out.hasAlphaChannel()) {
    out = QImage(image.size(), QImage::Format_RGB32);
    out.fill(Qt::white);
    // The temporary painter ends with this statement, so out is no longer being painted on when it
    // is saved.
    QPainter(&out).drawImage(0, 0, image);
  }
  if (!out.save(&file, qtFormat, qstrcmp(qtFormat, "JPEG") == 0 ? 90 : -1)) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

bool savePicture(QWidget* widget, const QString& path, const QString& format) {
  if (!widget) return false;
  return saveImage(widget->grab().toImage(), path, format);
}

}  // namespace kiv
