#pragma once
// What differs between the first energy meter pages: the suffix variants, the order of the
// quantities, the CSV titles and the edits of each quantity.
#include "pages/base/CEnergyMeterPage.h"

namespace kiv::energy_1 {

using kiv::energy::SPhaseRow;
using kiv::energy::SSuffixRow;
using kiv::energy::SValueRow;

// QMR-3176: T, AT and A by suffix word; QMR-3176N: NT and N.
extern const SSuffixRow k3176Suffixes[3];
extern const SSuffixRow k3176NSuffixes[2];

// The QMR-3176's library path: the GetEnergyVal calls in order, which is also the order shown.
extern const int k3176LibraryOrder[10];
// Its CSV titles per phase in that order; the register path uses kThreePhaseTitles.
extern const char* const k3176LibraryTitles[10];
// QMR-3176N's titles per phase (the long block's order).
extern const char* const k3176NPhaseTitles[11];

// Edits of the per-phase quantities: template 179, and template 307 with the line voltages.
extern const SPhaseRow k3176Rows[10];
extern const SPhaseRow k3176NRows[11];
// Template 307's three-phase totals, in the long block's order.
extern const SValueRow k3176NTotals[7];
// Temperature and humidity with their labels.
extern const SValueRow kEnvironmentRows[2];

// QMR-3452: the four inputs in input order (voltage, current, temperature, humidity).
struct SInputRow {
  const char* caption;  // edit label and CSV title
  int id;
};
extern const SInputRow k3452Inputs[4];

}  // namespace kiv::energy_1
