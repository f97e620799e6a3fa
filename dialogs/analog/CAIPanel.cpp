/*
 * Runs a settings panel in which each channel has an enable box, a range, a unit and a value.
 * Reading is split in two: ReadFirst talks to the module and ShowFirstRead puts the result into
 * the stored states and controls. For a user's change the module is written first, and the stored
 * state follows only when the write succeeded; otherwise the control goes back to what is stored.
 * SettingsChanged then hands the ranges and display formats to the formatters and, where asked, a
 * matching axis to the waveform. The family record selects the calls a module needs.
 */
#include "dialogs/analog/CAIPanel.h"

#include "core/CQMR8642K_RS485.h"
#include "core/PortRegistry.h"
#include "dialogs/analog/CDialogSelfUnit.h"
#include "dialogs/analog/PostRecord.h"
#include "pages/base/ContinueAfter.h"
#include "pages/base/ReadForm.h"
#include "platform/Clock.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/WindowMessages.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <chrono>

namespace {
namespace ai_panel {

using kiv::analog::EnableCall;
using kiv::analog::RangeCall;

constexpr int kChannelPauseMs = 100;  // between channels of "range like AI0"

struct Tip {
  int id;
  const char* text;
};
constexpr Tip kTips[] = {
    {CAIPanel::IDC_DATA_FORMAT, "打开设置数据显示格式设置界面"},
    {CAIPanel::IDC_EXPORT, "导出的配置包括当前模块的通道使能信息、通道量程信息、通道数据格式信息、通道单位信息、通道自定义相关信息，软件下次启动后可加载这些配置"},
    {CAIPanel::IDC_IMPORT, "导入配置可以将已有的配置文件内的信息应用到当前模块，包括通道使能信息、通道量程信息、通道数据格式信息、通道单位信息、通道自定义相关信息"},
    {CAIPanel::IDC_RESTORE, "恢复默认显示是将当前模块的数据恢复为默认的工程单位，包括数据和单位"},
    {CAIPanel::IDC_RANGE_LIKE_AI0, "设置所有通道量程与通道0一样"},
    {CAIPanel::IDC_ENABLE_ALL, "设置所有通道起用或者停用，勾选为起用，不勾选为停用"},
};

}  // namespace ai_panel
}  // namespace

// At least one channel is assured, because channel 0 serves as the reference for copying ranges
// and for the waveform axis. The upper limit keeps the index within the per-channel arrays.
CAIPanel::CAIPanel(std::span<const SRangeEntry> ranges, int nAddress, uint32_t nDeviceType, CQMR8642K_RS485* pPort,
                   int nChannelCount, const QString& strModel, CDialogWaveForm* pWave, CBaseDlgClass* pParent,
                   const kiv::analog::AIFamily& family)
    : m_pParentPage(pParent), m_pWave(pWave), m_RangeTable(ranges.begin(), ranges.end()),
      m_nChannelCount(std::clamp(nChannelCount, 1, kMaxChannels)), m_nDeviceType(nDeviceType), m_Family(family) {
  if (pParent) SetContext(pParent->Context());
  m_nAddress = nAddress;
  m_pPort = pPort;
  m_strModel = strModel;
  // Enables the module does not keep are the panel's own: all on.
  if (m_Family.fixedOn || m_Family.enableRead == kiv::analog::EnableCall::SoftwareOnly)
    m_Enable.fill(kiv::ReadOf(uint8_t(1)));
  m_WaveRange = SWaveRange{.nMode = 0};
}

CAIPanel::~CAIPanel() = default;

