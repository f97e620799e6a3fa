#pragma once
// Mode dialog of one output of a DI/DO tab page: the output's mode, delays, pulse settings and
// state. It makes no device call and stores nothing when it sends: every change is a request to
// the page (wParam the channel), which stores the module's values into Values().
#include "pages/base/CBaseDlgClass.h"
#include "pages/dio_newer/DIDOTabModels.h"
#include "pages/dio_newer/ModeRows.h"

#include <cstdint>

namespace kiv {
class StatePicture;
}

namespace kiv::dio_newer {
struct SDOModeValues {
  int32_t mode = 0, state = -1;
  uint32_t delayLowToHigh = 0, delayHighToLow = 0, lowWidth = 0, highWidth = 0, pulseCount = 0, appendCount = 0;
  uint32_t shownPulseCount = 0, shownAppendCount = 0;  // what edits 1354 and 1355 last got from the refresh
};
}  // namespace kiv::dio_newer

class CQMR3647C_DOMode : public CBaseDlgClass {
  Q_OBJECT

 public:
  CQMR3647C_DOMode(kiv::MessageTarget* page, const kiv::dio_newer::SDIDOTabModel& model, int nComPort, int nAddress,
                   int nChannel);

  LRESULT onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) override;
  void OnTabRefresh();
  void OnLiveRefresh();
  void OnParamRefresh(int code, int32_t value);
  void ShowModeControls(int32_t mode);
  // EN_CHANGE of the two widths: output frequency and duty cycle.
  void ShowFrequencyAndDuty();

  kiv::dio_newer::SDOModeValues& Values() { return m_Values; }
  int Channel() const { return m_nChannel; }

  void OnBnClickedApplyToAll();

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;

 private:
  void Request(unsigned msg, uint32_t value);
  uint32_t Decimal(int id) const;
  void ShowIcon();

  kiv::MessageTarget* m_pPageWindow;
  int m_nChannel;
  kiv::dio_newer::SDOModeValues m_Values;
  int32_t m_nReportedMode = -1;  // the out-of-range mode last reported, -1 none
  kiv::dio_newer::ModeGroups m_Groups;
  kiv::StatePicture* m_pIcon = nullptr;
};
