#pragma once
// A row of the K/B list: the channel's K (edit 2680) and B (edit 2682). ReadKBValues serves any
// dialog with those two edits.
#include "dialogs/analog/CAIFloatList.h"

class QLineEdit;

class CDlgKB : public CAIFloatRow {
 public:
  enum { IDD = 478 };
  enum : int { IDC_K = 2680, IDC_B = 2682 };

  CDlgKB(CAIFloatList& list, int nChannel);

  // Edits 2680 and 2682 of dlg as decimal floats into the record; false, the record unchanged,
  // when either is refused by the stored-float check (after its box when `refuse`).
  static bool ReadKBValues(SAnalogChannelParam& record, QWidget* dlg, bool refuse = true);

  int FloatEdit(int index) const override { return index == 0 ? IDC_K : IDC_B; }
  void OnBnClickedSet() override;
};
