// The eight-channel pages' settings: ranges, channel enables, display formats, the waveform axis
// and the safe-communication time.
#include "pages/family_bases/CEightChannelAIPage.h"

#include "core/DataUnit.h"
#include "devicelib/QMR8642K_32.h"
#include "pages/family_bases/AIModuleConfig.h"
#include "pages/base/AcquiringPageBodies.h"
#include "pages/base/AnalogRange.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "pages/base/ContinueAfter.h"
#include "pages/base/ReadForm.h"
#include "pages/base/StoredValue.h"
#include "platform/CrtNumbers.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/Messages.h"
#include "platform/WindowMessages.h"

#include <QCheckBox>
#include <QComboBox>

#include <algorithm>

namespace {
namespace eight_channel_settings {
using namespace kiv::eight_channel;

// The axis of direct temperature mode when the channels differ, in tenths of a degree.
constexpr float kDirectAxisMax = 6510, kDirectAxisMin = -2010;

// Range codes that one holding register each can take (an imported code past it is refused as a
// whole by the write, never cut).
bool FitOneRegister(const int32_t* codes, int count) {
  // One code outside the register's limits fails the whole set, so the caller can refuse before
  // anything is written.
  return std::all_of(codes, codes + count, [](int32_t c) { return c >= kiv::kOneRegister.min && c <= kiv::kOneRegister.max; });
}

}  // namespace eight_channel_settings
}  // namespace

// ---- ranges ----

bool CEightChannelAIPage::WriteRange(int nChannel, int32_t code) {
  using namespace eight_channel_settings;
  // True for the paths that put the code into a single holding register. A row with registers
  // takes that path whatever its channelCalls say, which is also the order of the branches below.
  const bool oneRegister = m_Model.registers || (m_Model.channelCalls != ChannelCalls::AMMRanges &&
                                                 m_Model.channelCalls != ChannelCalls::AIRanges && m_Model.rangeRegister >= 0);
  // Has to come before the conversion to uint16_t, which would silently turn 65536 into 0.
  if (oneRegister && !FitOneRegister(&code, 1)) return false;
  if (const SChannelRegisters* g = m_Model.registers) {
    const uint16_t word = uint16_t(code);
    return QMR8642K_WriteMultiRegsUInt16(Handle(), m_nAddress, g->firstRange + nChannel, 1, &word) != 0;
  }
  if (m_Model.channelCalls == ChannelCalls::AMMRanges)
    return QMR8642K_AMM_AD_SetInputRange(Handle(), m_nAddress, code, nChannel) != 0;
  // This call's array starts at the first channel written, so the address of the single code is
  // enough; the InputRange call further down wants the code at the channel's own index.
  if (m_Model.channelCalls == ChannelCalls::AIRanges)
    return QMR8642K_AISetRng(Handle(), m_nAddress, &code, nChannel, nChannel, 2) != 0;
  if (m_Model.rangeRegister >= 0)
    return QMR8642K_SetModeAD_Addr(Handle(), m_nAddress, m_Model.rangeRegister, code, nChannel) != 0;
  if (m_Model.channelCalls == ChannelCalls::InputRange) {
    Channels<int32_t> codes{};  // channel-indexed: the code at the channel's place
    codes[size_t(nChannel)] = code;
    return QMR8642K_SetInputRange_Multi(Handle(), m_nAddress, codes.data(), nChannel, nChannel) != 0;
  }
  return QMR8642K_SetModeAD(Handle(), m_nAddress, code, nChannel) != 0;
}

