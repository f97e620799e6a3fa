#pragma once
// Batch list "报警设置": alarm mode, upper and lower limit of every channel, one holding register
// per channel in three blocks (522/359/424 from channel 0; the 339D-A and 339D-K modules use
// 600/289/306). Set-all refuses a row's limits as the row's own set does and keeps that channel.
#include "dialogs/analog/CAIBatchList.h"

class CAIAlarmList : public CAIBatchList {
 public:
  enum { IDD = 489 };
  static const kiv::batch::ListSpec kSpec;
  struct Registers {
    int mode = 522, upper = 359, lower = 424;
  };
  static constexpr Registers kFixedRegisters{600, 289, 306};

  CAIAlarmList(const SAIListArgs& args, const Registers& registers);
  // The limits are raw codes: an imported one takes 0..the channel's full scale, as a typed one does.
  kiv::StoredRange ParamRange(int ch, int k) const override;

 protected:
  CBatchRow* MakeRow(int ch) override;
  kiv::batch::Values ValuesToSet(int ch) override;
};
