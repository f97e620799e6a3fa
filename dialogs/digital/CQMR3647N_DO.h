#pragma once
// DO channel sub-page of the QMR-3647N DI/DO page.
#include "dialogs/digital/CDOChannelPage.h"

class CQMR3647N_DO : public CDOChannelPage {
 public:
  CQMR3647N_DO(const kiv::pages::PageRow& row, int nComPort, int nAddress, int nChannel)
      : CDOChannelPage(kiv::digital::kDOPage3647N, row, nComPort, nAddress, nChannel) {}
};
