/*
 * Gives the channel mode dialogs their shared link to the page: refresh messages from the page are
 * routed to three hooks, and requests go back with the channel number attached. Edit checking and
 * the report of an unusable mode sit here too.
 */
#include "pages/dio_newer/CTabModeDialog.h"

#include "pages/base/StoredValue.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/WindowMessages.h"

CTabModeDialog::CTabModeDialog(kiv::MessageTarget* page, const kiv::pages::PageRow& row, int nComPort, int nAddress,
                               int nChannel)
    : CBaseDlgClass(row, nComPort, nAddress), m_pPageWindow(page), m_nChannel(nChannel) {}

LRESULT CTabModeDialog::onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_TAB_REFRESH:
      OnTabRefresh();
      return 0;
    case WM_PAGE_REFRESH:
      OnLiveRefresh(lParam != 0);
      return 0;
    case WM_PARAM_REFRESH:
      // The value is cut to 32 signed bits, so a word above 2147483647 reaches the hook as a
      // negative number.
      OnParamRefresh(int(wParam), int32_t(lParam));
      return 0;
    default:
      return CBaseDlgClass::onMessage(msg, wParam, lParam);
  }
}

void CTabModeDialog::Request(unsigned msg, uint32_t value) {
  kiv::sendMessage(m_pPageWindow, msg, WPARAM(m_nChannel), LPARAM(value));
}

std::optional<uint32_t> CTabModeDialog::Decimal(int id) {
  const std::optional<int64_t> v = kiv::CheckStoredItem(this, id, kiv::kRegisterPair);
  if (!v) return std::nullopt;
  return uint32_t(*v);
}

bool CTabModeDialog::ReportBadMode(int32_t mode, int modes, const QString& text) {
  if (mode >= 0 && mode < modes) {
    // A good mode rearms the report: with 5 modes, the sequence 7, 7, 2, 7 shows the box twice.
    m_nReportedMode = -1;
    return false;
  }
  if (mode != m_nReportedMode) {
    // Stored before the box opens, so a refresh with the same mode handled while it is up opens no
    // second one.
    m_nReportedMode = mode;
    kiv::appMessageBox(this, text);
  }
  return true;
}
