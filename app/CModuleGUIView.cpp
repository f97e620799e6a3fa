#include "app/CModuleGUIView.h"

#include "app/CCOMInfoDlg.h"
#include "app/CRS485Doc.h"
#include "app/PageFactory.h"
#include "pages/base/CBaseDlgClass.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"

#include <QFrame>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

using namespace kiv::pages;

CModuleGUIView::CModuleGUIView(CRS485Doc* pDoc, QWidget* parent)
    : QScrollArea(parent), m_pDoc(pDoc), m_pCanvas(new QWidget) {
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(false);
  m_pCanvas->setObjectName(QStringLiteral("pageCanvas"));
  setWidget(m_pCanvas);  // the scroll area filters the canvas's events (eventFilter)
  // The form's own static (1160) lies under the pages; statics of the form are drawn in dark blue.
  m_wndFrame = new QFrame(m_pCanvas);
  kiv::setControlId(m_wndFrame, 1160);
  QPalette pal = m_wndFrame->palette();
  pal.setColor(QPalette::WindowText, QColor(0, 0, 200));
  m_wndFrame->setPalette(pal);
  m_wndFrame->lower();
}

CModuleGUIView::~CModuleGUIView() {
  // The document destroys the pages; the pages are children of the canvas, so any left go with it.
  m_PageList.clear();
}

void CModuleGUIView::OnInitialUpdate() {
  if (m_pDoc) m_pDoc->m_pGUIView = this;
  FitCanvas();
}

QWidget* CModuleGUIView::GetCurrentPage() const { return m_pDoc ? m_pDoc->m_pCurPage : m_pCurPage.data(); }

void CModuleGUIView::SetCurrentPage(QWidget* page) {
  m_pCurPage = page;
  if (m_pDoc) m_pDoc->m_pCurPage = page;
}

void CModuleGUIView::HideCurrentPageIfOther(QWidget* page) {
  QWidget* current = GetCurrentPage();
  if (current && current != page) current->hide();
}

CBaseDlgClass* CModuleGUIView::FindModulePage(int nComPort, int nAddress) const {
  for (QWidget* w : m_PageList) {
    if (w == m_pPortSettingsPage) continue;
    auto* page = qobject_cast<CBaseDlgClass*>(w);
    if (page && page->m_nComPort == nComPort && page->m_nAddress == nAddress) return page;
  }
  return nullptr;
}

void CModuleGUIView::ShowModulePage(int nAddress, int nComPort, CModuleGUIView* pHost, uint32_t nDeviceTypeCode) {
  if (!pHost) return;
  if (nDeviceTypeCode == kRootCode && uint32_t(nAddress) == kRootCode) {
    // The current page stays the document's current page, only hidden.
    if (QWidget* current = pHost->GetCurrentPage()) current->hide();
    return;
  }
  if (nDeviceTypeCode == kPortSettingsCode) {
    if (!pHost->m_pPortSettingsPage) {
      const PortSettingsHooks& hooks = GetPortSettingsHooks();
      QWidget* page = nullptr;
      if (hooks.create) {
        page = hooks.create(pHost->m_pCanvas);
      } else {
        auto* dlg = new CCOMInfoDlg(pHost->m_pCanvas);
        dlg->OnInitDialog();
        page = dlg;
      }
      if (!page) return;
      page->setParent(pHost->m_pCanvas);
      pHost->m_pPortSettingsPage = page;
      pHost->m_PageList.append(page);
    }
    QWidget* page = pHost->m_pPortSettingsPage;
    const bool other = pHost->GetCurrentPage() != page;
    pHost->HideCurrentPageIfOther(page);
    pHost->RefreshPortSettingsPage();
    page->show();
    pHost->SetCurrentPage(page);
    pHost->FitCanvas();
    if (other) pHost->ScrollToOrigin();
    return;
  }

  CBaseDlgClass* page = pHost->FindModulePage(nComPort, nAddress);
  if (!page) {
    // The previous page goes before any box about the new module, so none lands on it.
    if (QWidget* current = pHost->GetCurrentPage()) current->hide();
    const PageRow* row = FindPageRow(nDeviceTypeCode);
    if (!row) {
      kiv::appMessageBox(UnsupportedModelText(), kiv::MB_OK);
      return;
    }
    page = ConstructPage(*row, nComPort, nAddress);
    page->hide();  // until shown below: the boxes of its first reads wait for it
    page->Create(row->templateId, pHost->m_pCanvas);
    if (row->box != PageBox::None)
      kiv::messageBox(nullptr, PageBoxText(row->box), CBaseDlgClass::ModuleTitle(page->m_strModel, nComPort, nAddress),
                      kiv::MB_OK);
    pHost->m_PageList.append(page);
  }
  pHost->ShowPage(page);
}

void CModuleGUIView::ShowPage(QWidget* page) {
  const bool other = GetCurrentPage() != page;
  HideCurrentPageIfOther(page);
  // Pages sit at the canvas origin, which is the host's scroll origin.
  page->move(0, 0);
  FitPage(page);
  page->show();
  SetCurrentPage(page);
  FitCanvas();
  if (other) ScrollToOrigin();
}

