/*
 * Builds the DI page, starts its workers and routes the requests of its channel tabs. Creation
 * lays out the lamps and an empty tab control; initialisation fills it with one sub-page per
 * input, then starts a parameter pass and a repeating state poll, after a first read of the safe
 * time when the model has its own settings. Channel values that were read, or written with
 * success, go into the shared store first, and from there to the tabs and lamps. Closing raises a
 * flag before the workers stop, so late results are dropped.
 */
#include "pages/dio_newer/CNewerDIPage.h"

#include "core/PageRows.h"
#include "core/StatePictures.h"
#include "dialogs/digital/DOChannelModels.h"
#include "pages/base/CEnTabCtrl.h"
#include "pages/base/ReadForm.h"
#include "pages/base/SafeTimeSetting.h"
#include "pages/dio_newer/CDIChannelPage.h"
#include "dialogs/digital/LampRow.h"
#include "pages/dio_newer/NewerDICalls.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"
#include "platform/StatePicture.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {
namespace newer_di_page {

using namespace kiv::dio_newer;
using kiv::digital::LampRow;
using kiv::digital::kThisChannel;
namespace form = kiv::form;
namespace pageids = kiv::dio_newer::dipageids;

constexpr int kNumberWidth = 40;  // dialog units
constexpr kiv::SafeTimeRow kSafeTime{.call = kiv::SafeTimeCall::Watchdog, .editId = pageids::kSafeTime,
                                      .buttonId = pageids::kSetSafeTime, .editWidth = kNumberWidth,
                                      .caption = "安全通信时间*", .hint = "（禁用:0 使能范围:5~65535）",
                                      .hintAt = kiv::SafeTimeHint::AfterUnit};
constexpr int kTabWidthPx = 40, kTabHeightPx = 20;
constexpr int kTabsMinWidth = 300, kTabsMinHeight = 190;

// Lamp ids run on from kFirstLamp in channel order, so channel 3 is kFirstLamp + 3.
kiv::StatePicture* Lamp(QWidget* page, int ch) { return kiv::itemAs<kiv::StatePicture>(page, pageids::kFirstLamp + ch); }

}  // namespace newer_di_page
}  // namespace

// The channel count is capped because the shared arrays hold kMaxInputs entries: a row with more
// inputs gets tabs, lamps and reads only for the first kMaxInputs. The model is kept by reference
// and must outlive the page.
CNewerDIPage::CNewerDIPage(const kiv::dio_newer::SNewerDIModel& model, const kiv::pages::PageRow& row, int nComPort, int nAddress)
    : CBaseDlgClass(row, nComPort, nAddress), m_Model(model), m_nChannels(std::min(row.channels.di, kiv::dio_newer::kMaxInputs)),
      m_pShared(std::make_shared<kiv::dio_newer::SDIChannels>()),
      m_FirstReads(this), m_ParamReader(this, kiv::WorkerMode::Once, &CNewerDIPage::ReadParams),
      m_StatePoller(this, kiv::WorkerMode::Paced, &CNewerDIPage::PollStates) {
  m_Unread = ParamReads(model);  // until a pass reads them
  m_ParamReader.onResult([this](const ParamPass& pass) { OnParamsRead(pass); });
  m_ParamReader.setRunAcrossPasses(true);  // a read asked again that fails alike is no new row
  m_StatePoller.setInterval(model.pollPauseMs);
  m_StatePoller.setPacing(kiv::Pacing::AfterEnd);
  m_StatePoller.onResult([this](const PollResult& poll) { OnStatesPolled(poll); });
}

// Covers a page deleted without DestroyWindow: the result handlers return at once when the flag is
// set, and the worker members are destroyed only after this body.
CNewerDIPage::~CNewerDIPage() { m_bClosing = true; }

// Gives the page's worker code, which is compiled separately, the same row that the controls were
// built from.
const kiv::SafeTimeRow& CNewerDIPage::SafeTime() { return newer_di_page::kSafeTime; }

// ---- template ----

