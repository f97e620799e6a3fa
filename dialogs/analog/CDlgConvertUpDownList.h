#pragma once
// Batch list "上下限值设置": every channel's code lower and upper limit and data lower and upper
// limit, four floats from holding register 5457 + 8c, in requests of 8 channels when the module
// has more. Usable while the module converts by these limits (conversion mode 1). Set-all refuses
// a row's limits as the row's own set does and writes that channel's stored limits instead.
#include "dialogs/analog/CAIFloatList.h"

class CDlgConvertUpDownList : public CAIFloatList {
 public:
  enum { IDD = 481 };
  static constexpr int kBase = 5457;
  static const kiv::batch::ListSpec kSpec;
  static const kiv::analog::FloatBlock kBlock;

  explicit CDlgConvertUpDownList(const SAIListArgs& args);

 protected:
  CBatchRow* MakeRow(int ch) override;
  kiv::analog::Floats FloatsToSet(int ch) override;
};
