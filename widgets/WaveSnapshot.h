#pragma once
// The snapshot button of the waveform windows: its picture (a small camera) and the file types offered.
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QString>

inline const QString kWaveSnapshotFilter =
    QStringLiteral("位图文件(*.bmp)|*.bmp|JPEG 图像文件|*.jpg|GIF 图像文件|*.gif|PNG 图像文件|*.png||");

inline constexpr QSize kWaveSnapshotIconSize(22, 15);

inline QIcon WaveSnapshotIcon() {
  QPixmap pm(kWaveSnapshotIconSize);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(40, 40, 40), 1));
  p.setBrush(QColor(90, 90, 90));
  p.drawRoundedRect(QRectF(1.5, 3.5, 19, 10.5), 2, 2);
  p.drawRect(QRectF(6.5, 1.5, 6, 2));
  p.setBrush(QColor(170, 210, 255));
  p.drawEllipse(QPointF(11, 8.7), 3.6, 3.6);
  p.end();
  return QIcon(pm);
}