// Writes the codes of the page's channels in one call, so one result stands for them together.
// There is no branch for AMMRanges: the copy button sends those rows to CopyRangeByChannel
// instead.
bool CEightChannelAIPage::WriteRanges(const int32_t* codes) {
  using namespace eight_channel_settings;
  const int last = ChannelCount() - 1;
  const bool oneRegister = m_Model.registers || (m_Model.channelCalls != ChannelCalls::AIRanges && m_Model.rangeRegister >= 0);
  if (oneRegister && !FitOneRegister(codes, ChannelCount())) return false;
  if (const SChannelRegisters* g = m_Model.registers) {
    Channels<uint16_t> words{};
    for (int ch = 0; ch < ChannelCount(); ++ch) words[size_t(ch)] = uint16_t(codes[ch]);
    return QMR8642K_WriteMultiRegsUInt16(Handle(), m_nAddress, g->firstRange, ChannelCount(), words.data()) != 0;
  }
  if (m_Model.channelCalls == ChannelCalls::AIRanges) return QMR8642K_AISetRng(Handle(), m_nAddress, codes, 0, last, 2) != 0;
  if (m_Model.rangeRegister >= 0)
    return QMR8642K_SetModeAD_Multi_Addr(Handle(), m_nAddress, m_Model.rangeRegister, codes, 0, last) != 0;
  if (m_Model.channelCalls == ChannelCalls::InputRange)
    return QMR8642K_SetInputRange_Multi(Handle(), m_nAddress, codes, 0, last) != 0;
  return QMR8642K_SetModeAD_Multi(Handle(), m_nAddress, codes, 0, last) != 0;
}

// The array is indexed by channel and must hold valid flags for the whole page: the register and
// InputRange paths write every channel and ignore first and last. A caller changing one channel
// therefore starts from the module's current flags.
bool CEightChannelAIPage::WriteEnables(const uint8_t* enables, int first, int last) {
  using namespace eight_channel_settings;
  if (const SChannelRegisters* g = m_Model.registers) {
    int mask = 0;
    // Bit i is channel i, so channels 0 and 2 on give a mask of 5.
    for (int ch = 0; ch < ChannelCount(); ++ch) mask |= (enables[ch] ? 1 : 0) << ch;
    return QMR8642K_WriteSingleReg(Handle(), m_nAddress, g->enableMask, mask) != 0;
  }
  if (m_Model.channelCalls == ChannelCalls::InputRange)
    return QMR8642K_SetChanEnableSts(Handle(), m_nAddress, enables, ChannelCount()) != 0;
  if (m_Model.channelCalls == ChannelCalls::AIRanges || m_Model.channelCalls == ChannelCalls::AMMRanges) {
    Channels<int32_t> flags{};  // one flag per channel from first on
    // The flags are moved to the front of the array: with first 3, channel 3's flag sits at index
    // 0.
    for (int ch = first; ch <= last; ++ch) flags[size_t(ch - first)] = enables[ch] ? 1 : 0;
    return QMR8642K_AISetChanEn(Handle(), m_nAddress, flags.data(), first, last, 2) != 0;
  }
  return QMR8642K_SetDeviceADEanble(Handle(), m_nAddress, enables, first, last) != 0;
}

// A code read on another range or conversion mode gives no value on the new one.
void CEightChannelAIPage::ForgetValue(int nChannel) {
  // Dropping the stored reading, and not just the text on screen, keeps ShowValueAgain from
  // converting the old code with the new settings.
  m_Values[size_t(nChannel)] = kiv::ReadText();
  kiv::ShowRead(this, m_Model.ids.valueIds[size_t(nChannel)], m_Values[size_t(nChannel)]);
}

// The last reading's code in the channel's new display format.
void CEightChannelAIPage::ShowValueAgain(int nChannel) {
  const size_t i = size_t(nChannel);
  if (!m_Values[i]) return;  // no reading, or one the range change took away
  // The reading's own time is passed on, because this is the old sample converted again and not a
  // new one. A disabled channel is converted too, but its text is not shown.
  ConvertChannel(nChannel, m_Values[i].Time());
  if (Enabled(nChannel)) kiv::ShowRead(this, m_Model.ids.valueIds[i], m_Values[i]);
}

