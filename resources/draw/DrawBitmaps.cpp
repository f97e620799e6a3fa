// Draws the program's pictures into PNG files (run once by hand; the PNGs are committed):
//   g++ -std=c++20 -fPIC DrawBitmaps.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/draw && /tmp/draw ..
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {

// Output folder without a trailing slash. main sets it before the first picture is drawn, because
// save builds each path from it.
QString g_dir;

// The ".png" ending makes QImage choose the PNG format. The folder must already exist, as
// QImage::save creates none.
void save(const QImage& image, const char* name) { image.save(g_dir + "/" + name + ".png"); }

// The fill is needed because a new QImage holds uninitialised pixels. The format has an alpha
// channel, so a background with alpha 0 gives a transparent picture.
QImage canvas(int w, int h, QColor background) {
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(background);
  return image;
}

// Round lamp on white (the white becomes the dialog colour at load time).
void lamp(const char* name, QColor fill, bool unknown) {
  QImage image = canvas(20, 20, Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(60, 60, 60), 1.2));
  if (unknown) {
    // The unknown lamp has its own pale face and cross and never reads `fill`, so callers may pass
    // an empty colour.
    p.setBrush(QColor(250, 250, 250));
    p.drawEllipse(QRectF(2.5, 2.5, 15, 15));
    p.setPen(QPen(QColor(200, 120, 0), 2.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(6.5, 6.5), QPointF(13.5, 13.5));
    p.drawLine(QPointF(13.5, 6.5), QPointF(6.5, 13.5));
  } else {
    // The light centre (8, 7) lies up and left of the lamp's centre (10, 10), which makes the disc
    // look lit from above. Beyond radius 9 the plain fill colour continues.
    QRadialGradient g(QPointF(8, 7), 9);
    g.setColorAt(0, fill.lighter(160));
    g.setColorAt(1, fill);
    p.setBrush(g);
    p.drawEllipse(QRectF(2.5, 2.5, 15, 15));
  }
  save(image, name);
}

// The alarm lamps: a round lamp filling a square of `size` pixels on white.
void alarmLamp(const char* name, QColor fill, int size) {
  QImage image = canvas(size, size, Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(fill.darker(170), 1.2));
  // Leaves 2.5 pixels on each side for the outline and its smoothing. Size 23 gives a diameter of
  // 18, with the highlight centred near (9.3, 8.3) and a gradient radius of about 11.2.
  const qreal d = size - 5;
  QRadialGradient g(QPointF(2.5 + d * 0.38, 2.5 + d * 0.32), d * 0.62);
  g.setColorAt(0, fill.lighter(165));
  g.setColorAt(1, fill);
  p.setBrush(g);
  p.drawEllipse(QRectF(2.5, 2.5, d, d));
  save(image, name);
}

// Output state rectangle filling the picture.
void outputRect(const char* name, QColor fill, bool unknown) {
  // The dark background stays visible as a one-pixel frame around the 22 x 14 face drawn below.
  QImage image = canvas(24, 16, QColor(64, 64, 64));
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(unknown ? QColor(235, 235, 235) : fill);
  p.drawRect(QRectF(1, 1, 22, 14));
  if (unknown) {
    p.setPen(QPen(QColor(200, 120, 0), 2.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8, 4), QPointF(16, 12));
    p.drawLine(QPointF(16, 4), QPointF(8, 12));
  } else {
    // A lighter line just inside the top edge gives the face a raised look. The unknown face gets
    // the cross instead.
    p.setPen(QPen(fill.lighter(150), 1));
    p.drawLine(QPointF(2.5, 2.5), QPointF(21.5, 2.5));
  }
  save(image, name);
}

// Draws a sliding switch on a transparent background. The knob and the caption take opposite ends,
// so both positions depend on `on`.
void toggle(const char* name, bool on) {
  QImage image = canvas(56, 26, QColor(0, 0, 0, 0));
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(70, 70, 70), 1));
  p.setBrush(on ? QColor(220, 40, 30) : QColor(170, 170, 170));  // the red "ON" face, the grey "OFF"
  // The corner radius is half the height of 21, so the ends are full half circles.
  p.drawRoundedRect(QRectF(1.5, 2.5, 53, 21), 10.5, 10.5);
  p.setBrush(QColor(250, 250, 250));
  // The knob covers x 34 to 52 when on and 4 to 22 when off. The text boxes below, 6 to 34 and 22
  // to 52, fill the side it leaves free.
  p.drawEllipse(on ? QRectF(34, 4, 18, 18) : QRectF(4, 4, 18, 18));
  QFont f("DejaVu Sans");
  // A size in pixels keeps the caption fitting whatever the screen's resolution is; a point size
  // would scale with it.
  f.setPixelSize(10);
  f.setBold(true);
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(on ? QRectF(6, 2, 28, 22) : QRectF(22, 2, 30, 22), Qt::AlignCenter, on ? "ON" : "OFF");
  save(image, name);
}

