#pragma once
// The first-series output pages as data: one row per model, the differences between the pages of
// the sixteen-output, switch-output and relay modules.

#include "pages/family_bases/OlderOutputs.h"
#include "pages/family_bases/OlderWatchdog.h"

#include <array>
#include <cstdint>

namespace kiv::dio {

struct SOlderDOModel {
  // The page's own module row (core/PageRows.cpp) has the code, model text, template and channel
  // count.
  const char* caption;           // outer group box
  int captionId = -1;            // its control id, or -1 when the page never changes it
  const char* labelFormat;       // channel label, "%1" = channel number
  const char* description;       // channel description
  int hexDigits;                 // digits of an output mask (2 or 4)
  std::array<int, kMaxOutputs> labelIds;
  std::array<int, kMaxOutputs> descriptionIds;
  std::array<int, kMaxOutputs> stateIds;
  std::array<int, kMaxOutputs> switchIds;
  bool hasSafeTime = false;      // edit 1283 and button 2165
  const char* statusReadFailure; // log text of the status read at initialisation
  const char* startupTripModel = nullptr;  // module type of the start-up tripped row (null: the page's model)
  const char* note = nullptr;    // a note under the outputs, or null
};

extern const SOlderDOModel kModel3401;
extern const SOlderDOModel kModel3604;
extern const SOlderDOModel kModel3186;
extern const SOlderDOModel kModel3876;

// The watchdog texts and timings of the page base (string table entries 57346, 57347).
using kiv::kHostLostText;
using kiv::OlderWatchdog;
using kiv::kResetStatusReads;
using kiv::kStatusPollMs;
using kiv::kWatchdogOverflowText;

// Control ids shared by the output pages.
namespace ids {
constexpr int kCaption = 1463;
constexpr int kSafeShown = MaskIds{}.safeShown;  // the mask rows' numbers
constexpr int kSafeInput = MaskIds{}.safeInput;
constexpr int kSetSafe = MaskIds{}.setSafe;
constexpr int kPowerOnShown = MaskIds{}.powerOnShown;
constexpr int kPowerOnInput = MaskIds{}.powerOnInput;
constexpr int kSetPowerOn = MaskIds{}.setPowerOn;
constexpr int kHeartbeatMs = 1417;
constexpr int kHostIsOk = 1010;
constexpr int kTimeoutMs = 1005;
constexpr int kStartWatchdog = 1013;
constexpr int kResetWatchdog = 1014;
constexpr int kReadStatus = 1015;
constexpr int kStatus = 1016;
constexpr int kSafeTime = 1283;
constexpr int kSetSafeTime = 2165;
}  // namespace ids

// Window timers of the software watchdog.
constexpr unsigned kHeartbeatTimer = 1;
constexpr unsigned kStatusTimer = 2;
// The watchdog group's controls on these pages.
constexpr kiv::WatchdogControls kWatchdogControls = {
    .heartbeatMs = ids::kHeartbeatMs, .hostIsOk = ids::kHostIsOk, .timeoutMs = ids::kTimeoutMs,
    .startStop = ids::kStartWatchdog, .reset = ids::kResetWatchdog, .readStatus = ids::kReadStatus,
    .status = ids::kStatus};
static_assert(kMaxOutputs <= kiv::kMaxTripOutputs);

}  // namespace kiv::dio
