#pragma once
// The switch tab of the analog pages with relay outputs (QMR-339D-K, QMR-339D-A): one row per relay
// with its picture button, and one row per digital input where the module has them. It owns no
// data: the states as read and the auto-read flags are the page's. The page's worker reads the states
// and the page sends WM_PAGE_SHOW_DATA to redraw; the tab's one device call is a click's output write.
#include "pages/base/ReadValue.h"
#include "platform/Messages.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

class CBaseDlgClass;
namespace kiv::pages {
struct PageRow;
}

namespace kiv::later_series {

// The relays and digital inputs are the page row's (no inputs: no DI group).
struct SSwitchTabModel {
  unsigned templateId;
};
extern const SSwitchTabModel kSwitchTab339DK;
extern const SSwitchTabModel kSwitchTab339DA;

namespace switchids {
constexpr int kDOLabel[] = {1177, 1179, 1181, 1183, 1185, 1187};
constexpr int kDODescription[] = {1178, 1180, 1182, 1184, 1186, 1188};
constexpr int kDOState[] = {1223, 1224, 1225, 1226, 1227, 1228};
constexpr int kDOSwitch[] = {1367, 1368, 1369, 1371, 1372, 1373};  // 1370 is not used
constexpr int kDILabel[] = {1129, 1132, 1135, 1138};
constexpr int kDIDescription[] = {1130, 1133, 1136, 1139};
constexpr int kDIState[] = {1131, 1134, 1137, 1140};
constexpr int kReadDO = 2224, kReadDI = 2220;
constexpr int kOutputRegister = 16;  // the relays' coils, channel-indexed
}  // namespace switchids

// The row's relays and digital inputs, at most the template's rows.
int SwitchOutputs(const kiv::pages::PageRow& row);
int SwitchInputs(const kiv::pages::PageRow& row);

}  // namespace kiv::later_series

class CSwitchTabDlg : public QWidget, public kiv::MessageTarget {
 public:
  using Model = kiv::later_series::SSwitchTabModel;
  // The page's data, kept by pointer; a flag is 1 while the page reads those states; a side whose
  // states are not read shows none (and its switches write nothing).
  struct SPageData {
    int* diAutoRead = nullptr;
    int* doAutoRead = nullptr;
    kiv::ReadValue<std::vector<uint8_t>>* doStates = nullptr;
    const kiv::ReadValue<std::vector<uint8_t>>* diStates = nullptr;
  };

  CSwitchTabDlg(const Model& model, CBaseDlgClass& page, const SPageData& data);

  bool Create(unsigned nIDTemplate, QWidget* parent);
  LRESULT onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) override;
  bool OnInitDialog();
  LRESULT OnShowData();
  void OnSwitch(int ch);
  void OnReadButton(int* flag, int buttonId);

  // Told after a read button changed a flag (the page re-arms its worker).
  std::function<void()> onFlagsChanged;
  const Model& ModelRow() const { return m_Model; }
  int Outputs() const;
  int Inputs() const;

 private:
  void ShowOutput(int ch);
  void ShowInput(int ch);

  const Model& m_Model;
  CBaseDlgClass& m_Page;
  SPageData m_Data;
};
