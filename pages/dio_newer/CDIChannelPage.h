#pragma once
// The DI channel sub-page a DI page puts on each tab: the channel's input mode, reversal, filter
// and level widths (where the form has them), counter, latch and frequency. It talks to the
// module only to clear the latch; every other change is a request signal to the page, which
// writes the module and shows results through WM_CHANNEL_VALUE (wParam the value, lParam the
// kind, numbered by the row). One class over the rows of NewerDIModels.
#include "pages/base/CBaseDlgClass.h"
#include "pages/base/ReadValue.h"
#include "pages/dio_newer/NewerDIModels.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace kiv {
class StatePicture;
}

namespace kiv::dio_newer {
// The mode a worker takes for one not read: none of the five.
constexpr uint32_t kNoMode = ~0u;
// A lamp's value: on for 1, off for 0; another value (or none read) is not read.
inline kiv::ReadValue<bool> LampState(const kiv::ReadValue<uint32_t>& value) {
  return value.Map([](uint32_t v) { return v <= 1 ? kiv::ReadValue<bool>::Of(v == 1) : kiv::ReadValue<bool>(); });
}
inline kiv::ReadValue<bool> LampState(const kiv::ReadValue<int32_t>& value) {
  return LampState(value.Map([](int32_t v) { return uint32_t(v); }));
}
}  // namespace kiv::dio_newer

class CDIChannelPage : public CBaseDlgClass {
  Q_OBJECT

 public:
  // Made with its page's factory row, which has the model text of its log rows.
  CDIChannelPage(const kiv::dio_newer::SDIChannelModel& model, const kiv::pages::PageRow& row, int nComPort,
                 int nAddress, int nChannel);
  ~CDIChannelPage() override;

  // Shows the controls of an input mode 0..4 and hides the others; another mode (one not read,
  // or none of the five) shows no mode's controls.
  void ShowModeControls(int32_t mode);
  // Keeps and shows one value as the page holds it (not read: no mode, an empty edit, a box
  // neither ticked nor clear, the unknown picture); kinds the row does not number are ignored.
  void ShowValue(int kind, const kiv::ReadValue<uint32_t>& value);
  // The counter button as the module counts (a refused enable puts it back).
  void ShowCounting(bool counting);

  LRESULT onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) override;

  const kiv::dio_newer::SDIChannelModel& Model() const { return m_Model; }
  int Channel() const { return m_nChannel; }
  bool Closing() const { return m_bClosing; }
  // The value last shown for a quantity.
  const kiv::ReadValue<uint32_t>& Value(kiv::dio_newer::DIValue v) const { return m_Values[size_t(v)]; }

  void OnCbnSelchangeMode();
  void OnBnClickedCountRun();
  void OnBnClickedClearLatch();
  void OnBnClickedApplyToAll();

 signals:
  void modeRequested(int32_t mode, int channel);
  void applyModeRequested(int32_t mode);
  void reverseRequested(uint32_t flag, int32_t scope);
  void filterRequested(uint32_t flag, int32_t scope);
  void lowWidthRequested(uint32_t width, int32_t scope);
  void highWidthRequested(uint32_t width, int32_t scope);
  void countInitRequested(uint32_t value, int32_t scope);
  void countEnableRequested(int channel, int32_t flag);
  void clearCountRequested(int channel);
  void clearOverflowRequested(int channel);

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;

 private:
  enum Group { kSettingsGroup, kReverseGroup, kFilterGroup, kWidthGroup, kStateGroup, kLatchGroup,
               kFrequencyGroup, kCounterGroup, kGroups };
  void BuildRows(class QGridLayout* grid);
  void Connect();
  // The edit's value through the stored-value check (after its box, nothing when refused).
  std::optional<uint32_t> CheckEdit(int id);
  // The edit checked and requested for this channel.
  void SendEdit(int id, kiv::dio_newer::DIValue v, void (CDIChannelPage::*request)(uint32_t, int32_t));
  uint32_t TakeCheck(int id);
  // False when an edit was refused (nothing was requested).
  bool SendScopedValues(int32_t mode, int32_t scope);

  const kiv::dio_newer::SDIChannelModel& m_Model;
  int m_nChannel = 0;
  std::array<kiv::ReadValue<uint32_t>, kiv::dio_newer::kDIValues> m_Values{};
  bool m_bCounting = false;
  bool m_bClosing = false;
  std::array<std::vector<QWidget*>, kGroups> m_groups;
  kiv::StatePicture* m_pStateLamp = nullptr;
  kiv::StatePicture* m_pLatchLamp = nullptr;
};
