/*
 * Draws one tab of inputs from values that others store: a row of lamps fed by m_States and, below
 * it, one mode dialog per input. No module call is made here; the page writes m_States and the
 * dialogs' values first, then calls OnTabRefresh after a read-back or OnPageRefresh after a poll.
 * CreateControls builds the lamps and the empty tab widget, OnInitDialog fills it with dialogs,
 * and a full or forced refresh needs those dialogs to exist.
 */
#include "pages/dio_newer/CQMR3647C_DI.h"

#include "core/StatePictures.h"
#include "pages/base/ReadForm.h"
#include "pages/dio_newer/CDIChannelPage.h"
#include "pages/dio_newer/CQMR3647C_DIMode.h"
#include "dialogs/digital/LampRow.h"
#include "platform/DialogBuilder.h"
#include "platform/StatePicture.h"
#include "platform/WindowMessages.h"

#include <QGridLayout>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
namespace qmr3647c_di {

using namespace kiv::dio_newer;
using kiv::digital::LampRow;

}  // namespace qmr3647c_di
}  // namespace

CQMR3647C_DI::CQMR3647C_DI(kiv::MessageTarget* page, const kiv::dio_newer::SDIDOTabModel& model, const kiv::pages::PageRow& row,
                           int nComPort, int nAddress)
    : CBaseDlgClass(row, nComPort, nAddress), m_pPage(page), m_Model(model) {
}

void CQMR3647C_DI::CreateControls(unsigned) {
  using namespace qmr3647c_di;
  kiv::StatePictures& pictures = Pictures();
  auto* column = new QVBoxLayout(this);
  column->addLayout(LampRow(this, QStringLiteral("输入状态"), QStringLiteral("DI"), tabids::kFirstDILamp, kTabChannels,
                            {pictures.m_hbmDIOn, pictures.m_hbmDIOff, pictures.m_hbmDIUnknown}));
  m_pTabs = kiv::makeControl<QTabWidget>(tabids::kChannelTabs, this);
  column->addWidget(m_pTabs, 1);
  // Qt reports index -1 when the widget has no tab left, as after clear(). m_nShown indexes
  // m_Dialogs, so it keeps its last valid value then.
  connect(m_pTabs, &QTabWidget::currentChanged, this, [this](int index) {
    if (index >= 0) m_nShown = index;
  });
}

bool CQMR3647C_DI::OnInitDialog() {
  using namespace qmr3647c_di;
  ShowLamps();
  m_pTabs->clear();
  for (int ch = 0; ch < kTabChannels; ++ch) {
    auto* dialog = new CQMR3647C_DIMode(m_pPage, *Row(), m_nComPort, m_nAddress, ch, m_States[size_t(ch)]);
    dialog->SetContext(Context());
    dialog->Create(m_Model.diModeTemplate, m_pTabs);
    m_Dialogs[size_t(ch)] = dialog;
    m_pTabs->addTab(dialog, QStringLiteral("DI%1").arg(ch));
  }
  m_pTabs->setCurrentIndex(0);
  return true;
}

LRESULT CQMR3647C_DI::onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_TAB_REFRESH:
      OnTabRefresh();
      return 0;
    case WM_PAGE_REFRESH:
      OnPageRefresh(wParam != 0);
      return 0;
    default:
      return CBaseDlgClass::onMessage(msg, wParam, lParam);
  }
}

void CQMR3647C_DI::ShowLamps() {
  using namespace qmr3647c_di;
  for (int ch = 0; ch < kTabChannels; ++ch) {
    kiv::ShowRead(kiv::itemAs<kiv::StatePicture>(this, tabids::kFirstDILamp + ch), LampState(m_States[size_t(ch)]));
  }
}

void CQMR3647C_DI::OnTabRefresh() {
  ShowLamps();
  for (CQMR3647C_DIMode* dialog : m_Dialogs) dialog->OnTabRefresh();
}

void CQMR3647C_DI::OnPageRefresh(bool force) {
  if (!force && !isVisible()) return;
  ShowLamps();
  if (force) {
    // Forced, so the dialogs behind the current tab redraw too instead of returning at their own
    // visibility test.
    for (CQMR3647C_DIMode* dialog : m_Dialogs) dialog->OnLiveRefresh(true);
  } else if (CQMR3647C_DIMode* shown = m_Dialogs[size_t(m_nShown)]) {
    shown->OnLiveRefresh(false);
  }
}

void CQMR3647C_DI::showEvent(QShowEvent* event) {
  CBaseDlgClass::showEvent(event);
  // Polls that came while the tab was hidden were stored but not drawn, so the lamps and the shown
  // dialog catch up here.
  if (isVisible()) OnPageRefresh(false);
}

bool CQMR3647C_DI::DestroyWindow() {
  // The entries are null until OnInitDialog has made the dialogs.
  for (CQMR3647C_DIMode* dialog : m_Dialogs)
    if (dialog) dialog->DestroyWindow();
  return CBaseDlgClass::DestroyWindow();
}
