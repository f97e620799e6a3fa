/*
 * Builds the list of faces that stand for 宋体 by testing the glyphs of installed fonts, not just
 * their names. FaceDraws checks one character, drawsSigns applies it to the unit signs, and
 * chooseFamilies orders the faces by the outcome. SongTiFamilies keeps the list and registers it
 * as Qt substitutions, and SongTiPointFont builds fonts from it.
 */
#include "platform/Fonts.h"

#include <QFontDatabase>
#include <QPainterPath>
#include <QRawFont>

namespace {
namespace fonts {

// CJK faces Debian installs, Song (Ming) style first as "宋体" is, then the black faces.
const char* const kCjkFaces[] = {
    "AR PL UMing CN",   "AR PL SungtiL GB",   "Noto Serif CJK SC", "Source Han Serif SC", "Noto Sans CJK SC",
    "Source Han Sans SC", "WenQuanYi Zen Hei", "WenQuanYi Micro Hei", "Droid Sans Fallback", "AR PL UKai CN",
};
// Faces that draw the signs when no CJK face does.
const char* const kSignFaces[] = {"DejaVu Sans", "Noto Sans", "Liberation Sans", "FreeSans"};
// The signs of units and values some CJK faces map to empty glyphs.
constexpr char32_t kSigns[] = {U'℃', U'°', U'Ω', U'±', U'µ', U'μ', U'²', U'³', U'‰'};

bool drawsSigns(const QString& family) {
  for (char32_t c : kSigns)
    if (!kiv::FaceDraws(family, c)) return false;
  return true;
}

QStringList chooseFamilies() {
  const QStringList installed = QFontDatabase::families();
  QStringList drawing;
  QStringList lacking;
  for (const char* face : kCjkFaces) {
    const QString f = QString::fromLatin1(face);
    if (installed.contains(f)) (drawsSigns(f) ? drawing : lacking) << f;
  }
  QStringList families = drawing;
  if (drawing.isEmpty()) {
    for (const char* face : kSignFaces) {
      const QString f = QString::fromLatin1(face);
      if (installed.contains(f) && drawsSigns(f)) {
        families << f;
        break;
      }
    }
  }
  // These faces claim the signs with glyphs that draw nothing, so they must follow a face that
  // draws them, or the signs would come out blank.
  families += lacking;
  return families;
}

}  // namespace fonts
}  // namespace

namespace kiv {

bool FaceDraws(const QString& family, char32_t c) {
  QFont font(family);
  font.setPixelSize(16);
  const QRawFont raw = QRawFont::fromFont(font);
  // Qt quietly substitutes another face for a family it cannot find, so the resolved name must
  // match the requested one.
  if (!raw.isValid() || raw.familyName() != family || !raw.supportsCharacter(c)) return false;
  const QList<quint32> glyphs = raw.glyphIndexesForString(QString::fromUcs4(&c, 1));
  // Glyph 0 is the missing-glyph box; an empty outline means the character is mapped but draws
  // nothing.
  return glyphs.size() == 1 && glyphs[0] != 0 && !raw.pathForGlyph(glyphs[0]).isEmpty();
}

const QStringList& SongTiFamilies() {
  // Static initialisation runs the lambda once, so later calls do not insert the substitutions
  // again.
  static const QStringList families = [] {
    QStringList f = fonts::chooseFamilies();
    QFont::insertSubstitutions(QStringLiteral("宋体"), f);
    QFont::insertSubstitutions(QStringLiteral("SimSun"), f);
    return f;
  }();
  return families;
}

QFont SongTiPointFont(qreal points) {
  QFont font;
  font.setFamilies(QStringList{QStringLiteral("宋体")} + SongTiFamilies());
  font.setStyleHint(QFont::SansSerif);
  font.setPointSizeF(points);
  return font;
}

}  // namespace kiv
