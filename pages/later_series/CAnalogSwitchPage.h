#pragma once
// The analog pages with a relay switch tab (QMR-339D-K, QMR-339D-A): the register-level input page
// (start button, safe time at 576, ranges at 200, alarms, conversion and units from a firmware on)
// with a second tab of the relays (and digital inputs) whose reading the tab switches on and off.
// The start-up reads of the relays, inputs, power-on and safe values run on a one-off worker; the
// page's armed worker reads the digital states while their auto-read is on.
#include "dialogs/analog/CRegisterAIPage.h"
#include "pages/base/ChannelParams.h"
#include "pages/base/PageWorker.h"
#include "pages/base/ReadValue.h"
#include "pages/later_series/StartPassAgain.h"

#include <array>
#include <memory>
#include <vector>

class CSwitchTabDlg;

namespace kiv::later_series {

struct SSwitchTabModel;

struct SAnalogSwitchModel {
  const kiv::register_ai::SRegisterAIModel& inputs;
  const SSwitchTabModel& tab;
  const char* tabLabel;  // the second tab's caption
};
extern const SAnalogSwitchModel kModel339DK;
extern const SAnalogSwitchModel kModel339DA;

namespace switchpageids {
constexpr int kClearAlarms = 1360;
}

// The start-up pass: what it reads with, and what it read (a failed read: not read).
struct SSwitchStartPlan {
  int32_t handle = -1;
  int32_t address = 0;
  int relays = 0, inputs = 0;
};
struct SSwitchStart {
  kiv::ReadValue<std::vector<uint8_t>> outputs, inputs, powerOn, safe;
};

}  // namespace kiv::later_series

class CAnalogSwitchPage : public CRegisterAIPage {
 public:
  static constexpr int kMaxRelays = 6, kMaxInputs = 4;
  using SwitchModel = kiv::later_series::SAnalogSwitchModel;

  CAnalogSwitchPage(const SwitchModel& model, const kiv::pages::PageRow& row, int nComPort, int nAddress);
  ~CAnalogSwitchPage() override;

  void OnBnClickedClearAlarms();

  CSwitchTabDlg* SwitchTab() const { return m_pSwitchTab; }
  bool StartRead() const { return m_bStartRead; }
  const kiv::ReadValue<uint16_t>& Firmware() const { return m_nFirmware; }

  // ---- data model ----
  int m_bDIAutoRead = 0, m_bDOAutoRead = 0;
  // The relays' and inputs' states as last read (not read when that read failed) or switched.
  kiv::ReadValue<std::vector<uint8_t>> m_DOStates, m_DIStates;
  std::array<SDigitalChannelParam, kMaxRelays> m_DOChannel{};

 protected:
  bool OnInitDialog() override;
  void AddReadControls(QHBoxLayout* buttons, QWidget* parent) override;
  void AddTabs(QTabWidget* tab) override;
  void AddMoreCategories(CDlgParam& window) override;
  void CompleteParamRequest(kiv::param::OpenRequest& request) override;
  void TakeMoreParams(const kiv::register_ai::reg::SParamBlock& block) override;
  bool ReadsOutputs() const override { return m_bDIAutoRead || m_bDOAutoRead; }
  bool OutputsHoldSettings() const override { return false; }
  void FillSnapshot(kiv::register_ai::SDataSnapshot& snapshot) const override;
  void TakeOutputs(const kiv::register_ai::SDataReading& reading) override;
  void AskAgain() override;

 private:
  void TakeStart(const kiv::later_series::SSwitchStart& start);
  kiv::later_series::SSwitchStartPlan StartPlan() const;
  // The start-up pass got every state and value (kept from an earlier pass or read in this one).
  bool StartComplete() const;
  int Relays() const;
  int Inputs() const;

  using StartReader = kiv::PageWorker<kiv::later_series::SSwitchStartPlan, kiv::later_series::SSwitchStart>;

  const SwitchModel& m_Switch;
  kiv::ReadValue<uint16_t> m_nFirmware;
  bool m_bStartRead = false;
  kiv::later_series::StartPassAgain<kiv::later_series::SSwitchStartPlan, kiv::later_series::SSwitchStart> m_StartAgain;
  CSwitchTabDlg* m_pSwitchTab = nullptr;  // child of the tab
  std::unique_ptr<StartReader> m_pStartThread;
};
