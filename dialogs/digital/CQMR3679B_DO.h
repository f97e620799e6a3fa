#pragma once
// DO channel sub-page of the QMR-3679B page.
#include "dialogs/digital/CDOChannelPage.h"

class CQMR3679B_DO : public CDOChannelPage {
 public:
  CQMR3679B_DO(const kiv::pages::PageRow& row, int nComPort, int nAddress, int nChannel)
      : CDOChannelPage(kiv::digital::kDOPage3679B, row, nComPort, nAddress, nChannel) {}
};
