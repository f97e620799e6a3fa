#pragma once
// Mode dialog of one output of a DI/DO tab page: the output's mode, delays, pulse settings and
// state. It makes no device call and stores nothing when it sends: every change is a request to
// the page (wParam the channel), which stores the module's values into Values().
#include "pages/dio_newer/CTabModeDialog.h"

#include <cstdint>

namespace kiv {
class StatePicture;
}

namespace kiv::dio_newer {
// One output's values as the page stored them. A value whose bit is not in `known` was never read
// (nor written): its field shows empty.
struct SDOModeValues {
  enum Known : uint32_t { kMode = 1, kLowToHigh = 2, kHighToLow = 4, kLow = 8, kHigh = 16, kPulses = 32, kAppends = 64,
                        kState = 128 };
  uint32_t known = 0;
  int32_t mode = -1, state = -1;
  uint32_t delayLowToHigh = 0, delayHighToLow = 0, lowWidth = 0, highWidth = 0, pulseCount = 0, appendCount = 0;
  uint32_t shownPulseCount = 0, shownAppendCount = 0;  // what edits 1354 and 1355 last got from the refresh
};
}  // namespace kiv::dio_newer

class CQMR3647C_DOMode : public CTabModeDialog {
 public:
  CQMR3647C_DOMode(kiv::MessageTarget* page, const kiv::pages::PageRow& row, int nComPort, int nAddress, int nChannel);

  void OnTabRefresh() override;
  // After a request the page wrote or the module refused: its field shows the stored value.
  void ShowStored(unsigned msg);
  // The icon, and in pulse mode the counts that moved; always run (the tab decides when).
  void OnLiveRefresh(bool force = true) override;
  void OnParamRefresh(int code, int32_t value) override;
  void ShowModeControls(int32_t mode);
  // EN_CHANGE of the two widths: output frequency and duty cycle.
  void ShowFrequencyAndDuty();

  kiv::dio_newer::SDOModeValues& Values() { return m_Values; }

  void OnBnClickedApplyToAll();

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;

 private:
  void ShowIcon();

  kiv::dio_newer::SDOModeValues m_Values;
  bool m_bPulsesBlank = false, m_bAppendsBlank = false;  // a count's poll failed: shown not read
  kiv::StatePicture* m_pIcon = nullptr;
};
