#pragma once
// Rows of the eight-channel sampling pages with a channel panel (COneTemplatePage): the
// QMR-3908C1, HA, HB and HF; and the calibration ranges of the C1.
#include "dialogs/analog/OneTemplateModel.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace kiv::temperature_weighing {

extern const kiv::one_template::SOneTemplateModel kModel3908C1;
extern const kiv::one_template::SOneTemplateModel kModel3908HA;
extern const kiv::one_template::SOneTemplateModel kModel3908HB;
extern const kiv::one_template::SOneTemplateModel kModel3908HF;

// The thirteen voltage and current ranges of the QMR-3908HB, which the QMR-3908HE's channel page
// offers too: text and code, as a table of either page's range entries.
struct SRangeCode {
  const char* name;
  int32_t code;
};
inline constexpr SRangeCode kThirteenRanges[] = {
    {"-10 ～ +10V", 8}, {"-5 ～ +5V", 9}, {"-1 ～ +1V", 10}, {"-500 ～ +500mV", 11}, {"-150 ～ +150mV", 12},
    {"0 ～ +10V", 72},  {"0 ～ 5V", 73},  {"0 ～ 1V", 74},   {"-15 ～ 15V", 21},     {"0 ～ 15V", 85},
    {"0 ～ 20mA", 77},  {"4 ～ 20mA", 7}, {"-20 ～ 20mA", 13}};
template <class Entry, std::size_t N>
constexpr std::array<Entry, N> RangeTable(const SRangeCode (&codes)[N]) {
  std::array<Entry, N> table{};
  for (std::size_t i = 0; i < N; ++i) table[i] = Entry{codes[i].name, codes[i].code};
  return table;
}

// The QMR-3908C1's ranges as its calibration dialog offers them: text, code, full scale in A.
struct SCalibrationItem {
  const char* name;
  int code;
  float fullScale;
};
std::span<const SCalibrationItem> CalibrationRanges3908C1();

}  // namespace kiv::temperature_weighing