bool CAIPanel::OnInitDialog() {
  using namespace ai_panel;
  CQMR8642K_RS485* port = m_pPort;  // handed over by the page, not looked up
  CBaseDlgClass::OnInitDialog();
  m_pPort = port;
  // The controls and the range lists must exist before the first read is shown, since showing a
  // range selects its row in the list.
  BuildChannelControls();
  for (int n = 0; n < m_nChannelCount; ++n) {
    for (const SRangeEntry& e : m_RangeTable) kiv::addComboItem(m_pRange[n], e.strName, e.nCode);
    FitComboToItems(m_pRange[n]);
    kiv::setComboSelection(m_pRange[n], -1);  // no range shown before the module's is read
  }
  // Enables the module keeps show neither on nor off until they are read.
  if (!m_Family.fixedOn && m_Family.enableRead != EnableCall::SoftwareOnly) {
    for (int n = 0; n < m_nChannelCount; ++n) ShowEnableBox(n);
    SyncEnableAll();
  }
  // With m_bReadsLater set, the module is not read here; FirstReadStep offers the same read to be
  // run later, and ShowFirstRead shows its result.
  if (!m_bReadsLater) ShowFirstRead(ReadFirst(m_Family, Handle(), m_nAddress, m_nChannelCount));
  m_PanelTips.Create(this);
  m_PanelTips.Activate(true);
  for (const Tip& tip : kTips)
    if (QWidget* w = kiv::item(this, tip.id)) m_PanelTips.AddTool(w, QString::fromUtf8(tip.text));
  return true;
}

void CAIPanel::ConnectChannel(int n) {
  // The activated and clicked signals come only from the user's actions. Selections and checks set
  // by the code do not raise them, so showing a read does not write it back to the module.
  connect(m_pRange[n], &QComboBox::activated, this, [this, n] { OnRangeSelChange(n); });
  connect(m_pCheck[n], &QCheckBox::clicked, this, [this, n] { OnChannelCheck(n); });
  m_pCheck[n]->setChecked(true);
}

// 2196, 1354, 1356, 1357 side by side; the panel adds the rest.
void CAIPanel::PlaceButtons(QBoxLayout* row) {
  const std::pair<int, const char*> buttons[] = {{IDC_DATA_FORMAT, "数据格式设置"},
                                                 {IDC_EXPORT, "导出配置"},
                                                 {IDC_IMPORT, "导入配置"},
                                                 {IDC_RESTORE, "恢复默认显示"}};
  for (const auto& [id, text] : buttons) row->addWidget(kiv::makeControl<QPushButton>(id, QString::fromUtf8(text), this));
  kiv::onClicked(this, IDC_DATA_FORMAT, [this] { OnBnClickedDataFormat(); });
  kiv::onClicked(this, IDC_EXPORT, [this] { OnBnClickedExport(); });
  kiv::onClicked(this, IDC_IMPORT, [this] { OnBnClickedImport(); });
  kiv::onClicked(this, IDC_RESTORE, [this] { OnBnClickedRestoreDefault(); });
}

kiv::analog::SAIFormatSettings CAIPanel::Settings() const {
  kiv::analog::SAIFormatSettings s;
  s.nDeviceType = m_nDeviceType;
  s.strModel = m_strModel;
  // A channel whose range is not known converts nothing (a display type outside 0..2 leaves it empty).
  for (int n = 0; n < m_nChannelCount; ++n)
    s.channels.push_back({.nRange = m_Range[size_t(n)].ValueOr(0),
                          .nShowType = ConvertsChannel(n) ? m_nShowType[n] : -1,
                          .fMax = m_fMax[n],
                          .fMin = m_fMin[n]});
  return s;
}

bool CAIPanel::ConvertsChannel(int n) const {
  // A raw code can be shown without a range. The other display types need one, so until it is read
  // Settings passes -1 for the channel.
  return InPanel(n) && (m_nShowType[n] == kiv::analog::kShowRaw || m_Range[size_t(n)].IsRead());
}

void CAIPanel::LogFailure(const QString& text) const {
  // Uses the port's log when the port has one, and the panel's own log otherwise.
  if (kiv::LogOf(m_pPort)) kiv::LogThroughPort(m_pPort, m_strModel, m_nAddress, text);
  else Log(text);
}

