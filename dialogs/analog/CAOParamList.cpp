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
using R = SAOChannelData;
using Code = kiv::ReadValue<uint16_t>;
using Field = Code R::*;

// A record field as the list's parameters take it: the code (0 while not read), and the code the
// module gave or took (read from now). Whether it was read is the list's own check (StoredKnown),
// as its workers write per field what the rows hold.
template <Field F>
int32_t StoredCode(const void* records, int ch) {
  return (static_cast<const R*>(records)[ch].*F).ValueOr(0);
}
template <Field F>
void StoreCode(void* records, int ch, int32_t value) {
  static_cast<R*>(records)[ch].*F = kiv::ReadOf(uint16_t(value));
}
template <Field F>
constexpr kiv::batch::Param CodeParam(const char* key) {
  return {.key = key, .stored = StoredCode<F>, .store = StoreCode<F>};
}

// The worker blocks in their order; the slope block is the last.
struct AoBlock {
  const char* name;
  int reg;
  Field field;
  const char* writeFailure;
  const char* readFailure;
};
constexpr AoBlock kBlocks[] = {
    {"量程", kRangeReg, &R::wRange, "设置AO量程失败", "获取AO量程失败"},
    {"安全值", kSafeReg, &R::wSafe, "设置安全值失败", "获取安全值失败"},
    {"上电值", kPowerOnReg, &R::wPowerOn, "设置上电值失败", "获取上电值失败"},
    {"输出斜率", kSlopeReg, &R::wSlope, "设置输出速率失败", "获取输出速率失败"},
};
constexpr int kBlockCount = int(std::size(kBlocks));
using Codes = std::array<uint16_t, kMaxAoChannels>;
// What a block writes (none: nothing to write) and what each channel holds after it (not read:
// neither read nor written).
using Entries = std::array<std::optional<uint16_t>, kMaxAoChannels>;
using Reads = std::array<Code, kMaxAoChannels>;

// What a record the module gave holds to write (apply-all's channel 0).
CAOParam::Entry HeldEntry(const R& r) {
  return {r.wRange.Optional(), r.wSafe.Optional(), r.wPowerOn.Optional(), r.wSlope.Optional()};
}

// Writes the runs of channels that have a value, each run in one call; the channels written take
// their codes.
bool WriteRuns(int32_t h, int a, int reg, int count, const Entries& entries, Reads& taken) {
  bool ok = true;
  for (int first = 0; first < count;) {
    if (!entries[size_t(first)]) {
      ++first;
      continue;
    }
    Codes codes{};
    int end = first;
    for (; end < count && entries[size_t(end)]; ++end) codes[size_t(end)] = *entries[size_t(end)];
    const bool done = QMR8642K_WriteMultiRegsUInt16(h, a, reg + first, end - first, codes.data() + first) != 0;
    for (int ch = first; done && ch < end; ++ch) taken[size_t(ch)] = kiv::ReadOf(codes[size_t(ch)]);
    ok = ok && done;
    first = end;
  }
  return ok;
}

// The codes of a block read in one call: each read, or none when the call failed.
bool ReadBlock(int32_t h, int a, int reg, int count, Reads& reads) {
  Codes codes{};
  const int64_t result = QMR8642K_ReadInputRegsUInt16(h, a, reg, count, codes.data());
  for (int ch = 0; ch < count; ++ch) reads[size_t(ch)] = kiv::FromCall(result, codes[size_t(ch)]);
  return result != 0;
}

}  // namespace ao_param_list
}  // namespace

// The parameters name the INI keys in the file's order; the calls are the list's own (Blocks).
const kiv::batch::ListSpec CAOParamList::kSpec = {
    .iniSuffix = "_AO.ini",
    .params = 4,
    .param = {{ao_param_list::CodeParam<&SAOChannelData::wSafe>("SafeVal"),
               ao_param_list::CodeParam<&SAOChannelData::wPowerOn>("PowerVal"),
               ao_param_list::CodeParam<&SAOChannelData::wRange>("Range"),
               ao_param_list::CodeParam<&SAOChannelData::wSlope>("SlopeType")}},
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
  std::array<Entries, kBlockCount> entries{};
  if (run != Run::GetAll) {
    std::array<std::vector<int>, kBlockCount> missing;
    for (int ch = 0; ch < m_nChannels; ++ch) {
      const CAOParam::Entry e = run == Run::ApplyAll ? HeldEntry(Record(0)) : ParamRow(ch)->RowEntry();
      const std::optional<uint16_t> fields[kBlockCount] = {e.range, e.safe, e.powerOn, e.slope};
      for (int b = 0; b < blocks; ++b) {
        entries[size_t(b)][size_t(ch)] = fields[b];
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
  return [this, entries, blocks, read, count](int32_t h, int a, kiv::WorkerCycle& cycle) -> StoreResults {
    std::array<Reads, kBlockCount> taken{};
    for (int b = 0; b < blocks; ++b) {
      Reads& t = taken[size_t(b)];
      const bool ok = read ? ReadBlock(h, a, kBlocks[b].reg, count, t)
                           : WriteRuns(h, a, kBlocks[b].reg, count, entries[size_t(b)], t);
      if (!ok) cycle.fail(QString::fromUtf8(read ? kBlocks[b].readFailure : kBlocks[b].writeFailure));
    }
    // Not read while their read fails (a range written may have moved them).
    Reads outputs;
    if (!ReadBlock(h, a, kOutputReg, count, outputs)) cycle.fail(QStringLiteral("读取AO输出值失败"));
    return [this, taken, outputs] {
      for (int ch = 0; ch < m_nChannels; ++ch) {
        R& r = Record(ch);
        for (int b = 0; b < kBlockCount; ++b) r.*kBlocks[b].field = (r.*kBlocks[b].field).Refreshed(taken[size_t(b)][size_t(ch)]);
        r.wOutput = outputs[size_t(ch)];
      }
    };
  };
}

// The export holds only what the module gave.
bool CAOParamList::StoredKnown(int ch, int k) const {
  using namespace ao_param_list;
  constexpr Field kFields[] = {&R::wSafe, &R::wPowerOn, &R::wRange, &R::wSlope};  // the list's key order
  return k >= 0 && k < kSpec.params && (m_pRecords[ch].*kFields[k]).IsRead();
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
    kSpec.param[size_t(k)].store(&copy, 0, *v);  // the file's value, as if read
  }
  ParamRow(ch)->ShowRecordValues(copy);
}
