#pragma once
// Printing a view: the widget is rendered as a picture and scaled onto the printer's page,
// keeping its proportions, centred at the top.
class QPainter;
class QPrinter;
class QWidget;

namespace kiv {

// Paints `view` on one page of `printer`; false when there is nothing to print or the printer
// cannot be opened.
bool printView(QPrinter& printer, QWidget* view);
// Same, on a painter already begun on the printer (for a preview's paint request).
void paintViewOnPage(QPainter& painter, QPrinter& printer, QWidget* view);

}  // namespace kiv