// Fills the channel's limits and unit from its range code. The axis record takes its limits from
// here, so this has to run after m_Ranges changes and before UpdateWaveAxis.
void CEightChannelAIPage::SetRangeLimits(int nChannel) {
  const size_t i = size_t(nChannel);
  if (!m_Ranges[i]) {  // no unit or limits of a range the module was not asked for
    m_strUnit[i].clear();
    m_fMin[i] = m_fMax[i] = 0;
    return;
  }
  const auto limits = m_Model.sampling && m_Model.sampling->altRanges ? GetRangeLimitsAlt : GetRangeLimits;
  limits(uint32_t(m_Ranges[i].Value()), m_fMin[i], m_fMax[i], m_strUnit[i]);
}

// The unit is blank for raw codes and, if enabledOnly is set on a row with enabledUnits, for a
// disabled channel. An unread range gives an unread unit, because Map passes the unread state on.
kiv::ReadText CEightChannelAIPage::UnitShown(int nChannel, bool enabledOnly) const {
  using namespace eight_channel_settings;
  const size_t i = size_t(nChannel);
  if (m_nShowType[i] == kShowRaw || (enabledOnly && m_Model.enabledUnits && !Enabled(nChannel))) return kiv::ReadText();
  return m_Ranges[i].Map([this, i](int32_t) { return m_strUnit[i]; });
}

void CEightChannelAIPage::ShowUnit(int nChannel, bool enabledOnly) {
  kiv::ShowRead(this, m_Model.ids.unitIds[size_t(nChannel)], UnitShown(nChannel, enabledOnly));
}

// The box shows the module's code; a code outside the table selects nothing.
void CEightChannelAIPage::ShowRangeBox(int nChannel) {
  using namespace eight_channel_settings;
  kiv::ShowRead(this, eight_ids::kFirstRange + nChannel,
                m_Ranges[size_t(nChannel)].Map([this](int32_t code) { return RangeNameIndex(m_Model.ranges, code); }));
}

void CEightChannelAIPage::OnCbnSelchangeRange(int nChannel) {
  using namespace eight_channel_settings;
  const int sel = kiv::comboSelection(kiv::comboItem(this, eight_ids::kFirstRange + nChannel));
  // The box's row is used as an index into the table, so no selection and a row past its end are
  // both turned away.
  if (sel < 0 || size_t(sel) >= m_Model.ranges.size()) return;
  const int32_t code = m_Model.ranges[size_t(sel)].code;
  if (WriteRange(nChannel, code)) {
    // Choosing the range already held keeps the reading. The comparison must come before m_Ranges
    // is overwritten.
    if (kiv::ReadOf(code) != m_Ranges[size_t(nChannel)]) ForgetValue(nChannel);
    m_Ranges[size_t(nChannel)] = kiv::ReadOf(code);
    // A null format marks a range change: the channel keeps its display type while its limits and
    // unit follow the new range.
    OnFormatChanged(nullptr, nChannel);
  } else {
    Log(QString::fromUtf8(m_Model.setRangeFailure));
    ShowRangeBox(nChannel);  // refused: the box goes back to the range the module keeps
  }
  // The module takes a moment to apply the range; the window stays responsive meanwhile.
  kiv::ContinueAfter(this, m_Model.rangeWritePauseMs, [this] { UpdateWaveAxis(false); });
}

