/*
 * Builds one channel's row of alarm settings and converts its two limits between raw codes
 * 0..65535 and engineering values. The full scale in the channel's record drives both directions:
 * ShowReads turns codes into text, Values turns typed text back into codes, and a full scale of 0
 * stops both. CheckTyped tests the typed limits against that same scale, while Values leaves a
 * slot empty for whatever is not selected or cannot be converted.
 */
#include "dialogs/digital/CDOAlarm.h"

#include "pages/base/ChannelParams.h"
#include "pages/base/ReadForm.h"
#include "pages/base/StoredValue.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace {
namespace do_alarm {

using namespace kiv::batch;

struct AlarmColumn {
  int id, captionId;
  const char* caption;
  bool combo;
  std::initializer_list<const char*> entries;  // a combo's fixed entries
};
// The index here is the grid column and also the parameter index used with reads and Values, so
// the order must match kMode, kUpper, kLower, kChannel, kScope.
const AlarmColumn kColumns[] = {
    {CDOAlarm::IDC_MODE, 2726, "报警模式", true, {"不报警", "锁存报警", "实时报警"}},
    {CDOAlarm::IDC_UPPER, 2656, "上限报警值", false, {}},
    {CDOAlarm::IDC_LOWER, 1454, "下限报警值", false, {}},
    {CDOAlarm::IDC_CHANNEL, 2727, "报警通道", true, {}},  // filled from the record's channel choices
    {CDOAlarm::IDC_SCOPE, 2733, "报警范围", true, {"上下限报警", "中间报警"}},
};
constexpr int kComboWidth = 60, kEditWidth = 50;  // dialog units

}  // namespace do_alarm
}  // namespace

CDOAlarm::CDOAlarm(CBatchList& list, int nChannel) : CReadRow(list, nChannel) {
  using namespace do_alarm;
  QGridLayout* grid = Frame(QStringLiteral("DO%1").arg(nChannel), QStringLiteral("设置"), IDC_SET);
  for (int k = 0; k < int(std::size(kColumns)); ++k) {
    const AlarmColumn& c = kColumns[k];
    // Only channel 0's row creates captions, so the headings appear once for the list.
    if (nChannel == 0) grid->addWidget(kiv::makeControl<QLabel>(c.captionId, QString::fromUtf8(c.caption), m_pBox), 0, k);
    if (!c.combo) {
      grid->addWidget(kiv::form::edit(c.id, m_pBox, kEditWidth), 1, k);
      continue;
    }
    auto* combo = kiv::makeControl<QComboBox>(c.id, m_pBox);
    combo->setMinimumWidth(kiv::dluX(font(), kComboWidth));
    for (const char* e : c.entries) kiv::addComboItem(combo, QString::fromUtf8(e));
    grid->addWidget(combo, 1, k);
  }
  // The choices are 0 to wChannelCount - 1, and the count is taken when the row is built.
  QComboBox* channels = kiv::comboItem(this, IDC_CHANNEL);
  for (int i = 0; i < Record().alarm.wChannelCount; ++i) kiv::addComboItem(channels, QString::number(i));
}

const SDigitalChannelParam& CDOAlarm::Record() const {
  return static_cast<const SDigitalChannelParam*>(m_list.m_pParams)[m_nChannel];
}

QString CDOAlarm::EngineeringText(uint16_t raw, uint16_t fullScale) {
  // Raw 32768 with a full scale of 100 gives 50.00076, shown as "50.001".
  const float value = float(double(raw) / 65535.0 * double(fullScale));
  return QString::asprintf("%.3f", double(value));
}

std::optional<uint16_t> CDOAlarm::RawCode(const QString& text, uint16_t fullScale) {
  const std::optional<double> v = kiv::ParseStoredNumber(text, 0, fullScale);
  if (!v) return std::nullopt;
  // Keeps the division below from running with a zero divisor.
  if (fullScale == 0) return uint16_t(0);
  // 50 with a full scale of 100 gives 32767.5, which the cast cuts to 32767; the full scale itself
  // gives 65535.
  const float code = float(*v) / float(fullScale) * 65535.0f;
  return code >= 65535.0f ? uint16_t(65535) : uint16_t(code);
}

bool CDOAlarm::CheckTyped() {
  using namespace do_alarm;
  const uint16_t fullScale = Record().alarm.wFullScale;
  if (fullScale == 0) return true;  // full scale never read: the limits are not taken from the row
  for (int k : {kUpper, kLower}) {
    const QString text = kiv::itemText(this, kColumns[k].id);
    // Once the limit is known, an empty edit is no longer skipped and goes through the check like
    // other text.
    if (text.isEmpty() && !m_list.ParamKnown(m_nChannel, k)) continue;  // never read, not entered
    if (!kiv::CheckStoredNumber(this, text, 0, fullScale)) return false;
  }
  return true;
}

void CDOAlarm::ShowReads(const kiv::batch::Reads& reads) {
  using namespace do_alarm;
  for (int k : {kMode, kChannel, kScope}) kiv::ShowRead(this, kColumns[k].id, reads[size_t(k)]);
  // A full scale never read (0) converts nothing.
  const uint16_t scale = Record().alarm.wFullScale;
  const kiv::ReadValue<uint16_t> fullScale = scale ? kiv::ReadOf(scale) : kiv::ReadValue<uint16_t>();
  for (int k : {kUpper, kLower})
    kiv::ShowRead(this, kColumns[k].id,
                  kiv::Combine([](int32_t raw, uint16_t full) { return EngineeringText(uint16_t(raw), full); },
                               reads[size_t(k)], fullScale));
}

bool CDOAlarm::Shows(int k, int32_t value) const {
  using namespace do_alarm;
  // The limits are edits and can display whatever value comes; a combo can only display a code it
  // has an entry for.
  if (k != kMode && k != kChannel && k != kScope) return true;
  return HasEntry(kiv::comboItem(const_cast<CDOAlarm*>(this), kColumns[k].id), value);
}

kiv::batch::RowValues CDOAlarm::Values() const {
  using namespace do_alarm;
  // The lookup helpers take a non-const widget; nothing is changed through this pointer.
  auto* self = const_cast<CDOAlarm*>(this);
  const uint16_t fullScale = Record().alarm.wFullScale;
  RowValues v{};
  // The entry index is the code itself, so "实时报警" gives 2; with nothing selected the slot stays
  // empty.
  for (int k : {kMode, kChannel, kScope})
    if (const int index = kiv::comboSelection(kiv::comboItem(self, kColumns[k].id)); index >= 0) v[k] = index;
  for (int k : {kUpper, kLower})
    if (const auto raw = fullScale ? RawCode(kiv::itemText(self, kColumns[k].id), fullScale) : std::nullopt)
      v[k] = *raw;
  return v;
}

