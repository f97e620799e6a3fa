#pragma once
// The per-channel panel of the QMR-3142 DO tab: the output's power-on and safe states, each an
// edit and a picture button that writes the other state. The output-mode rows are shown disabled.
#include "pages/base/CBaseDlgClass.h"
#include "pages/base/ReadValue.h"

#include <cstdint>

class QWidget;

namespace kiv::later_series::mixed {
// Disables every numbered control of a panel (the rows this module has no function for).
void DisableControls(QWidget* panel, int except1 = 0, int except2 = 0, int except3 = 0, int except4 = 0);
}  // namespace kiv::later_series::mixed

class CQMR3142_DO_Set : public CBaseDlgClass {
 public:
  static constexpr int IDC_POWER_ON_EDIT = 1349, IDC_POWER_ON = 1359, IDC_SAFE_EDIT = 1351, IDC_SAFE = 1364;
  static constexpr int IDC_MODE = 1345;

  CQMR3142_DO_Set(const kiv::pages::PageRow& row, int nComPort, int nAddress, int nChannel);

  void OnBnClickedPowerOn();
  void OnBnClickedSafe();
  // The states of this output a pass read (the DO tab hands them over); a failed re-read keeps
  // the state read before.
  void SetStates(const kiv::ReadValue<uint8_t>& powerOn, const kiv::ReadValue<uint8_t>& safe);
  // A state never read shows an empty edit and the unknown picture.
  void OnStatesRefresh();

  int Channel() const { return m_nChannel; }
  const kiv::ReadValue<uint8_t>& PowerOnState() const { return m_PowerOn; }
  const kiv::ReadValue<uint8_t>& SafeState() const { return m_Safe; }
  bool StatesKnown() const { return m_PowerOn && m_Safe; }

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;

 private:
  // Writes the inverse of `state` (one read or taken); the state the module took, or `state` as
  // it was when refused or never read.
  kiv::ReadValue<uint8_t> Switched(const kiv::ReadValue<uint8_t>& state, int reg, const char* failure);

  const int m_nChannel;
  kiv::ReadValue<uint8_t> m_PowerOn, m_Safe;  // read, or written and taken
};