void CEightChannelAIPage::OnBnClickedCopyRangeDown() {
  using namespace eight_channel_settings;
  // The source is what channel 0's box shows, not the code in m_Ranges.
  const int sel = kiv::comboSelection(kiv::comboItem(this, eight_ids::kFirstRange));
  if (sel < 0 || size_t(sel) >= m_Model.ranges.size()) return;
  if (m_Model.channelCalls == ChannelCalls::AMMRanges) {
    CopyRangeByChannel(m_Model.ranges[size_t(sel)].code);
    return;
  }
  Channels<int32_t> codes;
  codes.fill(m_Model.ranges[size_t(sel)].code);
  // A refusal leaves ranges, readings and boxes as they were, since nothing on the page has been
  // changed yet.
  if (!WriteRanges(codes.data())) {
    Log(QString::fromUtf8(m_Model.copyRangeFailure));
    return;
  }
  for (int ch = 0; ch < ChannelCount(); ++ch) {
    // Channels already on this range keep their reading; the others lose it before the new code is
    // stored.
    if (kiv::ReadOf(codes[size_t(ch)]) != m_Ranges[size_t(ch)]) ForgetValue(ch);
    m_Ranges[size_t(ch)] = kiv::ReadOf(codes[size_t(ch)]);
  }
  for (int ch = 0; ch < ChannelCount(); ++ch) ShowRangeBox(ch);
  OnFormatChanged(nullptr, ChannelCount());
}

// ---- channel enables ----

void CEightChannelAIPage::OnBnClickedChannelEnable(int nChannel) {
  using namespace eight_channel_settings;
  const size_t i = size_t(nChannel);
  const uint8_t tick = kiv::isChecked(this, eight_ids::kFirstEnable + nChannel) == kiv::BST_CHECKED ? 1 : 0;
  // With Page as the owner nothing is written to the module, and the tick goes straight into the
  // page's enables.
  if (m_Model.enableOwner != EnableOwner::Page) {
    // The write carries other channels' flags: they must be the module's.
    if (!ReadEnablesBeforeWrite()) {
      ShowEnable(nChannel);
      return;
    }
    // Works on a copy, so m_Enables still holds the module's state if the write is refused and the
    // boxes can be put back from it.
    Channels<uint8_t> enables = m_Enables.Value();
    enables[i] = tick;
    const bool all = m_Model.enableWritesAll;
    // For channel 3 of eight the write covers 3 to 3, or 0 to 7 when the row writes every enable
    // at once.
    if (!WriteEnables(enables.data(), all ? 0 : nChannel, all ? ChannelCount() - 1 : nChannel)) {
      Log(m_Model.enableOwner == EnableOwner::Module && !m_Model.registers ? QStringLiteral("改变通道AI使能状态失败")
                                                     : QString::asprintf(m_Model.enableFailure, nChannel));
      for (int ch = 0; ch < ChannelCount(); ++ch) ShowEnable(ch);  // back to the module's state
      return;
    }
    // Taken over after the module has accepted the write; the boxes, the "enable all" box and the
    // axis below are drawn from it.
    TakeEnable(nChannel, tick);
    for (int ch = 0; ch < ChannelCount(); ++ch) ShowEnable(ch);
    SyncEnableAll();
    if (m_Model.enabledUnits) OnFormatChanged(nullptr, nChannel);
  } else {
    TakeEnable(nChannel, tick);
  }
  // A channel switched off on a Page or ReadAtOpen row loses its value text at once. Module rows
  // keep the last text here.
  if (!tick && m_Model.enableOwner != EnableOwner::Module)
    kiv::setItemText(this, m_Model.ids.valueIds[i], QStringLiteral(" "));
  UpdateWaveAxis(true);
  RefreshRunHeader();
}

