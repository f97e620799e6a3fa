#pragma once
// Base of the first-series combined DI/DO pages polled on window timers: the timer-driven inputs,
// and under them the output side (outputs, safe and power-on masks, software watchdog on timers 4
// and 5). Each model page is a row of OlderTimerModels.

#include "pages/dio_older/COlderTimerDIPage.h"
#include "pages/dio_older/OlderOutputSide.h"

class COlderDIDOPage : public COlderTimerDIPage {
 public:
  COlderDIDOPage(const kiv::dio::SDIDOModel& model, const kiv::pages::PageRow& row, int nComPort, int nAddress);
  ~COlderDIDOPage() override;

  void ToggleOutput(int ch) { m_Side.ToggleOutput(ch); }
  kiv::Acquisitions GetAcquisitions() override { return {m_Side.Watchdog().HeartbeatAcquisition()}; }
  // A status poll handed to the worker and not yet shown.
  bool StatusPollPending() const { return m_Side.Watchdog().StatusPollPending(); }
  bool HeartbeatPending() const { return m_Side.Watchdog().HeartbeatPending(); }

  const kiv::dio::SDIDOModel& Model() const { return m_Model; }
  int32_t WatchdogStatus() const { return m_Side.Watchdog().Status(); }
  uint8_t OutputState(int ch) const { return m_Side.Outputs().State(ch); }

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  MoreReads MoreFirstReads() override;
  bool MoreReadsMissing() const override { return m_Side.StartMissing(); }
  // Switches the module's watchdog off, then the window goes.
  bool DestroyWindow() override;
  void OnOtherTimer(unsigned id) override { m_Side.OnTimer(id); }

 private:
  const kiv::dio::SDIDOModel& m_Model;
  kiv::dio::OlderOutputSide m_Side;
};