bool CModuleGUIView::focusNextPrevChild(bool next) {
  const QWidget* from = window()->focusWidget();
  if (from && m_pCanvas->isAncestorOf(from) && (!from->isEnabled() || !from->isVisible()))
    return QWidget::focusNextPrevChild(next);
  return QScrollArea::focusNextPrevChild(next);
}

void CModuleGUIView::ScrollToOrigin() {
  // Another page opens at its top left, not where the page before it was scrolled to.
  horizontalScrollBar()->setValue(horizontalScrollBar()->minimum());
  verticalScrollBar()->setValue(verticalScrollBar()->minimum());
}

void CModuleGUIView::FitCanvas() {
  // The shown page alone sets the scrolled size: a wider page shown earlier and hidden since would
  // give every later page scroll bars.
  QSize size = viewport()->size();
  QWidget* current = GetCurrentPage();
  if (current && current->isVisibleTo(this)) size = size.expandedTo(current->size());
  if (m_pCanvas->size() != size) m_pCanvas->resize(size);
}

void CModuleGUIView::RefreshPortSettingsPage() {
  if (!m_pPortSettingsPage) return;
  const PortSettingsHooks& hooks = GetPortSettingsHooks();
  if (hooks.refresh)
    hooks.refresh(m_pPortSettingsPage);
  else if (auto* dlg = qobject_cast<CCOMInfoDlg*>(m_pPortSettingsPage))
    dlg->ShowPort();
}

// Out of the list first: the page's DestroyWindow serves events, and nothing may find it meanwhile.
void CModuleGUIView::RemovePage(QWidget* page) {
  m_PageList.removeOne(page);
  if (GetCurrentPage() == page) SetCurrentPage(nullptr);
  if (auto* module = qobject_cast<CBaseDlgClass*>(page)) module->DestroyWindow();
  if (page == m_pPortSettingsPage) m_pPortSettingsPage = nullptr;
  delete page;
}

bool CModuleGUIView::DestroyModulePage(int nComPort, int nAddress) {
  CBaseDlgClass* page = FindModulePage(nComPort, nAddress);
  if (!page) return false;
  RemovePage(page);
  return true;
}

int CModuleGUIView::DestroyPagesOfPort(int nComPort) {
  // The live list is searched again after each page: a page's DestroyWindow serves events.
  int removed = 0;
  for (;;) {
    auto it = std::find_if(m_PageList.begin(), m_PageList.end(), [&](QWidget* w) {
      auto* page = qobject_cast<CBaseDlgClass*>(w);
      return w != m_pPortSettingsPage && page && page->m_nComPort == nComPort && page->m_nAddress > 0;
    });
    if (it == m_PageList.end()) return removed;
    RemovePage(*it);
    ++removed;
  }
}

void CModuleGUIView::DestroyAllPages() {
  // Every page's workers (its sub-pages' too) are asked to stop first, so that their current calls
  // end together; then each page is destroyed in turn and stops its own threads in DestroyWindow.
  for (QWidget* page : m_PageList) {
    if (auto* module = qobject_cast<CBaseDlgClass*>(page)) module->RequestStopWorkers();
    for (CBaseDlgClass* part : page->findChildren<CBaseDlgClass*>()) part->RequestStopWorkers();
  }
  while (!m_PageList.isEmpty()) RemovePage(m_PageList.first());
}

void CModuleGUIView::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  for (QWidget* page : m_PageList) FitPage(page);
  FitCanvas();
}

bool CModuleGUIView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_pCanvas && event->type() == QEvent::LayoutRequest) {
    QWidget* page = GetCurrentPage();
    if (page && page->isVisibleTo(this) && page->size() != page->size().expandedTo(page->minimumSizeHint())) {
      FitPage(page);
      FitCanvas();
    }
  }
  return QScrollArea::eventFilter(watched, event);
}

void CModuleGUIView::FitPage(QWidget* page) {
  static const char kOwnSize[] = "kivPageOwnSize";
  static const char kFitSize[] = "kivPageFitSize";
  if (!page->property(kOwnSize).isValid()) {
    if (page->size().isEmpty() || !page->testAttribute(Qt::WA_Resized)) page->adjustSize();
    page->setProperty(kOwnSize, page->size());
  } else if (page->size() != page->property(kFitSize).toSize()) {
    // The page changed its size itself since the host last sized it: that is its own size now.
    page->setProperty(kOwnSize, page->property(kOwnSize).toSize().expandedTo(page->size()));
  }
  const QSize own = page->property(kOwnSize).toSize().expandedTo(page->minimumSizeHint());
  page->resize(own.expandedTo(viewport()->size()));
  page->setProperty(kFitSize, page->size());
}

void CModuleGUIView::wheelEvent(QWheelEvent* event) {
  const int delta = event->angleDelta().y();
  if (delta != 0)
    verticalScrollBar()->triggerAction(delta < 0 ? QAbstractSlider::SliderSingleStepAdd : QAbstractSlider::SliderSingleStepSub);
  QScrollArea::wheelEvent(event);
}
