/*
 * Holds a fixed table from which a waveform channel takes its starting line colour by its number.
 */
#pragma once
// Default line colours of the waveform channels, channel 0 first; both waveform windows use them.
#include "platform/WinTypes.h"

#include <array>

// Valid indexes are 0 to 59; the array's [] does not check, so code with more channels must limit
// or wrap the number itself.
inline constexpr int kWaveColorCount = 60;

// The order matters: inserting a colour shifts the default of every later channel. Channel 4, for
// example, gets RGB(0, 128, 255). Change the count together with the list: too many entries do not
// compile, while missing ones silently become 0, which is black.
inline constexpr std::array<COLORREF, kWaveColorCount> kWaveDefaultColors = {
    RGB(255, 128, 128), RGB(255, 255, 128), RGB(128, 255, 128), RGB(128, 255, 255), RGB(0, 128, 255),
    RGB(255, 128, 192), RGB(0, 255, 64),    RGB(0, 128, 192),   RGB(128, 128, 192), RGB(255, 0, 255),
    RGB(128, 64, 64),   RGB(255, 128, 64),  RGB(0, 128, 128),   RGB(0, 64, 128),    RGB(128, 128, 255),
    RGB(255, 0, 128),   RGB(0, 128, 0),     RGB(0, 0, 255),     RGB(128, 0, 128),   RGB(0, 64, 0),
    RGB(128, 128, 0),   RGB(128, 128, 128), RGB(192, 192, 192), RGB(64, 0, 64),     RGB(223, 175, 162),
    RGB(142, 190, 107), RGB(64, 108, 101),  RGB(134, 168, 196), RGB(174, 9, 108),   RGB(45, 156, 176),
    RGB(101, 102, 126), RGB(52, 75, 70),    RGB(220, 230, 155), RGB(241, 239, 143), RGB(94, 87, 43),
    RGB(251, 150, 96),  RGB(78, 100, 105),  RGB(204, 153, 215), RGB(252, 222, 242), RGB(162, 115, 89),
    RGB(193, 175, 162), RGB(142, 160, 107), RGB(64, 108, 71),   RGB(104, 168, 196), RGB(174, 39, 108),
    RGB(45, 156, 146),  RGB(71, 102, 126),  RGB(52, 45, 70),    RGB(220, 230, 125), RGB(211, 239, 143),
    RGB(94, 57, 43),    RGB(251, 150, 66),  RGB(48, 100, 105),  RGB(204, 123, 215), RGB(252, 222, 212),
    RGB(122, 115, 89),  RGB(193, 205, 162), RGB(142, 160, 137), RGB(104, 108, 71),  RGB(104, 198, 196)};