void CNewerDIPage::CreateControls(unsigned) {
  using namespace newer_di_page;
  QGroupBox* outer = form::outerGroup(this, QString::fromUtf8(m_Model.caption));
  kiv::StatePictures& pictures = Pictures();
  QGridLayout* lamps = LampRow(outer, QStringLiteral("输入状态"), QStringLiteral("DI"), pageids::kFirstLamp, m_nChannels,
                               {pictures.m_hbmDIOn, pictures.m_hbmDIOff, pictures.m_hbmDIUnknown});

  m_pTabs = kiv::makeControl<CEnTabCtrl>(pageids::kTabs, outer);
  m_pTabs->setMinimumSize(kiv::dluX(font(), kTabsMinWidth), kiv::dluY(font(), kTabsMinHeight));
  m_pTabs->setUsesScrollButtons(false);
  // Fixed-width tabs of 40 x 20 pixels (on the bar alone: a sheet on the tab widget would restyle
  // every control of every channel page put in it).
  m_pTabs->tabBar()->setStyleSheet(
      QStringLiteral("QTabBar::tab { min-width: %1px; max-width: %1px; height: %2px; }").arg(kTabWidthPx).arg(kTabHeightPx));
  auto* column = new QVBoxLayout(outer);
  // Without own settings neither the safe-time controls nor the auto-read box exist, so code that
  // uses their ids must be reached only when ownSettings is set.
  if (m_Model.ownSettings) BuildSettings(outer, column);
  column->addLayout(lamps);
  column->addWidget(m_pTabs, 1);
  connect(m_pTabs, &QTabWidget::currentChanged, this, [this](int index) { OnTabSelChange(index); });
}

// The safe-communication time and the "自动读取" box.
void CNewerDIPage::BuildSettings(QGroupBox* outer, QVBoxLayout* column) {
  using namespace newer_di_page;
  auto* safeComm = new QGroupBox(QStringLiteral("安全通信参数"), outer);
  auto* safeGrid = new QGridLayout(safeComm);
  kiv::safeTimeRow(safeGrid, 0, safeComm, kSafeTime);
  auto* autoRead = new QHBoxLayout;
  autoRead->addWidget(kiv::makeControl<QCheckBox>(pageids::kAutoRead, QStringLiteral("自动读取"), outer));
  autoRead->addWidget(new QLabel(QStringLiteral("当勾选自动读取后，界面在初始化加载后会一直读取状态及参数，否则停止读取"), outer));
  autoRead->addStretch(1);

  auto* top = new QHBoxLayout;
  top->addWidget(safeComm);
  top->addStretch(1);
  column->addLayout(top);
  column->addLayout(autoRead);
  kiv::onClicked(this, pageids::kSetSafeTime, [this] { OnBnClickedSetSafeTime(); });
  kiv::onClicked(this, pageids::kAutoRead, [this] { OnBnClickedAutoRead(); });
}

// ---- initialisation ----

bool CNewerDIPage::OnInitDialog() {
  using namespace newer_di_page;
  // The page base's tooltip set-up is not used. Without a port the page stays empty.
  if (!FindPort()) return false;
  // The box starts ticked because polling starts below without a click.
  if (m_Model.ownSettings) kiv::setCheck(this, pageids::kAutoRead, kiv::BST_CHECKED);
  m_pTabs->SetBkgndColor(Pictures().m_crButtonFace);
  m_pTabs->SetDrawMode(1);
  g_TabLookFlags = ETC_ALL;
  // The sub-pages must exist before the workers start, since a shown pass pushes values to every
  // channel's sub-page.
  CreateChannelTabs();
  ShowLamps();
  if (m_Model.ownSettings) {
    // The workers are not started here in this case; the end of the safe-time read starts them.
    ReadSafeTimeFirst();
  } else {
    StartParamReader();
    StartPoller();
  }
  return true;
}

// The safe time on the page's worker; the parameter pass and the poller follow.
void CNewerDIPage::ReadSafeTimeFirst() {
  using namespace newer_di_page;
  // Handle and address are copied on the UI thread, so the worker part uses no page members.
  const int32_t h = Handle();
  const int address = m_nAddress;
  m_FirstReads.start([this, h, address](kiv::WorkerCycle&) {
    int32_t time = 0;
    const bool read = kiv::ReadSafeTime(h, address, kSafeTime, &time);
    // The returned closure does the logging, control updates and worker starts, which belong to
    // the UI thread.
    return [=, this] {
      if (!read) {
        // m_SafeTime stays unread here, so a later AskAgain includes the safe time. The workers
        // start after a failure too.
        Log(QStringLiteral("读取安全通信时间失败"));
      } else {
        m_SafeTime = kiv::ReadOf(time);
        kiv::ShowSafeTime(this, kSafeTime, time);
      }
      StartParamReader();
      StartPoller();
    };
  });
}

