#pragma once
// Batch list "线阻补偿设置": every channel's line-resistance compensation (mΩ, signed 16 bits) at
// holding register 5008 + channel. Showing the list shows what the rows last showed; the records
// are shown again after a worker. A value that is not a number or lies outside the 16 bits is
// refused, by a row's own set, by set-all (which then writes nothing) and by an import; a channel
// the file has no value for keeps its row.
#include "dialogs/digital/CBatchList.h"
#include "dialogs/digital/CBatchRow.h"

struct SAIListArgs;

class CDlgResistanceCompensationList : public CBatchList {
 public:
  enum { IDD = 524 };
  static constexpr int kBase = 5008;
  static const kiv::batch::ListSpec kSpec;

  explicit CDlgResistanceCompensationList(const SAIListArgs& args);

 protected:
  CBatchRow* MakeRow(int ch) override;
  void ImportChannel(const kiv::Profile& ini, int ch, const kiv::batch::Values& values,
                     kiv::batch::ImportRefusals& refused) override;
};

// A row: edit 2638 with "mΩ", set button 2196.
class CDlgResistanceCompensation : public CReadRow {
 public:
  enum { IDD = 523 };
  enum : int { IDC_VALUE = 2638, IDC_SET = 2196 };
  static constexpr kiv::StoredRange kRange{-32768, 32767};  // the record's signed 16 bits

  CDlgResistanceCompensation(CBatchList& list, int nChannel);

  void ShowReads(const kiv::batch::Reads& reads) override;
  // Nothing for a text that is not a number or lies outside -32768..32767.
  kiv::batch::RowValues Values() const override;
  void EnableSet(bool enable) override;
  bool CheckTyped() override;
  // The refusal box of an out-of-range value.
  void Refuse() const;
  void OnBnClickedSet();
  bool KeepsEsc() const override { return true; }

 private:
  bool Unentered() const;
  QLineEdit* m_pValue = nullptr;
  QPushButton* m_pSet = nullptr;
};
