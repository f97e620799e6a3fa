#pragma once
// QMR-3449 and its variants: the model text, caption and ranges follow the identity's suffix.
#include "dialogs/analog/COneTemplatePage.h"

class CQMR3449 : public COneTemplatePage {
 public:
  CQMR3449(const kiv::pages::PageRow& row, int nComPort, int nAddress);

 protected:
  void ChooseVariant() override;
};
