#pragma once
// DI tab of a DI/DO tab page: the eight input lamps and one tab per input with its mode dialog.
// The page stores the input states and the dialogs' values, then asks the tab to redraw.
#include "pages/base/CBaseDlgClass.h"
#include "pages/base/ReadValue.h"
#include "pages/dio_newer/DIDOTabModels.h"

#include <array>
#include <cstdint>

class CQMR3647C_DIMode;
class QTabWidget;

class CQMR3647C_DI : public CBaseDlgClass {
 public:
  // Made with its page's factory row (the model text).
  CQMR3647C_DI(kiv::MessageTarget* page, const kiv::dio_newer::SDIDOTabModel& model, const kiv::pages::PageRow& row,
               int nComPort, int nAddress);

  LRESULT onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) override;
  bool DestroyWindow() override;
  // WM_TAB_REFRESH: lamps, then every dialog's stored values.
  void OnTabRefresh();
  // WM_PAGE_REFRESH: nothing while hidden (unless forced); lamps, then the live value of the shown
  // dialog, or of every dialog when forced.
  void OnPageRefresh(bool force);

  CQMR3647C_DIMode* ChannelDialog(int ch) const { return m_Dialogs[size_t(ch)]; }
  QTabWidget* ChannelTabs() const { return m_pTabs; }
  int ShownChannel() const { return m_nShown; }
  // The input states as the page's read-back and poller gave them, not read until one does (grey
  // lamp): the one store the tab's lamps and the channel dialogs' lamps draw.
  std::array<kiv::ReadValue<int32_t>, kiv::dio_newer::kTabChannels> m_States;

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;
  void showEvent(QShowEvent* event) override;

 private:
  void ShowLamps();

  kiv::MessageTarget* m_pPage;
  const kiv::dio_newer::SDIDOTabModel& m_Model;
  QTabWidget* m_pTabs = nullptr;
  std::array<CQMR3647C_DIMode*, kiv::dio_newer::kTabChannels> m_Dialogs{};
  int m_nShown = 0;
};
