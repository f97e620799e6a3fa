#pragma once
// Sixteen compact output panels in two columns; channel 0's range or output value copied to the
// other channels with one read and one multi-channel write.
#include "pages/output_counter/CAOPanelPage.h"

class CQMR3905 : public CAOPanelPage {
 public:
  CQMR3905(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CQMR3905(kiv::output_counter::kModel3905, row, nComPort, nAddress) {}

  void OnBnClickedRangeFollowAO0();
  void OnBnClickedValueFollowAO0();

 protected:
  CQMR3905(const Model& model, const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CAOPanelPage(model, row, nComPort, nAddress) {}
  void AddControls(QBoxLayout* row, QWidget* parent) override;
};
