#pragma once
// DO channel sub-page of the QMR-3679A page.
#include "dialogs/digital/CDOChannelPage.h"

class CQMR3679A_DO : public CDOChannelPage {
 public:
  CQMR3679A_DO(const kiv::pages::PageRow& row, int nComPort, int nAddress, int nChannel)
      : CDOChannelPage(kiv::digital::kDOPage3679A, row, nComPort, nAddress, nChannel) {}
};
