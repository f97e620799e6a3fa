#pragma once
// Batch list of the DI input filter's minimum level widths (fields 10 low and 11 high of each DI
// record), one CDI_Latch row per channel; always the low widths first, then the high widths.
#include "dialogs/digital/CBatchList.h"

struct SDIChannelData;

class CDlgDI_DILatchList : public CBatchList {
 public:
  enum { IDD = 295 };
  static const kiv::batch::ListSpec kSpec;

  CDlgDI_DILatchList(CQMR8642K_RS485* pPort, const QString& strModel, int nAddress, int nChannels,
                     SDIChannelData* pParams, QWidget* parent = nullptr);

 protected:
  CBatchRow* MakeRow(int ch) override;
};
