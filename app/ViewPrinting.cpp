/*
 * Turns a widget into a pixmap and draws it on a printer's page. Every public function starts from
 * viewPicture, which grabs the widget anew on each call, so their results agree only while the
 * view stays unchanged. printView begins and ends the painter itself, while paintViewOnPage leaves
 * both to its caller.
 */
#include "app/ViewPrinting.h"

#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QTreeView>

#include <algorithm>

namespace kiv {
namespace {

// The rows of a tree with a small margin: the rest of its pane is empty paper.
QPixmap treeRowsPicture(QTreeView* tree) {
  QWidget* viewport = tree->viewport();
  QRect rows;
  // Starts at the viewport's top edge, so rows scrolled out above are left out.
  for (QModelIndex i = tree->indexAt(QPoint(0, 0)); i.isValid(); i = tree->indexBelow(i)) {
    const QRect r = tree->visualRect(i);
    if (r.top() >= viewport->height()) break;
    rows |= r;
  }
  if (rows.isEmpty()) return tree->grab();
  constexpr int kMargin = 4;
  rows.setLeft(0);
  // The margin may reach past the viewport; the intersection cuts it back, for example from top -4
  // to 0.
  return viewport->grab(rows.adjusted(0, -kMargin, kMargin, kMargin) & viewport->rect());
}

}  // namespace

QPixmap viewPicture(QWidget* view) {
  if (!view || view->width() <= 0 || view->height() <= 0) return QPixmap();
  if (auto* tree = qobject_cast<QTreeView*>(view)) return treeRowsPicture(tree);
  // A page stretched to the host's height is printed as high as its controls need.
  const int used = view->sizeHint().height();
  return view->grab(QRect(0, 0, view->width(), used > 0 ? std::min(used, view->height()) : view->height()));
}

void orientPrinterForView(QPrinter& printer, QWidget* view) {
  const QPixmap picture = viewPicture(view);
  if (picture.isNull()) return;
  printer.setPageOrientation(picture.width() > picture.height() ? QPageLayout::Landscape : QPageLayout::Portrait);
}

QRect paintViewOnPage(QPainter& painter, QPrinter& printer, QWidget* view) {
  const QPixmap picture = viewPicture(view);
  if (picture.isNull()) return {};
  const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
  QSize size = picture.size();
  size.scale(page.size(), Qt::KeepAspectRatio);
  // A 300x600 picture on a 1000x1000 page is scaled to 500x1000 and gets a left edge of 250.
  const QRect target((page.width() - size.width()) / 2, 0, size.width(), size.height());
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawPixmap(target, picture);
  return target;
}

bool printView(QPrinter& printer, QWidget* view) {
  if (viewPicture(view).isNull()) return false;
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  paintViewOnPage(painter, printer, view);
  return painter.end();
}

}  // namespace kiv
