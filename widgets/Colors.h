#pragma once
// Colour shading shared by the owner-drawn controls.

#include "platform/WinTypes.h"

#include <QColor>

// Each of red, green and blue times the factor (clamped to 0..1), truncated.
COLORREF DarkenColor(COLORREF crColor, float fFactor);
// Each of red, green and blue times the factor (at least 1), truncated, limited to 255.
COLORREF LightenColor(COLORREF crColor, float fFactor);

inline QColor ToQColor(COLORREF c) { return QColor(int(GetRValue(c)), int(GetGValue(c)), int(GetBValue(c))); }
inline COLORREF FromQColor(const QColor& c) { return RGB(unsigned(c.red()), unsigned(c.green()), unsigned(c.blue())); }

// The colour value meaning "none set" (system colour or transparent, as each control says).
constexpr COLORREF kNoColor = 0xFFFFFFFFu;