void CNewerDIPage::CreateChannelTabs() {
  using namespace newer_di_page;
  using Page = CDIChannelPage;
  // Tab index, position in m_SubPages and channel number are the same value; OnTabSelChange and
  // ChannelPage depend on this order.
  for (int ch = 0; ch < m_nChannels; ++ch) {
    auto* sub = new CDIChannelPage(*m_Model.channelPage, *Row(), m_nComPort, m_nAddress, ch);
    sub->SetContext(Context());
    sub->Create(m_Model.channelPage->templateId, m_pTabs);
    m_SubPages.push_back(sub);
    m_pTabs->InsertItem(ch, QStringLiteral("DI%1").arg(ch), -1, sub);
    connect(sub, &Page::modeRequested, this, [this](int32_t mode, int c) { OnSetMode(mode, c); });
    connect(sub, &Page::applyModeRequested, this, [this](int32_t mode) { OnApplyMode(mode); });
    // The signal carries a value and a scope but no channel, so the tab's own channel is captured.
    // From tab 3, scope kThisChannel writes channels 3 to 3; another scope writes 0 to m_nChannels
    // - 1.
    connect(sub, &Page::reverseRequested, this, [this, ch](uint32_t v, int32_t s) { OnSetScoped(DIValue::Reverse, v, s, ch); });
    connect(sub, &Page::filterRequested, this, [this, ch](uint32_t v, int32_t s) { OnSetScoped(DIValue::Filter, v, s, ch); });
    connect(sub, &Page::lowWidthRequested, this, [this, ch](uint32_t v, int32_t s) { OnSetScoped(DIValue::LowWidth, v, s, ch); });
    connect(sub, &Page::highWidthRequested, this, [this, ch](uint32_t v, int32_t s) { OnSetScoped(DIValue::HighWidth, v, s, ch); });
    connect(sub, &Page::countInitRequested, this, [this, ch](uint32_t v, int32_t s) { OnSetScoped(DIValue::CountInit, v, s, ch); });
    connect(sub, &Page::countEnableRequested, this, [this](int c, int32_t flag) { OnSetCountEnable(c, flag); });
    connect(sub, &Page::clearCountRequested, this, [this](int c) { OnClearCount(c); });
    connect(sub, &Page::clearOverflowRequested, this, [this](int c) { OnClearOverflow(c); });
  }
  m_pTabs->SetCurSel(0);
}

// ---- page controls ----

void CNewerDIPage::OnBnClickedSetSafeTime() {
  using namespace newer_di_page;
  const kiv::SafeTimeWrite w =
      kiv::SetSafeTime(this, Handle(), m_nAddress, kSafeTime, [this](const QString& text) { Log(text); }, m_SafeTime);
  // A refused write leaves the held time as it was; any other outcome replaces it with what the
  // call reports as held.
  if (w.outcome != kiv::SafeTimeWrite::Refused) m_SafeTime = w.held;
}

void CNewerDIPage::OnBnClickedAutoRead() { SetPolling(kiv::isChecked(this, newer_di_page::pageids::kAutoRead) == kiv::BST_CHECKED); }

// Polling on again also asks for what the page could not read so far.
void CNewerDIPage::SetPolling(bool on) {
  // Stopping first means that switching on twice restarts the poller with a fresh job. Switching
  // off leaves a parameter pass under way to finish.
  m_StatePoller.stop();
  if (!on) return;
  AskAgain();
  StartPoller();
}

void CNewerDIPage::OnTabSelChange(int index) {
  // Qt reports -1 when no tab is selected. The poller uses current as an array index, so only real
  // tabs are stored; a poll takes up the change when it next reads current.
  if (index >= 0) m_pShared->current = index;
}

// Reads the store without the lock: the page's handlers change it on the UI thread, and the lock
// only keeps those changes apart from the poller's read of the mode.
void CNewerDIPage::ShowLamps() {
  using namespace newer_di_page;
  SDIChannels& s = *m_pShared;
  for (int ch = 0; ch < m_nChannels; ++ch) kiv::ShowRead(Lamp(this, ch), LampState(s.At(DIValue::State, ch)));
  const int cur = s.current;
  // Only a shown channel in mode 0 has its state pushed to its tab here. In mode 1, for example,
  // just the lamps change, and the poll handler pushes the live values itself.
  if (s.At(DIValue::Mode, cur).ValueOr(kNoMode) == 0) Push(cur, DIValue::State);
}

// Both ends are included, so first equal to last shows one channel.
void CNewerDIPage::ShowStored(kiv::dio_newer::DIValue v, int first, int last) {
  for (int ch = first; ch <= last; ++ch) Push(ch, v);
}

// Shows what the store holds, so a new value must be stored before this call. A channel without a
// sub-page throws, because ChannelPage uses at().
void CNewerDIPage::Push(int ch, kiv::dio_newer::DIValue v) {
  ChannelPage(ch)->ShowValue(m_Model.channelPage->kinds[int(v)], m_pShared->At(v, ch));
}

// The order matters: the flag makes late results return early, both workers are asked to stop
// before StopWorkers, and the sub-pages go only after that, because results are pushed into them.
bool CNewerDIPage::DestroyWindow() {
  m_bClosing = true;
  m_ParamReader.requestStop();
  m_StatePoller.requestStop();
  StopWorkers();
  for (CDIChannelPage* sub : m_SubPages) sub->DestroyWindow();
  return CBaseDlgClass::DestroyWindow();
}
