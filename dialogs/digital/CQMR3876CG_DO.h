#pragma once
// DO channel sub-page of the QMR-3876CG page.
#include "dialogs/digital/CDOChannelPage.h"

class CQMR3876CG_DO : public CDOChannelPage {
 public:
  CQMR3876CG_DO(const kiv::pages::PageRow& row, int nComPort, int nAddress, int nChannel)
      : CDOChannelPage(kiv::digital::kDOPage3876CG, row, nComPort, nAddress, nChannel) {}
};
