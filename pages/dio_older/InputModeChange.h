#pragma once
// The input-mode change of one first-series input channel, shared by the timer-polled and the
// thread-read input pages: a running counter stopped, the new mode written, shown and started on
// the module. What differs between models is its rules (a row field); what differs between the two
// page bases is a few steps of their own.

#include "pages/base/ReadValue.h"

#include <cstdint>

class CBaseDlgClass;

namespace kiv::dio {

struct SModeChangeRules {
  bool leavingStopsLatch = false;     // a change to input or counter mode stops the channel's latch
  const char* modeFailureMark = "";   // after the log text of every failed call of a change
  bool changeShowsCount = true;       // a change to a counter mode shows the stored count
  bool changeClearsLatch = false;     // a change to a latch mode clears the newly started latch
  // A change to a counter mode clears the count; a failed clear is logged and leaves the lamp as it was.
  bool counterClearsOnEntry = false;
  bool changeGreysLamp = false;       // a mode change greys the channel's lamp
};

// The rules every timer-polled page keeps.
inline constexpr SModeChangeRules kTimerModeChange = {.changeClearsLatch = true, .changeGreysLamp = true};

// What the change works on: the page's controls and the channel's values.
struct SModeChannel {
  CBaseDlgClass* page;
  int ch;
  int comboId;
  int startId;
  int valueId;
  int descriptionId;  // 0: no description column
  int lampId;
  kiv::ReadValue<int32_t>& modeCode;  // the row of the mode read or written; not read: none
  kiv::ReadValue<int32_t> storedCount;  // not read nor written: the count edit stays empty
};

// The steps in which the page bases differ.
class IModeChangeSteps {
 public:
  // The controls of the channel's new mode (a counter mode reads the initial values with them).
  virtual void ShowModeControls(int ch, int code) = 0;
  // The module took the new mode; before its latch is started (pages with a timer per input kind).
  virtual void AfterModeWritten(int ch, int code) {}
  // The end of a change that showed the new mode, written or not (pages that show the modes elsewhere).
  virtual void AfterModeChange(int ch) {}

 protected:
  ~IModeChangeSteps() = default;
};

// A choice in the channel's mode combo. A mode write the module refuses puts the combo back to the
// mode it keeps, and the change ends there.
void ChangeInputMode(const SModeChannel& c, const SModeChangeRules& rules, IModeChangeSteps& steps);

}  // namespace kiv::dio
