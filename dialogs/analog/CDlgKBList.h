#pragma once
// Batch list "KB值设置": every channel's K and B factors, floats at holding registers 5200 + 4c
// and 5202 + 4c, read and written as one block of K, B pairs. Usable while the module converts
// by K/B (conversion mode 2).
#include "dialogs/analog/CAIFloatList.h"

class CDlgKBList : public CAIFloatList {
 public:
  enum { IDD = 473 };
  static constexpr int kBase = 5200;
  static const kiv::batch::ListSpec kSpec;
  static const kiv::analog::FloatBlock kBlock;

  explicit CDlgKBList(const SAIListArgs& args);

 protected:
  CBatchRow* MakeRow(int ch) override;
  kiv::analog::Floats FloatsToSet(int ch) override;
};
