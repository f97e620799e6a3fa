#pragma once
// Rows of the one-template analog input pages of this series (COneTemplatePage).
#include "dialogs/analog/OneTemplateModel.h"

#include <cstdint>
#include <span>

namespace kiv::analog_in_2 {

using kiv::one_template::kDefaultReadIntervalMs;
using kiv::one_template::kDisplayThrottleMs;
using kiv::one_template::kIds8;
using kiv::one_template::kMaxOneTemplateChannels;
using kiv::one_template::ReadCall;
using kiv::one_template::SOneTemplateIds;
using kiv::one_template::SOneTemplateModel;
using kiv::one_template::SRangeItem;
using kiv::one_template::ValueFormat;

extern const SOneTemplateModel kModel3449;
extern const SOneTemplateModel kModel3449_30;
extern const SOneTemplateModel kModel3874_3;
extern const SOneTemplateModel kModel3577;
extern const SOneTemplateModel kModel3977;
extern const SOneTemplateModel kModel38F5;
extern const SOneTemplateModel kModel3874_2;

// A QMR-3449 variant by the identity's model suffix; null: the plain QMR-3449.
struct S3449Variant {
  int32_t suffix;
  const char* model;
  const char* caption;
  std::span<const SRangeItem> ranges;
};
const S3449Variant* Find3449Variant(int32_t suffix);

}  // namespace kiv::analog_in_2
