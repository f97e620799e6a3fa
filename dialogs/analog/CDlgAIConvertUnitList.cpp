/*
 * Reads or writes the unit texts of a whole channel list as one block of registers. Blocks works
 * in stages: it first collects texts and field positions from rows and records, then returns the
 * work that makes the single request. If that succeeds, the work returns a further function that
 * cuts the block up again and stores the fields in the records. A failure returns no such
 * function, so the records stay as they were.
 */
#include "dialogs/analog/CDlgAIConvertUnitList.h"

#include "devicelib/QMR8642K_32.h"
#include "dialogs/analog/CDlgAIConvertUnit.h"
#include "dialogs/analog/UnitFields.h"
#include "pages/base/ChannelParams.h"
#include "pages/base/PageWorker.h"
#include "platform/Profile.h"

#include <vector>

namespace {
namespace dlg_ai_convert_unit_list {

using namespace kiv::analog;

}  // namespace dlg_ai_convert_unit_list
}  // namespace

// With no per-channel parameters declared, the reading and writing rest entirely on Blocks.
const kiv::batch::ListSpec CDlgAIConvertUnitList::kSpec = {
    .iniSuffix = "_AIConvertUnit.ini", .params = 0, .rowGap = 3, .rowExtra = 0};

CDlgAIConvertUnitList::CDlgAIConvertUnitList(const SAIListArgs& args) : CAIBatchList(kSpec, args, {}) {}

CBatchRow* CDlgAIConvertUnitList::MakeRow(int ch) { return new CDlgAIConvertUnit(*this, ch); }

CDlgAIConvertUnit* CDlgAIConvertUnitList::UnitRow(int ch) const { return static_cast<CDlgAIConvertUnit*>(Row(ch)); }

CBatchList::BlockWork CDlgAIConvertUnitList::Blocks(Run run) {
  using namespace dlg_ai_convert_unit_list;
  // Returning work that sends nothing and stores nothing ends the run without touching the module.
  if (run == Run::ApplyAll && !ChannelKnown(0)) {  // channel 0's unit never read: nothing to apply
    SayNotSet({NotAppliedText("单位")});
    return [](int32_t, int, kiv::WorkerCycle&) { return StoreResults(); };
  }
  // One request covers the whole block, so a single channel cannot be left out of it: with 8
  // channels and only channel 3 unentered, none is written.
  std::vector<int> unset;  // set-all: a unit neither read nor entered writes no channel
  for (int ch = 0; run == Run::SetAll && ch < m_nChannels; ++ch)
    if (UnitRow(ch)->Unentered()) unset.push_back(ch);
  if (!unset.empty()) {
    SayNotSet({NotSetText("单位", unset)});
    return [](int32_t, int, kiv::WorkerCycle&) { return StoreResults(); };
  }
  const std::span<const SAnalogChannelParam> records(&Record(0), size_t(m_nChannels));
  // Where each channel's field lies in the block, and its length.
  const size_t n = size_t(m_nChannels);
  std::vector<int> offset(n), length(n);
  QByteArray block;
  for (int ch = 0; ch < m_nChannels; ++ch) {
    // Turns a register distance into a byte position: with the block starting at 7000, a field at
    // register 7004 begins at byte 8.
    offset[size_t(ch)] = 2 * (UnitFieldRegister(records, ch) - kUnitBase);
    // A negative length counts as 0, which keeps the later slice valid.
    length[size_t(ch)] = std::max(Record(ch).nUnitBytes, 0);
    // For get-all the empty text only gives the block its size; the read then overwrites the
    // bytes.
    const QString text = run == Run::ApplyAll ? Record(0).strUnit : run == Run::SetAll ? UnitRow(ch)->Text() : QString();
    block += UnitField(text, length[size_t(ch)]);
  }
  const bool read = run == Run::GetAll;
  // Everything needed is captured by value, since the work runs after Blocks has returned. It is
  // mutable because a read fills its own copy of the block.
  return [this, block, offset, length, read](int32_t h, int a, kiv::WorkerCycle& cycle) mutable -> StoreResults {
    auto* bytes = reinterpret_cast<uint8_t*>(block.data());
    const int regs = int(block.size() / 2);
    const bool ok = read ? QMR8642K_ReadMultiRegs(h, a, kUnitBase, regs, bytes) != 0
                         : QMR8642K_WriteMultiRegs(h, a, kUnitBase, regs, bytes) != 0;
    if (!ok) {
      cycle.fail(QString::fromUtf8(read ? "获取单位失败" : "设置单位失败"));
      return {};
    }
    // What went through is stored as the module now holds it (a cut text cut).
    return [this, block, offset, length] {
      // The same slices serve both directions: after a read they hold what the module sent, after
      // a write what was sent to it.
      for (int ch = 0; ch < m_nChannels; ++ch)
        kiv::known::Take<&SAnalogChannelParam::strUnit>(
            Record(ch), UnitText(QByteArrayView(block).sliced(offset[size_t(ch)], length[size_t(ch)])));
    };
  };
}

// A channel the file has no unit for keeps what its row shows (an empty "Unit=" is taken).
void CDlgAIConvertUnitList::ImportChannel(const kiv::Profile& ini, int ch, const kiv::batch::Values&,
                                          kiv::batch::ImportRefusals&) {
  const QString section = QString::number(ch), key = QStringLiteral("Unit");
  // Looking the key up first separates a missing unit from an empty one. The text goes only into
  // the row's edit; the record changes with a later set.
  if (!ini.keys(section).contains(key, Qt::CaseInsensitive)) return;
  UnitRow(ch)->ShowRecordValues(ini.getString(section, key));
}

// Blocks asks this of channel 0 before an apply-all, whose source is the stored unit and not the
// edit.
bool CDlgAIConvertUnitList::ChannelKnown(int ch) const { return kiv::known::Is<&SAnalogChannelParam::strUnit>(Record(ch)); }

QStringList CDlgAIConvertUnitList::FileKeys() const { return {QStringLiteral("Unit")}; }

// Takes the record's unit, so text typed but not yet set is not exported.
bool CDlgAIConvertUnitList::ExportChannel(kiv::Profile& ini, int ch) {
  return ini.writeString(QString::number(ch), QStringLiteral("Unit"), Record(ch).strUnit);
}

// Channel 0's record stands for the conversion mode of the whole list.
void CDlgAIConvertUnitList::BeforeShow() { EnableForMode(Record(0).wConvertMode != 0); }
