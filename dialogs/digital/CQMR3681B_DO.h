#pragma once
// DO channel sub-page of the QMR-3681B page.
#include "dialogs/digital/CDOChannelPage.h"

class CQMR3681B_DO : public CDOChannelPage {
 public:
  CQMR3681B_DO(const kiv::pages::PageRow& row, int nComPort, int nAddress, int nChannel)
      : CDOChannelPage(kiv::digital::kDOPage3681B, row, nComPort, nAddress, nChannel) {}
};
