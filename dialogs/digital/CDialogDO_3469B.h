#pragma once
// DO channel sub-page of the QMR-3469B page.
#include "dialogs/digital/CDOChannelPage.h"

class CDialogDO_3469B : public CDOChannelPage {
 public:
  CDialogDO_3469B(const kiv::pages::PageRow& row, int nComPort, int nAddress, int nChannel)
      : CDOChannelPage(kiv::digital::kDOPage3469B, row, nComPort, nAddress, nChannel) {}
};