void CEightChannelAIPage::OnBnClickedCopyEnableDown() {
  using namespace eight_channel_settings;
  // The enables not read: channel 0's box holds no state to copy.
  if (!m_Enables) return;
  const uint8_t tick = kiv::isChecked(this, eight_ids::kFirstEnable) == kiv::BST_CHECKED ? 1 : 0;
  if (m_Model.enableOwner != EnableOwner::Page) {
    Channels<uint8_t> enables{};
    // Fills just the page's channels; on a four-channel row the last four entries stay 0.
    std::fill_n(enables.begin(), ChannelCount(), tick);
    // A refusal returns before m_Enables changes, so the page goes on with the enables it had.
    if (!WriteEnables(enables.data(), 0, ChannelCount() - 1)) {
      Log(m_Model.enableOwner == EnableOwner::Module && !m_Model.registers
              ? QStringLiteral("设置AI使能状态失败")
              : QString::asprintf(m_Model.copyEnableFailure, 0, ChannelCount() - 1));
      return;
    }
    if (m_Model.sampling && m_Model.sampling->copyEnableDone) Log(QString::fromUtf8(m_Model.sampling->copyEnableDone));
  }
  // Reached by Page rows directly and by the others after an accepted write. The whole set is
  // replaced, so no channel keeps an older flag.
  Channels<uint8_t> enables{};
  std::fill_n(enables.begin(), ChannelCount(), tick);
  m_Enables = kiv::ReadOf(enables);
  for (int ch = 0; ch < ChannelCount(); ++ch) {
    ShowEnable(ch);
    if (!tick) kiv::setItemText(this, m_Model.ids.valueIds[size_t(ch)], QStringLiteral(" "));
  }
  if (m_Model.enabledUnits) OnFormatChanged(nullptr, ChannelCount());
  UpdateWaveAxis(true);
}

void CEightChannelAIPage::OnBnClickedEnableAll() {
  using namespace eight_channel_settings;
  const bool checked = kiv::isChecked(this, m_Model.ids.enableAll) == kiv::BST_CHECKED;
  // On such a row clearing the box is not a command: nothing is written and the channels stay as
  // they are.
  if (!checked && m_Model.enableAllOnlySets) return;
  Channels<uint8_t> enables{};
  std::fill_n(enables.begin(), ChannelCount(), checked ? 1 : 0);
  // The write carries a flag for each channel of the page, so unlike a single channel's box it
  // needs no read of the current enables first.
  if (!WriteEnables(enables.data(), 0, ChannelCount() - 1)) {
    Log(QStringLiteral("设置AI使能状态失败"));
    SyncEnableAll();  // the box shows what the module keeps
    return;
  }
  m_Enables = kiv::ReadOf(enables);
  for (int ch = 0; ch < ChannelCount(); ++ch) ShowEnable(ch);
  UpdateWaveAxis(true);
  RefreshRunHeader();
}

// Keeps the "enable all" box in step with the channels: ticked when each of the page's channels is
// on, and shown as unread while the enables are.
void CEightChannelAIPage::SyncEnableAll() {
  using namespace eight_channel_settings;
  if (!m_Model.ids.enableAll) return;
  const int channels = ChannelCount();
  kiv::ShowRead(this, m_Model.ids.enableAll, m_Enables.Map([channels](const Channels<uint8_t>& e) {
    // The search stops at the page's channel count. On a four-channel row the unused entries are 0
    // and would otherwise keep the box from being ticked.
    return std::all_of(e.begin(), e.begin() + channels, [](uint8_t on) { return on != 0; });
  }));
}

// ---- display formats ----

void CEightChannelAIPage::OnBnClickedDataFormat8() {
  if (m_Model.dataFormat) m_Model.dataFormat(this, ChannelCount(), m_Model.dataFormatNamesModel ? m_strModel : QString());
}

