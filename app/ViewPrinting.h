#pragma once
// Printing a view: the widget is rendered as a picture (a tree only as far as it has rows, a page
// as high as its controls) and scaled to fill the printer's page, keeping its proportions, centred
// at the top; the page's orientation follows the picture's shape.
#include <QRect>

class QPainter;
class QPixmap;
class QPrinter;
class QWidget;

namespace kiv {

// What is printed of `view`: a tree view's rows, anything else as high as its layout needs.
QPixmap viewPicture(QWidget* view);
// Landscape for a picture wider than tall, else portrait. Called before the print dialog or the
// preview, so the user can still change it there.
void orientPrinterForView(QPrinter& printer, QWidget* view);
// Paints `view` on one page of `printer`; false when there is nothing to print or the printer
// cannot be opened.
bool printView(QPrinter& printer, QWidget* view);
// Same, on a painter already begun on the printer (for a preview's paint request); returns where
// on the page the picture went (empty when nothing was painted).
QRect paintViewOnPage(QPainter& painter, QPrinter& printer, QWidget* view);

}  // namespace kiv
