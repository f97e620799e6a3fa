#pragma once
// DO tab of a DI/DO tab page: eight output icons (a click switches the output), the safe and
// power-on bytes, and one tab per output with its mode dialog. Requests go to the page.
#include "pages/base/CBaseDlgClass.h"
#include "pages/base/ReadValue.h"
#include "pages/dio_newer/DIDOTabModels.h"

#include <array>
#include <cstdint>

class CQMR3647C_DOMode;
class QTabWidget;

class CQMR3647C_DO : public CBaseDlgClass {
 public:
  // Made with its page's factory row (the model text).
  CQMR3647C_DO(kiv::MessageTarget* page, const kiv::dio_newer::SDIDOTabModel& model, const kiv::pages::PageRow& row,
               int nComPort, int nAddress);

  LRESULT onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) override;
  bool DestroyWindow() override;
  // WM_TAB_REFRESH: the two bytes, the icons, then every dialog's stored values.
  void OnTabRefresh();
  // WM_PAGE_REFRESH: nothing while hidden (unless forced); icons, then the live refresh of the shown
  // dialog, or of every dialog when forced.
  void OnPageRefresh(bool force);
  // WM_PARAM_REFRESH with 8 safe then 8 power-on values: shown, not stored.
  void ShowMasks(const int32_t* values);
  // The two edits from m_SafeStates and m_PowerOnStates; empty for values not read.
  void ShowStoredMasks();
  // One of them (safe: the safe values' edit).
  void ShowStoredMask(bool safe);

  void OnIconClicked(int ch);
  void OnBnClickedSetMasks();

  CQMR3647C_DOMode* ChannelDialog(int ch) const { return m_Dialogs[size_t(ch)]; }
  QTabWidget* ChannelTabs() const { return m_pTabs; }
  int ShownChannel() const { return m_nShown; }

  // Written by the page: the output states as the read-back, the poller or a write the module took
  // gave them (not read until one does: grey), the one store the tab's icons and the channel
  // dialogs' icons draw; the safe and power-on values as the module gave or took them.
  std::array<kiv::ReadValue<int32_t>, kiv::dio_newer::kTabChannels> m_States;
  kiv::ReadValue<std::array<int32_t, kiv::dio_newer::kTabChannels>> m_SafeStates, m_PowerOnStates;

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;
  void showEvent(QShowEvent* event) override;

 private:
  void ShowIcons();

  kiv::MessageTarget* m_pPage;
  const kiv::dio_newer::SDIDOTabModel& m_Model;
  QTabWidget* m_pTabs = nullptr;
  std::array<CQMR3647C_DOMode*, kiv::dio_newer::kTabChannels> m_Dialogs{};
  int m_nShown = 0;
};
