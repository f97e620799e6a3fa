#pragma once
// The safe-communication group of the pages whose watchdog has a mode beside its time: the group
// "安全通信参数" with "安全通信模式" (reset, or safe outputs, after the time-out) over the time row
// (SafeTimeSetting.h), read at start and set together by one button.
#include "pages/base/SafeTimeSetting.h"

#include <cstdint>
#include <functional>
#include <optional>

class QComboBox;
class QGroupBox;
class QString;
class QWidget;

namespace kiv {

class WorkerCycle;

struct SafeCommRow {
  SafeTimeRow time;
  int modeId = 2449;     // the mode combo
  bool modeUsed = true;  // false: the combo is shown disabled; the module's mode is neither read nor written
};

// The watchdog's time (WdgGetTime / WdgSetTime) with its enable range after the button, and the
// mode combo 2449 (WdgGetMode / WdgSetMode).
inline constexpr SafeCommRow kWatchdogSafeComm{
    .time = {.call = SafeTimeCall::Watchdog, .editWidth = 40, .hint = "(禁用:0 使能范围:5~65535)",
             .hintAt = SafeTimeHint::AfterButton}};

// What a read found; a failed read leaves its value empty.
struct SafeCommValues {
  std::optional<int32_t> time, mode;
};

// The mode combo: reset, or safe outputs, after the time-out; nothing selected.
QComboBox* safeModeCombo(int id, QWidget* parent);

// The module's mode (WdgGetMode) or, logged, nothing. Any thread. A page whose failure text is
// its own gives it (null: "读取安全通信模式失败").
std::optional<int32_t> ReadSafeMode(int32_t hDevice, int address, const std::function<void(const QString&)>& log,
                                    const char* failure = nullptr);

// Writes the mode (WdgSetMode); a refusal is logged (null: "设置安全通信模式失败").
bool WriteSafeMode(int32_t hDevice, int address, int32_t mode, const std::function<void(const QString&)>& log,
                   const char* failure = nullptr);

// Writes `mode` through `write` (which logs a refusal). Refused, the combo `modeId` of `page` goes
// back to the mode the module holds, read again through `read` (which logs a failure; none selected
// then). Returns the mode the module holds after it: `mode` when taken, the one read again, or none.
std::optional<int32_t> WriteSafeModeShown(QWidget* page, int modeId, int32_t mode, const std::function<bool(int32_t)>& write,
                                          const std::function<std::optional<int32_t>()>& read);
// The same through WdgSetMode / WdgGetMode, failures logged with the default texts.
std::optional<int32_t> WriteSafeModeShown(QWidget* page, int modeId, int32_t hDevice, int address, int32_t mode,
                                          const std::function<void(const QString&)>& log);

// The group with its controls (children of the group); the button is not connected.
QGroupBox* safeCommGroup(QWidget* parent, const SafeCommRow& r);

// Reads the time, then the mode (when used); each failure is logged. Any thread.
SafeCommValues ReadSafeComm(int32_t hDevice, int address, const SafeCommRow& r,
                            const std::function<void(const QString&)>& log);
// A parameter pass's opening on its worker: ReadSafeComm, its failures the cycle's, then the row
// "读取界面参数......".
SafeCommValues ReadSafeCommThenAnnounce(int32_t hDevice, int address, const SafeCommRow& r, WorkerCycle& cycle);

// Shows what a read found and keeps it in `time` and `mode`; what was not read stays as it is.
void ShowSafeComm(QWidget* page, const SafeCommRow& r, const SafeCommValues& read, int32_t& time, int32_t& mode);

// The group's button: the typed time (refused: nothing written, the mode neither), then the chosen
// mode (none shown: none written); what the module took is kept, each failure logged, a refused
// mode's combo back on the module's (WriteSafeModeShown).
void SetSafeComm(QWidget* page, int32_t hDevice, int address, const SafeCommRow& r,
                 const std::function<void(const QString&)>& log, int32_t& time, int32_t& mode);

}  // namespace kiv
