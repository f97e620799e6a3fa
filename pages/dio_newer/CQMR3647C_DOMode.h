#pragma once
// Mode dialog of one output of a DI/DO tab page: the output's mode, delays, pulse settings and
// state. It makes no device call and stores nothing when it sends: every change is a request to
// the page (wParam the channel), which stores the module's values into Values().
#include "pages/base/ReadValue.h"
#include "pages/dio_newer/CTabModeDialog.h"

#include <cstdint>

namespace kiv {
class StatePicture;
}

namespace kiv::dio_newer {
// One output's values as the page stored them: each as the module gave or took it, or not read
// (never read nor written, or a live value whose last read failed). The output's state is the
// tab's (CQMR3647C_DO::m_States), drawn by the tab's icon and the dialog's alike.
struct SDOModeValues {
  kiv::ReadValue<int32_t> mode;
  kiv::ReadValue<uint32_t> delayLowToHigh, delayHighToLow, lowWidth, highWidth, pulseCount, appendCount;
};
}  // namespace kiv::dio_newer

class CQMR3647C_DOMode : public CTabModeDialog {
 public:
  // `state`: the output's state in its tab's store.
  CQMR3647C_DOMode(kiv::MessageTarget* page, const kiv::pages::PageRow& row, int nComPort, int nAddress, int nChannel,
                   const kiv::ReadValue<int32_t>& state);

  void OnTabRefresh() override;
  // After a request the page wrote or the module refused: its field shows the stored value.
  void ShowStored(unsigned msg);
  // The icon, and in pulse mode the counts that moved; always run (the tab decides when).
  void OnLiveRefresh(bool force = true) override;
  void OnParamRefresh(int code, int32_t value) override;
  // The groups of a mode; not read: the form as it comes, with its heading.
  void ShowModeControls(const kiv::ReadValue<int32_t>& mode);
  // EN_CHANGE of the two widths: output frequency and duty cycle.
  void ShowFrequencyAndDuty();

  kiv::dio_newer::SDOModeValues& Values() { return m_Values; }

  void OnBnClickedApplyToAll();

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;

 private:
  void ShowIcon();
  // A count's edit from the store (`live`: only when it differs from what the edit last got).
  void ShowCount(int id, const kiv::ReadValue<uint32_t>& count, kiv::ReadText& shown, bool live);

  kiv::dio_newer::SDOModeValues m_Values;
  const kiv::ReadValue<int32_t>& m_State;
  // What edits 1354 and 1355 last got from the store (not read: emptied).
  kiv::ReadText m_ShownPulses, m_ShownAppends;
  kiv::StatePicture* m_pIcon = nullptr;
};
