/*
 * Binds the shared output panel to the compact model row and holds the range table for its pages;
 * reading, writing and showing stay with CDialogDA.
 */
#include "dialogs/analog/CDialogDA_Mini.h"

#include "platform/DialogBuilder.h"

const std::vector<kiv::ao::RangeEntry>& CDialogDA_Mini::PageRanges() {
  static const std::vector<kiv::ao::RangeEntry> ranges = {
      {"0 ～ 5V", 13}, {"0 ～ 10V", 14}, {"0 ～ 20mA", 11}, {"4 ～ 20mA", 12}};
  return ranges;
}

CDialogDA_Mini::CDialogDA_Mini(int nAddress, int nPageValue, CQMR8642K_RS485* pPort,
                               std::vector<kiv::ao::RangeEntry> ranges, int nChannel, const QString& strModel,
                               int nFullScale)
    : CDialogDA(kiv::ao::kCompactPanel, std::move(ranges), nAddress, nPageValue, pPort, nChannel, strModel,
                nFullScale) {}

// Sets the edit's text alone; unlike ShowOutputValue, it does not move the slider.
void CDialogDA_Mini::SetValueText(const QString& text) { kiv::setItemText(this, IDC_VALUE, text); }
