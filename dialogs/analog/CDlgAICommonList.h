#pragma once
// Batch list "量程设置": every channel's range (holding register base + channel, base 136; the
// 339D-A and 339D-K modules use 200) and display format. A format changes only with a range
// write that went through; a row not in the custom format keeps its custom values and name.
// While the module converts, every channel shows raw codes and the format lists are locked.
#include "dialogs/analog/CAIBatchList.h"
#include "core/DataUnit.h"

class CDlgCommonSet;

class CDlgAICommonList : public CAIBatchList {
 public:
  enum { IDD = 475 };
  static constexpr int kRangeBase = 136;
  static constexpr int kFixedRangeBase = 200;
  static const kiv::batch::ListSpec kSpec;

  CDlgAICommonList(const SAIListArgs& args, int nBase);
  CDlgCommonSet* CommonRow(int ch) const;

 protected:
  CBatchRow* MakeRow(int ch) override;
  kiv::batch::Values ValuesToSet(int ch) override;
  void OnStored(Run run, int k) override;
  void ImportChannel(const kiv::Profile& ini, int ch, const kiv::batch::Values& values,
                     kiv::batch::ImportRefusals& refused) override;
  bool ExportChannel(kiv::Profile& ini, int ch) override;
  QStringList FileKeys() const override;
  void BeforeShow() override;

 private:
  int m_nBase;
  // What set-all took from each row: format and name.
  std::array<SChannelFormat, kiv::analog::kListChannels> m_PendingFormat{};
  std::array<QString, kiv::analog::kListChannels> m_PendingName{};
};
