/*
 * Builds the output tab and keeps its drawing in step with the values the page writes into the
 * public members. User actions leave as messages to the page and change nothing here; the page
 * writes the result into the store and a refresh message redraws it. A full refresh redraws masks,
 * icons and all mode dialogs, while the periodic one skips a hidden tab and reaches only the
 * dialog on show. The controls must exist before the dialogs are made, and the dialogs before a
 * full refresh, which calls each of them.
 */
#include "pages/dio_newer/CQMR3647C_DO.h"

#include "core/StatePictures.h"
#include "dialogs/digital/CDOChannelPage.h"
#include "dialogs/digital/CNewerDOPage.h"
#include "pages/base/ReadForm.h"
#include "pages/dio_newer/NewerDOModels.h"
#include "pages/dio_newer/CQMR3647C_DOMode.h"
#include "dialogs/digital/LampRow.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/Form.h"
#include "platform/StatePicture.h"
#include "platform/WindowMessages.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
namespace qmr3647c_do {

using namespace kiv::dio_newer;
using kiv::digital::ChannelValues;
using kiv::digital::LampRow;
namespace form = kiv::form;
constexpr int kMaskWidth = 30;  // dialog units

// Copies one group of channel values into the wider type the shared mask formatter takes; elements
// past the tab's channels stay zero, and the count passed keeps them out of the text.
QString Mask(const int32_t* values) {
  ChannelValues v{};
  std::copy_n(values, kTabChannels, v.begin());
  return CNewerDOPage::MaskText(v, kTabChannels);
}
}  // namespace qmr3647c_do
}  // namespace

CQMR3647C_DO::CQMR3647C_DO(kiv::MessageTarget* page, const kiv::dio_newer::SDIDOTabModel& model, const kiv::pages::PageRow& row,
                           int nComPort, int nAddress)
    : CBaseDlgClass(row, nComPort, nAddress), m_pPage(page), m_Model(model) {}

void CQMR3647C_DO::CreateControls(unsigned) {
  using namespace qmr3647c_do;
  kiv::StatePictures& pictures = Pictures();
  auto* column = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  auto* icons = new QVBoxLayout;
  // The icons take consecutive ids from kFirstDOIcon, which the loops here rely on to turn a
  // channel into its icon.
  icons->addLayout(LampRow(this, QStringLiteral("输出状态"), QStringLiteral("DO"), tabids::kFirstDOIcon, kTabChannels,
                           {pictures.m_hbmDOOn, pictures.m_hbmDOOff, pictures.m_hbmDOUnknown}));
  icons->addWidget(new QLabel(QStringLiteral("*点击图标可进行设置"), this));
  top->addLayout(icons);

  auto* masks = new QGroupBox(this);
  auto* grid = new QGridLayout(masks);
  form::labelledRow(grid, 0, QStringLiteral("安全值"),
                    {form::edit(tabids::kSafeMask, masks, kMaskWidth, Qt::AlignRight | Qt::AlignVCenter),
                     form::button(tabids::kGetMasks, QStringLiteral("获取"), masks)});
  form::labelledRow(grid, 1, QStringLiteral("上电值"),
                    {form::edit(tabids::kPowerOnMask, masks, kMaskWidth, Qt::AlignRight | Qt::AlignVCenter),
                     form::button(tabids::kSetMasks, QStringLiteral("设置"), masks)});
  grid->addWidget(new QLabel(QStringLiteral("*十六进制显示"), masks), 2, 0, 1, 3);
  top->addWidget(masks);
  top->addStretch(1);
  column->addLayout(top);

  m_pTabs = kiv::makeControl<QTabWidget>(tabids::kChannelTabs, this);
  column->addWidget(m_pTabs, 1);
  connect(m_pTabs, &QTabWidget::currentChanged, this, [this](int index) {
    // QTabWidget reports -1 when no page is left, as clear() can cause; ignoring it keeps m_nShown
    // a valid index into m_Dialogs.
    if (index >= 0) m_nShown = index;
  });
  for (int ch = 0; ch < kTabChannels; ++ch) {
    auto* icon = kiv::itemAs<kiv::StatePicture>(this, tabids::kFirstDOIcon + ch);
    connect(icon, &kiv::StatePicture::clicked, this, [this, ch] { OnIconClicked(ch); });
    connect(icon, &kiv::StatePicture::doubleClicked, this, [this] { kiv::appMessageBox(this, QStringLiteral("请单击操作")); });
  }
  // wParam 0 with no pointer asks for the values; the set request uses the same message with 1 and
  // an array.
  kiv::onClicked(this, tabids::kGetMasks, [this] { kiv::sendMessage(m_pPage, WM_DO_SET_SAFE_POWERON, 0, 0); });
  kiv::onClicked(this, tabids::kSetMasks, [this] { OnBnClickedSetMasks(); });
}

