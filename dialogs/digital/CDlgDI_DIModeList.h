#pragma once
// Batch list of the DI working mode (field 0 of each DI record), one CDI_Mode row per channel.
#include "dialogs/digital/CBatchList.h"

struct SDIChannelData;

class CDlgDI_DIModeList : public CBatchList {
  Q_OBJECT

 public:
  enum { IDD = 293 };
  static const kiv::batch::ListSpec kSpec;

  CDlgDI_DIModeList(CQMR8642K_RS485* pPort, const QString& strModel, int nAddress, int nChannels,
                    SDIChannelData* pParams, QWidget* parent = nullptr);

 protected:
  CBatchRow* MakeRow(int ch) override;
};
