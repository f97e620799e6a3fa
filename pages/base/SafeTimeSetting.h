#pragma once
// The safe-communication time of a module as one setting: the row a page or dialog shows (caption,
// time edit, unit, "设置" button, an optional note), the call that reads and writes it, and the set
// handler, which refuses a text outside the range (StoredValue.h) and writes nothing then.
// A page keeps one SafeTimeRow (in its model table or built from it) and uses these for all three.
#include "pages/base/ReadValue.h"
#include "pages/base/StoredValue.h"

#include <cstdint>
#include <functional>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace kiv {

// Which call reaches the time.
enum class SafeTimeCall {
  Named,       // GetDevSafeTime / SetDevSafeTime
  Register,    // GetDevSafeTime_Addr / SetDevSafeTime_Addr at `reg`
  Watchdog,    // WdgGetTime / WdgSetTime (one value, width 2)
  WatchdogAt,  // WdgGetTime_Addr / WdgSetTime_Addr at `reg` (one value, width 2)
  Holding,     // the holding register `reg` itself (ReadMultiRegsUInt16 / WriteMultiRegsUInt16)
  HoldingWatchdog,  // read from the holding register `reg`, written by WdgSetTime
};

// Where the note goes: under the edit (the row below), or in the row after the unit or the button.
enum class SafeTimeHint { Below, AfterUnit, AfterButton };

struct SafeTimeRow {
  SafeTimeCall call = SafeTimeCall::Named;
  int reg = 514;                     // Register, WatchdogAt, Holding
  StoredRange range = kOneRegister;  // what is written; a module's note below is not a check
  int editId = 1283;
  int buttonId = 1351;  // 0: the page has its button elsewhere
  int editWidth = 40;   // dialog units; 0: the edit's own width
  const char* caption = "安全通信时间";
  const char* unit = "*0.1s";  // "" or null: no unit label
  const char* hint = "";       // "" or null: none; else a note, e.g. "范围:5~65535\n禁用:0"
  SafeTimeHint hintAt = SafeTimeHint::Below;
  bool packed = false;         // edit, unit, button (and a note in the row) in one cell after the caption
  const char* refusal = "";    // "" or null: the range box; else the refusal box's own text
  const char* failure = "设置安全通信时间失败";
  const char* success = "";    // "" or null: no row when the module took the time
};

struct SafeTimeControls {
  QLineEdit* edit = nullptr;
  QLabel* unit = nullptr;  // null without a unit
  QPushButton* set = nullptr;
  QLabel* hint = nullptr;  // null without a note
};

// Caption, edit, unit and button in `row` of `grid` (form::labelledRow), one control a column or,
// packed, all in the next column; a note Below goes to the row below under the edit (spanning
// three columns). Controls are children of `parent`; the button is not connected. Returns the
// row after the last one used.
SafeTimeControls safeTimeRow(QGridLayout* grid, int row, QWidget* parent, const SafeTimeRow& r, int* nextRow = nullptr);

// Reads the time through the row's call; any thread.
bool ReadSafeTime(int32_t hDevice, int address, const SafeTimeRow& r, int32_t* time);
// Writes a checked time through the row's call; any thread.
bool WriteSafeTime(int32_t hDevice, int address, const SafeTimeRow& r, int32_t time);
// Shows a time in the row's edit.
void ShowSafeTime(QWidget* page, const SafeTimeRow& r, int32_t time);

struct SafeTimeWrite {
  enum Outcome { Refused, Failed, Written };
  Outcome outcome = Refused;
  int32_t value = 0;  // the checked time (Failed, Written)
  // The time the module holds after it: written; after a failed write read again, else the time
  // read before (not read when neither).
  ReadValue<int32_t> held;
  explicit operator bool() const { return outcome == Written; }
};

// The set handler: checks the text of the row's edit on `page` (refused: the range box, nothing
// written, nothing logged), writes it, and logs `failure`, or `success` when the row has one. A
// write that failed puts the edit back on the time the module holds: read again, or `before` (the
// time the page read before) when that read fails too; empty when neither.
SafeTimeWrite SetSafeTime(QWidget* page, int32_t hDevice, int address, const SafeTimeRow& r,
                          const std::function<void(const QString&)>& log, const ReadValue<int32_t>& before = {});

}  // namespace kiv
