#pragma once
// Rows of the eight-channel sampling pages with a channel panel (COneTemplatePage): the
// QMR-3908C1, HA, HB and HF; and the calibration ranges of the C1.
#include "dialogs/analog/OneTemplateModel.h"

#include <span>

namespace kiv::temperature_weighing {

extern const kiv::one_template::SOneTemplateModel kModel3908C1;
extern const kiv::one_template::SOneTemplateModel kModel3908HA;
extern const kiv::one_template::SOneTemplateModel kModel3908HB;
extern const kiv::one_template::SOneTemplateModel kModel3908HF;

// The QMR-3908C1's ranges as its calibration dialog offers them: text, code, full scale in A.
struct SCalibrationItem {
  const char* name;
  int code;
  float fullScale;
};
std::span<const SCalibrationItem> CalibrationRanges3908C1();

}  // namespace kiv::temperature_weighing
