#pragma once
// The lamp row of the per-channel pages: a caption, then "<prefix><ch>" over each channel's lamp.
#include <QString>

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

}  // namespace kiv::digital
