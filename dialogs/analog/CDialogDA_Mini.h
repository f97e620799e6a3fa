#pragma once
// The compact output panel of the 8- and 16-channel output pages: the full panel's body with the
// compact row (own registers, the slider on codes, value texts by range, read-back after a write).
#include "dialogs/analog/CDialogDA.h"

class CDialogDA_Mini : public CDialogDA {
 public:
  enum { IDD = 265 };
  // The range table of the pages that use this panel.
  static const std::vector<kiv::ao::RangeEntry>& PageRanges();

  CDialogDA_Mini(int nAddress, int nPageValue, CQMR8642K_RS485* pPort, std::vector<kiv::ao::RangeEntry> ranges,
                 int nChannel, const QString& strModel, int nFullScale = kiv::ao::kFullScale);

  void ReadOutputValue() { ReadRangeAndValue(); }
  void SetValueText(const QString& text);
};
