#include "dialogs/analog/CAOParamList.h"

#include "devicelib/QMR8642K_32.h"
#include "dialogs/analog/CAIPanel.h"
#include "dialogs/analog/CAODlg.h"
#include "dialogs/analog/CAOParam.h"
#include "dialogs/digital/BatchCalls.h"
#include "dialogs/digital/ChannelIni.h"
#include "pages/base/ImportedValue.h"
#include "pages/base/PageWorker.h"
#include "platform/Dialogs.h"
#include "platform/WindowMessages.h"

#include <algorithm>

namespace {
namespace ao_param_list {

using namespace kiv::ao;
using kiv::batch::storedField;
using kiv::batch::storeField;
using R = SAOChannelData;
using Code = kiv::ReadValue<uint16_t>;
// Each list value as the module gave it, in the list's key order (SafeVal, PowerVal, Range, SlopeType).
constexpr Code (R::*kRead[])() const = {&R::Safe, &R::PowerOn, &R::Range, &R::Slope};
// Where a record keeps that a value is the module's (or, in a copy, the file's).
constexpr bool R::*kKnown[] = {&R::bSafeRead, &R::bPowerOnRead, &R::bRangeRead, &R::bSlopeRead};

// The worker blocks in their order; the slope block is the last.
struct AoBlock {
  const char* name;
  int reg;
  uint16_t R::*field;
  bool R::*known;
  const char* writeFailure;
  const char* readFailure;
};
constexpr AoBlock kBlocks[] = {
    {"量程", kRangeReg, &R::wRange, &R::bRangeRead, "设置AO量程失败", "获取AO量程失败"},
    {"安全值", kSafeReg, &R::wSafe, &R::bSafeRead, "设置安全值失败", "获取安全值失败"},
    {"上电值", kPowerOnReg, &R::wPowerOn, &R::bPowerOnRead, "设置上电值失败", "获取上电值失败"},
    {"输出斜率", kSlopeReg, &R::wSlope, &R::bSlopeRead, "设置输出速率失败", "获取输出速率失败"},
};
constexpr int kBlockCount = int(std::size(kBlocks));
using Codes = std::array<uint16_t, kMaxAoChannels>;
using Channels = std::array<bool, kMaxAoChannels>;

// What a record the module gave holds to write (apply-all's channel 0).
CAOParam::Entry HeldEntry(const R& r) {
  return {r.Range().Optional(), r.Safe().Optional(), r.PowerOn().Optional(), r.Slope().Optional()};
}

// Writes the runs of channels that have a value, each run in one call; marks the channels written.
bool WriteRuns(int32_t h, int a, int reg, int count, const Codes& codes, const Channels& have, Channels& written) {
  bool ok = true;
  for (int first = 0; first < count;) {
    if (!have[size_t(first)]) {
      ++first;
      continue;
    }
    int end = first + 1;
    while (end < count && have[size_t(end)]) ++end;
    const bool done = QMR8642K_WriteMultiRegsUInt16(h, a, reg + first, end - first, codes.data() + first) != 0;
    for (int ch = first; done && ch < end; ++ch) written[size_t(ch)] = true;
    ok = ok && done;
    first = end;
  }
  return ok;
}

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

// A channel whose field is neither given by the module nor entered (apply-all: channel 0's not
// given) writes nothing of that field; the others are written in runs of neighbouring channels.
CBatchList::BlockWork CAOParamList::Blocks(Run run) {
  using namespace ao_param_list;
  const int blocks = HasSlope() ? kBlockCount : kBlockCount - 1;
  std::array<Codes, kBlockCount> codes{};
  std::array<Channels, kBlockCount> have{};
  if (run != Run::GetAll) {
    std::array<std::vector<int>, kBlockCount> missing;
    for (int ch = 0; ch < m_nChannels; ++ch) {
      const CAOParam::Entry e = run == Run::ApplyAll ? HeldEntry(Record(0)) : ParamRow(ch)->RowEntry();
      const std::optional<uint16_t> fields[kBlockCount] = {e.range, e.safe, e.powerOn, e.slope};
      for (int b = 0; b < blocks; ++b) {
        have[size_t(b)][size_t(ch)] = fields[b].has_value();
        codes[size_t(b)][size_t(ch)] = fields[b].value_or(0);
        if (!fields[b]) missing[size_t(b)].push_back(ch);
      }
    }
    QStringList notSet;
    for (int b = 0; b < blocks; ++b) {
      if (missing[size_t(b)].empty()) continue;
      notSet << (run == Run::ApplyAll ? NotAppliedText(kBlocks[b].name) : NotSetText(kBlocks[b].name, missing[size_t(b)]));
    }
    SayNotSet(notSet);
  }
  const bool read = run == Run::GetAll;
  const int count = m_nChannels;
  return [this, codes, have, blocks, read, count](int32_t h, int a, kiv::WorkerCycle& cycle) mutable -> StoreResults {
    std::array<Channels, kBlockCount> stored{};
    for (int b = 0; b < blocks; ++b) {
      Codes& v = codes[size_t(b)];
      bool ok = false;
      if (read) {
        ok = QMR8642K_ReadInputRegsUInt16(h, a, kBlocks[b].reg, count, v.data()) != 0;
        stored[size_t(b)].fill(ok);
      } else {
        ok = WriteRuns(h, a, kBlocks[b].reg, count, v, have[size_t(b)], stored[size_t(b)]);
      }
      if (!ok) cycle.fail(QString::fromUtf8(read ? kBlocks[b].readFailure : kBlocks[b].writeFailure));
    }
    Codes outputs{};
    const bool outputsOk = QMR8642K_ReadInputRegsUInt16(h, a, kOutputReg, count, outputs.data()) != 0;
    if (!outputsOk) cycle.fail(QStringLiteral("读取AO输出值失败"));
    return [this, codes, stored, outputs, outputsOk] {
      for (int ch = 0; ch < m_nChannels; ++ch) {
        R& r = Record(ch);
        for (int b = 0; b < kBlockCount; ++b) {
          if (!stored[size_t(b)][size_t(ch)]) continue;
          r.*kBlocks[b].field = codes[size_t(b)][size_t(ch)];
          r.*kBlocks[b].known = true;
        }
        // Not known while its read fails (a range written may have moved it).
        if (outputsOk) r.wOutput = outputs[size_t(ch)];
        r.bOutputRead = outputsOk;
      }
    };
  };
}

// The export holds only what the module gave.
bool CAOParamList::StoredKnown(int ch, int k) const {
  using namespace ao_param_list;
  return k >= 0 && k < kSpec.params && (m_pRecords[ch].*kRead[k])().IsRead();
}

// The rows show what the file holds as the user's entries; a key the file lacks or the check
// refused shows the module's value (nothing when it never gave one).
void CAOParamList::ImportChannel(const kiv::Profile& ini, int ch, const kiv::batch::Values&,
                                 kiv::batch::ImportRefusals&) {
  using namespace ao_param_list;
  R copy = Record(ch);
  kiv::batch::ImportRefusals again;  // the base has named the refusals already
  for (int k = 0; k < kSpec.params; ++k) {
    const auto shown = [&](int32_t v) { return ParamRow(ch)->Shows(k, v); };
    const std::optional<int32_t> v = kiv::batch::ReadChannelKey(ini, ch, kSpec.param[size_t(k)].key, ParamRange(ch, k),
                                                               again, shown);
    if (!v) continue;
    kSpec.param[size_t(k)].store(&copy, 0, *v);
    copy.*kKnown[k] = true;
  }
  ParamRow(ch)->ShowRecordValues(copy);
}
