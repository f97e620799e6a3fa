#pragma once
// The per-channel panel of the QMR-3142 DO tab: the output's power-on and safe states, each an
// edit and a picture button that writes the other state. The output-mode rows are shown disabled.
#include "pages/base/CBaseDlgClass.h"

#include <cstdint>
#include <optional>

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
  // The states of this output a pass read (the DO tab hands them over; a failed read: none).
  void SetStates(std::optional<uint8_t> powerOn, std::optional<uint8_t> safe);
  // A state never read shows an empty edit and the unknown picture.
  void OnStatesRefresh();

  int Channel() const { return m_nChannel; }
  uint8_t PowerOnState() const { return m_byPowerOn; }
  uint8_t SafeState() const { return m_bySafe; }
  bool StatesKnown() const { return m_bPowerOnKnown && m_bSafeKnown; }

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;

 private:
  bool WriteState(int reg, uint8_t state, const char* failure);

  const int m_nChannel;
  uint8_t m_byPowerOn = 0;
  uint8_t m_bySafe = 0;
  bool m_bPowerOnKnown = false, m_bSafeKnown = false;  // read, or written and taken
};
