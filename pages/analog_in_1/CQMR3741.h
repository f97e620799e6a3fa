#pragma once
// Page of the four-channel current input module QMR-3741: one range per channel, its own
// conversion over 65536 steps, and "跟随通道0量程", which copies channel 0's range to every channel
// on the page only.
#include "pages/analog_in_1/TimerInputModels.h"
#include "pages/family_bases/CTimerAIPage.h"

class CQMR3741 : public CTimerAIPage {
 public:
  CQMR3741(const kiv::pages::PageRow& row, int nComPort, int nAddress) : CTimerAIPage(kiv::analog_in_1::kModel3741, row, nComPort, nAddress) {}

  void OnBnClickedFollowChannel0();

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  kiv::ReadText FormatChannelValue(int nChannel, int32_t code, int32_t nRaw, float& value) override;
};
