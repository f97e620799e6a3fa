#pragma once
// The reading state of a page whose first parameter pass runs on its worker: the page shows at
// once with its controls off (each keeps its own state) and takes them back when the pass has
// ended. Tests and the host ask IsReading to wait for the pass.
#include <QVariant>
#include <QWidget>

namespace kiv {

inline constexpr char kReadingProperty[] = "kivReading";

inline void BeginReading(QWidget* page) {
  page->setProperty(kReadingProperty, true);
  page->setEnabled(false);
}

inline void EndReading(QWidget* page) {
  page->setEnabled(true);
  page->setProperty(kReadingProperty, false);
}

inline bool IsReading(const QWidget* page) { return page->property(kReadingProperty).toBool(); }

}  // namespace kiv
