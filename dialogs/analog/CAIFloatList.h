#pragma once
// AI lists whose parameters are floats in one block of holding registers, a fixed number of floats
// per channel (K/B factors, conversion limits). The block goes in one request, or in requests of
// `group` channels when the module has more; a request covers only channels the module has, and a
// failed request leaves the records of its channels as they were. Exports write "%.2f".
#include "dialogs/analog/CAIBatchList.h"

#include <array>
#include <optional>

namespace kiv::analog {

constexpr int kMaxFloats = 4;  // floats per channel
using Floats = std::array<float, kMaxFloats>;

struct FloatBlock {
  int base = 0;        // holding register of channel 0's first float
  int perChannel = 1;  // floats per channel, two registers each
  std::array<float SAnalogChannelParam::*, kMaxFloats> fields{};  // in register order
  std::array<const char*, kMaxFloats> keys{};                      // INI keys, register order
  std::array<int, kMaxFloats> fileOrder{0, 1, 2, 3};               // register-order indices as the file lists them
  int group = 0;       // more channels than this: one request per group of this many
  uint16_t mode = 0;   // conversion mode of channel 0 that makes the list usable
  const char* writeFailure = "";
  const char* readFailure = "";       // the single request
  const char* groupReadFailure = "";  // a group request
};

// A float the module stores (a K/B factor, a conversion limit), typed or imported: the float form
// of the stored-value check over every finite 32-bit float; nothing for a text that is not one.
std::optional<float> ParseStoredFloat(const QString& text);
// The same, or nothing after the range box.
std::optional<float> CheckStoredFloat(QWidget* parent, const QString& text);

}  // namespace kiv::analog

class CAIFloatList : public CAIBatchList {
 public:
  CAIFloatList(const kiv::batch::ListSpec& spec, const kiv::analog::FloatBlock& block, const SAIListArgs& args);

  kiv::analog::Floats StoredFloats(int ch) const;
  // The values the module gave (their known bits set with them).
  void StoreFloats(int ch, const kiv::analog::Floats& values);
  // Whether the module gave float `index` of channel ch, or every float of it.
  bool FloatKnown(int ch, int index) const;
  // Float `index` of channel ch as a read: not read where the module never gave it.
  kiv::ReadValue<float> FloatRead(int ch, int index) const;
  bool FloatsKnown(int ch) const;
  const kiv::analog::FloatBlock& Block() const { return m_block; }

 protected:
  // What set-all writes for channel ch (UI thread).
  virtual kiv::analog::Floats FloatsToSet(int ch) = 0;
  BlockWork Blocks(Run run) override;
  void ImportChannel(const kiv::Profile& ini, int ch, const kiv::batch::Values& values,
                     kiv::batch::ImportRefusals& refused) override;
  bool ExportChannel(kiv::Profile& ini, int ch) override;
  QStringList FileKeys() const override;
  bool ChannelKnown(int ch) const override { return FloatsKnown(ch); }
  void BeforeShow() override;

 private:
  const kiv::analog::FloatBlock& m_block;
};

// A row of a float list: an edit per float ("%.2f"), in register order.
class CAIFloatRow : public CAIBatchRow {
 public:
  CAIFloatRow(CAIFloatList& list, int nChannel) : CAIBatchRow(list, nChannel), m_floatList(list) {}

  // The edit of float `index` (register order).
  virtual int FloatEdit(int index) const = 0;
  // The edit of float `index` through the check (the box when `refuse`); nothing when refused.
  std::optional<float> TypedFloat(int index, bool refuse) const;
  // The record's floats; one the module never gave shows nothing.
  void ShowRecord();
  // The list has no parameters of the batch list's kind: its floats are the row's own record.
  void ShowReads(const kiv::batch::Reads&) override {}
  // A float the check refuses (its box) stops set-all before any channel is written.
  bool CheckTyped() override;
  kiv::batch::RowValues Values() const override { return {}; }
  bool KeepsEsc() const override { return true; }

 protected:
  void ShowOwnRecord() override { ShowRecord(); }
  CAIFloatList& m_floatList;
};
