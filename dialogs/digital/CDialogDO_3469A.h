#pragma once
// DO channel sub-page of the QMR-3469A page.
#include "dialogs/digital/CDOChannelPage.h"

class CDialogDO_3469A : public CDOChannelPage {
 public:
  CDialogDO_3469A(const kiv::pages::PageRow& row, int nComPort, int nAddress, int nChannel)
      : CDOChannelPage(kiv::digital::kDOPage3469A, row, nComPort, nAddress, nChannel) {}
};
