#pragma once
// Batch list of the DO working mode (field 2 of each DO record), one CDO_Mode row per channel.
#include "dialogs/digital/CBatchList.h"

struct SDigitalChannelParam;

class CDlgDO_DOModeList : public CBatchList {
 public:
  enum { IDD = 296 };
  static const kiv::batch::ListSpec kSpec;

  CDlgDO_DOModeList(CQMR8642K_RS485* pPort, const QString& strModel, int nAddress, int nChannels,
                    SDigitalChannelParam* pParams, QWidget* parent = nullptr);

 protected:
  CBatchRow* MakeRow(int ch) override;
};
