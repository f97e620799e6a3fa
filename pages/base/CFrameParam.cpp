/*
 * Connects the category tree and the form view and turns each category call into one ListArgs
 * bundle for both. OnCreateClient must run first: it builds the views, which then report
 * themselves through WM_VIEW_ATTACH, and only that message fills the two view pointers. AddBranch
 * then passes every bundle to the tree and to the form view. Record, range and live row pointers
 * are passed on without copying what they point to, so the caller keeps ownership.
 */
#include "pages/base/CFrameParam.h"

#include "pages/base/CFrameParamView.h"
#include "pages/base/CParamTreeView.h"
#include "platform/WindowMessages.h"

#include <QHBoxLayout>
#include <QSplitter>

CFrameParam::CFrameParam(CQMR8642K_RS485* pPort, int nAddress, QWidget* parent)
    : QWidget(parent), m_pPort(pPort), m_nAddress(nAddress) {}

void CFrameParam::OnCreateClient(std::vector<kiv::param::ListMakerTable> makers) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  m_pSplitter = new QSplitter(Qt::Horizontal, this);
  auto* tree = new CParamTreeView(m_pSplitter);
  auto* view = new CFrameParamView(m_pSplitter);
  // The makers must be in place before the first category call, because CreateLists looks them up
  // at once and a class without a maker gets no list.
  view->SetListMakers(std::move(makers));
  tree->setMinimumSize(0, 0);
  m_pSplitter->setChildrenCollapsible(true);
  m_pSplitter->setStretchFactor(1, 1);
  layout->addWidget(m_pSplitter);
  // The views are attached last, when the splitter and layout are complete.
  tree->OnInitialUpdate(this);
  view->OnInitialUpdate(this);
}

void CFrameParam::FitTo(const QSize& size) {
  setGeometry(QRect(QPoint(0, 0), size));
  // Activating the layout gives the splitter its new width now, so that setSizes divides the real
  // space and not the old one.
  if (layout()) layout()->activate();
  // A frame 800 wide gives 150 to the tree and 650 to the lists; a frame narrower than the tree
  // still asks for 1 pixel on the right.
  if (m_pSplitter) m_pSplitter->setSizes({kTreeWidth, std::max(1, size.width() - kTreeWidth)});
}

LRESULT CFrameParam::onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) {
  return msg == WM_VIEW_ATTACH ? OnViewAttach(wParam, lParam) : 0;
}

LRESULT CFrameParam::OnViewAttach(WPARAM wParam, LPARAM) {
  // The message carries a bare pointer, so the sender must pass an object whose QWidget part lies
  // at that same address.
  auto* view = reinterpret_cast<QWidget*>(wParam);
  if (auto* form = qobject_cast<CFrameParamView*>(view)) {
    m_pFormView = form;
    // Whichever view attaches second completes the link, so the tree learns its form view in
    // either order.
    if (m_pTreeView) m_pTreeView->SetFormView(form);
  } else if (auto* tree = qobject_cast<CParamTreeView*>(view)) {
    m_pTreeView = tree;
    if (m_pFormView) tree->SetFormView(m_pFormView);
  }
  return 0;
}

void CFrameParam::AddBranch(kiv::param::Branch branch, const kiv::param::ListArgs& args) {
  // Before a view has attached, its half of the call is skipped silently and is not made up later.
  if (m_pTreeView) m_pTreeView->AddBranch(branch, args);
  if (m_pFormView) m_pFormView->CreateLists(branch, args);
}

void CFrameParam::AddAICategories(SAnalogChannelParam* pParams, int nChannels, uint32_t nDeviceType,
                                  CQMR8642K_RS485* pPort, const QString& strModel, int nAddress,
                                  const void* pRanges, int nRanges, void* pLiveRows, SChannelFormat* pFormats) {
  AddBranch(kiv::param::Branch::AI, {.port = pPort, .model = strModel, .address = nAddress, .channels = nChannels,
                         .deviceType = nDeviceType, .aiRecords = pParams, .rangeTable = pRanges,
                         .rangeCount = nRanges, .liveRows = pLiveRows, .formats = pFormats});
}

void CFrameParam::AddAOCategories(void* pParams, int nChannels, const QString& strModel, int nAddress,
                                  const void* pRanges, int nRanges, void* pLiveRows) {
  // The port is the frame's own while the address comes from the caller; DO takes both from the
  // frame, and AI, DI and DO alarm take both from the caller.
  AddBranch(kiv::param::Branch::AO, {.port = m_pPort, .model = strModel, .address = nAddress, .channels = nChannels,
                         .aoRecords = pParams, .rangeTable = pRanges, .rangeCount = nRanges,
                         .liveRows = pLiveRows});
}

void CFrameParam::AddDICategories(SDIChannelData* pParams, int nChannels, uint32_t nDeviceType,
                                  CQMR8642K_RS485* pPort, const QString& strModel, int nAddress) {
  AddBranch(kiv::param::Branch::DI, {.port = pPort, .model = strModel, .address = nAddress, .channels = nChannels,
                         .deviceType = nDeviceType, .diRecords = pParams});
}

void CFrameParam::AddDOCategories(SDigitalChannelParam* pParams, int nChannels, const QString& strModel) {
  AddBranch(kiv::param::Branch::DO, {.port = m_pPort, .model = strModel, .address = m_nAddress, .channels = nChannels,
                         .doRecords = pParams});
}

void CFrameParam::AddDOAlarmCategories(SDigitalChannelParam* pParams, int nChannels, CQMR8642K_RS485* pPort,
                                       const QString& strModel, int nAddress, void* pExtra) {
  AddBranch(kiv::param::Branch::DOAlarm, {.port = pPort, .model = strModel, .address = nAddress, .channels = nChannels,
                              .doRecords = pParams, .extra = pExtra});
}
