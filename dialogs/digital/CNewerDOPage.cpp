/*
 * Builds the page of digital outputs, fills it from a worker's reads and writes the user's changes
 * to the module on the UI thread. Opening creates the controls and one tab per output, then starts
 * the parameter reader, whose settings come back to the page for display. A change from a lamp, a
 * mask, the safe-communication group or a sub-page is sent first and kept as the page's value once
 * the module has taken it; a refused one puts the display back on a held or freshly read value.
 * Channel states and the selected channel live in a shared block that the workers also use, so
 * states are stored under its lock. Closing stops the workers before the sub-pages go.
 */
#include "dialogs/digital/CNewerDOPage.h"

#include "core/PageRows.h"
#include "core/StatePictures.h"
#include "devicelib/QMR8642K_32.h"
#include "dialogs/digital/CDOChannelPage.h"
#include "dialogs/digital/DOChannelModels.h"
#include "pages/base/CEnTabCtrl.h"
#include "pages/base/ReadForm.h"
#include "pages/base/ReadingState.h"
#include "pages/base/SafeCommSetting.h"
#include "pages/base/SafeTimeSetting.h"
#include "pages/base/StoredValue.h"
#include "dialogs/digital/LampRow.h"
#include "platform/CrtNumbers.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/Form.h"
#include "platform/StatePicture.h"
#include "platform/WindowMessages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
namespace newer_do_page {

using namespace kiv::digital;
namespace ids = kiv::digital::dopageids;
using kiv::digital::kThisChannel;
namespace form = kiv::form;
namespace subids = kiv::digital::doids;

constexpr int kNumberWidth = 40;  // dialog units of the time and mask edits
constexpr kiv::SafeTimeRow kSafeTime{.call = kiv::SafeTimeCall::Watchdog, .editId = ids::kSafeTime,
                                      .buttonId = ids::kSetSafeComm, .editWidth = kNumberWidth};
// Room for a sub-page with every group shown (pulse mode), whatever mode the page opens with.
constexpr int kTabsMinWidth = 370, kTabsMinHeight = 160;

}  // namespace newer_do_page
}  // namespace

// Lamps are found by control id, not by a kept pointer: output 3 is id firstLamp + 3, so the ids
// from firstLamp up must stay consecutive, as BuildLamps creates them.
kiv::StatePicture* CNewerDOPage::Lamp(int ch) const {
  return kiv::itemAs<kiv::StatePicture>(const_cast<CNewerDOPage*>(this), m_Model.firstLamp + ch);
}

// A model row without a call table uses the range calls, so callers need no null test of their
// own.
const kiv::digital::SDOCalls& CNewerDOPage::Calls() const { return m_Model.calls ? *m_Model.calls : kiv::digital::kRangeCalls; }

// Merges the fixed row with the model's texts and call variant. Building the controls, showing the
// time and writing it all go through this one description, which keeps the edit id and the device
// call in step.
kiv::SafeTimeRow CNewerDOPage::SafeTime() const {
  using namespace newer_do_page;
  kiv::SafeTimeRow row = kSafeTime;
  row.caption = m_Model.safeTimeCaption;
  row.hint = m_Model.safeTimeHint;
  if (m_Model.safeTimeHintAfterUnit) row.hintAt = kiv::SafeTimeHint::AfterUnit;
  // The register number counts only together with the WatchdogAt call, so both are set here or
  // neither is.
  if (Calls().safeTimeAt) {
    row.call = kiv::SafeTimeCall::WatchdogAt;
    row.reg = Calls().safeTimeReg;
  }
  return row;
}

// The model is held by reference and must outlive the page, and its channelPage must be set
// because modeBase is read here. The output count is capped at kMaxOutputs, the size of the
// channel arrays; loops up to m_nChannels rely on that. The two workers are the last members, so
// they are destroyed before the data declared above them.
CNewerDOPage::CNewerDOPage(const kiv::digital::SNewerDOModel& model, const kiv::pages::PageRow& row, int nComPort, int nAddress)
    : CBaseDlgClass(row, nComPort, nAddress), m_Model(model), m_nChannels(std::min(row.channels.do_, kiv::digital::kMaxOutputs)),
      m_nModeBase(model.channelPage->modeBase),
      m_pShared(std::make_shared<kiv::digital::SDOChannels>()),
      m_ParamReader(this, kiv::WorkerMode::Once, &CNewerDOPage::ReadParams),
      m_StatePoller(this, kiv::WorkerMode::Paced, &CNewerDOPage::PollStates) {
  using namespace newer_do_page;
  m_ParamReader.onResult([this](const ParamPass& pass) { OnParamsRead(pass); });
  m_ParamReader.setRunAcrossPasses(true);  // a read asked again that fails alike is no new row
  m_StatePoller.setInterval(kPollPauseMs);
  m_StatePoller.setPacing(kiv::Pacing::AfterEnd);
  m_StatePoller.onResult([this](const PollResult& poll) { OnStatesPolled(poll); });
}

