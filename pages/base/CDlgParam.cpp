/*
 * Wraps a CFrameParam in a modeless window, passes category calls on to it and fits it to the
 * window's size. OpenParamWindow replaces the previous window, sets port, address and owner, then
 * creates the frame, adds categories and shows the result. Closing hides the window and tells the
 * owner page; the object lives on until its unique_ptr lets it go.
 */
#include "pages/base/CDlgParam.h"

#include "pages/base/CBaseDlgClass.h"
#include "pages/base/CFrameParam.h"
#include "pages/base/CFrameParamView.h"
#include "platform/Controls.h"
#include "platform/WindowMessages.h"

#include <QCloseEvent>

CDlgParam::CDlgParam(std::vector<kiv::param::ListMakerTable> makers, QWidget* parent)
    : QDialog(parent), m_makers(std::move(makers)) {
  setWindowTitle(QStringLiteral("配置窗口"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setSizeGripEnabled(true);
  setModal(false);
  // The caller's unique_ptr owns the window; if Qt deleted it on close, that pointer would dangle.
  setAttribute(Qt::WA_DeleteOnClose, false);
  kiv::setWindowKeys(this, {kiv::WindowKey::Ok, kiv::WindowKey::Cancel});
}

CDlgParam::~CDlgParam() {
  // The lists end first (their workers waited for) while the window is whole and the records are
  // still there.
  if (m_pFrame && m_pFrame->m_pFormView) m_pFrame->m_pFormView->DestroyLists();
  delete m_pFrame;
}

bool CDlgParam::Create() {
  if (m_pFrame) return true;
  // Port and address are handed over here, so they must be set before Create.
  m_pFrame = new CFrameParam(m_pPort, m_nAddress, this);
  m_pFrame->OnCreateClient(m_makers);
  m_pFrame->FitTo(size());
  m_pFrame->show();
  return true;
}

// Before Create there is no frame, and this call and the three below are silently dropped.
void CDlgParam::AddAICategories(SAnalogChannelParam* pParams, int nChannels, uint32_t nDeviceType,
                                CQMR8642K_RS485* pPort, const QString& strModel, int nAddress, const void* pRanges,
                                int nRanges, void* pLiveRows, SChannelFormat* pFormats) {
  if (m_pFrame)
    m_pFrame->AddAICategories(pParams, nChannels, nDeviceType, pPort, strModel, nAddress, pRanges, nRanges,
                              pLiveRows, pFormats);
}

void CDlgParam::AddAOCategories(void* pParams, int nChannels, const QString& strModel, int nAddress,
                                const void* pRanges, int nRanges, void* pLiveRows) {
  if (m_pFrame) m_pFrame->AddAOCategories(pParams, nChannels, strModel, nAddress, pRanges, nRanges, pLiveRows);
}

void CDlgParam::AddDICategories(SDIChannelData* pParams, int nChannels, uint32_t nDeviceType,
                                CQMR8642K_RS485* pPort, const QString& strModel, int nAddress) {
  if (m_pFrame) m_pFrame->AddDICategories(pParams, nChannels, nDeviceType, pPort, strModel, nAddress);
}

void CDlgParam::AddDOCategories(SDigitalChannelParam* pParams, int nChannels, const QString& strModel) {
  if (m_pFrame) m_pFrame->AddDOCategories(pParams, nChannels, strModel);
}

// QDialog's own accept and reject hide the window without a closeEvent; going through close()
// keeps the owner informed.
void CDlgParam::accept() { close(); }
void CDlgParam::reject() { close(); }

// The base version is left out because it calls reject(), which here would call close() again.
void CDlgParam::closeEvent(QCloseEvent* event) {
  if (m_pOwner) kiv::sendMessage(m_pOwner, WM_PAGE_REFRESH, 0, 0);
  hide();
  event->accept();
}

void CDlgParam::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  if (m_pFrame) m_pFrame->FitTo(size());
}

namespace kiv::param {

CDlgParam* OpenParamWindow(CBaseDlgClass* page, std::unique_ptr<CDlgParam>& window, const OpenRequest& request) {
  // Destroys the old window, ending its lists, before anything else; without a port the pointer
  // stays empty.
  window.reset();
  if (!page->Port()) {
    kiv::sendMessage(page, WM_PAGE_REFRESH, 0, 0);
    return nullptr;
  }
  window = std::make_unique<CDlgParam>(request.lists, page);
  window->m_pPort = page->Port();
  window->m_nAddress = page->m_nAddress;
  window->m_pOwner = page;
  // Over the part of the page that is on view (a page taller than the host is scrolled there),
  // and kept on the usable screen.
  const QRect seen = page->visibleRegion().boundingRect();
  const QRect local = seen.isEmpty() ? page->rect() : seen;
  const QRect area(page->mapToGlobal(local.topLeft()), local.size());
  // Example: an 800 x 600 area with lower 30 and widen 50 becomes 850 x 570, its bottom edge
  // unmoved.
  window->setGeometry(area.adjusted(0, request.lower, request.widen, 0));
  kiv::fitToUsableArea(window.get());
  window->Create();
  if (request.addCategories) request.addCategories(*window);
  window->show();
  // Not owning: valid until the unique_ptr is reset, as the next call with it does.
  return window.get();
}

}  // namespace kiv::param
