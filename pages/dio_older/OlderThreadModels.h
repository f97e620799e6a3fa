#pragma once
// The first-series input pages whose inputs a read thread refreshes, as data: one row per model
// with its channel count, control ids, texts and pauses, and the few rules in which they differ.

#include "pages/family_bases/OlderOutputs.h"
#include "pages/dio_older/OlderTimerModels.h"

namespace kiv::dio {

struct SThreadDIModel {
  const char* caption;     // outer group box
  int captionId = -1;
  InputIds labelIds{};     // "DI[%1]" edits
  InputIds modeComboIds{};
  InputIds descriptionIds{};
  InputIds valueIds{};
  InputIds lampIds{};
  InputIds startIds{};
  InputIds clearIds{};
  InputIds initValueIds{};  // none: no "设置计数初值" column
  InputIds setInitIds{};
  int latchGapMs = 1;       // between the falling and the rising latch read
  int cyclePauseMs = 1000;  // after each display update
  const char* inputsFailure = "获取数字量失败";
  const char* countersFailure = "获取计数值失败";
  const char* latchFailure = "获取锁存状态失败";
  bool startLocksInitEdit = true;  // start disables the initial-value edit, stop enables it again
  bool initReadBack = true;        // "设置" shows the module's initial value after writing it
  SModeChangeRules modeChange{};
  bool startWritesInitial = false;   // "开始计数" takes the count edit as the initial value, each step checked
  bool stoppedCountRecorded = false; // a stopped counter's CSV field is its stored count, not the live one
};

namespace thread_ids {
// Ids that run on from `first`, one every `step`.
constexpr InputIds Run(int first, int count, int step = 1) {
  InputIds ids{};
  for (int i = 0; i < count; ++i) ids[i] = first + step * i;
  return ids;
}
// Start and clear buttons of the wide templates: two fixed ids, then pairs from 1060 and 1061.
constexpr InputIds Starts(int count) {
  InputIds ids = Run(1058, count, 2);
  ids[0] = 1028;
  return ids;
}
constexpr InputIds Clears(int count) {
  InputIds ids = Run(1057, count, 2);
  ids[0] = 1089;
  if (count > 1) ids[1] = 1029;
  return ids;
}
constexpr InputIds kInitValues = {1378, 1350, 1363, 1364, 1381, 1356, 1365, 1366,
                                  1383, 1358, 1367, 1368, 1387, 1360, 1369, 1370};
constexpr InputIds kSetInits = {1372, 1373, 1379, 1354, 1374, 1375, 1355, 1380,
                                1376, 1377, 1357, 1382, 1384, 1385, 1359, 1386};
}  // namespace thread_ids

inline constexpr SThreadDIModel kThread3425 = {
    .caption = "QMR-3425D(8路数字量输入)", .captionId = 1293,
    .labelIds = thread_ids::Run(1129, 8, 3), .modeComboIds = thread_ids::Run(1090, 8),
    .descriptionIds = thread_ids::Run(1130, 8, 3), .valueIds = thread_ids::Run(1131, 8, 3),
    .lampIds = thread_ids::Run(2310, 8), .startIds = thread_ids::Starts(8), .clearIds = thread_ids::Clears(8),
    .initValueIds = thread_ids::kInitValues, .setInitIds = thread_ids::kSetInits};

inline constexpr SThreadDIModel kThread3958 = {
    .caption = "QMR-3958D(16路数字量输入)", .captionId = 1293,
    .labelIds = thread_ids::Run(1129, 16, 3), .modeComboIds = thread_ids::Run(1090, 16),
    .descriptionIds = thread_ids::Run(1130, 16, 3), .valueIds = thread_ids::Run(1131, 16, 3),
    .lampIds = thread_ids::Run(2310, 16), .startIds = thread_ids::Starts(16), .clearIds = thread_ids::Clears(16),
    .initValueIds = thread_ids::kInitValues, .setInitIds = thread_ids::kSetInits, .startLocksInitEdit = false};

inline constexpr SThreadDIModel kThread3758 = {
    .caption = "QMR-3758D(14路数字量输入)", .captionId = 1293,
    .labelIds = thread_ids::Run(1129, 14, 3), .modeComboIds = thread_ids::Run(1090, 14),
    .descriptionIds = thread_ids::Run(1130, 14, 3), .valueIds = thread_ids::Run(1131, 14, 3),
    .lampIds = thread_ids::Run(2310, 14), .startIds = thread_ids::Starts(14), .clearIds = thread_ids::Clears(14),
    .latchGapMs = 0, .cyclePauseMs = 100, .inputsFailure = "获取DI状态失败！", .countersFailure = "获取DI计数值失败！",
    .latchFailure = "获取DI锁存状态失败！",
    .modeChange = {.modeFailureMark = "！", .changeShowsCount = false,
                   .changeGreysLamp = true},
    .startWritesInitial = true};

// The DI and relay page: eight inputs without initial-value column, three relays.
inline constexpr SThreadDIModel kThread3749 = {
    .caption = "QMR-3749D(8路数字量输入,3路继电器输出)",
    .labelIds = {1189, 1190, 1191, 1192, 1193, 1161, 1163, 1194}, .modeComboIds = thread_ids::Run(1090, 8),
    .descriptionIds = {1167, 1168, 1169, 1170, 1171, 1162, 1164, 1172},
    .valueIds = {1174, 1175, 1176, 1177, 1173, 1156, 1157, 1178},
    .lampIds = {2315, 2324, 2325, 2326, 2327, 2328, 2329, 2330},
    .startIds = {1179, 1180, 1181, 1182, 1030, 1065, 1183, 1067},
    .clearIds = {1184, 1185, 1186, 1187, 1098, 1031, 1068, 1188}, .latchGapMs = 0,
    .inputsFailure = "获取DI状态失败！", .countersFailure = "获取DI计数值失败！", .latchFailure = "获取DI锁存状态失败！",
    .modeChange = {.modeFailureMark = "！", .changeClearsLatch = true,
                   .changeGreysLamp = true},
    .startWritesInitial = true, .stoppedCountRecorded = true};
extern const OutputRows kRelays3749;

// A combined page: its thread-read inputs, its outputs.
struct SThreadDIDOModel {
  SThreadDIModel di;
  OutputRows out;
  // "自动读取": the read thread also reads the outputs while the box is ticked (ticked at start-up);
  // a tripped watchdog found by the status poll is only shown (no output read).
  bool autoRead = false;
  int inputPauseMs = 0;    // with autoRead: pause after the inputs of a cycle
  int outputPauseMs = 0;   // with autoRead: pause after the outputs of a cycle
};
extern const SThreadDIDOModel kThread3647;
extern const SThreadDIDOModel kThread3403;

}  // namespace kiv::dio
