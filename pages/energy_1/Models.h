#pragma once
// What differs between the first energy meter pages: the suffix variants, the order of the
// quantities, the CSV titles and the edits of each quantity.
#include "pages/family_bases/CEnergyMeterPage.h"

#include <span>

namespace kiv::energy_1 {

using kiv::energy::PhaseRows;
using kiv::energy::SPhaseRow;
using kiv::energy::SSuffixRow;
using kiv::energy::SValueRow;

// QMR-3176: T, AT and A by suffix word; QMR-3176N: NT and N.
extern const SSuffixRow k3176Suffixes[3];
extern const SSuffixRow k3176NSuffixes[2];

// Edits of the per-phase quantities: template 179, and template 307 with the line voltages.
extern const std::array<SPhaseRow, 10> k3176Rows;
extern const std::array<SPhaseRow, 11> k3176NRows;
// Template 307's three-phase totals, in the long block's order.
extern const SValueRow k3176NTotals[7];
// The QMR-3386 templates: their frequency reads "输入频率"; template 305 shows its totals with
// their own captions, the power factor before the energies.
extern const std::array<SPhaseRow, 10> k3386Rows;
extern const std::array<SPhaseRow, 11> k3386NRows;
extern const SValueRow k3386NTotalsShown[7];
// Temperature and humidity with their labels.
extern const SValueRow kEnvironmentRows[2];

// QMR-3452: the four inputs in input order (voltage, current, temperature, humidity).
struct SInputRow {
  const char* caption;  // edit label and CSV title
  int id;
};
extern const SInputRow k3452Inputs[4];

// ---- single-phase meters ----

// Precision list (library quantities or a 10/12-register block), reduced (five library
// quantities shown as the module gives them), ratio (a 12/14-register block with both ratios).
enum class SinglePhaseDesign { PrecisionList, Reduced, Ratio };

struct SSinglePhaseModel {
  SinglePhaseDesign design;
  const char* title;                  // 1463 until a variant names another
  double divisor;                     // D of the measurement codes
  std::span<const SSuffixRow> suffixes;
  const char* activeEnergyTitle;      // precision list: CSV titles of the two energies
  const char* apparentEnergyTitle;
  bool libraryKwh;                    // energy texts with " KWh" on the library path
  bool blockKwh;                      // ... on the register path
  const char* blockFailureLog;        // logged when a reading (block or library calls) fails; the reduced page words its own
  const char* intervalUnit;
  bool milliamps;                     // current range and values in mA
  const char* tooltip;                // on the interval edit; null: none
};
extern const SSinglePhaseModel k3927Model, k3927AModel, k3927CModel, k3927NModel, k3485Model, k3485NModel;

// A single-phase value: quantity, caption, edit and caption label (0: none), unit text of the
// ratio pages and its label id (0: none).
struct SSingleValue {
  int quantity;
  const char* caption;
  int id;
  int labelId;
  const char* unit;
  int unitId;
};
extern const SSingleValue kSingleValues[9];
// The library quantities of the precision-list pages and of the reduced page, in call order.
extern const int kPrecisionLibraryOrder[8];
extern const int kReducedLibraryOrder[5];

// ---- three-phase meters with two outputs and one input ----

enum class Meter3386Reading { Library, ShortBlock, LongBlock };

struct S3386Model {
  const char* title;
  Meter3386Reading reading;
  int stopId;
  bool doPictures;            // outputs as notifying pictures 2235/2236, not bitmap buttons 2196/2197
  const char* clearAllText;   // null: no clear-all button
  bool ctRatio, ptRatio;
  std::span<const SSuffixRow> suffixes;
};
extern const S3386Model k3386Model, k3386AModel, k3386NModel;

}  // namespace kiv::energy_1
