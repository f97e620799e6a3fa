#pragma once
// The timer-driven first-series input pages as data: the combined DI/DO pages (inputs and outputs
// on one page) and the thirty-two-input page. One row per model: channel counts, control ids,
// texts, timer periods and the few rules in which the models differ.

#include "pages/family_bases/OlderOutputs.h"
#include "pages/dio_older/InputModeChange.h"
#include "pages/dio_older/OlderDOModels.h"

#include <array>
#include <cstdint>

namespace kiv::dio {

constexpr int kMaxTimerInputs = 32;
using InputIds = std::array<int, kMaxTimerInputs>;  // 0 past the model's inputs

// Window timers of the input kinds; each runs while a channel of its kind needs it.
enum InputKind : int { kKindInputs = 0, kKindLatches = 1, kKindCounters = 2 };
constexpr int kInputKinds = 3;
constexpr unsigned TimerOfKind(int kind) { return unsigned(kind) + 1; }  // timers 1, 2, 3

struct STimerDIModel {
  const char* caption;               // outer group box
  int captionId = -1;
  InputIds labelIds{};               // "DI[%1]" edits; none: the rows carry plain numbers
  InputIds modeComboIds{};
  InputIds descriptionIds{};         // none: no description column
  InputIds valueIds{};
  InputIds lampIds{};
  InputIds startIds{};
  InputIds clearIds{};
  InputIds initValueIds{};           // none: no "设置计数初值" column
  InputIds setInitIds{};
  int rowsPerColumn = 32;            // input rows per column of the grid
  const char* clearText = "清除";
  std::array<unsigned, kInputKinds> initPeriodMs = {300, 300, 300};    // timers started at initialisation
  std::array<unsigned, kInputKinds> changePeriodMs = {500, 500, 500};  // timer of a kind newly chosen
  int modeReadSpan = 1;              // inputs per mode read at initialisation
  bool badModeLogged = false;        // a mode outside 0..2 is logged (else a message box)
  bool lampOnExactlyOne = false;     // an input lamp is red for 1 only (else for nonzero)
  bool startWritesInitial = false;   // start takes the count edit as the initial value; stop ends the live count
  bool refuseNegativeInitial = false;  // "设置" refuses a negative initial value
  bool initReadBack = true;          // "设置" shows the module's initial value after writing it
  SModeChangeRules modeChange = kTimerModeChange;
};

// A combined page: its inputs, its outputs.
struct SDIDOModel {
  STimerDIModel di;
  OutputRows out;
};

extern const SDIDOModel kModel3857;
extern const SDIDOModel kModel3163;
extern const SDIDOModel kModel3811;
extern const SDIDOModel kModel3116;
extern const STimerDIModel kModel3187;

// Control ids of the timer-driven input pages.
namespace ids {
constexpr int kReadInputs = 1106;  // "开始读取"
constexpr int kInitHeading = 1734;
}  // namespace ids

// Window timers of the combined pages' watchdog.
constexpr unsigned kDIDOHeartbeatTimer = 4;
constexpr unsigned kDIDOStatusTimer = 5;

}  // namespace kiv::dio
