#pragma once
// Page of the sixteen-channel QMR-3104: the timer page with one input type, whose list text goes
// into every CSV header field (each input's own while they differ), and a data-save interval that is read at Start and locked while
// acquiring (a row still goes to the recorder on every tick).
#include "pages/analog_in_1/TimerInputModels.h"
#include "pages/family_bases/CTimerAIPage.h"

class CQMR3104 : public CTimerAIPage {
 public:
  CQMR3104(const kiv::pages::PageRow& row, int nComPort, int nAddress) : CTimerAIPage(kiv::analog_in_1::kModel3104, row, nComPort, nAddress) {}

  // Only timer 1 acquires.
  void OnTimer(unsigned id) override;

 protected:
  QString ChannelHeaderField(int nChannel) const override;
};
