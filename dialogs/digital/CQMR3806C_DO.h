#pragma once
// DO channel sub-page of the QMR-3806C page.
#include "dialogs/digital/CDOChannelPage.h"

class CQMR3806C_DO : public CDOChannelPage {
 public:
  CQMR3806C_DO(const kiv::pages::PageRow& row, int nComPort, int nAddress, int nChannel)
      : CDOChannelPage(kiv::digital::kDOPage3806C, row, nComPort, nAddress, nChannel) {}
};
