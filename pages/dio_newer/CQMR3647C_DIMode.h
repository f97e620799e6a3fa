#pragma once
// Mode dialog of one input of a DI/DO tab page: the input's mode, settings and live value. It
// makes no device call: every change is a request to the page (wParam the channel), which stores
// the module's values into Values() and tells the dialog to redraw.
#include "pages/base/ReadValue.h"
#include "pages/dio_newer/CTabModeDialog.h"

#include <cstdint>

namespace kiv {
class StatePicture;
}

namespace kiv::dio_newer {
// One input's values as the page stored them: each as the module gave or took it, or not read
// (never read nor written, or a live value whose last read failed). The input's state is the
// tab's (CQMR3647C_DI::m_States), drawn by the tab's lamp and the dialog's alike.
struct SDIModeValues {
  kiv::ReadValue<int32_t> mode, reverse, filter, overflow, latch;
  kiv::ReadValue<uint32_t> frequency, countInit, highWidth, lowWidth, count;
};
}  // namespace kiv::dio_newer

class CQMR3647C_DIMode : public CTabModeDialog {
 public:
  // `state`: the input's state in its tab's store.
  CQMR3647C_DIMode(kiv::MessageTarget* page, const kiv::pages::PageRow& row, int nComPort, int nAddress, int nChannel,
                   const kiv::ReadValue<int32_t>& state);
  ~CQMR3647C_DIMode() override;

  // Every stored value; the live value of the mode (when forced or visible); one value.
  void OnTabRefresh() override;
  void OnLiveRefresh(bool force) override;
  void OnParamRefresh(int code, int32_t value) override;
  // The groups of a mode; not read: the form as it comes, with its heading.
  void ShowModeControls(const kiv::ReadValue<int32_t>& mode);
  // After a request the page wrote or the module refused: its field shows the stored value.
  void ShowStored(unsigned msg);
  // The counter button as the module counts.
  void ShowCounting(bool counting);

  kiv::dio_newer::SDIModeValues& Values() { return m_Values; }
  bool Counting() const { return m_bCounting; }

  void OnCbnSelchangeMode();
  void OnBnClickedCountRun();
  void OnBnClickedApplyToAll();

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;

 private:
  void ShowLamp(kiv::StatePicture* lamp, const kiv::ReadValue<int32_t>& value);
  void ShowFrequency();
  void ShowCounter();

  kiv::dio_newer::SDIModeValues m_Values;
  const kiv::ReadValue<int32_t>& m_State;
  bool m_bCounting = false;
  bool m_bClosing = false;
  kiv::StatePicture* m_pStateLamp = nullptr;
  kiv::StatePicture* m_pLatchLamp = nullptr;
};