CNewerDOPage::~CNewerDOPage() {
  m_bClosing = true;  // the workers stop with their members; what they still deliver is not shown
}

// ---- template ----

void CNewerDOPage::CreateControls(unsigned) {
  using namespace newer_do_page;
  QGroupBox* outer = form::outerGroup(this, QString::fromUtf8(m_Model.caption), ids::kCaption);
  auto* safeComm = new QGroupBox(QStringLiteral("安全通信参数"), outer);
  safeComm->setLayout(BuildSafeComm(safeComm));
  auto* masks = new QGroupBox(QStringLiteral("DO安全值和上电值"), outer);
  masks->setLayout(BuildMasks(masks));
  auto* settings = new QHBoxLayout;
  settings->addWidget(safeComm);
  settings->addWidget(masks);
  settings->addStretch(1);

  auto* autoRead = new QHBoxLayout;
  autoRead->addWidget(kiv::makeControl<QCheckBox>(m_Model.autoReadId, QStringLiteral("自动读取"), outer));
  autoRead->addWidget(new QLabel(QString::fromUtf8(m_Model.autoReadHint), outer));
  autoRead->addStretch(1);

  m_pTabs = kiv::makeControl<CEnTabCtrl>(ids::kTabs, outer);
  m_pTabs->setMinimumSize(kiv::dluX(font(), kTabsMinWidth), kiv::dluY(font(), kTabsMinHeight));
  m_pTabs->setUsesScrollButtons(false);  // every channel's tab in view
  auto* column = new QVBoxLayout(outer);
  column->addLayout(settings);
  column->addLayout(BuildLamps(outer));
  column->addLayout(autoRead);
  if (m_Model.note) column->addWidget(new QLabel(QString::fromUtf8(m_Model.note), outer));
  column->addWidget(m_pTabs, 1);

  // The buttons are looked up by id, so these connections have to follow the creation of the
  // controls above.
  kiv::onClicked(this, ids::kSetSafeComm, [this] { OnBnClickedSetSafeComm(); });
  kiv::onClicked(this, ids::kSetSafe, [this] { OnBnClickedSetSafeValues(); });
  kiv::onClicked(this, ids::kSetPowerOn, [this] { OnBnClickedSetPowerOnValues(); });
  kiv::onClicked(this, m_Model.autoReadId, [this] { OnBnClickedAutoRead(); });
  // Connected while there are no tabs yet. Inserting the first one makes Qt report index 0, which
  // equals the initial current channel, and OnTabSelChange returns at once.
  connect(m_pTabs, &QTabWidget::currentChanged, this, [this](int index) { OnTabSelChange(index); });
}

QGridLayout* CNewerDOPage::BuildSafeComm(QWidget* parent) {
  using namespace newer_do_page;
  auto* grid = new QGridLayout;
  auto* mode = kiv::makeControl<QComboBox>(ids::kSafeMode, parent);
  // The row index is the mode number: ShowSettings selects row m for mode m, and
  // OnBnClickedSetSafeComm writes the selected row. Reordering the texts would change what is
  // written.
  for (const char* text : kSafeModeTexts) kiv::addComboItem(mode, QString::fromUtf8(text));
  form::labelledRow(grid, 0, QStringLiteral("安全通信模式"), {mode});
  // Placed again in its cell so that the combo spans three columns instead of one.
  grid->addWidget(mode, 0, 1, 1, 3);
  kiv::safeTimeRow(grid, 1, parent, SafeTime());
  return grid;
}

