/*
 * Sets up the two wide history pages, which share one range table, one set of control ids and one
 * conversion function. Each row passes FormatCodeValue as its byRange callback, which turns a raw
 * code into a number and its text according to the channel's range code. Position in an id list is
 * the channel number, so the eight lists have to stay aligned with each other.
 */
#include "pages/analog_in_2/WideHistoryModels.h"

#include "pages/analog_in_2/HistoryAIModels.h"

namespace kiv::analog_in_2 {

namespace {
namespace wide_history_models {

// One list for both pages; min, max and decimals are what FormatCodeValue applies.
const SHistoryRange kWideRanges[] = {
    {"-10 ～ 10V", 9, -10, 10, "V", 3},         {"-5 ～ 5V", 8, -5, 5, "V", 4},
    {"-1 ～ 1V", 6, -1, 1, "V", 4},             {"-500 ～ 500mV", 5, -500, 500, "mV", 2},
    {"-150 ～ 150mV", 4, -150, 150, "mV", 2},   {"0 ～ 10V", 14, 0, 10, "V", 3},
    {"0 ～ 5V", 13, 0, 5, "V", 4},              {"1 ～ 5V", 130, 1, 5, "V", 4},
    {"-20 ～ 20mA", 10, -20, 20, "mA", 3},      {"0 ～ 20mA", 11, 0, 20, "mA", 3},
    {"4 ～ 20mA", 12, 4, 20, "mA", 3},          {"0 ～ 22mA", 128, 0, 22, "mA", 3},
};
// Compared with the range code in FormatCodeValue, which gives this range its own formula.
constexpr int32_t kBipolar10V = 9;

// Channel order AI0..AI31; the twenty-four-channel page uses the first 24 of each list.
constexpr int kEnableIds[] = {1262, 1263, 1264, 1265, 1266, 1267, 1268, 1269, 1270, 1271, 1272,
                              1273, 1274, 1275, 1276, 1277, 1278, 1279, 1280, 1281, 1284, 1285,
                              1286, 1287, 1288, 1289, 1290, 1291, 1292, 1293, 1294, 1295};
// Not in ascending order: 1362 is followed by 1354. The position decides the channel, so the list
// must not be sorted.
constexpr int kRangeIds[] = {1334, 1335, 1336, 1337, 1338, 1339, 1340, 1341, 1342, 1343, 1344,
                             1345, 1346, 1347, 1348, 1349, 1350, 1352, 1353, 1355, 1359, 1360,
                             1361, 1362, 1354, 1356, 1358, 1363, 1364, 1365, 1366, 1367};
constexpr int kValueIds[] = {1133, 1134, 1135, 1136, 1137, 1138, 1139, 1140, 1141, 1142, 1143,
                             1144, 1145, 1146, 1147, 1148, 1167, 1168, 1169, 1170, 1171, 1172,
                             1173, 1174, 1183, 1184, 1185, 1186, 1187, 1188, 1189, 1190};
constexpr int kUnitIds[] = {1590, 1591, 1592, 1593, 1594, 1595, 1596, 1597, 1599, 1600, 1601,
                            1602, 1603, 1604, 1605, 1606, 1607, 1608, 1609, 1610, 1611, 1612,
                            1613, 1614, 1615, 1616, 1617, 1618, 1619, 1620, 1621, 1622};
constexpr int kHistMaxIds[] = {2491, 2492, 2493, 2494, 2495, 2496, 2497, 2498, 2507, 2508, 2509,
                               2510, 2511, 2512, 2513, 2514, 2538, 2539, 2540, 2541, 2542, 2543,
                               2544, 2545, 2553, 2554, 2564, 2565, 2566, 2567, 2568, 2569};
constexpr int kHistMinIds[] = {1149, 1150, 1151, 1152, 1153, 1154, 1155, 1156, 1158, 1159, 1161,
                               1162, 1163, 1164, 1165, 1166, 1175, 1176, 1177, 1178, 1179, 1180,
                               1181, 1182, 1191, 1192, 1193, 1194, 1195, 1196, 1197, 1198};
constexpr int kResetMaxIds[] = {2464, 2465, 2466, 2467, 2468, 2469, 2470, 2471, 2482, 2515, 2516,
                                2517, 2518, 2519, 2520, 2521, 2546, 2547, 2548, 2549, 2550, 2551,
                                2552, 2555, 2570, 2571, 2574, 2578, 2579, 2580, 2581, 2582};
// 2479 stands before 2477, so channel 7 has the lower number; keep the order.
constexpr int kResetMinIds[] = {2472, 2473, 2474, 2475, 2476, 2478, 2479, 2477, 2522, 2523, 2524,
                                2525, 2526, 2527, 2528, 2529, 2556, 2557, 2558, 2559, 2560, 2561,
                                2562, 2563, 2583, 2584, 2585, 2586, 2587, 2588, 2589, 2590};

// Positional, in the field order of SHistoryIds. All eight lists have the same type and length, so
// swapping two would compile and quietly connect the wrong controls.
const SHistoryIds kWideIds = {kEnableIds,  kRangeIds,   kValueIds,    kUnitIds,
                              kHistMaxIds, kHistMinIds, kResetMaxIds, kResetMinIds};

}  // namespace wide_history_models
}  // namespace

// Looks up the range, scales the code into its span and writes the text with the range's decimals.
// The returned value is not rounded: with two decimals, 123.456 is returned as it is while the
// text reads 123.46.
float FormatCodeValue(int32_t range, int32_t code, QString& text) {
  using namespace wide_history_models;
  // Cleared first, so that an unknown range cannot leave the text of an earlier reading behind.
  text.clear();
  const int row = RangeRow(kWideRanges, range);
  // Zero is also a valid reading, so only the empty text tells a caller that the range was not
  // found.
  if (row < 0) return 0;
  const SHistoryRange& r = kWideRanges[row];
  // For ±10 V, code 0 gives -10, half of kFullScale gives 0 and kFullScale gives 10. The span is
  // written into this formula, so editing min and max of that table row would not change the
  // result. The casts keep the division from being done in integers.
  const float value = range == kBipolar10V ? float(code) / float(kFullScale) * 20.0f - 10.0f
                                           : kiv::history_ai::ScaleCodeToRange(code, r.min, r.max);
  text = QString::asprintf("%.*f", r.decimals, double(value));
  return value;
}

// Unlike the next row, this one sets headerWithRange.
const SHistoryAIModel kModel3738 = {.ranges = wide_history_models::kWideRanges, .snapshot = true,
                                    .calibration = false, .fourDecimalCodes = false,
                                    .ids = &wide_history_models::kWideIds, .byRange = FormatCodeValue,
                                    .snapshotShown = true, .headerWithRange = true, .controlsAtTop = true,
                                    .dataFormat = OpenDataFormat};
// The same ranges, ids and conversion as kModel3738, so a change to any of them affects both
// pages. The start, format-reset, enable-copy and block settings are set in this row alone.
const SHistoryAIModel kModel3730 = {.ranges = wide_history_models::kWideRanges, .snapshot = true,
                                    .calibration = false, .fourDecimalCodes = false,
                                    .ids = &wide_history_models::kWideIds, .byRange = FormatCodeValue,
                                    .snapshotShown = true, .allFormatResets = true, .splitEnableCopy = true,
                                    .startWaitsForParams = true, .blockRows = 16, .controlsAtTop = true,
                                    .dataFormat = OpenDataFormat};

}  // namespace kiv::analog_in_2
