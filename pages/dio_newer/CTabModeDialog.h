#pragma once
// Base of the channel mode dialogs of the DI/DO tab pages: the page they send their requests to
// (wParam the channel), the refresh messages routed to three hooks, and the once-per-value report
// of a mode the dialog has no row for.
#include "pages/base/CBaseDlgClass.h"
#include "pages/dio_newer/DIDOTabModels.h"
#include "pages/dio_newer/ModeRows.h"

#include <cstdint>
#include <optional>

class CTabModeDialog : public CBaseDlgClass {
 public:
  // Made with its page's factory row (the model text).
  CTabModeDialog(kiv::MessageTarget* page, const kiv::pages::PageRow& row, int nComPort, int nAddress, int nChannel);

  // WM_TAB_REFRESH, WM_PAGE_REFRESH (lParam: forced), WM_PARAM_REFRESH (code, value).
  LRESULT onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) override;
  virtual void OnTabRefresh() = 0;
  virtual void OnLiveRefresh(bool force) = 0;
  virtual void OnParamRefresh(int code, int32_t value) = 0;

  int Channel() const { return m_nChannel; }

 protected:
  void Request(unsigned msg, uint32_t value);
  // The edit's value, a 32-bit value of the module, through the stored-value check: nothing
  // (after the range box) for a non-number or a number outside 32 bits.
  std::optional<uint32_t> Decimal(int id);
  // A mode without a row (0..modes-1 have one): the box once per bad value, until a good one
  // comes. True when the mode is bad.
  bool ReportBadMode(int32_t mode, int modes, const QString& text);

  kiv::MessageTarget* m_pPageWindow;
  int m_nChannel;
  kiv::dio_newer::ModeGroups m_Groups;

 private:
  int32_t m_nReportedMode = -1;  // the bad mode last reported, -1 none
};
