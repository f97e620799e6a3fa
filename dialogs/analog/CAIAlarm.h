#pragma once
// A row of the AI alarm list: alarm mode and the upper and lower limits of one channel, shown in
// the channel's display; the tooltip of both limits tells their range.
#include "dialogs/analog/AIAlarmValues.h"
#include "dialogs/analog/CAIBatchList.h"

class QComboBox;
class QLineEdit;

class CAIAlarm : public CAIBatchRow {
 public:
  enum { IDD = 490 };
  enum : int { IDC_MODE = 2728, IDC_UPPER = 2729, IDC_LOWER = 2730 };

  CAIAlarm(CAIBatchList& list, int nChannel);

  // reads: mode, raw upper, raw lower (a record's, or an import's); a limit shows in the channel's
  // display, and nothing while its code's meaning is not known.
  void ShowReads(const kiv::batch::Reads& reads) override;
  kiv::batch::RowValues Values() const override;
  bool Shows(int k, int32_t value) const override { return k != 0 || HasEntry(m_pMode, value); }
  // The typed limits as raw codes, or the reason they are refused.
  kiv::analog::AlarmLimits Limits() const;
  void OnBnClickedSet() override;

 protected:
  // A row shown builds its tooltip again, a raw-code range with three decimals; a list shown
  // shows its records after its rows' show, with two.
  void showEvent(QShowEvent* event) override;
  void ShowOwnRecord() override;

 private:
  kiv::analog::AlarmChannel Channel() const;
  kiv::ReadText LimitText(const kiv::ReadValue<int32_t>& raw) const;
  void SetRangeTip(const QString& range);

  QComboBox* m_pMode = nullptr;
  QLineEdit* m_pUpper = nullptr;
  QLineEdit* m_pLower = nullptr;
};