QGridLayout* CNewerDOPage::BuildMasks(QWidget* parent) {
  using namespace newer_do_page;
  auto* grid = new QGridLayout;
  // Caption, edit and button of a mask stay together in one entry, so both rows come from the same
  // loop.
  const std::tuple<const char*, int, int> rows[] = {{"安全值", ids::kSafeMask, ids::kSetSafe},
                                                    {"上电值", ids::kPowerOnMask, ids::kSetPowerOn}};
  int row = 0;
  for (auto [caption, editId, buttonId] : rows) {
    QWidget* edit = form::edit(editId, parent, kNumberWidth, Qt::AlignRight | Qt::AlignVCenter);
    QWidget* set = form::button(buttonId, QStringLiteral("设置"), parent);
    if (m_Model.hexNote)
      form::labelledRow(grid, row++, QString::fromUtf8(caption), {edit, new QLabel(QStringLiteral("Hex"), parent), set});
    else
      form::labelledRow(grid, row++, QString::fromUtf8(caption), {edit, set});
  }
  return grid;
}

QGridLayout* CNewerDOPage::BuildLamps(QWidget* parent) {
  using namespace newer_do_page;
  kiv::StatePictures& pictures = Pictures();
  QGridLayout* grid = LampRow(parent, QString::fromUtf8(m_Model.lampLabel), QStringLiteral("DO"), m_Model.firstLamp,
                              m_nChannels, {pictures.m_hbmDOOn, pictures.m_hbmDOOff, pictures.m_hbmDONone});  // grey until read
  for (int ch = 0; ch < m_nChannels; ++ch) {
    auto* lamp = kiv::itemAs<kiv::StatePicture>(parent, m_Model.firstLamp + ch);
    // The channel is captured by value because the signal handler outlives this loop.
    connect(lamp, &kiv::StatePicture::clicked, this, [this, ch] { OnLampClicked(ch); });
    connect(lamp, &kiv::StatePicture::doubleClicked, this,
            [this] { kiv::appMessageBox(this, QStringLiteral("请单击操作")); });
  }
  return grid;
}

// ---- initialisation ----

bool CNewerDOPage::OnInitDialog() {
  using namespace newer_do_page;
  // The page base's tooltip set-up is not used on this page. Without a port it stays empty.
  if (!FindPort()) return false;
  kiv::setCheck(this, m_Model.autoReadId, kiv::BST_CHECKED);
  m_pTabs->SetBkgndColor(Pictures().m_crButtonFace);
  m_pTabs->SetDrawMode(1);
  g_TabLookFlags = ETC_ALL;
  // The sub-pages must exist before the reader starts: results are shown through ChannelPage,
  // which throws for an index that has no sub-page.
  CreateChannelTabs();
  kiv::BeginReading(this);  // until the first pass has been shown
  StartParamReader();  // then the state poll, see StartParamReader
  return true;
}

// Creates one sub-page per output and routes its requests to the page. Channel number, position in
// m_SubPages and tab index are the same number, and ChannelPage and OnTabSelChange depend on that.
void CNewerDOPage::CreateChannelTabs() {
  using Page = CDOChannelPage;
  const unsigned subTemplate = m_Model.channelPage->templateId;
  for (int ch = 0; ch < m_nChannels; ++ch) {
    CDOChannelPage* sub = m_Model.makeChannelPage(*Row(), m_nComPort, m_nAddress, ch);
    sub->SetContext(Context());
    sub->Create(subTemplate, m_pTabs);
    m_SubPages.push_back(sub);
    m_pTabs->InsertItem(ch, QStringLiteral("DO%1").arg(ch), -1, sub);
    connect(sub, &Page::stateRequested, this, [this](int c, int32_t state) { OnSetState(c, state); });
    connect(sub, &Page::modeRequested, this, [this](int32_t mode, int c) { OnSetMode(mode, c); });
    connect(sub, &Page::applyModeRequested, this, [this](int32_t mode) { OnApplyMode(mode); });
    // The channel argument of the value requests is dropped: for kThisChannel, WriteScoped takes
    // the shared current channel, so the request is applied to the selected tab. The state, mode,
    // stop and clear requests pass their own channel instead.
    connect(sub, &Page::delayRequested, this, [this](uint32_t v, int32_t scope, int) { OnSetDelays(v, scope); });
    connect(sub, &Page::lowWidthRequested, this, [this](uint32_t v, int32_t scope, int) { OnSetLowWidth(v, scope); });
    connect(sub, &Page::highWidthRequested, this, [this](uint32_t v, int32_t scope, int) { OnSetHighWidth(v, scope); });
    connect(sub, &Page::pulseCountRequested, this, [this](uint32_t v, int32_t scope, int) { OnSetPulseCount(v, scope); });
    connect(sub, &Page::appendCountRequested, this, [this](uint32_t v, int32_t scope, int) { OnSetAppendCount(v, scope); });
    connect(sub, &Page::stopPulseRequested, this, [this](int c) { OnStopPulse(c); });
    connect(sub, &Page::clearAppendCountRequested, this, [this](int c) { OnClearAppendCount(c); });
  }
  // Channel 0 is also the initial value of the shared current channel, so tab and poller start out
  // agreeing.
  m_pTabs->SetCurSel(0);
}