// Serves two kinds of notice. With a format, the channel takes a new display type with its limits
// and unit, and the last reading is shown again. With null, the range or the enables have changed,
// and the limits and unit are refreshed under the present display type.
LRESULT CEightChannelAIPage::OnFormatChanged(const SChannelFormat* format, int nChannel) {
  using namespace eight_channel_settings;
  // A target equal to ChannelCount() means the whole page: on an eight-channel row 8 selects 0 to
  // 7, while 3 selects channel 3 alone.
  const int target = format ? format->nChannel : nChannel;
  for (int ch = 0; ch < ChannelCount(); ++ch) {
    if (target != ch && target != ChannelCount()) continue;
    const size_t i = size_t(ch);
    if (!format) {
      // Custom limits and their unit belong to the user, so a range change must not overwrite
      // them.
      if (m_nShowType[i] != kShowCustom) SetRangeLimits(ch);
      if (m_Model.enabledUnits && m_nShowType[i] == kShowRaw) m_strUnit[i].clear();
    } else {
      m_nShowType[i] = format->nFormat;
      if (format->nFormat == kShowCustom) {
        m_fMax[i] = float(format->dMax);
        m_fMin[i] = float(format->dMin);
        m_strUnit[i] = format->strUnit;
      } else if (format->nFormat == kShowRaw) {
        m_strUnit[i].clear();
      } else {
        SetRangeLimits(ch);
      }
    }
    // Units of disabled channels are hidden on a change of the whole page; a notice for one
    // channel shows its unit even when it is off.
    const bool hidden = m_Model.enabledUnits && target == ChannelCount() && !Enabled(ch);
    kiv::setItemText(this, m_Model.ids.unitIds[i], hidden ? QString() : m_strUnit[i]);
    // Skipped for a null format: a range change has already dropped the reading, and a change of
    // enables does not alter how it converts.
    if (format) ShowValueAgain(ch);
  }
  UpdateWaveAxis(false);
  RefreshRunHeader();
  return 1;
}

void CEightChannelAIPage::OnBnClickedRestoreDisplay() {
  using namespace eight_channel_settings;
  for (int ch = 0; ch < ChannelCount(); ++ch) {
    // The type is reset before the steps below because the unit and the repeated conversion depend
    // on it. SetRangeLimits then replaces custom limits with those of the range.
    m_nShowType[size_t(ch)] = kShowEngineering;
    SetRangeLimits(ch);
    ShowUnit(ch, false);  // off channels too, until their next enable change
    ShowValueAgain(ch);
  }
  UpdateWaveAxis(false);
  RefreshRunHeader();
}

void CEightChannelAIPage::RefreshRunHeader() {
  // There is a header to renew just while a run is going and its save dialog exists.
  if (!m_bRunning || !m_pSaveDlg) return;
  const QString header = CsvHeader();
  // The same header is not set a second time; m_strRunHeader remembers the last one handed over.
  if (header == m_strRunHeader) return;
  m_strRunHeader = header;
  m_pSaveDlg->SetHeader(header, 1, CSaveFile::kSingle);
}

// ---- waveform axis ----

bool CEightChannelAIPage::CheckEnabledChannelsSameRange() {
  // Besides the answer this sets m_nFirstEnabled, which CheckEnabledChannelsSameType and the axis
  // records use as their reference channel. With no channel enabled the result is false and
  // m_nFirstEnabled keeps its former value.
  int first = -1;
  for (int ch = 0; ch < ChannelCount(); ++ch) {
    if (!Enabled(ch)) continue;
    if (first < 0) {
      first = ch;
      m_nFirstEnabled = ch;
    } else if (m_Ranges[size_t(ch)] != m_Ranges[size_t(first)]) {
      return false;
    }
  }
  return first >= 0;
}

bool CEightChannelAIPage::CheckEnabledChannelsSameType() const {
  using namespace eight_channel_settings;
  const bool all = m_Model.axisRule == AxisRule::AllTypes;
  // For EnabledTypes the reference is m_nFirstEnabled, so CheckEnabledChannelsSameRange must have
  // run just before.
  const int reference = m_nShowType[size_t(all ? 0 : m_nFirstEnabled)];
  // EnabledTypes can start at channel 1: channel 0 is either the reference itself or disabled.
  // AllTypes compares disabled channels as well.
  for (int ch = all ? 0 : 1; ch < ChannelCount(); ++ch)
    if ((all || Enabled(ch)) && m_nShowType[size_t(ch)] != reference) return false;
  return true;
}

