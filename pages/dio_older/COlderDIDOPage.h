#pragma once
// Base of the first-series combined DI/DO pages polled on window timers: the timer-driven inputs,
// the output rows with their switches, the safe and power-on masks, and the software watchdog on
// timers 4 (heartbeat) and 5 (status poll). Each model page is a row of OlderTimerModels.

#include "pages/dio_older/COlderTimerDIPage.h"
#include "pages/dio_older/OlderOutputs.h"
#include "pages/dio_older/OlderWatchdog.h"

class COlderDIDOPage : public COlderTimerDIPage {
  Q_OBJECT

 public:
  COlderDIDOPage(const kiv::dio::SDIDOModel& model, int nComPort, int nAddress);
  ~COlderDIDOPage() override;

  void ToggleOutput(int ch);
  // A status poll handed to the worker and not yet shown.
  bool StatusPollPending() const { return m_Watchdog.StatusPollPending(); }

  const kiv::dio::SDIDOModel& Model() const { return m_Model; }
  int32_t WatchdogStatus() const { return m_Watchdog.Status(); }
  uint8_t OutputState(int ch) const { return m_Outputs.State(ch); }

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;
  // Switches the module's watchdog off, then the window goes.
  bool DestroyWindow() override;
  void OnOtherTimer(unsigned id) override;

 private:
  void InitOutputs();
  int ReadOutputs(uint8_t* states);

  const kiv::dio::SDIDOModel& m_Model;
  kiv::dio::OutputMasks m_Masks;
  kiv::dio::OlderOutputs m_Outputs;
  kiv::dio::OlderWatchdog m_Watchdog;
};
