#pragma once
// DO channel sub-page of the QMR-3876BA page.
#include "dialogs/digital/CDOChannelPage.h"

class CQMR3876BA_DO : public CDOChannelPage {
 public:
  CQMR3876BA_DO(const kiv::pages::PageRow& row, int nComPort, int nAddress, int nChannel)
      : CDOChannelPage(kiv::digital::kDOPage3876BA, row, nComPort, nAddress, nChannel) {}
};
