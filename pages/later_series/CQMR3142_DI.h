#pragma once
// The DI tab of the QMR-3142 page: the four input states as numbers and lamps, read once when the
// tab is made and polled after "开始读取".
#include "pages/later_series/CQMR3142_DIOTab.h"

#include <array>

class CQMR3142_DI : public CQMR3142_DIOTab {
 public:
  static constexpr std::array<int, 4> IDC_MODE = {1130, 1133, 1136, 1139};
  static constexpr std::array<int, 4> IDC_STATE = {1131, 1134, 1137, 1140};
  static constexpr std::array<int, 4> IDC_LAMP = {2310, 2311, 2312, 2313};
  static constexpr int IDC_START = 2220, IDC_STOP = 2221;

  CQMR3142_DI(const kiv::pages::PageRow& row, int nComPort, int nAddress);

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;
  CBaseDlgClass* MakePanel(int ch, QWidget* parent) override;
  void OnStatesRefresh() override;
};
