/*
 * Moves an AI list's float parameters between the module's holding registers, the channel records
 * and the rows' edits. Blocks gathers the values on the caller's side and returns a step that
 * talks to the module; that step returns another, which stores the floats of the requests that
 * succeeded. Storing a float also sets its known bit, and display and apply-all go by those bits.
 * Import fills only the edits, while export writes the records to the file.
 */
#include "dialogs/analog/CAIFloatList.h"

#include "devicelib/QMR8642K_32.h"
#include "dialogs/digital/ChannelIni.h"
#include "pages/base/ChannelParams.h"
#include "pages/base/PageWorker.h"
#include "pages/base/ReadForm.h"
#include "pages/base/StoredValue.h"
#include "platform/DialogBuilder.h"
#include "platform/Profile.h"

#include <algorithm>
#include <cfloat>
#include <vector>

namespace {
namespace ai_float_list {

using kiv::analog::FloatBlock;
using kiv::analog::Floats;

// One request: channels first .. first + count - 1.
struct Request {
  int first;
  int count;
};

// With a group of 8 and 20 channels this gives {0, 8}, {8, 8} and {16, 4}: the last request is cut
// to the channels left. A group of 0, or one not smaller than the channel count, gives a single
// request, and no channels give none.
std::vector<Request> Requests(const FloatBlock& b, int channels) {
  const int size = b.group > 0 && channels > b.group ? b.group : channels;
  std::vector<Request> v;
  for (int first = 0; size > 0 && first < channels; first += size) v.push_back({first, std::min(size, channels - first)});
  return v;
}

}  // namespace ai_float_list
}  // namespace

CAIFloatList::CAIFloatList(const kiv::batch::ListSpec& spec, const kiv::analog::FloatBlock& block,
                           const SAIListArgs& args)
    : CAIBatchList(spec, args, {}), m_block(block) {}

kiv::analog::Floats CAIFloatList::StoredFloats(int ch) const {
  using namespace ai_float_list;
  // Slots from perChannel up to kMaxFloats stay 0, so the whole array can be copied without
  // holding undefined values.
  Floats v{};
  for (int i = 0; i < m_block.perChannel; ++i) v[i] = Record(ch).*m_block.fields[i];
  return v;
}

namespace {
namespace ai_float_known {
using R = SAnalogChannelParam;
struct Bit {
  float R::*field;
  uint32_t bit;
};
// Pairs each record field that has a known bit with that bit. A block that uses another field gets
// 0 from BitOf.
constexpr Bit kBits[] = {{&R::fK, kiv::known::kBit<&R::fK>},
                         {&R::fB, kiv::known::kBit<&R::fB>},
                         {&R::fDataUpper, kiv::known::kBit<&R::fDataUpper>},
                         {&R::fDataLower, kiv::known::kBit<&R::fDataLower>},
                         {&R::fCodeUpper, kiv::known::kBit<&R::fCodeUpper>},
                         {&R::fCodeLower, kiv::known::kBit<&R::fCodeLower>}};
uint32_t BitOf(float R::*field) {
  for (const Bit& b : kBits)
    if (b.field == field) return b.bit;
  return 0;
}
}  // namespace ai_float_known
}  // namespace

// Value and known bit change together; a value stored without its bit would still be shown as not
// read.
void CAIFloatList::StoreFloats(int ch, const kiv::analog::Floats& values) {
  for (int i = 0; i < m_block.perChannel; ++i) {
    Record(ch).*m_block.fields[i] = values[i];
    Record(ch).dwKnown |= ai_float_known::BitOf(m_block.fields[i]);
  }
}

bool CAIFloatList::FloatKnown(int ch, int index) const {
  const uint32_t bit = ai_float_known::BitOf(m_block.fields[index]);
  // A field without a bit cannot be told apart as unread, so it counts as known.
  return !bit || (Record(ch).dwKnown & bit);
}

bool CAIFloatList::FloatsKnown(int ch) const {
  for (int i = 0; i < m_block.perChannel; ++i)
    if (!FloatKnown(ch, i)) return false;
  return true;
}

kiv::ReadValue<float> CAIFloatList::FloatRead(int ch, int index) const {
  return FloatKnown(ch, index) ? kiv::ReadOf(float(Record(ch).*m_block.fields[size_t(index)])) : kiv::ReadValue<float>();
}

void CAIFloatRow::ShowRecord() {
  for (int i = 0; i < m_floatList.Block().perChannel; ++i)
    kiv::ShowRead(this, FloatEdit(i), m_floatList.FloatRead(m_nChannel, i).Map([](float v) {
      return QString::asprintf("%.2f", double(v));
    }));
}