void CAIPanel::ShowEnableBox(int n) {
  kiv::ShowRead(m_pCheck[n], Enable(n).Map([](uint8_t on) { return on != 0; }));
}

// An enable not read stands only in a write of channel n alone, which sends none of the others.
std::array<uint8_t, CAIPanel::kMaxChannels> CAIPanel::EnableStates(int n, uint8_t state) const {
  std::array<uint8_t, kMaxChannels> states{};
  for (int i = 0; i < m_nChannelCount; ++i) states[size_t(i)] = Enable(i).ValueOr(1);
  // With enables 1, 0, 1, 1 and channel 2 switched off, the result is 1, 0, 0, 1. An index outside
  // the panel leaves the stored states unchanged.
  if (InPanel(n)) states[size_t(n)] = state;
  return states;
}

// Off as soon as a channel known to be off; neither while one is not known.
void CAIPanel::SyncEnableAll() {
  // Enables of on, unread, off give an unchecked box, and on, unread, on give the undecided one:
  // an unread channel matters only while no known channel is off.
  bool all = true, known = true;
  for (int n = 0; n < m_nChannelCount; ++n) {
    if (!EnableKnown(n)) known = false;
    else all = all && Enable(n).Value() == 1;
  }
  kiv::setCheck(this, IDC_ENABLE_ALL, !all ? kiv::BST_UNCHECKED : known ? kiv::BST_CHECKED : kiv::BST_INDETERMINATE);
}

void CAIPanel::EnableChannelControls(int count, bool enable) {
  // The caller's count may exceed the panel's channels, so the smaller number limits the loop.
  for (int n = 0; n < std::min(count, m_nChannelCount); ++n) {
    m_pCheck[n]->setEnabled(enable);
    m_pRange[n]->setEnabled(enable);
  }
  kiv::enableItem(this, IDC_RANGE_LIKE_AI0, enable);
}

bool CAIPanel::IsChannelChecked(int n) const { return InPanel(n) && m_pCheck[n]->isChecked(); }

void CAIPanel::ShowValueTexts(std::span<const kiv::ReadText> texts) {
  // Channels beyond the given texts keep what they show. A channel that is not shown is passed an
  // unread text whatever the reading brought.
  for (int n = 0; n < m_nChannelCount && size_t(n) < texts.size(); ++n)  // the enable, not the box of a fixed one
    kiv::ShowRead(this, IDC_FIRST_VALUE + n, ShowsChannel(n) ? texts[size_t(n)] : kiv::ReadText());
}

// ---- reading the module ----

CAIPanel::SFirstRead CAIPanel::ReadFirst(const kiv::analog::AIFamily& family, int32_t h, int address, int count) {
  using namespace ai_panel;
  // Works only from its arguments and touches no control or member, so the same code serves the
  // direct read and the step handed out by FirstReadStep.
  SFirstRead r;
  // For the two kinds skipped here the enables stay unread in the result; ShowChannelEnables deals
  // with both before it looks at that field.
  if (!family.fixedOn && family.enableRead != EnableCall::SoftwareOnly) {
    std::array<uint8_t, kMaxChannels> enables{};
    const int ok = kiv::analog::ReadEnables(family.enableRead, h, address, count, enables.data());
    r.enables = kiv::FromCall(ok, enables);
  }
  for (int n = 0; n < count; ++n) {
    // Each range is a read of its own, so one failure leaves only that channel unread and the rest
    // are still asked.
    int32_t code = 0;
    const int ok = kiv::analog::ReadRange(family, h, address, n, code);
    r.ranges[size_t(n)] = kiv::FromCall(ok, code);
  }
  return r;
}

std::function<CAIPanel::SFirstRead()> CAIPanel::FirstReadStep() const {
  // Everything is captured by value and the panel itself is not, so the step does not reach into
  // the panel when it runs.
  return [family = m_Family, h = Handle(), address = m_nAddress, count = m_nChannelCount] {
    return ReadFirst(family, h, address, count);
  };
}

