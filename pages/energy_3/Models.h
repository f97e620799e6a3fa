#pragma once
// What differs between the classic meter pages: one row per model (template, variants, block,
// scale, energy decoding, ratios, stop button, CSV titles, how refused settings are reported).
#include "pages/base/CEnergyMeterPage.h"

namespace kiv::energy_3 {

using kiv::energy::SPhaseRow;
using kiv::energy::SSuffixRow;
using kiv::energy::SValueRow;
using kiv::energy::Titles;

// How a model's energy register pairs are read.
enum class EnergyCoding {
  Float,              // the bits of a single-precision number, shown in the precision's format
  FullScaleOnFirmware,  // Float, but on `countsFirmware` counts - 2^31 of the full-scale power, "%.2f"
  FullScale,          // always counts - 2^31 of the full-scale power, "%.2f"
};

struct SClassicModel {
  const char* title;                 // template caption of 1463
  const char* modelText;             // model text at construction (null: the module row's)
  std::span<const SSuffixRow> suffixes;
  bool readsIdentity;                // false: model text and caption stay
  bool captionOnly;                  // a suffix changes the caption, never the model text
  const kiv::energy::BlockLayout* block;
  std::span<const SPhaseRow> rows;   // three-phase grid (empty: single phase)
  std::span<const SValueRow> single; // single-phase values
  std::span<const SValueRow> totals;
  bool recordTotals;                 // totals are fields of the row (else shown only)
  std::span<const SValueRow> environment;
  double divisor;                    // 65535.0, or 65536 (x 1/65536)
  EnergyCoding energy;
  uint16_t countsFirmware;
  bool ctRatio, ptRatio;             // registers 259 and 260
  bool ratiosWithSuffix;             // ratios only on a matched suffix, hidden until read
  const char* ctLabel;
  int stopId;
  Titles phaseTitles;                // three-phase: per phase; single phase: the row's titles
  Titles totalTitles;
  Titles environmentTitles;
  const char* environmentModel;      // model text whose header has the environment titles
  bool precisionBeforeStart;         // combo enabled before the first start
  bool logsSettings;                 // refused settings go to the operation log, not a box
  const char* ctRefused;
  const char* ptRefused;
};

extern const SClassicModel kModel3275;
extern const SClassicModel kModel3885;
extern const SClassicModel kModel3808;
extern const SClassicModel kModel3808D;
extern const SClassicModel kModel3808E;
extern const SClassicModel kModel3828N;

// A refused range command, on every classic page.
constexpr const char* kRangeRefused = "设置电流电压量程失败!";

// Edits of the line voltages of the short-block meter (a read of their own, never recorded).
extern const int kLineVoltageIds[3];

}  // namespace kiv::energy_3
