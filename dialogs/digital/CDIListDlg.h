#pragma once
// The live DI list a DI page puts on its DI tab: one CDIDlg row per channel (at most 32) over the
// page's records, and "参数配置", which asks the page to open its parameter settings
// (openParamConfig). The list never reads the module.
#include "dialogs/digital/CDIDlg.h"

class CDIListDlg : public kiv::digital::CLiveRowList {
 public:
  // records: channel 0's record of the page's array of `count` records.
  CDIListDlg(CQMR8642K_RS485* port, const kiv::PageContext& doc, const QString& model, int address, int count,
             SDIChannelData* records, QWidget* parent);

  CDIDlg* Row(int channel) const { return static_cast<CDIDlg*>(CLiveRowList::Row(channel)); }
};