void CAIPanel::ShowFirstRead(const SFirstRead& read) {
  ShowChannelEnables(read);
  ShowChannelRanges(read);
}

void CAIPanel::ShowChannelEnables(const SFirstRead& read) {
  using namespace ai_panel;
  if (m_Family.fixedOn) {
    for (int n = 0; n < m_nChannelCount; ++n) {
      m_pCheck[n]->setChecked(true);
      m_pCheck[n]->setEnabled(false);
    }
    kiv::setCheck(this, IDC_ENABLE_ALL, kiv::BST_CHECKED);
    kiv::enableItem(this, IDC_ENABLE_ALL, false);
    return;
  }
  if (m_Family.enableRead == EnableCall::SoftwareOnly) {
    // These enables live in the panel alone, so the boxes show the stored states and nothing is
    // reported as failed.
    for (int n = 0; n < m_nChannelCount; ++n) m_pCheck[n]->setChecked(ShowsChannel(n));
    SyncEnableAll();
    return;
  }
  if (!read.enables) {  // the enables read before stay
    LogFailure(QStringLiteral("AI读取使能状态失败"));
    // Only channels whose enable was never read are reported to the page as not read; the others
    // keep their curve.
    for (int n = 0; n < m_nChannelCount; ++n)
      if (!EnableKnown(n)) kiv::sendMessage(m_pParentPage, WM_CHANNEL_SHOW, kChannelShowNotRead, n);
    return;
  }
  for (int n = 0; n < m_nChannelCount; ++n) {
    m_Enable[size_t(n)] = read.enables.Map([n](const auto& states) { return states[size_t(n)]; });
    m_pCheck[n]->setEnabled(true);
    ShowEnableBox(n);
  }
  SyncEnableAll();
  // The page is told after all the enables are stored. The messages are sent, not posted, so a
  // handler that asks the panel meanwhile finds each channel up to date.
  for (int n = 0; n < m_nChannelCount; ++n) kiv::sendMessage(m_pParentPage, WM_CHANNEL_SHOW, Enable(n).Value(), n);
}

bool CAIPanel::EnsureEnablesRead() {
  bool known = true;
  // Enables that the panel keeps itself were filled in by the constructor, so for them this
  // returns without touching the module.
  for (int n = 0; n < m_nChannelCount; ++n) known = known && EnableKnown(n);
  if (known) return true;
  SFirstRead read;
  std::array<uint8_t, kMaxChannels> enables{};
  const int ok = kiv::analog::ReadEnables(m_Family.enableRead, Handle(), m_nAddress, m_nChannelCount, enables.data());
  read.enables = kiv::FromCall(ok, enables);
  ShowChannelEnables(read);
  // False means the read failed and at least one enable is still unknown; callers must then not
  // send a write that covers all channels.
  return read.enables.IsRead();
}

bool CAIPanel::ReadUnread() {
  // The result stays true only if the enables are known and each range asked for below is read.
  bool known = EnsureEnablesRead();
  const auto unread = [this](int n) { return !m_Range[size_t(n)]; };
  bool any = false;
  for (int n = 0; n < m_nChannelCount; ++n) any = any || unread(n);
  if (!any) return known;
  SFirstRead read;  // a range read before is not asked again
  for (int n = 0; n < m_nChannelCount; ++n) {
    if (!unread(n)) {
      // A known range is passed along as if just read; left empty, it would be logged by
      // ShowChannelRanges as a failed read.
      read.ranges[size_t(n)] = m_Range[size_t(n)];
      continue;
    }
    int32_t code = 0;
    const int ok = kiv::analog::ReadRange(m_Family, Handle(), m_nAddress, n, code);
    read.ranges[size_t(n)] = kiv::FromCall(ok, code);
    known = known && ok != 0;
  }
  ShowChannelRanges(read);
  return known;
}

