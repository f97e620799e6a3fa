#pragma once
// Batch list "AO参数设置": every output's range (986 + c), safe value (921 + c), power-on value
// (856 + c) and slope index (1051 + c; the QMR-3518 has none), holding registers read back through
// FC 04. Every worker ends by reading the output codes (input registers 791 + c). After a change
// the live AO row of the channel is redrawn. Set-all refuses values outside the row's range as the
// row's own set does, and writes the channel's stored code instead.
#include "dialogs/analog/AOChannelData.h"
#include "dialogs/digital/CBatchList.h"

#include <vector>

class CAODlg;
class CAOParam;
struct SRangeEntry;

class CAOParamList : public CBatchList {
 public:
  enum { IDD = 444 };
  static const kiv::batch::ListSpec kSpec;

  CAOParamList(CQMR8642K_RS485* pPort, const QString& strModel, int nAddress, const SRangeEntry* pRanges, int nRanges,
               int nChannels, SAOChannelData* pRecords, CAODlg* const* pLiveRows, QWidget* parent = nullptr);

  SAOChannelData& Record(int ch) const { return m_pRecords[ch]; }
  const std::vector<SRangeEntry>& Ranges() const { return m_Ranges; }
  CAOParam* ParamRow(int ch) const;
  // The live row of a channel redraws (WM_VALUES_READ 0, 0).
  void NotifyLive(int ch) const;
  bool HasSlope() const { return !kiv::ao::WithoutSlope(m_strModel); }
  // The line saying that a field of these channels had nothing to write; the lines go to the
  // log, and together in one box.

 protected:
  CBatchRow* MakeRow(int ch) override;
  BlockWork Blocks(Run run) override;
  bool StoredKnown(int ch, int k) const override;
  void ImportChannel(const kiv::Profile& ini, int ch, const kiv::batch::Values& values,
                     kiv::batch::ImportRefusals& refused) override;

 private:
  SAOChannelData* m_pRecords;
  std::vector<SRangeEntry> m_Ranges;
  std::array<CAODlg*, kiv::ao::kMaxAoChannels> m_pLiveRows{};
};
