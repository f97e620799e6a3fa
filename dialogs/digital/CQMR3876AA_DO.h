#pragma once
// DO channel sub-page of the QMR-3876AA page.
#include "dialogs/digital/CDOChannelPage.h"

class CQMR3876AA_DO : public CDOChannelPage {
 public:
  CQMR3876AA_DO(const kiv::pages::PageRow& row, int nComPort, int nAddress, int nChannel)
      : CDOChannelPage(kiv::digital::kDOPage3876AA, row, nComPort, nAddress, nChannel) {}
};