// A range box is at least as wide as its longest range name.
void CAIPanel::FitComboToItems(QComboBox* combo) {
  combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  const int need = combo->sizeHint().width();
  // The width only grows: a box already wide enough is left as it is.
  if (need > combo->minimumWidth()) combo->setFixedWidth(need);
}

int CAIPanel::GridRows(int gridWidthDlu, int count, int fewestRows) {
  constexpr int kGridGapDlu = 6;  // between two grids
  // Finds how many grids fit side by side, then uses no more than are needed to give each about
  // fewestRows rows. For 16 channels and at least 8 rows it wants 2 grids of 8 rows; if only one
  // fits, the result is 16 rows. The inner max calls keep the divisors above zero.
  const int fit = std::max(1, kGridsWidthDlu / std::max(1, gridWidthDlu + kGridGapDlu));
  const int grids = std::clamp((count + fewestRows - 1) / std::max(1, fewestRows), 1, fit);
  return (count + grids - 1) / grids;
}

void CAIPanel::ShowChannelRanges(const SFirstRead& read) {
  for (int n = 0; n < m_nChannelCount; ++n) {
    const kiv::ReadValue<int32_t>& fresh = read.ranges[size_t(n)];
    // A range read before stays when the re-read fails; one never read shows none.
    if (!fresh) LogFailure(QStringLiteral("AI%1读取输入量程失败").arg(n));
    m_Range[size_t(n)] = m_Range[size_t(n)].Refreshed(fresh);
    ShowRange(n);
    // After a failed read the unit and limits stay with the range that was kept.
    if (!fresh) continue;
    ShowRangeUnit(n);
    m_strUnit[n] = m_pUnit[n]->text();
  }
  // Published once after the loop, so the formatters get one set with all channels and not a mix
  // per channel.
  SettingsChanged(true);
}

int CAIPanel::RangeRow(int32_t code) const {
  // A code that is not in the table gives -1, which selects nothing in the box. If a code occurs
  // twice, the last row wins.
  int row = -1;
  for (int j = 0; j < int(m_RangeTable.size()); ++j)
    if (m_RangeTable[size_t(j)].nCode == code) row = j;
  return row;
}

void CAIPanel::ShowRange(int n) {
  kiv::ShowRead(m_pRange[n], m_Range[size_t(n)].Map([this](int32_t code) { return RangeRow(code); }));
}

void CAIPanel::ShowRangeUnit(int n) {
  float mn = 0, mx = 0;
  QString unit;
  if (!m_Range[size_t(n)]) {  // no unit for a range never read
    m_pUnit[n]->clear();
    return;
  }
  // For a code without limits the unit and the stored limits stay unchanged.
  if (!kiv::analog::RangeLimits(m_Family.unitLimits, uint32_t(m_Range[size_t(n)].Value()), mn, mx, unit)) return;
  m_pUnit[n]->setText(unit);
  // Some panels take only the unit from the lookup; their stored limits are left alone, and
  // SettingsChanged looks up the axis limits itself.
  if (!UnitSetsLimits()) return;
  m_fMax[n] = mx;
  m_fMin[n] = mn;
}

// ---- ranges ----

bool CAIPanel::SetChannelRange(int n, int32_t code) {
  // A shared range is written once, through channel 0, and then stored and shown for all channels.
  const int ch = m_Family.sharedRange ? 0 : n;
  if (!kiv::analog::WriteRange(m_Family.rangeWrite, m_Family.rangeRegister, Handle(), m_nAddress, ch, code)) {
    LogFailure(QStringLiteral("修改输入量程失败"));
    ShowRange(n);  // the module kept its range (none shown while never read)
    return false;
  }
  for (int i = 0; i < m_nChannelCount; ++i)
    if (m_Family.sharedRange || i == n) {
      m_Range[size_t(i)] = kiv::ReadOf(code);
      ShowRange(i);
    }
  // Channel n takes the new range's unit only while it is shown in engineering units. A custom
  // display keeps its own unit and limits, and a raw one has no unit.
  if (m_nShowType[n] == kiv::analog::kShowEngineering && m_bCustom[n] == 0) ShowRangeUnit(n);
  return true;
}

