#pragma once
// The DO channel sub-page a DO page puts on each tab of its channel tabs: the channel's output
// mode, its delay or pulse parameters, its output-state icon. It never talks to the module: every
// change the user makes is a request signal to the page, which writes the module and shows the
// result through the Show* methods (or WM_CHANNEL_VALUE). One class per model, each a row of
// DOChannelModels.
//
// A page creates it with SetContext(page context) and Create(template, tab), sets the array
// pointers, then connects the requests. Requests are emitted synchronously; scope is kThisChannel
// (this channel only) or kAllChannels.
#include "dialogs/digital/DOChannelModels.h"
#include "pages/base/CBaseDlgClass.h"
#include "pages/base/ReadValue.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class QComboBox;
class QGridLayout;
namespace kiv {
class StatePicture;
}

namespace kiv::digital {
// An output's picture: on for 1, off for 0; another value (or none read) is not read.
inline kiv::ReadValue<bool> OutputState(const kiv::ReadValue<int32_t>& state) {
  return state.Map([](int32_t v) { return v == 0 || v == 1 ? kiv::ReadValue<bool>::Of(v == 1) : kiv::ReadValue<bool>(); });
}
}  // namespace kiv::digital

class CDOChannelPage : public CBaseDlgClass {
  Q_OBJECT

 public:
  // Made with its page's factory row, which has the module's model text and channel count.
  CDOChannelPage(const kiv::digital::SDOChannelPageModel& model, const kiv::pages::PageRow& row, int nComPort,
                 int nAddress, int nChannel);
  ~CDOChannelPage() override;

  bool DestroyWindow() override;

  // Shows the control groups of a page mode value (0..3, or 1..4 on the 3469 sub-pages).
  void ShowModeControls(int32_t mode);
  // The icon: red for state 1, green for 0, the unknown picture for another or none read.
  void SetOutputIcon(const kiv::ReadValue<int32_t>& state);
  void SetOutputIcon(int32_t state) { SetOutputIcon(kiv::ReadOf(state)); }

  // What the page reports (the values of WM_CHANNEL_VALUE):
  void ShowMode(int32_t mode);            // selects the mode's row, then ShowModeControls
  // A mode read: as ShowMode; not read: no row selected (the controls stay as they are).
  void ShowMode(const kiv::ReadValue<int32_t>& mode);
  // Delay edit; the pulse edits: the value read, or an empty edit.
  void ShowDelay(const kiv::ReadValue<uint32_t>& delay);
  void ShowPulseValues(const kiv::ReadValue<uint32_t>& low, const kiv::ReadValue<uint32_t>& high,
                       const kiv::ReadValue<uint32_t>& count, const kiv::ReadValue<uint32_t>& append);
  // A polled count: the module's, or not read (empty); an edit the user is typing in keeps the text.
  void ShowPulseCount(const kiv::ReadValue<uint32_t>& count);
  void ShowAppendCount(const kiv::ReadValue<uint32_t>& append);

  // WM_CHANNEL_VALUE: lParam the kind, numbered by the row (DOValue). Modes, output states and
  // delays come as per-channel arrays (this channel's element is shown); the pulse record as low
  // width, high width, pulse count, append count; a pulse or append count as one value.
  LRESULT onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) override;

  const kiv::digital::SDOChannelPageModel& Model() const { return m_Model; }
  int Channel() const { return m_nChannel; }
  // The mode value of the selected row, or -1 when no row is selected.
  int32_t SelectedMode() const;

  int m_nChannel = 0;
  // The page's per-channel arrays; null until the page sets them. Only an icon click writes one
  // (m_pOutputStates); a click before it is set is ignored.
  int32_t* m_pModes = nullptr;
  int32_t* m_pOutputStates = nullptr;
  int32_t* m_pHighToLowDelays = nullptr;
  int32_t* m_pLowToHighDelays = nullptr;
  int32_t* m_pLowWidths = nullptr;
  int32_t* m_pHighWidths = nullptr;
  int32_t* m_pPulseCounts = nullptr;
  int32_t* m_pAppendCounts = nullptr;
  bool m_bDestroying = false;

 signals:
  void stateRequested(int channel, int32_t state);
  void modeRequested(int32_t mode, int channel);
  void applyModeRequested(int32_t mode);
  void delayRequested(uint32_t delay, int32_t scope, int channel);
  void lowWidthRequested(uint32_t width, int32_t scope, int channel);
  void highWidthRequested(uint32_t width, int32_t scope, int channel);
  void pulseCountRequested(uint32_t count, int32_t scope, int channel);
  void appendCountRequested(uint32_t count, int32_t scope, int channel);
  void stopPulseRequested(int channel);
  void clearAppendCountRequested(int channel);

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;

 private:
  enum Group { kParamLabel, kDelayGroup, kWidthGroup, kPulseGroup, kFrequencyGroup, kDutyGroup, kStateGroup, kGroups };

  QGridLayout* BuildParameters();
  QGridLayout* BuildStateAndLegend();
  void Connect();
  void OnEnChangePulseWidth();
  void OnStnClickedOutputIcon();
  void OnStnDblclickOutputIcon();
  void OnBnClickedApplyToAll();
  void OnCbnSelchangeMode();
  std::optional<uint32_t> EditValue(int id);
  // A width edit's number (typed or read); an empty edit is not read.
  kiv::ReadValue<float> Width(int id);
  void ShowGroup(Group g, bool show);

  const kiv::digital::SDOChannelPageModel& m_Model;
  std::array<std::vector<QWidget*>, kGroups> m_groups;
  QComboBox* m_pMode = nullptr;
  kiv::StatePicture* m_pIcon = nullptr;
};
