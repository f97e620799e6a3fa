#include "app/ViewPrinting.h"

#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QWidget>

namespace kiv {

void paintViewOnPage(QPainter& painter, QPrinter& printer, QWidget* view) {
  if (!view) return;
  const QPixmap picture = view->grab();
  if (picture.isNull()) return;
  const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
  const QRect area(0, 0, page.width(), page.height());
  QSize size = picture.size();
  size.scale(area.size(), Qt::KeepAspectRatio);
  const QRect target(area.x() + (area.width() - size.width()) / 2, area.y(), size.width(), size.height());
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawPixmap(target, picture);
}

bool printView(QPrinter& printer, QWidget* view) {
  if (!view || view->width() <= 0 || view->height() <= 0) return false;
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  paintViewOnPage(painter, printer, view);
  return painter.end();
}

}  // namespace kiv
