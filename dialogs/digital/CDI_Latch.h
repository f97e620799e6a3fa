#pragma once
// Row of the DI level-width list: minimum high-level width (edit 1761) and minimum low-level
// width (edit 1349) in ms; typed text is read as an unsigned decimal number. A width that is no
// number or lies past its registers is refused with the range box before a write.
#include "dialogs/digital/CBatchRow.h"

class CDI_Latch : public CReadRow {
 public:
  enum {
    IDD = 283,
    IDC_HIGH = 1761,
    IDC_LOW = 1349,
    IDC_HIGH_UNIT = 2584,
    IDC_LOW_UNIT = 2583,
    IDC_HIGH_CAPTION = 2581,
    IDC_LOW_CAPTION = 2580,
  };
  // Parameter order of the list: the low width first, then the high width.
  enum { kLow = 0, kHigh = 1 };

  CDI_Latch(CBatchList& list, int nChannel);

  void ShowReads(const kiv::batch::Reads& reads) override;
  kiv::batch::RowValues Values() const override;
  bool CheckTyped() override;
};