SWaveRange CEightChannelAIPage::WaveAxisRecord() {
  using namespace eight_channel_settings;
  // Starts from the last record: when the channels differ only the mode changes to raw, and the
  // former limits and range code stay in it.
  SWaveRange r = m_WaveRange;
  // The order matters: the range check sets the reference channel the type check reads, and &&
  // skips the second when the first fails.
  const bool uniform = CheckEnabledChannelsSameRange() && CheckEnabledChannelsSameType();
  if (m_Model.convertModeRegister >= 0 && DirectMode()) return DirectAxisRecord(uniform);
  if (uniform) {
    const size_t f = size_t(m_nFirstEnabled);
    r = {.nMode = m_nShowType[f], .nReserved1 = m_Ranges[f].ValueOr(0), .nReserved2 = int32_t(m_Model.waveDeviceType),
         .fMax = m_fMax[f], .fMin = m_fMin[f]};
  } else {
    r.nMode = kShowRaw;
  }
  return r;
}

// Raw codes in direct mode are tenths of a degree: the range in tenths with one degree of margin.
SWaveRange CEightChannelAIPage::DirectAxisRecord(bool uniform) const {
  using namespace eight_channel_settings;
  // Channels that differ share a fixed raw axis from -2010 to 6510, which is -201.0 to 651.0
  // degrees in tenths.
  if (!uniform) return {.nMode = kShowRaw, .nReserved1 = 0, .nReserved2 = 0, .fMax = kDirectAxisMax, .fMin = kDirectAxisMin};
  const size_t f = size_t(m_nFirstEnabled);
  SWaveRange r{.nMode = m_nShowType[f], .nReserved1 = m_Ranges[f].ValueOr(0), .nReserved2 = int32_t(m_Model.waveDeviceType),
               .fMax = m_fMax[f], .fMin = m_fMin[f]};
  const bool wide = m_Model.directAxis == DirectAxis::ModeChangeWide;
  if (r.nMode == kShowRaw) {
    // Limits of 650 and -200 become 6510 and -2010, or 6511 and -2010 on a wide row.
    r.fMax = r.fMax * 10 + (wide ? 11 : 10);
    r.fMin = r.fMin * 10 - 10;
  } else if (wide) {
    // On the value axis only the upper end is raised: 650 becomes 661 and the lower limit stays.
    r.fMax += 11;
  }
  return r;
}

// Brings the waveform in line with the present ranges, display types and conversion mode, so the
// handlers call it after they have changed those. bApplyEnables also passes on the channel
// enables.
void CEightChannelAIPage::UpdateWaveAxis(bool bApplyEnables) {
  using namespace eight_channel_settings;
  if (!m_pWaveForm) return;
  if (bApplyEnables)
    for (int ch = 0; ch < ChannelCount(); ++ch) {
      // While the enables are unread the curve is marked as such and not presented as a known on
      // or off state.
      if (EnablesUnread()) m_pWaveForm->ShowChannelUnread(ch, Enabled(ch) != 0);
      else m_pWaveForm->EnableChannel(ch, Enabled(ch) != 0);
    }
  // Kept in a member because its address is handed to the panel below, and because the next
  // WaveAxisRecord starts from it.
  m_WaveRange = WaveAxisRecord();
  if (m_Model.convertModeRegister >= 0 && DirectMode()) {
    // Set directly, nothing posted; the curves take what the axis is scaled for.
    if (m_Model.directAxis == DirectAxis::YRange) {
      m_pWaveForm->SetDisplayMode(m_WaveRange.nMode);
      m_pWaveForm->SetYRange(m_WaveRange.fMax, m_WaveRange.fMin);
    } else
      m_pWaveForm->OnWaveModeChange(0, reinterpret_cast<LPARAM>(&m_WaveRange));
    return;
  }
  // Sent, not posted: the panel takes its copy before the record changes again.
  kiv::sendMessage(m_pWaveForm, WM_WAVE_SET_RANGE, 0, reinterpret_cast<LPARAM>(&m_WaveRange));
}