// Worker thread, first pass: the masks, the safe-communication time and mode; a failed read is
// a failure of the pass (one row a run).
CNewerDOPage::Settings CNewerDOPage::ReadSettings(const ReadJob& job, kiv::WorkerCycle& cycle) {
  using namespace newer_do_page;
  Settings r;
  // Carried along because an empty result alone is ambiguous: it may mean a failed read or one
  // that was not asked for, and ShowSettings must touch just the fields asked for.
  r.asked = job.settings;
  // The calls take first and last channel inclusive: 8 outputs are read as 0 to 7.
  const int last = job.channels - 1;
  ChannelValues values{};
  if (r.asked.powerOn) {
    // A failed read does not end the pass. The failure is noted, the result stays empty and the
    // next setting is still tried.
    if (QMR8642K_DOGetPowerOnStat(job.hDevice, job.address, values.data(), 0, last)) r.powerOn = values;
    else cycle.fail(QStringLiteral("读取上电值失败"));
  }
  // Cleared so that no power-on value is left in the buffer used for the safe values.
  values = {};
  if (r.asked.safe) {
    if (QMR8642K_DOGetSafeStat(job.hDevice, job.address, values.data(), 0, last)) r.safe = values;
    else cycle.fail(QStringLiteral("读取安全值失败"));
  }
  int32_t value = 0;
  if (r.asked.safeTime) {
    if (kiv::ReadSafeTime(job.hDevice, job.address, job.safeTime, &value))
      r.safeTime = value;
    else
      cycle.fail(QStringLiteral("读取安全通信时间失败"));
  }
  value = 0;
  if (r.asked.safeMode) {
    if (job.calls->readSafeMode(job.hDevice, job.address, &value))
      r.safeMode = value;
    else
      cycle.fail(QStringLiteral("读取安全通信模式失败"));
  }
  return r;
}

void CNewerDOPage::ShowSettings(const Settings& r) {
  using namespace newer_do_page;
  // A setting is asked while not read: a failed read leaves its field not read (no mask "00", no
  // time 0, no mode).
  const auto mask = [&](const std::optional<ChannelValues>& read, kiv::ReadValue<ChannelValues>& held, int editId) {
    // The held value follows the read even when that failed: it then becomes not read, and the
    // edit is shown accordingly.
    held = kiv::ReadValue<ChannelValues>::FromOptional(read);
    kiv::ShowRead(this, editId, MaskText(held));
  };
  if (r.asked.powerOn) mask(r.powerOn, m_PowerOnValues, ids::kPowerOnMask);
  if (r.asked.safe) mask(r.safe, m_SafeValues, ids::kSafeMask);
  if (r.asked.safeTime) {
    m_SafeTime = kiv::ReadValue<int32_t>::FromOptional(r.safeTime);
    kiv::ShowRead(this, SafeTime().editId, m_SafeTime.Map([](int32_t t) { return QString::number(t); }));
  }
  if (!r.asked.safeMode) return;
  m_SafeMode = kiv::ReadValue<int32_t>::FromOptional(r.safeMode);
  // A mode without a row selects none.
  kiv::ShowRead(this, ids::kSafeMode, m_SafeMode.Map([](int32_t m) { return int(m); }));
}

// ---- masks ----

QString CNewerDOPage::MaskText(const kiv::digital::ChannelValues& values, int channels, bool upperCase) {
  // Bit i is channel i, taken from the lowest bit of its value. With channels 0, 2 and 3 on, the
  // mask is 1 + 4 + 8 = 13, giving "0d", or "0D" in upper case. Two digits are the minimum width,
  // and more outputs lengthen the text as needed.
  unsigned mask = 0;
  for (int ch = 0; ch < channels; ++ch) mask |= unsigned(values[size_t(ch)] & 1) << ch;
  const QString text = QString::asprintf("%02x", mask);
  return upperCase ? text.toUpper() : text;
}

