#pragma once
// Batch list of the DO safe values (field 31) and power-on values (field 32), one CDO_SafeAndPower
// row per channel. The whole-module models read and write all N states with their byte calls, a
// failed safe-value call skipping the power-on call; the others make one range call over channels
// 0..N-1 per value, whatever N.
#include "dialogs/digital/CBatchList.h"

struct SDigitalChannelParam;

class CDlgDO_SafeAndPowerList : public CBatchList {
 public:
  enum { IDD = 313 };
  static const kiv::batch::ListSpec kWholeModuleSpec;
  static const kiv::batch::ListSpec kRangeSpec;

  CDlgDO_SafeAndPowerList(CQMR8642K_RS485* pPort, const QString& strModel, int nAddress, int nChannels,
                          SDigitalChannelParam* pParams, QWidget* parent = nullptr);

 protected:
  CBatchRow* MakeRow(int ch) override;
};
