#pragma once
// The forms' face "宋体" (SimSun) on this machine: installed CJK faces, best first, with fallbacks.
#include <QFont>
#include <QString>
#include <QStringList>

namespace kiv {

// The faces that stand for "宋体", best first: the installed CJK faces (Song style first) whose glyphs of
// the unit signs (℃, °, Ω, ±, µ ...) have outlines; then, when none has, a face that draws those signs;
// then the installed CJK faces whose sign glyphs are empty (for the Chinese). Made once; the first call
// also makes QFont("宋体") and QFont("SimSun") resolve through this list. Needs the application object.
const QStringList& SongTiFamilies();

// "宋体" of `points` points.
QFont SongTiPointFont(qreal points);

// Whether `family` has a glyph with an outline for character `c` (an empty glyph draws nothing).
bool FaceDraws(const QString& family, char32_t c);

}  // namespace kiv
