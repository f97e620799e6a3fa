#pragma once
// Batch list of the DO alarm linkage (the alarm fields of each DO record), one CDOAlarm row per
// channel. Each setting is a block of one 16-bit holding register per channel: mode 430, upper
// 300, lower 364, watched channel 580, scope 600; each block succeeds or fails on its own.
#include "dialogs/digital/CBatchList.h"

struct SDigitalChannelParam;

class CDOAlarmList : public CBatchList {
 public:
  enum { IDD = 501 };
  static const kiv::batch::ListSpec kSpec;

  CDOAlarmList(CQMR8642K_RS485* pPort, const QString& strModel, int nAddress, int nChannels,
               SDigitalChannelParam* pParams, QWidget* parent = nullptr);

 protected:
  CBatchRow* MakeRow(int ch) override;
};
