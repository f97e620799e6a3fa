#pragma once
// A row of the unit list: the channel's unit text (edit 2638).
#include "dialogs/analog/CAIBatchList.h"

class QLineEdit;

class CDlgAIConvertUnit : public CAIBatchRow {
 public:
  enum { IDD = 483 };
  enum : int { IDC_UNIT = 2638 };

  CDlgAIConvertUnit(CAIBatchList& list, int nChannel);

  void Show(const kiv::batch::Values&) override { ShowRecord(); }
  kiv::batch::RowValues Values() const override { return {}; }
  void ShowRecord() override;
  void ShowRecordValues(const QString& unit);
  QString Text() const;
  void OnBnClickedSet() override;
  bool KeepsEsc() const override { return true; }

 private:
  QLineEdit* m_pUnit = nullptr;
};
