#pragma once
// A row of the unit list: the channel's unit text (edit 2638).
#include "dialogs/analog/CAIBatchList.h"

class QLineEdit;

class CDlgAIConvertUnit : public CAIBatchRow {
 public:
  enum { IDD = 483 };
  enum : int { IDC_UNIT = 2638 };

  CDlgAIConvertUnit(CAIBatchList& list, int nChannel);

  // The list has no parameters of the batch list's kind: the unit is the row's own record.
  void ShowReads(const kiv::batch::Reads&) override {}
  kiv::batch::RowValues Values() const override { return {}; }
  void ShowRecord();
  void ShowRecordValues(const QString& unit);
  QString Text() const;
  // An empty edit of a unit never read is no entry: it is not written.
  bool Unentered() const;
  void OnBnClickedSet() override;
  bool KeepsEsc() const override { return true; }

 protected:
  void ShowOwnRecord() override { ShowRecord(); }

 private:
  QLineEdit* m_pUnit = nullptr;
};