void CAIPanel::OnRangeSelChange(int n) {
  const int j = kiv::comboSelection(m_pRange[n]);
  if (j < 0 || j >= int(m_RangeTable.size())) return;
  // The result is not needed: after a failed write the box already shows the kept range again, and
  // the settings published next hold that range.
  SetChannelRange(n, m_RangeTable[size_t(j)].nCode);
  SettingsChanged(true);
}

void CAIPanel::OnBnClickedRangeLikeAI0() {
  if (m_bCopyingRange) return;  // the copy under way goes on
  const int j = kiv::comboSelection(m_pRange[0]);
  if (j < 0 || j >= int(m_RangeTable.size())) return;
  // The copy can return to the event loop between channels, so the button could be pressed again
  // meanwhile. CopyRangeFrom clears the flag when it finishes or fails.
  m_bCopyingRange = true;
  CopyRangeFrom(0, j);
}

// Channels n.. take range row j, one write each; where the module needs its pause after a
// channel, the copy goes on after it without holding the window.
void CAIPanel::CopyRangeFrom(int n, int j) {
  using namespace ai_panel;
  const int32_t code = m_RangeTable[size_t(j)].nCode;
  const RangeCall call = m_Family.sharedRange ? RangeCall::ModeAD : m_Family.rangeWrite;
  // Without a pause the loop handles all channels in one call. With one, a call writes a channel
  // and schedules the next. After AI7 of 8 channels the scheduled call starts at 8, skips the
  // loop, and clears the flag and publishes below.
  for (; n < m_nChannelCount; ++n) {
    // A failure ends the copy: channels written before it keep the new range, and this one and
    // those after it keep their old one. The settings are published without posting an axis.
    if (!kiv::analog::WriteRange(call, m_Family.rangeRegister, Handle(), m_nAddress, n, code)) {
      LogFailure(QStringLiteral("AI%1修改输入量程失败").arg(n));
      ShowRange(0);
      SettingsChanged(false);
      m_bCopyingRange = false;
      return;
    }
    m_Range[size_t(n)] = kiv::ReadOf(code);
    ShowRange(n);
    const bool plain = m_nShowType[n] == kiv::analog::kShowEngineering && m_bCustom[n] == 0;
    if (plain) ShowRangeUnit(n);
    // The averaging meters pause only after a channel shown in its range's units.
    if (m_Family.pauseBetweenChannels && (plain || m_Family.rangeWrite != RangeCall::Averaging)) {
      kiv::ContinueAfter(this, kChannelPauseMs, [this, n, j] { CopyRangeFrom(n + 1, j); });
      return;
    }
  }
  m_bCopyingRange = false;
  SettingsChanged(true);
}

// ---- enables ----

bool CAIPanel::SetChannelEnable(const uint8_t* states, int n) {
  using namespace ai_panel;
  const EnableCall call = m_Family.enableOne;
  if (call == EnableCall::None) return false;  // always on: nothing to write
  const auto keep = [this, n] {  // the module kept its state
    ShowEnableBox(n);
  };
  if (!kiv::analog::WriteEnables(call, Handle(), m_nAddress, states, m_nChannelCount, n, n)) {
    LogFailure(QStringLiteral("AI%1修改使能状态失败").arg(n));
    keep();
    return false;
  }
  // The AD call writes a single channel, so only n is stored. The other calls send the whole
  // array, so each state sent is now the module's.
  for (int i = 0; i < m_nChannelCount; ++i)
    if (call != EnableCall::AD || i == n) m_Enable[size_t(i)] = kiv::ReadOf(states[i]);
  ShowEnableBox(n);
  kiv::sendMessage(m_pParentPage, WM_CHANNEL_SHOW, states[n], n);
  SyncEnableAll();
  return true;
}

