#pragma once
// A row of the AI common-settings list: the channel's range (written to the module) and its
// display format (kept in the page's format entry): by range, raw code, or a custom scale with
// its own maximum, minimum, unit and channel name.
#include "dialogs/analog/CAIBatchList.h"

class QComboBox;
class QLineEdit;

class CDlgCommonSet : public CAIBatchRow {
 public:
  enum { IDD = 472 };
  enum : int {
    IDC_RANGE = 2661, IDC_FORMAT = 2672, IDC_MAX = 2671, IDC_MIN = 2662, IDC_UNIT = 2638, IDC_NAME = 2674,
  };
  // What a row holds beyond the range: its format and, for a custom one, its scale and name.
  struct Shown {
    int32_t range = 0;
    SChannelFormat* format = nullptr;  // not owned
    QString name;
  };

  CDlgCommonSet(CAIBatchList& list, int nChannel, int nBase);

  // reads[0]: the range code; the limits and unit of its entry follow it (none while it is not
  // read), except in the custom format, whose scale is the page's.
  void ShowReads(const kiv::batch::Reads& reads) override;
  // The range code is one of the range table's.
  bool Shows(int k, int32_t value) const override;
  kiv::batch::RowValues Values() const override;
  // An import's range, format entry and channel name; nothing stored.
  void ShowRecordValues(int32_t range, const SChannelFormat& format, const QString& name);
  // What the controls hold: format (and, for a custom one, the scale and name). A custom scale
  // that is no number leaves both as they are and gives false (after the range box when `refuse`).
  bool ReadRowValues(SChannelFormat& format, QString& name, bool refuse = false) const;
  // Another range table for this row (the entry count stays); stops at code 255.
  void FillRangeCombo(const SRangeTableEntry* pRanges);
  // Conversion on: the format list is locked. A conversion mode never read (it decides the
  // format): locked, showing no format.
  void LockFormat(const kiv::ReadValue<bool>& converting);

  void OnCbnSelchangeDisplayFormat();
  void OnCbnSelchangeRange();
  void OnBnClickedSet() override;

 protected:
  // The channel's format entry and name.
  void ShowOwnRecord() override;

 private:
  int Entries() const;
  const SRangeTableEntry* SelectedEntry() const;
  // The range's entry (the last of a code listed twice, or the first), none when not read.
  void ShowRange(const kiv::ReadValue<int32_t>& code, bool last);
  // The format shown: none while the conversion mode that decides it is not read.
  void ShowFormat(const SChannelFormat& format, const QString& name);
  void ShowFormatTexts(int format, const SChannelFormat& custom, const QString& name);
  // The limits and unit of the range chosen, none while no range is.
  void ShowEntryTexts();

  const SRangeTableEntry* m_pRanges;
  int m_nBase;
  QComboBox* m_pRange = nullptr;
  QComboBox* m_pFormat = nullptr;
  QLineEdit* m_pMax = nullptr;
  QLineEdit* m_pMin = nullptr;
  QLineEdit* m_pUnit = nullptr;
  QLineEdit* m_pName = nullptr;
  kiv::ReadValue<bool> m_converting = kiv::ReadOf(false);
};