CBatchList::BlockWork CAIFloatList::Blocks(Run run) {
  using namespace ai_float_list;
  const int n = m_block.perChannel;
  if (run == Run::ApplyAll && !FloatsKnown(0)) {  // channel 0's floats never read: nothing to apply
    SayNotSet({NotAppliedText("")});
    // The step sends no request and stores nothing, so the records stay as they were.
    return [](int32_t, int, kiv::WorkerCycle&) { return StoreResults(); };
  }
  // One flat array in register order: channel ch starts at ch * n, so with 2 floats per channel
  // AI3 starts at index 6. For a read it holds zeros until the requests fill it.
  std::vector<float> values(size_t(m_nChannels * n));
  for (int ch = 0; run != Run::GetAll && ch < m_nChannels; ++ch) {
    // Apply-all repeats channel 0's record for each channel, while set-all asks for each channel's
    // own values. Both are gathered here, before the returned step runs, so that step needs no
    // access to the edits.
    const Floats f = run == Run::ApplyAll ? StoredFloats(0) : FloatsToSet(ch);
    std::copy_n(f.begin(), n, values.begin() + ch * n);
  }
  const std::vector<Request> requests = Requests(m_block, m_nChannels);
  const bool read = run == Run::GetAll;
  const bool grouped = requests.size() > 1;
  const FloatBlock& b = m_block;
  // The step owns its copy of the values, and mutable lets a read write into it. The block is held
  // by reference and must outlive the step.
  return [this, values, requests, read, grouped, &b](int32_t h, int a, kiv::WorkerCycle& cycle) mutable {
    std::vector<Request> done;
    for (const Request& r : requests) {
      float* first = values.data() + r.first * b.perChannel;
      // A float takes two registers: with 2 floats per channel, a request that starts at channel 8
      // begins 32 registers after the base.
      const int reg = b.base + r.first * b.perChannel * 2;
      const int floats = r.count * b.perChannel;
      const bool ok = read ? QMR8642K_ReadMultiRegsFloat32(h, a, reg, floats, first) != 0
                           : QMR8642K_WriteMultiRegsFloat32(h, a, reg, floats, first) != 0;
      // Only successful requests reach done, so a failed group leaves its own channels' records
      // alone without discarding the other groups.
      if (ok) done.push_back(r);
      else cycle.fail(QString::fromUtf8(!read ? b.writeFailure : grouped ? b.groupReadFailure : b.readFailure));
    }
    // After a write the values sent become the record, just as the values received do after a
    // read.
    return StoreResults([this, values, done] {
      for (const Request& r : done)
        for (int ch = r.first; ch < r.first + r.count; ++ch) {
          Floats f{};
          std::copy_n(values.begin() + ch * m_block.perChannel, m_block.perChannel, f.begin());
          StoreFloats(ch, f);
        }
    });
  };
}

std::optional<float> kiv::analog::ParseStoredFloat(const QString& text) {
  // The bounds are checked as double, so the narrowing to float below cannot overflow.
  const std::optional<double> v = kiv::ParseStoredNumber(text, -FLT_MAX, FLT_MAX);
  if (!v) return std::nullopt;
  return float(*v);
}

std::optional<float> kiv::analog::CheckStoredFloat(QWidget* parent, const QString& text) {
  const std::optional<float> v = ParseStoredFloat(text);
  if (!v) kiv::RefuseStoredNumber(parent, -FLT_MAX, FLT_MAX);
  return v;
}

std::optional<float> CAIFloatRow::TypedFloat(int index, bool refuse) const {
  auto* self = const_cast<CAIFloatRow*>(this);
  const QString text = kiv::itemText(self, FloatEdit(index));
  return refuse ? kiv::analog::CheckStoredFloat(self, text) : kiv::analog::ParseStoredFloat(text);
}

bool CAIFloatRow::CheckTyped() {
  // Stops at the first refused float, so the user gets one box and not one per edit.
  for (int i = 0; i < m_floatList.Block().perChannel; ++i)
    if (!TypedFloat(i, true)) return false;
  return true;
}

// A key the file lacks or the check refuses keeps the row's text; a refused one is named.
void CAIFloatList::ImportChannel(const kiv::Profile& ini, int ch, const kiv::batch::Values&,
                                 kiv::batch::ImportRefusals& refused) {
  using namespace ai_float_list;
  // The cast needs each row of a float list to be a CAIFloatRow.
  auto* row = static_cast<CAIFloatRow*>(Row(ch));
  const QString section = QString::number(ch);
  const QStringList keys = ini.keys(section);
  for (int i = 0; i < m_block.perChannel; ++i) {
    const QString key = QString::fromUtf8(m_block.keys[i]);
    // An absent key is skipped before the parse, so it is not reported as refused. Letter case in
    // the key does not matter.
    if (!keys.contains(key, Qt::CaseInsensitive)) continue;
    const QString text = ini.getString(section, key);
    if (const std::optional<float> v = kiv::analog::ParseStoredFloat(text))
      kiv::setItemText(row, row->FloatEdit(i), QString::asprintf("%.2f", double(*v)));
    else
      refused.Add(section, key, text);
  }
}

QStringList CAIFloatList::FileKeys() const {
  QStringList keys;
  for (int i = 0; i < m_block.perChannel; ++i) keys << QString::fromUtf8(m_block.keys[i]);
  return keys;
}

bool CAIFloatList::ExportChannel(kiv::Profile& ini, int ch) {
  using namespace ai_float_list;
  const Floats f = StoredFloats(ch);
  bool ok = true;
  for (int n = 0; ok && n < m_block.perChannel; ++n) {
    // Values are indexed in register order, and fileOrder only changes the order of writing: an
    // order starting 1, 0 writes the second register float first, still under its own key.
    const int i = m_block.fileOrder[size_t(n)];
    ok = ini.writeString(QString::number(ch), QString::fromUtf8(m_block.keys[i]), QString::asprintf("%.2f", double(f[i])));
  }
  return ok;
}

// Only channel 0's mode is compared, whatever the other channels' records hold.
void CAIFloatList::BeforeShow() { EnableForMode(Record(0).wConvertMode == m_block.mode); }
