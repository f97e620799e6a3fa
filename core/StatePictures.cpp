/*
 * Loads the state pictures from the program's resources into pixmaps the class owns, and recolours
 * the lamps to match the dialog background. LoadStateBitmaps first fixes the face colour, then
 * loads each picture; the lamps pass through ReplaceWhiteWithFace on the way. The switch-on
 * picture doubles as the mark that the whole set is loaded.
 */
#include "core/StatePictures.h"

#include "platform/StatePicture.h"

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QPixmap>

// Registers the program's pictures (the resource file lives in a static library).
static void initKivResources() { Q_INIT_RESOURCE(kiv); }

namespace kiv {

// The static initialiser runs the registration once, on the first call. The macro sits in a
// function at global scope because Q_INIT_RESOURCE can't be used inside a namespace.
void InitResources() {
  static const bool done = [] {
    initKivResources();
    return true;
  }();
  (void)done;
}

namespace {

QPixmap* loadBitmap(const char* name) {
  InitResources();
  return new QPixmap(QStringLiteral(":/kiv/%1.png").arg(QLatin1String(name)));
}

}  // namespace

StatePictures::~StatePictures() { DeleteStateBitmaps(); }

void StatePictures::LoadStateBitmaps() {
  // A later palette change has no effect until DeleteStateBitmaps has cleared the set.
  if (m_hbmSwitchOn) return;
  if (qApp) {
    // The background dialogs and pages are drawn on, which the lamps' white must match.
    const QColor c = QApplication::palette().color(QPalette::Window);
    m_crButtonFace = RGB(c.red(), c.green(), c.blue());
  }
  m_hbmSwitchOn = loadBitmap("switch_on");
  m_hbmSwitchOff = loadBitmap("switch_off");
  m_hbmDIOn = ReplaceWhiteWithFace(loadBitmap("di_on"));
  m_hbmDIOff = ReplaceWhiteWithFace(loadBitmap("di_off"));
  m_hbmDIUnknown = ReplaceWhiteWithFace(loadBitmap("di_unknown"));
  m_hbmDOOff = loadBitmap("do_off");
  m_hbmDOOn = loadBitmap("do_on");
  m_hbmDOUnknown = loadBitmap("do_unknown");
  m_hbmDONone = loadBitmap("do_none");
  m_hbmAlarmOff = ReplaceWhiteWithFace(loadBitmap("alarm_off"));
  m_hbmAlarmOn = ReplaceWhiteWithFace(loadBitmap("alarm_on"));
  m_hbmAlarmUnknown = ReplaceWhiteWithFace(loadBitmap("alarm_unknown"));
  m_hbmLampRed = ReplaceWhiteWithFace(loadBitmap("lamp_red"));
  m_hbmLampGreen = ReplaceWhiteWithFace(loadBitmap("lamp_green"));
  m_hbmLampGrey = ReplaceWhiteWithFace(loadBitmap("lamp_grey"));
}

void StatePictures::DeleteStateBitmaps() {
  for (QPixmap** p : {&m_hbmSwitchOn, &m_hbmSwitchOff, &m_hbmDIOn, &m_hbmDIOff, &m_hbmDIUnknown, &m_hbmDOOn,
                      &m_hbmDOOff, &m_hbmDOUnknown, &m_hbmDONone, &m_hbmAlarmOn, &m_hbmAlarmOff, &m_hbmAlarmUnknown,
                      &m_hbmLampRed, &m_hbmLampGreen, &m_hbmLampGrey}) {
    // Resetting each pointer allows a fresh load and makes a second call, such as the
    // destructor's, harmless.
    delete *p;
    *p = nullptr;
  }
}

QPixmap* StatePictures::ReplaceWhiteWithFace(QPixmap* bitmap) {
  if (!bitmap || bitmap->isNull()) return bitmap;
  // ARGB32 stores one 32-bit QRgb per pixel, which the cast of the scan line below relies on.
  QImage image = bitmap->toImage().convertToFormat(QImage::Format_ARGB32);
  // COLORREF keeps red in its low byte and QRgb keeps blue there, so the channels are moved one by
  // one.
  const QRgb face = qRgb(GetRValue(m_crButtonFace), GetGValue(m_crButtonFace), GetBValue(m_crButtonFace));
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    // Alpha is kept: with face 240, 240, 240 the pixel 0x80FFFFFF becomes 0x80F0F0F0. A pixel of
    // 254, 255, 255 stays as it is.
    for (int x = 0; x < image.width(); ++x)
      if (qRed(line[x]) == 255 && qGreen(line[x]) == 255 && qBlue(line[x]) == 255)
        line[x] = (face & 0x00FFFFFF) | (line[x] & 0xFF000000);
  }
  *bitmap = QPixmap::fromImage(image);
  return bitmap;
}

void StatePictures::SetLampPictures(StatePicture* lamp) const {
  lamp->setPictures(m_hbmLampRed, m_hbmLampGreen, m_hbmLampGrey);
}

}  // namespace kiv
