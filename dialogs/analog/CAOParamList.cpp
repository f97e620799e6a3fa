#include "dialogs/analog/CAOParamList.h"

#include "devicelib/QMR8642K_32.h"
#include "dialogs/analog/CAIPanel.h"
#include "dialogs/analog/CAODlg.h"
#include "dialogs/analog/CAOParam.h"
#include "dialogs/digital/BatchCalls.h"
#include "pages/base/PageWorker.h"
#include "platform/WindowMessages.h"

#include <algorithm>

namespace {
namespace ao_param_list {

using namespace kiv::ao;
using kiv::batch::storedField;
using kiv::batch::storeField;
using R = SAOChannelData;

// The worker blocks in their order; the slope block is the last.
struct AoBlock {
  int reg;
  uint16_t R::*field;
  bool R::*known;
  const char* writeFailure;
  const char* readFailure;
};
constexpr AoBlock kBlocks[] = {
    {kRangeReg, &R::wRange, &R::bRangeRead, "设置AO量程失败", "获取AO量程失败"},
    {kSafeReg, &R::wSafe, &R::bSafeRead, "设置安全值失败", "获取安全值失败"},
    {kPowerOnReg, &R::wPowerOn, &R::bPowerOnRead, "设置上电值失败", "获取上电值失败"},
    {kSlopeReg, &R::wSlope, &R::bSlopeRead, "设置输出速率失败", "获取输出速率失败"},
};
constexpr int kBlockCount = int(std::size(kBlocks));
using Codes = std::array<uint16_t, kMaxAoChannels>;

}  // namespace ao_param_list
}  // namespace

// The parameters name the INI keys in the file's order; the calls are the list's own (Blocks).
const kiv::batch::ListSpec CAOParamList::kSpec = {
    .iniSuffix = "_AO.ini",
    .params = 4,
    .param = {{{.key = "SafeVal",
                .stored = kiv::batch::storedField<SAOChannelData, &SAOChannelData::wSafe>,
                .store = kiv::batch::storeField<SAOChannelData, &SAOChannelData::wSafe>},
               {.key = "PowerVal",
                .stored = kiv::batch::storedField<SAOChannelData, &SAOChannelData::wPowerOn>,
                .store = kiv::batch::storeField<SAOChannelData, &SAOChannelData::wPowerOn>},
               {.key = "Range",
                .stored = kiv::batch::storedField<SAOChannelData, &SAOChannelData::wRange>,
                .store = kiv::batch::storeField<SAOChannelData, &SAOChannelData::wRange>},
               {.key = "SlopeType",
                .stored = kiv::batch::storedField<SAOChannelData, &SAOChannelData::wSlope>,
                .store = kiv::batch::storeField<SAOChannelData, &SAOChannelData::wSlope>}}},
    .rowGap = 5,
    .rowExtra = 0,
};

CAOParamList::CAOParamList(CQMR8642K_RS485* pPort, const QString& strModel, int nAddress, const SRangeEntry* pRanges,
                           int nRanges, int nChannels, SAOChannelData* pRecords, CAODlg* const* pLiveRows,
                           QWidget* parent)
    : CBatchList(kSpec, pPort, strModel, nAddress, std::min(nChannels, kiv::ao::kMaxAoChannels), pRecords, parent),
      m_pRecords(pRecords) {
  for (int i = 0; pRanges && i < nRanges; ++i) m_Ranges.push_back(pRanges[i]);
  for (int ch = 0; pLiveRows && ch < m_nChannels; ++ch) m_pLiveRows[size_t(ch)] = pLiveRows[ch];
}

CBatchRow* CAOParamList::MakeRow(int ch) { return new CAOParam(*this, ch); }

CAOParam* CAOParamList::ParamRow(int ch) const { return static_cast<CAOParam*>(Row(ch)); }

void CAOParamList::NotifyLive(int ch) const {
  if (ch >= 0 && ch < m_nChannels && m_pLiveRows[size_t(ch)]) kiv::sendMessage(m_pLiveRows[size_t(ch)], WM_VALUES_READ, 0, 0);
}

CBatchList::BlockWork CAOParamList::Blocks(Run run) {
  using namespace ao_param_list;
  std::array<Codes, kBlockCount> codes{};
  for (int ch = 0; run != Run::GetAll && ch < m_nChannels; ++ch) {
    const R r = run == Run::ApplyAll ? Record(0) : ParamRow(ch)->ReadRowValues();
    for (int b = 0; b < kBlockCount; ++b) codes[size_t(b)][size_t(ch)] = r.*kBlocks[b].field;
  }
  const int blocks = HasSlope() ? kBlockCount : kBlockCount - 1;
  const bool read = run == Run::GetAll;
  const int count = m_nChannels;
  return [this, codes, blocks, read, count](int32_t h, int a, kiv::WorkerCycle& cycle) mutable -> StoreResults {
    std::array<bool, kBlockCount> ok{};
    for (int b = 0; b < blocks; ++b) {
      uint16_t* v = codes[size_t(b)].data();
      ok[size_t(b)] = read ? QMR8642K_ReadInputRegsUInt16(h, a, kBlocks[b].reg, count, v) != 0
                           : QMR8642K_WriteMultiRegsUInt16(h, a, kBlocks[b].reg, count, v) != 0;
      if (!ok[size_t(b)]) cycle.fail(QString::fromUtf8(read ? kBlocks[b].readFailure : kBlocks[b].writeFailure));
    }
    Codes outputs{};
    const bool outputsOk = QMR8642K_ReadInputRegsUInt16(h, a, kOutputReg, count, outputs.data()) != 0;
    if (!outputsOk) cycle.fail(QStringLiteral("读取AO输出值失败"));
    return [this, codes, ok, outputs, outputsOk] {
      for (int ch = 0; ch < m_nChannels; ++ch) {
        R& r = Record(ch);
        for (int b = 0; b < kBlockCount; ++b) {
          if (!ok[size_t(b)]) continue;
          r.*kBlocks[b].field = codes[size_t(b)][size_t(ch)];
          r.*kBlocks[b].known = true;
        }
        if (!outputsOk) continue;
        r.wOutput = outputs[size_t(ch)];
        r.bOutputRead = true;
      }
    };
  };
}

void CAOParamList::ImportChannel(const kiv::Profile&, int ch, const kiv::batch::Values& values,
                                 kiv::batch::ImportRefusals&) {
  using namespace ao_param_list;
  R copy = Record(ch);
  for (int k = 0; k < kSpec.params; ++k) kSpec.param[size_t(k)].store(&copy, 0, values[size_t(k)]);
  ParamRow(ch)->ShowRecordValues(copy);
}