// Gives only the coloured disc with transparent corners. The caller paints its symbol on top with
// a second painter and saves the result.
QImage roundBadge(int size, QColor fill) {
  QImage image = canvas(size, size, QColor(0, 0, 0, 0));
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(fill.darker(140), 1));
  p.setBrush(fill);
  p.drawEllipse(QRectF(1, 1, size - 2, size - 2));
  return image;
}

// Each inner block ends its painter before the badge is saved, so the symbol is complete by then.
void logImages() {
  QImage normal = roundBadge(16, QColor(40, 110, 210));
  {
    QPainter p(&normal);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // The dot and the bar below it share the centre line x = 8 and form a white letter i.
    p.drawEllipse(QRectF(7, 3.5, 2, 2));
    p.drawRect(QRectF(7, 6.5, 2, 6));
  }
  save(normal, "log_normal");
  QImage failure = roundBadge(16, QColor(210, 40, 40));
  {
    QPainter p(&failure);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(5, 5), QPointF(11, 11));
    p.drawLine(QPointF(11, 5), QPointF(5, 11));
  }
  save(failure, "log_failure");
}

// Each block draws one icon with its own image and painter, so pens, brushes and transforms do not
// carry over to the next. The tb_ icons are 16 x 15, the app icon 32 x 32.
void toolIcons() {
  {
    QImage image = canvas(16, 15, QColor(0, 0, 0, 0));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(30, 60, 140), 2));
    p.setBrush(QColor(200, 225, 255));
    p.drawEllipse(QRectF(2, 1.5, 8, 8));
    p.setPen(QPen(QColor(90, 60, 30), 3, Qt::SolidLine, Qt::RoundCap));
    // The handle starts at the lower right rim of the lens and is drawn after it, so its round cap
    // covers the join.
    p.drawLine(QPointF(9.5, 9), QPointF(14, 13.5));
    save(image, "tb_search");
  }
  {
    QImage image = canvas(16, 15, QColor(0, 0, 0, 0));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(200, 30, 30), 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(3, 2.5), QPointF(13, 12.5));
    p.drawLine(QPointF(13, 2.5), QPointF(3, 12.5));
    save(image, "tb_delete");
  }
  {
    QImage image = canvas(16, 15, QColor(0, 0, 0, 0));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(20, 80, 170), 1));
    p.setBrush(QColor(60, 130, 220));
    p.drawEllipse(QRectF(1, 0.5, 14, 14));
    QFont f("DejaVu Sans");
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(1, 0.5, 14, 14), Qt::AlignCenter, "?");
    save(image, "tb_about");
  }
  {
    QImage image = canvas(16, 15, QColor(0, 0, 0, 0));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(80, 80, 80), 1));
    p.setBrush(QColor(190, 190, 190));
    QPainterPath gear;
    for (int i = 0; i < 8; ++i) {
      // Saving and restoring makes every tooth turn from the unrotated state. Without it the
      // shifts and angles would add up from tooth to tooth. For i = 2 the tooth is turned by 90
      // degrees and points right.
      p.save();
      p.translate(8, 7.5);
      p.rotate(i * 45);
      p.drawRect(QRectF(-1.5, -7, 3, 3));
      p.restore();
    }
    // Drawn after the teeth, so the disc of radius 5 hides their inner ends, which reach in to 4
    // from the centre.
    p.drawEllipse(QRectF(3, 2.5, 10, 10));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(6, 5.5, 4, 4));
    save(image, "tb_spare");
  }
  {
    QImage image = canvas(32, 32, QColor(0, 0, 0, 0));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(30, 60, 120), 1.5));
    p.setBrush(QColor(50, 110, 190));
    p.drawRoundedRect(QRectF(2, 4, 28, 24), 4, 4);
    p.setPen(QPen(QColor(140, 230, 140), 2));
    p.drawPolyline(QPolygonF({QPointF(6, 20), QPointF(11, 12), QPointF(16, 18), QPointF(21, 9), QPointF(26, 15)}));
    save(image, "app_icon");
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Must exist before toggle and toolIcons draw text, since Qt's fonts need the application
  // object.
  QGuiApplication app(argc, argv);
  g_dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
  toggle("switch_on", true);
  toggle("switch_off", false);
  lamp("di_on", QColor(220, 40, 30), false);
  lamp("di_off", QColor(40, 170, 60), false);
  // A plain grey lamp without the cross, unlike alarm_unknown below.
  lamp("di_unknown", QColor(165, 165, 165), false);
  outputRect("do_on", QColor(220, 40, 30), false);
  outputRect("do_off", QColor(40, 150, 60), false);
  outputRect("do_unknown", {}, true);
  outputRect("do_none", QColor(165, 165, 165), false);
  lamp("alarm_on", QColor(230, 30, 30), false);
  lamp("alarm_off", QColor(130, 130, 130), false);
  lamp("alarm_unknown", {}, true);
  // The red lamp is one pixel larger than the other two, so its disc is 18 wide against 17.
  alarmLamp("lamp_red", QColor(230, 30, 30), 23);
  alarmLamp("lamp_green", QColor(40, 175, 60), 22);
  alarmLamp("lamp_grey", QColor(150, 150, 150), 22);
  logImages();
  toolIcons();
  return 0;
}
