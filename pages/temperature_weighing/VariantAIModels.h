#pragma once
// Rows of the eight-channel analog input pages on the one template (COneTemplatePage): the QMR-3769
// with its variants chosen by the identity's model suffix, and the QMR-3769-1.
#include "dialogs/analog/OneTemplateModel.h"

#include <cstdint>
#include <span>

namespace kiv::temperature_weighing {

extern const kiv::one_template::SOneTemplateModel kModel3769;
extern const kiv::one_template::SOneTemplateModel kModel3769_1;

// A QMR-3769 variant: model text, caption, range table; the Y variant reads through the
// averaging-meter calls into its own panel.
struct S3769Variant {
  int32_t suffix;
  const char* model;
  const char* caption;
  std::span<const kiv::one_template::SRangeItem> ranges;
  bool averaging = false;
};
// The variant of a model suffix; any suffix not in the table (and a failed identity read) is the plain one.
const S3769Variant& Find3769Variant(int32_t suffix);

}  // namespace kiv::temperature_weighing
