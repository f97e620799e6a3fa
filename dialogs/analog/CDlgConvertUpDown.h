#pragma once
// A row of the limit list: data upper and lower limit, code upper and lower limit of one channel.
// Code limits outside the channel's range are taken back into it (a lower limit by the minimum, an
// upper one by the maximum). A set of the row refuses an upper limit not above its lower one.
#include "dialogs/analog/CAIFloatList.h"

class CDlgConvertUpDown : public CAIFloatRow {
 public:
  enum { IDD = 480 };
  enum : int { IDC_DATA_UPPER = 2721, IDC_DATA_LOWER = 2722, IDC_CODE_UPPER = 2672, IDC_CODE_LOWER = 2663 };
  // Register order of the four floats.
  enum : int { kCodeLower, kCodeUpper, kDataLower, kDataUpper };

  CDlgConvertUpDown(CAIFloatList& list, int nChannel);

  int FloatEdit(int index) const override;
  // The four edits (register order), code limits taken into the range; a text the check
  // refuses shows the range box and keeps the stored limits.
  kiv::analog::Floats ReadRowValues() const;
  // An upper limit equal to its lower one (data or code).
  static bool HasEqualLimits(const kiv::analog::Floats& f);
  bool CheckTyped() override;
  void OnBnClickedSet() override;

 private:
  // The four edits (register order); nothing when one is refused (after its box when `refuse`).
  std::optional<kiv::analog::Floats> Typed(bool refuse) const;
  // Code limits outside the record's range: lower := minimum, upper := maximum.
  void Clamp(kiv::analog::Floats& f, bool bothSides) const;
};
