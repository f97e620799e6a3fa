#pragma once
// The output side of the first-series combined DI/DO pages: the output rows with their switches,
// the safe and power-on masks, and the software watchdog on timers 4 (heartbeat) and 5 (status
// poll). The timer-polled and the thread-read combined pages both put it under their inputs.

#include "pages/base/FailureRun.h"
#include "pages/family_bases/OlderOutputs.h"
#include "pages/family_bases/OlderWatchdog.h"
#include "pages/dio_older/OlderDOModels.h"

#include <cstdint>
#include <functional>

class CBaseDlgClass;
class QLayout;
class QWidget;

namespace kiv::dio {

class OlderOutputSide {
 public:
  // tripRereadsOutputs: a status poll that finds the module tripped reads the outputs again.
  OlderOutputSide(CBaseDlgClass& page, kiv::TimerHost& timers, const OutputRows& rows, bool tripRereadsOutputs = true);
  // A page with a watchdog of its own timers and rules.
  OlderOutputSide(CBaseDlgClass& page, kiv::TimerHost& timers, const OutputRows& rows, OlderWatchdog::Setup setup);
  OlderOutputSide(const OlderOutputSide&) = delete;
  OlderOutputSide& operator=(const OlderOutputSide&) = delete;

  // The outputs, their masks and the watchdog side by side; `aboveOutputs` (or null) on top of the outputs.
  QLayout* CreateControls(QWidget* outer, QWidget* aboveOutputs = nullptr);
  // The page's first reads of this side, made on the page's worker: watchdog status, masks and
  // outputs; the closure they return shows them (UI thread) with the tripped text and the watchdog
  // defaults. Once those are shown, a later pass reads only what no pass read yet and shows only
  // that (null: nothing is missing).
  using Reads = std::function<std::function<void()>(int32_t hDevice, int address)>;
  Reads FirstReads();
  // Something of the first reads is still not read.
  bool StartMissing() const;
  void ToggleOutput(int ch);
  bool OnTimer(unsigned id) { return m_Watchdog.OnTimer(id); }
  // Before the window goes: the module's watchdog is switched off.
  void SwitchOff() { m_Watchdog.SwitchOff(); }
  // Outputs read by the page (a read thread) shown on their rows; the masks are not touched.
  void ShowOutputs(const uint8_t* states) { m_Outputs.Refresh(states, false); }

  int ReadOutputs(uint8_t* states);
  const OlderWatchdog& Watchdog() const { return m_Watchdog; }
  const OlderOutputs& Outputs() const { return m_Outputs; }
  OlderWatchdog& Watchdog() { return m_Watchdog; }
  OlderOutputs& Outputs() { return m_Outputs; }
  OutputMasks& Masks() { return m_Masks; }
  const OutputMasks& Masks() const { return m_Masks; }

 private:
  OlderWatchdog::Setup WatchdogSetup(bool tripRereadsOutputs);
  void ShowStart(const OutputStart& start);
  bool m_bStartShown = false;  // the first pass's reads were shown
  kiv::FailureRun m_StartRun;   // the start passes' failures: one row a run, shared with the page's polls

  CBaseDlgClass& m_Page;
  const OutputRows& m_Rows;
  OutputMasks m_Masks;
  OlderOutputs m_Outputs;
  OlderWatchdog m_Watchdog;
};

}  // namespace kiv::dio