void CAIPanel::OnChannelCheck(int n) {
  using namespace ai_panel;
  // A half-checked box counts as off.
  const uint8_t wanted = m_pCheck[n]->checkState() == Qt::Checked ? 1 : 0;
  if (m_Family.enableOne == EnableCall::None) {
    // Always on: nothing is written and the module's enable stays; the page's curve follows the box.
    kiv::sendMessage(m_pParentPage, WM_CHANNEL_SHOW, wanted, n);
    return;
  }
  // A write of every channel carries the others' enables: they are read first, and nothing is
  // written when that read fails.
  if (m_Family.enableOne != EnableCall::AD && !EnsureEnablesRead()) {
    ShowEnableBox(n);
    return;
  }
  // The temporary array lives until the end of this statement, which is long enough for the write.
  SetChannelEnable(EnableStates(n, wanted).data(), n);
}

void CAIPanel::OnBnClickedEnableAll() {
  using namespace ai_panel;
  if (m_Family.enableAll == EnableCall::None) return;
  const uint8_t state = kiv::isChecked(this, IDC_ENABLE_ALL) == kiv::BST_CHECKED ? 1 : 0;
  // All channels get the same state, so unlike a single change this needs no earlier read of the
  // enables.
  uint8_t states[kMaxChannels] = {};
  std::fill(states, states + m_nChannelCount, state);
  if (!kiv::analog::WriteEnables(m_Family.enableAll, Handle(), m_nAddress, states, m_nChannelCount, 0,
                                 m_nChannelCount - 1)) {
    LogFailure(QStringLiteral("AI修改使能状态失败"));
    // Nothing was stored, so this puts the box back to what the channels' enables say.
    SyncEnableAll();
    return;
  }
  // All states are stored and shown before the page is told of the first one.
  for (int n = 0; n < m_nChannelCount; ++n) {
    m_Enable[size_t(n)] = kiv::ReadOf(state);
    ShowEnableBox(n);
  }
  SyncEnableAll();
  for (int n = 0; n < m_nChannelCount; ++n) kiv::sendMessage(m_pParentPage, WM_CHANNEL_SHOW, state, n);
}

// ---- display formats ----

void CAIPanel::ApplyChannelFormat(int n, int nShowType, const QString& unit, float fMax, float fMin) {
  // The value shown is in the old format: none until a reading in the new one.
  if (nShowType != m_nShowType[n] || nShowType == kiv::analog::kShowCustom) m_pValue[n]->clear();
  m_nShowType[n] = nShowType;
  switch (nShowType) {
    // The unit is copied from the label after the lookup, so a range never read gives an empty
    // unit here as well.
    case kiv::analog::kShowEngineering:
      ShowRangeUnit(n);
      m_strUnit[n] = m_pUnit[n]->text();
      m_bCustom[n] = 0;
      break;
    case kiv::analog::kShowRaw:
      m_strUnit[n].clear();
      m_pUnit[n]->clear();
      m_bCustom[n] = 0;
      break;
    // Only this display takes the caller's unit and limits. The custom flag then keeps a later
    // range change from replacing them.
    case kiv::analog::kShowCustom:
      m_strUnit[n] = unit;
      m_fMax[n] = fMax;
      m_fMin[n] = fMin;
      m_bCustom[n] = 1;
      m_pUnit[n]->setText(unit);
      break;
    // Another type is stored as it is, while unit, limits and custom flag stay as they were.
    default:
      break;
  }
}

