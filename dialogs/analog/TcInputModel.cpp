/*
 * Holds the eight thermocouple ranges in combo order and finds the row of a module range code by
 * linear search: code 113 gives row 4, an unlisted code gives -1.
 */
#include "dialogs/analog/TcInputModel.h"

namespace kiv::tc_input {

namespace {
namespace tc_input_model {

constexpr STcRange kRanges[] = {
    {"K型(-40～1300℃)", 112}, {"E型(0～1000℃)", 19},  {"R型(0～1700℃)", 20},    {"S型(0～1768℃)", 21},
    {"B型(250～1800℃)", 113}, {"T型(-200～400℃)", 18}, {"J型(0～1200℃)", 16},    {"N型(0～1300℃)", 23},
};

}  // namespace tc_input_model
}  // namespace

const std::span<const STcRange> kThermocoupleRanges = tc_input_model::kRanges;

int TcRangeIndex(std::span<const STcRange> ranges, int32_t code) {
  for (size_t i = 0; i < ranges.size(); ++i)
    if (ranges[i].code == code) return int(i);
  return -1;
}

}  // namespace kiv::tc_input
