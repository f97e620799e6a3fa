#pragma once
// DO channel sub-page of the QMR-3647MB DI/DO page.
#include "dialogs/digital/CDOChannelPage.h"

class CQMR3647MB_DO : public CDOChannelPage {
 public:
  CQMR3647MB_DO(const kiv::pages::PageRow& row, int nComPort, int nAddress, int nChannel)
      : CDOChannelPage(kiv::digital::kDOPage3647MB, row, nComPort, nAddress, nChannel) {}
};
