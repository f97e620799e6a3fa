#pragma once
// QMR-3575H one-channel input in two variants by model suffix: HC (12-bit current input, active
// upload switch) and HV (16-bit millivolt input, RS485/RS232 interface mode). Both choose the
// module's sample rate; rate and mode only while idle.
#include "pages/analog_in_2/CAveragingAIPage.h"
#include "pages/base/ReadValue.h"

class CQMR3575H : public CAveragingAIPage {
 public:
  static constexpr int IDC_SAMPLE_RATE = 2021, IDC_MODE_LABEL = 2056, IDC_COMM_MODE = 2022;

  CQMR3575H(const kiv::pages::PageRow& row, int nComPort, int nAddress);

  void OnCbnSelchangeSampleRate();
  void OnCbnSelchangeCommMode();
  bool IsHC() const { return m_bHC; }

 protected:
  StartStep StartReads() override;
  // A Start asks again for the rate and the mode the start pass could not read.
  StartStep AgainReads() const override;
  void CreateExtraControls(QWidget* outer, QHBoxLayout* row) override;
  void LockChannelControls(bool locked) override;

 private:
  // What the start pass read besides the identity's suffix and the safe time.
  struct SStart {
    kiv::ReadValue<int32_t> rate, mode, suffix;
  };
  void ShowStart(const SStart& start);
  // The rate and the mode a Start asked again for (`rate`, `mode`: asked), each failure a row.
  void ShowAgainStart(bool rate, bool mode, const SStart& again);
  void ShowRate(const kiv::ReadValue<int32_t>& rate);
  void ShowCommMode();

  bool m_bHC = false;
  kiv::ReadValue<int32_t> m_CommMode;  // read, or taken by a write
  kiv::ReadValue<int> m_RateIndex;     // the combo's row of the rate read or taken (none: not read)
};
