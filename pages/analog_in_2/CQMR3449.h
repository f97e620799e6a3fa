#pragma once
// QMR-3449 and its variants: the model text, caption and ranges follow the identity's suffix.
#include "dialogs/analog/COneTemplatePage.h"

class CQMR3449 : public COneTemplatePage {
 public:
  CQMR3449(const kiv::pages::PageRow& row, int nComPort, int nAddress);

 protected:
  bool ReadsSuffix() const override { return true; }
  void TakeSuffix(const kiv::ReadValue<int32_t>& modelSuffix) override { m_Suffix = modelSuffix; }
  void ChooseVariant() override;

 private:
  kiv::ReadValue<int32_t> m_Suffix;  // of the identity the start pass read
};
