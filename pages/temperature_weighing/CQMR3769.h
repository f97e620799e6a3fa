#pragma once
// QMR-3769 and its variants: the identity's model suffix chooses the model text, caption and range
// table; the Y variant reads 32-bit codes through the averaging-meter calls into its own panel.
#include "dialogs/analog/COneTemplatePage.h"
#include "pages/temperature_weighing/VariantAIModels.h"

class CQMR3769 : public COneTemplatePage {
 public:
  CQMR3769(const kiv::pages::PageRow& row, int nComPort, int nAddress);

  const kiv::temperature_weighing::S3769Variant& Variant() const { return *m_pVariant; }

 protected:
  bool ReadsSuffix() const override { return true; }
  void TakeSuffix(const kiv::ReadValue<int32_t>& modelSuffix) override;
  CAIPanel* MakeAIPanel() override;

 private:
  const kiv::temperature_weighing::S3769Variant* m_pVariant;
};
