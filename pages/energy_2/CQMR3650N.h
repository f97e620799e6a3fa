#pragma once
// QMR-3650N: the eight AC currents of the QMR-3735 page plus two outputs the module drives from
// limit alarms on the inputs. An alarm lamp per input (grey unless an output watches it), a
// switchable picture per output, the safe-communication mode with the time, and the parameter
// window for the outputs' parameters and alarms.
#include "pages/base/ChannelParams.h"
#include "pages/base/ReadValue.h"
#include "pages/energy_2/CACCurrentPage.h"

#include <array>
#include <memory>

class CDlgParam;

class CQMR3650N : public CACCurrentPage {
 public:
  CQMR3650N(const kiv::pages::PageRow& row, int nComPort, int nAddress);
  ~CQMR3650N() override;

  LRESULT onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) override;

  void OnStnClickedDO(int channel);
  void OnBnClickedParamConfig();
  const SDigitalChannelParam& Output(int channel) const { return m_DO[size_t(channel)]; }
  CDlgParam* ParamWindow() const { return m_pParamWnd.get(); }
  const kiv::ReadValue<int32_t>& SafeMode() const { return m_SafeMode; }

 protected:
  void CreateExtraControls(QWidget* outer, QVBoxLayout* column) override;
  void OnExtraParams(const Params& p) override;
  void OnExtraReading(const Reading& r) override;
  void ShowExtra() override;
  void OnRangeTaken(int range) override;
  void OnAcquiring(bool on) override;
  int RecorderLeftInset() const override { return 50; }
  // The safe mode, then after a pause the safe time.
  void OnBnClickedSetSafeTime() override;

 private:
  void ShowLamps();
  void ShowSafeMode();

  std::array<SDigitalChannelParam, 2> m_DO{};
  kiv::ReadValue<std::array<uint8_t, 8>> m_Alarms;   // the alarm coils of the latest read
  kiv::ReadValue<std::array<uint8_t, 2>> m_Outputs;  // the output coils
  kiv::ReadValue<int32_t> m_SafeMode;  // as the module gave or took it
  std::unique_ptr<CDlgParam> m_pParamWnd;  // after the records it borrows
};
