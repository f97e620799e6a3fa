#pragma once
// The lamp row of the per-channel pages: a caption, then "<prefix><ch>" over each channel's lamp.
#include <QString>
#include <Qt>

class QGridLayout;
class QPixmap;
class QWidget;

namespace kiv::digital {

struct LampPictures {
  const QPixmap* on;
  const QPixmap* off;
  const QPixmap* unknown;
};

// Lamp of channel ch numbered firstId + ch.
QGridLayout* LampRow(QWidget* parent, const QString& caption, const QString& prefix, int firstId, int count,
                     const LampPictures& pictures);

// A sunken separator line of a channel sub-page's template, across (Horizontal) or down.
QWidget* SeparatorLine(QWidget* parent, Qt::Orientation orientation = Qt::Horizontal);

}  // namespace kiv::digital