// A value that was not read passes through Map without becoming a mask, so it cannot be mistaken
// for all outputs off.
kiv::ReadText CNewerDOPage::MaskText(const kiv::ReadValue<kiv::digital::ChannelValues>& values) const {
  return values.Map([this](const kiv::digital::ChannelValues& v) { return MaskText(v, m_nChannels, m_Model.maskUpperCase); });
}

// A text that is no hexadecimal number is refused with the range box: nothing is written. Bits
// above the channels are dropped.
bool CNewerDOPage::ExpandMask(QWidget* parent, const QString& text, kiv::digital::ChannelValues& values, int channels) {
  const std::optional<int64_t> mask = kiv::CheckStoredValue(parent, text, kiv::kRegisterPair, 16);
  if (!mask) return false;
  // With 8 channels, "1A5" sets channels 0, 2, 5 and 7; bit 8 is dropped. Entries from `channels`
  // up are left as the caller had them, which is why WriteMask passes a zeroed array.
  for (int ch = 0; ch < channels; ++ch) values[size_t(ch)] = int32_t((*mask >> ch) & 1);
  return true;
}

// Nothing for a refused mask (the box said why), else whether the module took it.
std::optional<bool> CNewerDOPage::WriteMask(int editId,
                                            int32_t (*write)(int32_t, int32_t, const int32_t*, int32_t, int32_t)) {
  using namespace newer_do_page;
  const QString typed = kiv::itemText(this, editId);
  ChannelValues values{};
  if (!ExpandMask(this, typed, values, m_nChannels)) return std::nullopt;
  // Any id other than kSafeMask counts as the power-on mask, here and in the read-back below. The
  // write function passed in must belong to the same mask as editId.
  kiv::ReadValue<ChannelValues>& held = editId == ids::kSafeMask ? m_SafeValues : m_PowerOnValues;
  if (!write(Handle(), m_nAddress, values.data(), 0, m_nChannels - 1)) {
    // The edit goes back to the mask the module holds, read again (not read, with its row, when
    // it cannot be read).
    const auto read = editId == ids::kSafeMask ? &QMR8642K_DOGetSafeStat : &QMR8642K_DOGetPowerOnStat;
    ChannelValues now{};
    const auto fresh = kiv::FromCall(read(Handle(), m_nAddress, now.data(), 0, m_nChannels - 1), now);
    // This row reports the failed read-back. The caller adds its own row for the failed write, so
    // one click can log two.
    if (!fresh) Log(editId == ids::kSafeMask ? QStringLiteral("读取安全值失败") : QStringLiteral("读取上电值失败"));
    held = fresh;
    kiv::ShowRead(this, editId, MaskText(held));
    return false;
  }
  // An accepted mask is kept as sent, without reading it back.
  held = kiv::ReadOf(values);
  // Rewrites the edit in normal form: with 8 channels, a typed "1A5" becomes A5.
  kiv::ShowRead(this, editId, MaskText(held));  // the channels' bits of the typed mask
  return true;
}

void CNewerDOPage::OnBnClickedSetSafeValues() {
  using namespace newer_do_page;
  // The condition tests whether there was an attempt, not its success: a refused text yields
  // nullopt and logs nothing, while *done picks the row.
  if (const std::optional<bool> done = WriteMask(ids::kSafeMask, &QMR8642K_DOSetSafeStat))
    Log(*done ? QStringLiteral("设置安全值成功") : QStringLiteral("设置安全值失败"));
}

void CNewerDOPage::OnBnClickedSetPowerOnValues() {
  using namespace newer_do_page;
  if (const std::optional<bool> done = WriteMask(ids::kPowerOnMask, &QMR8642K_DOSetPowerOnStat))
    Log(*done ? QStringLiteral("设置上电值成功") : QStringLiteral("设置上电值失败"));
}

