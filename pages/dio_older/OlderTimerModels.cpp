/*
 * Fills five constant rows with the control ids, texts and rules of the timer-driven pages. The
 * array index is the channel: element i of a model's label, mode, value, lamp, start and clear
 * arrays belongs to input i, so these arrays have to stay in step. Evenly spaced ids come from Run
 * and irregular ones are listed by hand, while the thirty-two-input row joins a generated lower
 * half to its own upper ids. Output ids sit in plain arrays with one element per output.
 */
#include "pages/dio_older/OlderTimerModels.h"

namespace kiv::dio {

namespace {
namespace older_timer_models {

// Ids that run on from `first`, one every `step`.
constexpr InputIds Run(int first, int count, int step = 1) {
  // The braces zero all 32 entries and the loop overwrites the first count of them, so count must
  // not exceed 32. Run(2310, 4) gives 2310 to 2313 and then 28 zeros; Run(1131, 16, 3) gives 1131,
  // 1134 and so on up to 1176.
  InputIds ids{};
  for (int i = 0; i < count; ++i) ids[i] = first + step * i;
  return ids;
}

// Inputs of the four-input relay pages.
constexpr InputIds kLabels4 = {1129, 1132, 1135, 1138};
// Labels, descriptions and values interleave in steps of three: input 2 has label 1135,
// description 1136 and value 1137.
constexpr InputIds kDescriptions4 = {1130, 1133, 1136, 1139};
constexpr InputIds kValues4 = {1131, 1134, 1137, 1140};
// A start id plus one is the clear id of the next input, not of the same one: 1028 starts input 0
// and 1029 clears input 1, while input 0 is cleared by 1089.
constexpr InputIds kStarts4 = {1028, 1060, 1062, 1064};
constexpr InputIds kClears4 = {1089, 1029, 1061, 1063};
// Neither these nor the ids in kSetInits4 keep a constant step, so Run cannot produce them.
constexpr InputIds kInitValues4 = {1378, 1350, 1351, 1353};
constexpr InputIds kSetInits4 = {1372, 1373, 1379, 1354};

// Outputs.
constexpr int kOut3857Labels[] = {1487, 1488, 1489, 1490, 1491, 1492, 1493, 1494};
constexpr int kOut3857Descriptions[] = {1495, 1496, 1497, 1498, 1499, 1500, 1501, 1502};
constexpr int kOut3857States[] = {1503, 1504, 1505, 1506, 1507, 1508, 1509, 1510};
// Shared by three models: kModel3163 takes the first four and kModel3811 the first five, so an
// edit to the early entries reaches them too.
constexpr int kOut3857Switches[] = {2314, 2315, 2316, 2317, 2318, 2319, 2320, 2321};
constexpr int kOut3163Labels[] = {1151, 1152, 1153, 1154};
constexpr int kOut3163Descriptions[] = {1147, 1148, 1149, 1150};
constexpr int kOut3163States[] = {1143, 1144, 1145, 1146};
constexpr int kOut3811Labels[] = {1122, 1123, 1124, 1125, 1126};
// The fifth id, 1073, lies outside the run of the first four.
constexpr int kOut3811Descriptions[] = {1118, 1119, 1120, 1121, 1073};
constexpr int kOut3811States[] = {1113, 1114, 1115, 1116, 1117};
// From output 4 on, labels and descriptions alternate: 1171 and 1172 for output 4, 1173 and 1174
// for output 5.
constexpr int kOut3116Labels[] = {1432, 1433, 1434, 1435, 1171, 1173, 1175, 1177};
constexpr int kOut3116Descriptions[] = {1436, 1437, 1438, 1439, 1172, 1174, 1176, 1178};
constexpr int kOut3116States[] = {1440, 1441, 1442, 1443, 1179, 1180, 1181, 1182};
// These ids lie between the model's first input lamp, 2315, and its other seven, which go on from
// 2324.
constexpr int kOut3116Switches[] = {2316, 2317, 2318, 2319, 2320, 2321, 2322, 2323};

// The thirty-two-input page: channels 16..31 take the template's left-over ids.
constexpr InputIds Ids3187(InputIds low, std::array<int, 16> high) {
  // The parameter is a copy, so the caller's array stays as it was. Whatever it held from index 16
  // up is replaced, hence callers generate just 16 entries.
  for (int i = 0; i < 16; ++i) low[16 + i] = high[i];
  return low;
}
constexpr InputIds Starts3187() {
  InputIds ids{};
  ids[0] = 1028;
  // Channel 1 gets 1060 and channel 15 gets 1088.
  for (int i = 1; i < 16; ++i) ids[i] = 1060 + 2 * (i - 1);
  ids[16] = 1030, ids[17] = 1701, ids[18] = 1702;
  // The run begins at 19 because channel 18 would get 1105, which is already the mode combo of
  // channel 15. Channel 19 gets 1107 and channel 30 gets 1129.
  for (int i = 19; i <= 30; ++i) ids[i] = 1105 + 2 * (i - 18);
  ids[31] = 1133;
  return ids;
}
constexpr InputIds Clears3187() {
  InputIds ids{};
  ids[0] = 1089, ids[1] = 1029;
  // The odd ids between the start ids: channel 2 gets 1061 and channel 15 gets 1087. Channel 1
  // does not fit the formula and is set above.
  for (int i = 2; i < 16; ++i) ids[i] = 1061 + 2 * (i - 2);
  ids[16] = 1700, ids[17] = 1031, ids[18] = 1703;
  // Channel 18 would get 1106 here, which is ids::kReadInputs, so it has its own id. Channel 19
  // gets 1108 and channel 30 gets 1130.
  for (int i = 19; i <= 30; ++i) ids[i] = 1106 + 2 * (i - 18);
  ids[31] = 1136;
  return ids;
}

}  // namespace older_timer_models
}  // namespace

// The extern declarations in the header give these const objects external linkage; without them
// each would be private to this source. The description ids run downward: input 0 has 1474 and
// input 3 has 1471.
const SDIDOModel kModel3857 = {
    .di = {.caption = "QMR-3857D(4路数字量输入,8路数字量输出)",
           .labelIds = older_timer_models::Run(1467, 4), .modeComboIds = older_timer_models::Run(1090, 4), .descriptionIds = {1474, 1473, 1472, 1471},
           .valueIds = older_timer_models::Run(1475, 4), .lampIds = older_timer_models::Run(2310, 4), .startIds = older_timer_models::Run(1479, 4), .clearIds = older_timer_models::Run(1483, 4),
           .initValueIds = older_timer_models::kInitValues4, .setInitIds = older_timer_models::kSetInits4},
    .out = {.hexDigits = 2, .labelIds = older_timer_models::kOut3857Labels, .descriptionIds = older_timer_models::kOut3857Descriptions,
            .stateIds = older_timer_models::kOut3857States, .switchIds = older_timer_models::kOut3857Switches, .labelFormat = "DO[%1]",
            .description = "数字量输出", .blockRows = 4, .descriptionWidth = 56}};

// The switches are 2314 to 2317, directly after the lamps 2310 to 2313.
const SDIDOModel kModel3163 = {
    .di = {.caption = "QMR-3163D(4路数字量输入,4路继电器输出)",
           .labelIds = older_timer_models::kLabels4, .modeComboIds = older_timer_models::Run(1090, 4), .descriptionIds = older_timer_models::kDescriptions4, .valueIds = older_timer_models::kValues4,
           .lampIds = older_timer_models::Run(2310, 4), .startIds = older_timer_models::kStarts4, .clearIds = older_timer_models::kClears4, .initValueIds = older_timer_models::kInitValues4,
           .setInitIds = older_timer_models::kSetInits4, .clearText = "重置", .refuseNegativeInitial = true, .initReadBack = false},
    .out = {.hexDigits = 2, .labelIds = older_timer_models::kOut3163Labels, .descriptionIds = older_timer_models::kOut3163Descriptions,
            .stateIds = older_timer_models::kOut3163States, .switchIds = std::span(older_timer_models::kOut3857Switches).first(4), .labelFormat = "DO[%1]",
            .description = "继电器输出", .blockRows = 4, .descriptionWidth = 56}};

// The initial-value ids are left at zero, so the page has no such column; startWritesInitial lets
// the count edit supply the value instead.
const SDIDOModel kModel3811 = {
    .di = {.caption = "QMR-3811D(4路数字量输入,5路继电器输出)",
           .labelIds = older_timer_models::kLabels4, .modeComboIds = older_timer_models::Run(1090, 4), .descriptionIds = older_timer_models::kDescriptions4, .valueIds = older_timer_models::kValues4,
           .lampIds = older_timer_models::Run(2310, 4), .startIds = older_timer_models::kStarts4, .clearIds = older_timer_models::kClears4, .startWritesInitial = true},
    .out = {.hexDigits = 2, .labelIds = older_timer_models::kOut3811Labels, .descriptionIds = older_timer_models::kOut3811Descriptions,
            .stateIds = older_timer_models::kOut3811States, .switchIds = std::span(older_timer_models::kOut3857Switches).first(5), .labelFormat = "DO[%1]",
            .description = "继电器输出", .blockRows = 5, .descriptionWidth = 56}};

// The eight inputs have too many gaps in their ids for Run, apart from the mode combos 1090 to
// 1097. The first four set ids equal kSetInits4, but the initial-value ids agree with kInitValues4
// for two inputs only.
const SDIDOModel kModel3116 = {
    .di = {.caption = "QMR-3116D(8路数字量输入,8路数字量输出)",
           .labelIds = {1403, 1404, 1405, 1406, 1407, 1161, 1163, 1408}, .modeComboIds = older_timer_models::Run(1090, 8),
           .descriptionIds = {1409, 1410, 1411, 1412, 1413, 1162, 1164, 1414},
           .valueIds = {1415, 1416, 1418, 1419, 1420, 1156, 1157, 1421},
           .lampIds = {2315, 2324, 2325, 2326, 2327, 2328, 2329, 2330},
           .startIds = {1422, 1423, 1424, 1425, 1030, 1065, 1426, 1067},
           .clearIds = {1427, 1428, 1429, 1430, 1098, 1031, 1068, 1431},
           .initValueIds = {1378, 1350, 1363, 1364, 1381, 1356, 1365, 1366},
           .setInitIds = {1372, 1373, 1379, 1354, 1374, 1375, 1355, 1380}},
    .out = {.hexDigits = 2, .labelIds = older_timer_models::kOut3116Labels, .descriptionIds = older_timer_models::kOut3116Descriptions,
            .stateIds = older_timer_models::kOut3116States, .switchIds = older_timer_models::kOut3116Switches, .labelFormat = "DO[%1]",
            .description = "数字量输出", .blockRows = 4, .descriptionWidth = 56}};

// Labels, descriptions and initial values are left out, so the rows carry plain numbers. The 32
// inputs fill two columns of 16, and their modes take two reads of 16. Periods are in InputKind
// order: a newly chosen counter runs its timer at 2000 ms, a plain input at 800 ms.
const STimerDIModel kModel3187 = {
    .caption = "QMR-3187D(32路数字量输入)", .captionId = 1293,
    .modeComboIds = older_timer_models::Ids3187(older_timer_models::Run(1090, 16), {1151, 1154, 1704, 1160, 1163, 1166, 1169, 1172, 1175, 1178, 1179, 1180,
                                             1181, 1182, 1183, 1184}),
    .valueIds = older_timer_models::Ids3187(older_timer_models::Run(1131, 16, 3), {1156, 1157, 1132, 1135, 1138, 1141, 1144, 1147, 1150, 1153, 1159, 1162,
                                            1165, 1168, 1171, 1174}),
    .lampIds = older_timer_models::Run(2310, 32), .startIds = older_timer_models::Starts3187(), .clearIds = older_timer_models::Clears3187(), .rowsPerColumn = 16,
    .initPeriodMs = {1000, 1000, 1000}, .changePeriodMs = {800, 1000, 2000}, .modeReadSpan = 16,
    .badModeLogged = true, .lampOnExactlyOne = true, .startWritesInitial = true,
    .modeChange = {.leavingStopsLatch = true, .changeClearsLatch = true,
                   .counterClearsOnEntry = true, .changeGreysLamp = true}};

}  // namespace kiv::dio
