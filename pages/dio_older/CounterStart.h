#pragma once
// The start toggle of one first-series counter channel ("开始计数" / "停止计数"), shared by the
// timer-polled and the thread-read input pages; what differs between models is its rules.

#include "pages/base/ReadValue.h"

#include <cstdint>
#include <optional>

class CBaseDlgClass;

namespace kiv::dio {

struct SCountStart {
  // Start takes the count edit as the initial value (written, the count cleared, started); stop
  // ends the live count. Otherwise start only starts the counter.
  bool takesInitial = false;
  // With takesInitial: each of the start's writes is checked and a failure logged with its own
  // text; otherwise only the clear is checked ("设置计数初始值失败").
  bool eachStepChecked = false;
  // The count edit is read-only while the counter runs and editable once it stops.
  bool editFollowsStart = true;
  int lockedEditId = 0;  // an edit disabled while the counter runs (0: none)
};

// What the toggle works on: the page's controls and its per-channel values.
struct SCounterChannel {
  CBaseDlgClass* page;
  int ch;
  int startId;
  int valueId;
  kiv::ReadValue<int32_t>& storedCount;  // the initial value the module took
  int32_t& countingStarted;
};

// A counter's typed initial value, signed or unsigned (the 32 bits of its register pair), or
// nothing after the range box.
std::optional<int32_t> TypedInitialCount(CBaseDlgClass* page, int editId);

// A click on the channel's start toggle: stops a running counter, else starts it by the rules.
void ToggleCount(const SCounterChannel& c, const SCountStart& rules);

}  // namespace kiv::dio
