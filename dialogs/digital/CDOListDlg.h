#pragma once
// The live DO list a DO page puts on its DO tab: one CDODlg row per channel (at most 32) over the
// page's records, and "参数配置", which asks the page to open its parameter settings
// (openParamConfig). The list never reads the module.
#include "dialogs/digital/CDODlg.h"

class CDOListDlg : public kiv::digital::CLiveRowList {
 public:
  // records: channel 0's record of the page's array of `count` records.
  CDOListDlg(CQMR8642K_RS485* port, const kiv::PageContext& doc, const QString& model, int address, int count,
             SDigitalChannelParam* records, QWidget* parent);

  CDODlg* Row(int channel) const { return static_cast<CDODlg*>(CLiveRowList::Row(channel)); }
};