// Custom limits with the minimum above the maximum are refused: every channel keeps its display.
LRESULT CAIPanel::OnFormatChanged(const SChannelFormat& f) {
  // Equal limits pass this check; only a minimum above the maximum is refused.
  if (f.nFormat == kiv::analog::kShowCustom && f.dMin > f.dMax) {
    kiv::messageBox(this, QStringLiteral("自定义最大值最小值不合法，应用无效"), QString());
    return 1;
  }
  // A channel number equal to the channel count means all channels: with 8 channels, 3 changes AI3
  // and 8 changes AI0 to AI7. Any other number changes none, though the settings are still
  // published.
  const auto apply = [&](int n) { ApplyChannelFormat(n, f.nFormat, f.strUnit, float(f.dMax), float(f.dMin)); };
  if (f.nChannel >= 0 && f.nChannel < m_nChannelCount) apply(f.nChannel);
  else if (f.nChannel == m_nChannelCount)
    for (int n = 0; n < m_nChannelCount; ++n) apply(n);
  SettingsChanged(true);
  return 1;
}

LRESULT CAIPanel::onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_FORMAT_CHANGED) {
    // wParam carries a pointer to the sender's record, which must stay valid until this message
    // has been handled.
    if (!wParam) return 0;
    return OnFormatChanged(*reinterpret_cast<const SChannelFormat*>(wParam));
  }
  return CBaseDlgClass::onMessage(msg, wParam, lParam);
}

void CAIPanel::OnBnClickedRestoreDefault() {
  for (int n = 0; n < m_nChannelCount; ++n) {
    // A value already in engineering units stays visible; one in another format is cleared, as it
    // would no longer match the unit set below.
    if (m_nShowType[n] != kiv::analog::kShowEngineering) m_pValue[n]->clear();
    m_nShowType[n] = kiv::analog::kShowEngineering;
    ShowRangeUnit(n);
    m_strUnit[n] = m_pUnit[n]->text();
    m_bCustom[n] = 0;
  }
  OnRestoredDefault();
  // ShowRangeUnit has just refreshed the limits from the ranges, so the axis may take the stored
  // ones of channel 0.
  SettingsChanged(true, true);
}

// The leading :: selects the free function; without it the name would resolve to this method,
// which takes no arguments.
void CAIPanel::OnBnClickedDataFormat() { ::OnBnClickedDataFormat(this, m_nChannelCount); }

// ---- settings for the formatters, and the waveform's axis ----

void CAIPanel::SettingsChanged(bool postWave, bool storedLimits) {
  // Comes before the early return, because the formatters need the settings even when no axis is
  // wanted or there is no waveform.
  m_pFeed->Publish(Settings());
  if (!postWave || !m_pWave) return;
  SWaveRange r{.nMode = 0};
  // One axis can serve all curves only if display type and range agree with channel 0's. A single
  // channel skips the loop and counts as agreeing.
  bool same = true;
  for (int n = 1; n < m_nChannelCount; ++n)
    same = same && m_nShowType[n] == m_nShowType[0] && m_Range[size_t(n)] == m_Range[0];
  if (same) {
    r.nMode = m_nShowType[0];
    r.nReserved1 = m_Range[0].ValueOr(0);
    r.nReserved2 = int32_t(m_nDeviceType);
    QString unit;
    // A panel whose unit lookup leaves the limits alone keeps no range limits to take: it looks them up.
    if ((storedLimits && UnitSetsLimits()) || m_nShowType[0] == kiv::analog::kShowCustom) {
      r.fMax = m_fMax[0];
      r.fMin = m_fMin[0];
    } else if (m_nShowType[0] == kiv::analog::kShowEngineering && m_Range[0]) {  // no limits of a range never read
      // The axis uses the family's waveform limits, which are chosen separately from the limits
      // behind the unit label. For an unread range both limits stay 0.
      kiv::analog::RangeLimits(m_Family.waveLimits, uint32_t(m_Range[0].Value()), r.fMin, r.fMax, unit);
    }
  } else {
    // Channels that differ have no common unit, so the axis falls back to raw codes.
    r.nMode = kiv::analog::kShowRaw;
  }
  m_WaveRange = r;
  kiv::analog::PostRecord(m_pWave.data(), WM_WAVE_SET_RANGE, r, kiv::analog::RecordIn::LParam);
}