// ---- code conversion mode ----

void CEightChannelAIPage::OnCbnSelchangeConvertMode() {
  using namespace eight_channel_settings;
  QComboBox* combo = kiv::comboItem(this, eight_ids::kConvertMode);
  const int index = kiv::comboSelection(combo);
  // High byte first: mode 1 is sent as 0, 1. With no selection the bytes are meaningless, but the
  // test of index below stops them from being written.
  const uint8_t bytes[2] = {uint8_t(index / 256), uint8_t(index % 256)};
  if (index >= 0 && QMR8642K_WriteMultiRegs(Handle(), m_nAddress, m_Model.convertModeRegister, 1, bytes) != 0) {
    // A raw code means something else in the other mode, so every channel's reading is dropped. As
    // with the ranges, the comparison comes before the new mode is stored.
    if (kiv::ReadOf(index) != m_ConvertMode)
      for (int ch = 0; ch < ChannelCount(); ++ch) ForgetValue(ch);
    m_ConvertMode = kiv::ReadOf(index);
  } else {
    Log(QStringLiteral("设置数据转换方式失败"));
    ShowConvertMode();  // the mode the module keeps, or none while never read
  }
  UpdateWaveAxis(false);
}

// ---- waveform snapshot ----

void CEightChannelAIPage::OnBnClickedWaveSnapshot() {
  if (m_pWaveForm) kiv::SaveWaveSnapshot(m_pWaveForm, m_nComPort, m_nAddress, m_strModel);
}

// ---- safe-communication time ----

void CEightChannelAIPage::OnBnClickedSetSafeTime() {
  // The hint is not a check; the register's width is.
  const kiv::SafeTimeRow& row = SafeTimeRowOf(m_Model);
  // Refused by the module: the edit shows the time it holds (read again, else the one read before).
  const kiv::SafeTimeWrite w =
      kiv::SetSafeTime(this, Handle(), m_nAddress, row, [this](const QString& text) { Log(text); }, m_SafeTime);
  // A refused write leaves m_SafeTime alone; other outcomes replace it with the time reported as
  // held.
  if (w.outcome != kiv::SafeTimeWrite::Refused) m_SafeTime = w.held;
}

void CEightChannelAIPage::ShowSafeTimeRead() {
  // Uses the same row lookup as the write, so the time appears in the edit that belongs to the set
  // button.
  kiv::ShowRead(this, SafeTimeRowOf(m_Model).editId, m_SafeTime.Map([](int32_t t) { return QString::number(t); }));
}

void CEightChannelAIPage::ShowConvertMode() {
  using namespace eight_channel_settings;
  if (m_Model.convertModeRegister < 0) return;
  // Any non-zero mode is shown as direct temperature, so a register holding 2 selects the same
  // item as 1.
  kiv::ShowRead(this, eight_ids::kConvertMode, m_ConvertMode.Map([](int mode) { return mode ? kDirectTemperature : kLinearMapping; }));
}

// ---- module parameters shown ----

LRESULT CEightChannelAIPage::OnPageParamsRead() {
  using namespace eight_channel_settings;
  // Puts the settings from the start-up read on the page. It draws from the members without
  // computing limits, so ranges, units and enables must be stored before it runs.
  ShowSafeTimeRead();
  for (int ch = 0; ch < ChannelCount(); ++ch) {
    ShowEnable(ch);
    ShowRangeBox(ch);
    // Earlier readings may belong to other ranges or another conversion mode, so each channel
    // starts without a value.
    ForgetValue(ch);
    ShowUnit(ch);
  }
  ShowConvertMode();
  if (m_Model.ambient && m_Model.ambient->atStart) ShowAmbient();
  SyncEnableAll();
  // Comes last and passes the enables on as well, so curves and axis match the settings just
  // shown.
  UpdateWaveAxis(true);
  return 0;
}
