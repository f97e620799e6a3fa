#pragma once
// One DO channel's row of "DO参数设置": output mode, the two delays, the two pulse widths with the
// derived output frequency and duty, "设置本通道", and the safe and power-on icons (a click writes
// the other value at once).
#include "dialogs/digital/CParamTableDlg.h"
#include "pages/base/ChannelParams.h"
#include "pages/base/ReadValue.h"

namespace kiv {
class StatePicture;
}

class CDOParamSetDlg : public CParamTableRow {
 public:
  enum {
    IDD = 406,
    IDC_MODE = 1345,
    IDC_DELAY_LH = 1360,
    IDC_DELAY_HL = 1357,
    IDC_WIDTH_LOW = 1358,
    IDC_WIDTH_HIGH = 1359,
    IDC_FREQUENCY = 1575,
    IDC_DUTY = 1356,
    IDC_SAFE = 2608,
    IDC_POWER_ON = 2609,
  };

  // record: the channel's record, owned by the page.
  CDOParamSetDlg(CParamTableDlg& table, int nChannel, SDigitalChannelParam* record, QWidget* parent);

  void SetValues(const SDigitalChannelParam& record);
  // Mode, delays and widths from the controls (no choice: the stored mode).
  void GetValues(SDigitalChannelParam& record) const;

  void ShowReads(const kiv::table::Reads& reads) override;
  kiv::table::Values Typed() const override;
  void ApplyModeRule(int32_t mode) override;
  bool Entered(size_t s) const override;

  void OnEnChangePulseWidth();
  void OnStnClickedSafeValue();
  void OnStnClickedPowerOnValue();

 protected:
  void AfterWrite() override;

 private:
  // Frequency and duty of the widths: not read while either width is (or both are 0).
  void ShowDerived(const kiv::ReadValue<int32_t>& low, const kiv::ReadValue<int32_t>& high);
  void ShowIcons();
  // A click on the safe (field 31) or power-on (field 32) icon.
  void ToggleValue(int32_t SDigitalChannelParam::*field, bool safe);

  SDigitalChannelParam* m_pData;
  kiv::StatePicture* m_pSafe = nullptr;
  kiv::StatePicture* m_pPowerOn = nullptr;
};
