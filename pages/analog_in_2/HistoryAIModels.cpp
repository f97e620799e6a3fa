/*
 * Supplies the constant model rows of four eight-channel history-value pages, each row tying a
 * range table to the shared control ids, a few switches and the callback for the display-format
 * dialog. The page code works from the row, so a difference between these modules is a change of
 * data here. A range code means the same span in each table of this file, for example 5 for ±500
 * mV, but its caption and decimals may differ, which is why the tables are separate.
 */
#include "pages/analog_in_2/HistoryAIModels.h"

#include "dialogs/analog/CDialogSelfUnit.h"

namespace kiv::analog_in_2 {

void OpenDataFormat(CBaseDlgClass* page, int channels) { OnBnClickedDataFormat(page, channels); }

namespace {

// Captions as the modules' tables hold them (full-width tilde).
const SHistoryRange kRanges3362AC[] = {
    {"0～20mA", 11, 0, 20, "mA", 3},
    {"4～20mA", 12, 4, 20, "mA", 3},
    {"-20～+20mA", 10, -20, 20, "mA", 3},
};

// The 0 to 5 V and 1 to 5 V entries carry four decimals, the others three.
const SHistoryRange kRanges3362AV[] = {
    {"-10V～+10V", 9, -10, 10, "V", 3},
    {"-5V～+5V", 8, -5, 5, "V", 3},
    {"-1V～+1V", 6, -1, 1, "V", 3},
    {"-500mV～+500mV", 5, -500, 500, "mV", 3},
    {"-150mV～+150mV", 4, -150, 150, "mV", 3},
    {"0～10V", 14, 0, 10, "V", 3},
    {"0～5V", 13, 0, 5, "V", 4},
    {"1～5V", 130, 1, 5, "V", 4},
    {"-20～20mA", 10, -20, 20, "mA", 3},
    {"0～20mA", 11, 0, 20, "mA", 3},
    {"4～20mA", 12, 4, 20, "mA", 3},
};

// Code 8 has four decimals here but three in kRanges3362AV.
const SHistoryRange kRanges3362L[] = {
    {"-500～+500mV", 5, -500, 500, "mV", 2},
    {"0 ～ 500mV", 107, 0, 500, "mV", 2},
    {"0 ～ 5V", 13, 0, 5, "V", 4},
    {"-5 ～ 5V", 8, -5, 5, "V", 4},
};

const SHistoryRange kRanges3362M[] = {
    {"-500 ～ 500mV", 5, -500, 500, "mV", 3},
    {"-150 ～ 150mV", 4, -150, 150, "mV", 3},
    {"-50 ～ 50mV", 2, -50, 50, "mV", 3},
    {"-100 ～ 100mV", 3, -100, 100, "mV", 3},
    {"0 ～ 500mV", 107, 0, 500, "mV", 3},
    {"0 ～ 150mV", 106, 0, 150, "mV", 3},
    {"0 ～ 50mV", 104, 0, 50, "mV", 3},
    {"0 ～ 100mV", 105, 0, 100, "mV", 3},
};

}  // namespace

// Initializers must keep the declaration order of SHistoryAIModel; a field left out takes its
// default.
const SHistoryAIModel kModel3362AC = {.ranges = kRanges3362AC,
                                      .snapshot = true, .calibration = true, .fourDecimalCodes = true,
                                      .ids = &kEightChannelIds, .dataFormat = OpenDataFormat};
// The one row of this file with snapshot off.
const SHistoryAIModel kModel3362AV = {.ranges = kRanges3362AV,
                                      .snapshot = false, .calibration = true, .fourDecimalCodes = true,
                                      .ids = &kEightChannelIds, .dataFormat = OpenDataFormat};
const SHistoryAIModel kModel3362L = {.ranges = kRanges3362L,
                                     .snapshot = true, .calibration = true, .fourDecimalCodes = true,
                                     .ids = &kEightChannelIds, .dataFormat = OpenDataFormat};
const SHistoryAIModel kModel3362M = {.ranges = kRanges3362M,
                                     .snapshot = true, .calibration = false, .fourDecimalCodes = false,
                                     .ids = &kEightChannelIds, .recordingOffFirst = true,
                                     .dataFormat = OpenDataFormat};

}  // namespace kiv::analog_in_2
