#pragma once
// The DO tab of the QMR-3142 page: the four relay states as numbers and output buttons that switch
// them, one panel per relay with its power-on and safe states. The first showing reads the states
// with the power-on and safe states; "开始读取" then polls the states only. An output whose input
// has an alarm mode is driven by the module and cannot be switched by hand. Power-on and safe
// states that the first pass could not read are read by the polls until they are read.
#include "pages/later_series/CQMR3142_DIOTab.h"

#include <array>

class CQMR3142_DO_Set;

class CQMR3142_DO : public CQMR3142_DIOTab {
 public:
  static constexpr std::array<int, 4> IDC_DESCRIPTION = {1178, 1180, 1182, 1184};
  static constexpr std::array<int, 4> IDC_STATE = {1223, 1224, 1225, 1226};
  static constexpr std::array<int, 4> IDC_OUTPUT = {1367, 1368, 1369, 1371};
  static constexpr int IDC_START = 2425, IDC_STOP = 2426;

  CQMR3142_DO(const kiv::pages::PageRow& row, int nComPort, int nAddress);

  void OnBnClickedOutput(int ch);
  // The AI alarm modes of channels 0..3: an output whose entry is not 0 is locked.
  void OnDioStates(const kiv::later_series::mixed::AlarmModes& modes);
  CQMR3142_DO_Set* Panel(int ch) const { return m_pPanels[size_t(ch)]; }

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;
  void showEvent(QShowEvent* event) override;
  CBaseDlgClass* MakePanel(int ch, QWidget* parent) override;
  void OnStatesRefresh() override;
  void OnSettingsRead(const Poll& p) override;

 private:
  std::array<CQMR3142_DO_Set*, 4> m_pPanels{};
  bool m_bShownOnce = false;
};
