#pragma once
// DO channel sub-page of the QMR-3681A page.
#include "dialogs/digital/CDOChannelPage.h"

class CQMR3681A_DO : public CDOChannelPage {
 public:
  CQMR3681A_DO(const kiv::pages::PageRow& row, int nComPort, int nAddress, int nChannel)
      : CDOChannelPage(kiv::digital::kDOPage3681A, row, nComPort, nAddress, nChannel) {}
};
