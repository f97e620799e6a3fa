/*
 * Drives a batch list whose rows pair a range held by the module with a display format held only
 * in the program. kSpec tells the inherited batch code how to fetch, store and name the range; the
 * overrides add the format around it. On set-all, ValuesToSet captures each row's format and name
 * before the write, and OnStored commits them once the ranges went through. Import only fills the
 * rows, while export takes format and name from the stored records.
 */
#include "dialogs/analog/CDlgAICommonList.h"

#include "dialogs/analog/AIFormat.h"
#include "dialogs/analog/CAIFloatList.h"
#include "dialogs/analog/CDlgCommonSet.h"
#include "dialogs/analog/RecordReads.h"
#include "dialogs/digital/BatchCalls.h"
#include "dialogs/digital/ChannelIni.h"
#include "pages/base/ChannelParams.h"
#include "platform/Profile.h"

#include <utility>

// The lambdas receive the records as an untyped pointer and index it by channel, so it must point
// at channel 0 of a contiguous SAnalogChannelParam array.
const kiv::batch::ListSpec CDlgAICommonList::kSpec = {
    .iniSuffix = "_AICommonSet.ini",
    .params = 1,
    .param = {{{.key = "Range",
                .stored = [](const void* r, int ch) -> int32_t {
                  return static_cast<const SAnalogChannelParam*>(r)[ch].wRange;
                },
                .store = [](void* r, int ch, int32_t v) {
                  // Stored through Take rather than by plain assignment, because the rows ask
                  // KnownRead whether a range was ever read.
                  kiv::known::Take<&SAnalogChannelParam::wRange>(static_cast<SAnalogChannelParam*>(r)[ch], uint16_t(v));
                },
                .readFailure = "获取AI量程失败",
                .writeFailure = "设置AI量程失败",
                .known = kiv::batch::knownField<SAnalogChannelParam, &SAnalogChannelParam::wRange>}}},
    .rowGap = 3,
    .rowExtra = 0,
};

CDlgAICommonList::CDlgAICommonList(const SAIListArgs& args, int nBase)
    : CAIBatchList(kSpec, args, {nBase}), m_nBase(nBase) {}

CBatchRow* CDlgAICommonList::MakeRow(int ch) { return new CDlgCommonSet(*this, ch, m_nBase); }

// The cast is valid only because MakeRow creates nothing but CDlgCommonSet rows; keep the two in
// step.
CDlgCommonSet* CDlgAICommonList::CommonRow(int ch) const { return static_cast<CDlgCommonSet*>(Row(ch)); }

kiv::batch::Values CDlgAICommonList::ValuesToSet(int ch) {
  // Seeding with the stored format and name matters: ReadRowValues leaves both untouched when it
  // refuses, so OnStored then copies the channel's own values back onto it.
  m_PendingFormat[ch] = Format(ch);
  m_PendingName[ch] = Record(ch).strName;
  // A row whose custom scale the check refuses (its box) keeps its channel's range and format.
  if (!CommonRow(ch)->ReadRowValues(m_PendingFormat[ch], m_PendingName[ch], true)) return KeptValues(ch);
  return RowOrStored(ch);
}

void CDlgAICommonList::OnStored(Run run, int) {
  // The ranges went through: now the formats follow.
  if (run == Run::GetAll) return;
  for (int ch = 0; ch < m_nChannels; ++ch) {
    // Set-all gives each channel what its own row held; the remaining run, apply-all, spreads
    // channel 0's stored format and name over the list.
    const SChannelFormat& from = run == Run::SetAll ? m_PendingFormat[ch] : Format(0);
    const QString& name = run == Run::SetAll ? m_PendingName[ch] : Record(0).strName;
    SChannelFormat& to = Format(ch);
    to.nFormat = from.nFormat;
    if (from.nFormat != kiv::analog::kShowCustom) continue;
    to.dMax = from.dMax;
    to.dMin = from.dMin;
    to.strUnit = from.strUnit;
    Record(ch).strName = name;
  }
}

void CDlgAICommonList::ImportChannel(const kiv::Profile& ini, int ch, const kiv::batch::Values& values,
                                     kiv::batch::ImportRefusals& refused) {
  const QString section = QString::number(ch);
  // What the row holds now; a key the check refuses keeps it and is named.
  SChannelFormat format = Format(ch);
  QString name = Record(ch).strName;
  // Called without `refuse`, so a custom text that is no number opens no box here and the stored
  // format stays as the starting point.
  CommonRow(ch)->ReadRowValues(format, name);
  const kiv::Profile::CheckedInt type = ini.getCheckedInt(section, "showType", 0, kiv::analog::kShowCustom);
  if (type.state == kiv::Profile::CheckedInt::Refused) refused.Add(section, "showType", type.text);
  else format.nFormat = int(type.value);  // missing: 0
  // A missing limit is read as "0" and becomes 0; only a text the parser rejects is reported, and
  // that limit then keeps its earlier value.
  for (auto [key, field] : {std::pair{"maxVal", &SChannelFormat::dMax}, std::pair{"minVal", &SChannelFormat::dMin}}) {
    const QString text = ini.getString(section, key, QStringLiteral("0"));
    if (const std::optional<float> v = kiv::analog::ParseStoredFloat(text)) format.*field = *v;
    else refused.Add(section, key, text);
  }
  format.strUnit = ini.getString(section, "strUnit");
  CommonRow(ch)->ShowRecordValues(values[0], format, ini.getString(section, "strChName"));
}

QStringList CDlgAICommonList::FileKeys() const {
  return CBatchList::FileKeys() + QStringList{"showType", "maxVal", "minVal", "strUnit", "strChName"};
}

bool CDlgAICommonList::ExportChannel(kiv::Profile& ini, int ch) {
  const QString section = QString::number(ch);
  const SChannelFormat& f = Format(ch);
  // The first write that fails ends the chain and gives false. Limits are written with two
  // decimals, so 3.14159 goes out as 3.14 and comes back as that.
  return ini.writeInt(section, "showType", f.nFormat) &&
         ini.writeString(section, "maxVal", QString::asprintf("%.2f", f.dMax)) &&
         ini.writeString(section, "minVal", QString::asprintf("%.2f", f.dMin)) &&
         ini.writeString(section, "strUnit", f.strUnit) && ini.writeString(section, "strChName", Record(ch).strName);
}

void CDlgAICommonList::BeforeShow() {
  using R = SAnalogChannelParam;
  // Whether channel 0's record converts: not read while a module that converts never gave its mode.
  const kiv::ReadValue<bool> converting =
      Record(0).bConvert != 1 ? kiv::ReadOf(false)
                              : kiv::analog::KnownRead<&R::wConvertMode>(Record(0)).Map([](uint16_t m) { return m != 0; });
  for (int ch = 0; ch < m_nChannels; ++ch) {
    // This overwrites the kept format, not just the row's display, so the earlier choice does not
    // return when conversion ends. The custom scale and name stay.
    if (ConversionActive()) Format(ch).nFormat = kiv::analog::kShowRaw;
    CommonRow(ch)->LockFormat(converting);
  }
}
