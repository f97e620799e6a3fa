#pragma once
// CSV headers and rows of the energy meter pages: "Time", then per phase letter its titles (each
// formatted with the letter), fields that follow every phase (environment), and fields that follow
// phase A only (three-phase totals); every field padded to 20 bytes.
#include "pages/base/RecordedRow.h"

#include <QDateTime>
#include <QString>

#include <span>

namespace kiv::energy {

using Titles = std::span<const char* const>;

// Per-phase titles of the three-phase meters, in their header order ("%s" = phase letter).
extern const char* const kThreePhaseTitles[10];
// Temperature and humidity titles.
extern const char* const kEnvironmentTitles[2];
// The three-phase totals of the long block, in their header order.
extern const char* const kTotalTitles[7];
// Per-phase titles of the library meters, in the order of their calls (kLibraryOrder).
extern const char* const kLibraryTitles[10];
// Per-phase titles of the long block (with the line voltage), and its totals named without "正向".
extern const char* const kLongPhaseTitles[11];
extern const char* const kLongTotalTitles[7];

struct SCsvLayout {
  Titles phaseTitles{};     // formatted with "A", "B", "C"
  Titles afterEachPhase{};  // after every phase's titles
  Titles afterPhaseA{};     // after phase A's (and its afterEachPhase) only
};

// The padded header of a layout.
QString BuildCsvHeader(const SCsvLayout& layout);
// How many fields a row of that header has, the time included.
int CsvFieldCount(const SCsvLayout& layout);
// "Time" and the ten titles of each phase: 31 fields.
QString BuildThreePhaseCsvHeader();

// One CSV row: the time, then one padded field per value (the recorders' row).
using CsvRow = ::CRecordRow;

}  // namespace kiv::energy