bool CQMR3647C_DO::OnInitDialog() {
  using namespace qmr3647c_do;
  ShowIcons();
  m_pTabs->clear();
  for (int ch = 0; ch < kTabChannels; ++ch) {
    // The dialog keeps a reference to this element of m_States, not a copy, so a value the page
    // stores reaches both icons without being passed on. The tab must therefore outlive its
    // dialogs.
    auto* dialog = new CQMR3647C_DOMode(m_pPage, *Row(), m_nComPort, m_nAddress, ch, m_States[size_t(ch)]);
    dialog->SetContext(Context());
    dialog->Create(m_Model.doModeTemplate, m_pTabs);
    m_Dialogs[size_t(ch)] = dialog;
    m_pTabs->addTab(dialog, QStringLiteral("DO%1").arg(ch));
  }
  m_pTabs->setCurrentIndex(0);
  return true;
}

LRESULT CQMR3647C_DO::onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_TAB_REFRESH:
      OnTabRefresh();
      return 0;
    case WM_PAGE_REFRESH:
      OnPageRefresh(lParam != 0);
      return 0;
    case WM_PARAM_REFRESH:
      // ShowMasks reads through the pointer unchecked, so a zero lParam is dropped here.
      if (lParam) ShowMasks(reinterpret_cast<const int32_t*>(lParam));
      return 0;
    default:
      return CBaseDlgClass::onMessage(msg, wParam, lParam);
  }
}

void CQMR3647C_DO::ShowIcons() {
  using namespace qmr3647c_do;
  for (int ch = 0; ch < kTabChannels; ++ch) {
    kiv::ShowRead(kiv::itemAs<kiv::StatePicture>(this, tabids::kFirstDOIcon + ch),
                  kiv::digital::OutputState(m_States[size_t(ch)]));
  }
}

void CQMR3647C_DO::ShowMasks(const int32_t* values) {
  using namespace qmr3647c_do;
  kiv::setItemText(this, tabids::kSafeMask, Mask(values));
  kiv::setItemText(this, tabids::kPowerOnMask, Mask(values + kTabChannels));
}

void CQMR3647C_DO::ShowStoredMasks() {
  ShowStoredMask(true);
  ShowStoredMask(false);
}

void CQMR3647C_DO::ShowStoredMask(bool safe) {
  using namespace qmr3647c_do;
  const auto text = [](const std::array<int32_t, kTabChannels>& v) { return Mask(v.data()); };
  kiv::ShowRead(this, safe ? tabids::kSafeMask : tabids::kPowerOnMask, (safe ? m_SafeStates : m_PowerOnStates).Map(text));
}

void CQMR3647C_DO::OnTabRefresh() {
  ShowStoredMasks();
  ShowIcons();
  for (CQMR3647C_DOMode* dialog : m_Dialogs) dialog->OnTabRefresh();
}

void CQMR3647C_DO::OnPageRefresh(bool force) {
  if (!force && !isVisible()) return;
  ShowIcons();
  if (force) {
    for (CQMR3647C_DOMode* dialog : m_Dialogs) dialog->OnLiveRefresh();
  } else if (CQMR3647C_DOMode* shown = m_Dialogs[size_t(m_nShown)]) {
    shown->OnLiveRefresh();
  }
}

void CQMR3647C_DO::showEvent(QShowEvent* event) {
  CBaseDlgClass::showEvent(event);
  // Refreshes are skipped while the tab is hidden, so what it shows may be old. Forcing one
  // updates all dialogs, including those behind the current inner tab.
  OnPageRefresh(true);
}

// Green (off) asks for on; red or grey for off. The icon follows at the next refresh.
void CQMR3647C_DO::OnIconClicked(int ch) {
  using namespace qmr3647c_do;
  auto* icon = kiv::itemAs<kiv::StatePicture>(this, tabids::kFirstDOIcon + ch);
  // The choice follows the picture on screen, not m_States, so the user gets the opposite of what
  // the icon showed when clicked.
  const uint32_t state = icon->state() == kiv::PictureState::Off ? 1u : 0u;
  kiv::sendMessage(m_pPage, WM_DO_WRITE_STATE, WPARAM(ch), LPARAM(state));
}

void CQMR3647C_DO::OnBnClickedSetMasks() {
  using namespace qmr3647c_do;
  ChannelValues safe{}, powerOn{};
  // Both texts must expand before anything is sent; if the first fails, the second is not tried
  // and the edits keep their text.
  if (!CNewerDOPage::ExpandMask(this, kiv::itemText(this, tabids::kSafeMask), safe, kTabChannels) ||
      !CNewerDOPage::ExpandMask(this, kiv::itemText(this, tabids::kPowerOnMask), powerOn, kTabChannels))
    return;
  // Safe values fill the first half and power-on values the second, the same layout ShowMasks
  // reads.
  std::array<int32_t, 2 * kTabChannels> values{};
  std::copy_n(safe.begin(), kTabChannels, values.begin());
  std::copy_n(powerOn.begin(), kTabChannels, values.begin() + kTabChannels);
  // The array is a local, so the pointer holds only during the send; a receiver that needs the
  // values later must copy them.
  kiv::sendMessage(m_pPage, WM_DO_SET_SAFE_POWERON, 1, reinterpret_cast<LPARAM>(values.data()));
}

bool CQMR3647C_DO::DestroyWindow() {
  // Entries are null until OnInitDialog fills them, so the tab can be destroyed before that. The
  // dialogs go before the tab itself.
  for (CQMR3647C_DOMode* dialog : m_Dialogs)
    if (dialog) dialog->DestroyWindow();
  return CBaseDlgClass::DestroyWindow();
}