void CNewerDOPage::OnBnClickedSetSafeComm() {
  using namespace newer_do_page;
  // A refused time writes neither the time nor the mode.
  const kiv::SafeTimeWrite w =
      kiv::SetSafeTime(this, Handle(), m_nAddress, SafeTime(), [this](const QString& text) { Log(text); }, m_SafeTime);
  // Refusal is the one outcome that ends here. A time that was accepted as text but failed to be
  // written still lets the mode be written.
  if (w.outcome == kiv::SafeTimeWrite::Refused) return;
  m_SafeTime = w.held;
  // No selection (the module reported a mode without a row): the mode is not written.
  const int mode = kiv::comboSelection(kiv::itemAs<QComboBox>(this, ids::kSafeMode));
  if (mode < 0) return;
  const kiv::digital::SDOCalls& calls = Calls();
  // The helper gets the write and the read of the mode as two callbacks, each logging its own
  // failure, so a row names the call that failed.
  const std::optional<int32_t> held = kiv::WriteSafeModeShown(
      this, ids::kSafeMode, mode,
      [&](int32_t m) {
        if (calls.writeSafeMode(Handle(), m_nAddress, &m)) return true;
        Log(QStringLiteral("设置安全通信模式失败"));
        return false;
      },
      [&]() -> std::optional<int32_t> {
        int32_t m = 0;
        if (calls.readSafeMode(Handle(), m_nAddress, &m)) return m;
        Log(QStringLiteral("读取安全通信模式失败"));
        return std::nullopt;
      });
  // An empty result leaves the previously held mode in place.
  if (held) m_SafeMode = kiv::ReadOf(*held);
}

// ---- lamps and tabs ----

void CNewerDOPage::ShowOutput(int ch) {
  using namespace newer_do_page;
  // Both pictures are drawn from the stored state, not from a requested one. Lamp and tab icon
  // therefore agree, and calling this after a refused write restores the old display.
  const kiv::ReadValue<int32_t>& state = m_pShared->states[size_t(ch)];
  kiv::ShowRead(Lamp(ch), OutputState(state));
  ChannelPage(ch)->SetOutputIcon(state);
}

void CNewerDOPage::OnLampClicked(int ch) {
  // A lamp not read yet counts as on: the click switches the output off.
  SwitchOutput(ch, Lamp(ch)->state() == kiv::PictureState::Off ? 1 : 0, false);
}

void CNewerDOPage::OnSetState(int ch, int32_t state) {
  // Requests from a sub-page use the model's rule for success, whereas a lamp click passes false
  // and accepts a result of 1 alone.
  if (m_pPort) SwitchOutput(ch, state, m_Model.anyNonzeroSwitches);
}

void CNewerDOPage::SwitchOutput(int ch, int32_t state, bool anyNonzero) {
  if (!m_pPort) return;
  // Zero is a failure under either rule. A result of 2, for example, is a success with anyNonzero
  // and a refusal without it.
  const int32_t result = Calls().writeState(Handle(), m_nAddress, ch, &state);
  // Refused: the module keeps its state, and the page the one it holds of it.
  if (anyNonzero ? result == 0 : result != 1) {
    Log(QStringLiteral("设置DO输出状态失败!"));
    ShowOutput(ch);
    return;
  }
  {
    std::lock_guard lock(m_pShared->lock);
    // Stored only after the module took the write, and as requested rather than read back. The
    // lock covers just this store and is released before drawing.
    m_pShared->states[size_t(ch)] = kiv::ReadOf(state);
  }
  ShowOutput(ch);
}

void CNewerDOPage::OnTabSelChange(int index) {
  const int current = m_pShared->current;
  // Qt reports -1 when no tab is selected, which must not become a channel number. The equality
  // test also ends the nested call that SetCurSel below can cause when it moves the selection
  // back.
  if (index == current || index < 0) return;
  // Until the first parameter pass has ended the tabs stay on the current channel.
  if (!m_pShared->paramsRead) {
    m_pTabs->SetCurSel(current);
    return;
  }
  // The atomic lets the state poller see the new channel without taking the lock.
  m_pShared->current = index;
}

void CNewerDOPage::OnBnClickedAutoRead() {
  using namespace newer_do_page;
  if (kiv::isChecked(this, m_Model.autoReadId) == kiv::BST_CHECKED) {
    // The poller is stopped before the missing values are asked for and is started again
    // afterwards. Clearing the box stops the polling alone and leaves a parameter pass under way.
    m_StatePoller.stop();
    AskAgain();  // reading on again also asks for what the page could not read so far
    StartPoller();
  } else {
    m_StatePoller.stop();
  }
}

// ---- closing ----

bool CNewerDOPage::DestroyWindow() {
  // Results still queued are not shown: the sub-pages go next.
  m_bClosing = true;
  // Both workers are told to stop before StopWorkers is called, so each can wind down while the
  // other does.
  m_ParamReader.requestStop();
  m_StatePoller.requestStop();
  StopWorkers();
  // Goes after the workers have been stopped, because their result handlers draw on the sub-pages.
  // The page's own window follows last.
  for (CDOChannelPage* sub : m_SubPages) sub->DestroyWindow();
  return CBaseDlgClass::DestroyWindow();
}
