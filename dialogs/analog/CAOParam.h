#pragma once
// A row of the AO parameter list: range, slope rate, power-on and safe value (as stored, and to
// set) of one output, values under the selected range's limits ("%.2f").
#include "dialogs/analog/AOChannelData.h"
#include "dialogs/digital/CBatchRow.h"

#include <optional>

class CAOParamList;
class QComboBox;

class CAOParam : public CBatchRow {
 public:
  enum { IDD = 443 };
  enum : int {
    IDC_RANGE = 2028, IDC_SLOPE = 1361, IDC_POWER_SHOWN = 2644, IDC_POWER = 2643, IDC_SAFE_SHOWN = 1352,
    IDC_SAFE = 1052, IDC_SET = 2392,
  };

  CAOParam(CAOParamList& list, int nChannel);

  // What the row holds to write; a field neither given by the module nor chosen, typed or
  // imported has none.
  struct Entry {
    std::optional<uint16_t> range, safe, powerOn, slope;
  };

  // The record shown, then the live row told.
  void Show(const kiv::batch::Values&) override { ShowValues(); }
  kiv::batch::RowValues Values() const override { return {}; }
  // The slope (parameter 3) is an entry of its combo.
  bool Shows(int k, int32_t value) const override { return k != 3 || HasEntry(m_pSlope, value); }
  void EnableSet(bool enable) override;
  // The record shown; the live row told unless `notify` is false.
  void ShowValues(bool notify = true);
  // The fields a record knows in the controls to set (a copy's: an import's entries), the
  // module's stored values beside them; a field not known shows nothing.
  void ShowRecordValues(const SAOChannelData& record);
  // What set-all writes: the selected range and slope and the typed codes; a value outside the
  // range is refused with its box and the module's code kept (none when it never gave one).
  Entry RowEntry() const;

  void OnCbnSelchangeRange();
  void OnBnClickedSet();

 private:
  // The selected range, else the module's; none while neither is known.
  std::optional<uint16_t> SelectedRange() const;
  void ShowShown(const SAOChannelData& held);
  // The safe and power-on values to set: the record's, over its range.
  void ShowEntries(const SAOChannelData& record);
  void FillSlope(const QString& unit);
  // Writes the typed safe and power-on values under the range just written; the lines of those
  // with nothing to write.
  QStringList SetStoredValues(SAOChannelData& record, const kiv::ao::RangeLimits& r);
  // The code of a typed value under the range, or nothing (its box shown) when outside it.
  std::optional<int32_t> TypedCode(int editId, const kiv::ao::RangeLimits& r, const char* refusal) const;
  // The edit's typed code under the range; the module's code while nothing is typed or the typed
  // value is refused; none when the module never gave one.
  std::optional<uint16_t> EntryCode(int editId, std::optional<uint16_t> range, const kiv::ReadValue<uint16_t>& held,
                                    const char* refusal) const;
  bool Write(int reg, int32_t value, const char* failure) const;

  CAOParamList& m_aoList;
  QComboBox* m_pRange = nullptr;
  QComboBox* m_pSlope = nullptr;
  QPushButton* m_pSet = nullptr;
};
