#include "pages/eight_channel_in/Models.h"

#include "dialogs/analog/CDialogSelfUnit.h"

namespace kiv::eight_channel_in {

namespace {

using history_ai::SHistoryRange;

void OpenDataFormat(CBaseDlgClass* page, int channels) { OnBnClickedDataFormat(page, channels); }

// Captions as the modules' tables hold them (full-width tilde).
const SHistoryRange kRangesA1[] = {
    {"0 ～ 1500mA", 117, 0, 1500, "mA", 1},
    {"-1500 ～ 0mA", 120, -1500, 0, "mA", 1},
    {"-1500 ～ 1500mA", 121, -1500, 1500, "mA", 1},
};
const SHistoryRange kRangesA2[] = {
    {"0 ～ 500mA", 116, 0, 500, "mA", 2},
    {"-500 ～ 0mA", 122, -500, 0, "mA", 2},
    {"-500 ～ 500mA", 123, -500, 500, "mA", 2},
};
const SHistoryRange kRangesA3[] = {
    {"0 ～ 200mA", 115, 0, 200, "mA", 2},
    {"-200 ～ 0mA", 124, -200, 0, "mA", 2},
    {"-200 ～ 200mA", 125, -200, 200, "mA", 2},
};
const SHistoryRange kRangesA4[] = {
    {"0 ～ 10A", 134, 0, 10, "A", 3},
    {"-10 ～ 0A", 111, -10, 0, "A", 3},
    {"-10 ～ 10A", 133, -10, 10, "A", 3},
};

constexpr history_ai::SHistoryAIModel Row(uint32_t code, std::span<const SHistoryRange> ranges, int customDecimals) {
  return {.code = code, .channels = 8, .ranges = ranges, .snapshot = true, .calibration = false,
          .fourDecimalCodes = false, .ids = &history_ai::kEightChannelIds,
          .allFormatResets = true, .dataFormat = OpenDataFormat, .displayThrottleMs = 100,
          .customDecimals = customDecimals, .alarms = true, .settingsBelow = true,
          .unknownRangeMark = true};
}

}  // namespace

const history_ai::SAlarmAIModel kModel3874A1 = {Row(0x3874A1, kRangesA1, 1), "mA", &history_ai::kEightChannelAlarmIds};
const history_ai::SAlarmAIModel kModel3874A2 = {Row(0x3874A2, kRangesA2, 2), "mA", &history_ai::kEightChannelAlarmIds};
const history_ai::SAlarmAIModel kModel3874A3 = {Row(0x3874A3, kRangesA3, 2), "mA", &history_ai::kEightChannelAlarmIds};
const history_ai::SAlarmAIModel kModel3874A4 = {Row(0x3874A4, kRangesA4, 2), "A", &history_ai::kEightChannelAlarmIds};

}  // namespace kiv::eight_channel_in
