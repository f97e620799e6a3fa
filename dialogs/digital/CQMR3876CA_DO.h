#pragma once
// DO channel sub-page of the QMR-3876CA page.
#include "dialogs/digital/CDOChannelPage.h"

class CQMR3876CA_DO : public CDOChannelPage {
 public:
  CQMR3876CA_DO(const kiv::pages::PageRow& row, int nComPort, int nAddress, int nChannel)
      : CDOChannelPage(kiv::digital::kDOPage3876CA, row, nComPort, nAddress, nChannel) {}
};
