#pragma once
// Page of the QMR-3338: twelve thermocouple, RTD and millivolt inputs on the timer page, each
// with its own range written at once, module-owned channel enables, burn-out flags, a waveform of
// the ticked channels, the cold junction with its calibration and the NTC parameters (B value and
// nominal resistance).
#include "pages/base/CDialogWaveForm.h"
#include "pages/base/ReadValue.h"
#include "pages/family_bases/CTimerAIPage.h"
#include "pages/temperature_weighing/TimerPageModels.h"

#include <array>

class CQMR3338 : public CTimerAIPage {
 public:
  CQMR3338(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CTimerAIPage(kiv::temperature_weighing::kModel3338, row, nComPort, nAddress) {}

  void OnCbnSelchangeRange(int nChannel) override;
  void OnCbnSelchangeDisplayType() override;
  void OnBnClickedCopyRange();
  void OnBnClickedChannel(int nChannel);
  void OnBnClickedReadEnvTemp();
  void OnBnClickedCalibrateTemp();
  void OnBnClickedSetBValue();
  void OnBnClickedSetRntc();

  void UpdateWaveRange();
  // The first ticked channel sets m_nFirstTicked; true when one is ticked and all ticked share its range.
  bool AllTickedSameRange();

  const kiv::ReadValue<int>& BValue() const { return m_BValue; }
  const kiv::ReadValue<float>& Rntc() const { return m_Rntc; }  // kΩ
  // A channel counts as enabled while the enables are not read.
  uint8_t Enable(int nChannel) const { return EnableRead(nChannel).ValueOr(true) ? 1 : 0; }
  kiv::ReadValue<bool> EnableRead(int nChannel) const {
    return m_Enables.Map([nChannel](const auto& e) { return e[size_t(nChannel)] != 0; });
  }
  // The unit of the channel's range; not read while the range is not.
  kiv::ReadText Unit(int nChannel) const;
  const SWaveRange& WaveRange() const { return m_WaveRange; }
  CDialogWaveForm* WaveForm() const { return m_pWaveForm; }

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  kiv::ReadText FormatChannelValue(int nChannel, int32_t code, int32_t nRaw, float& value) override;
  QString ChannelHeaderField(int nChannel) const override;
  bool HeaderNamesUnits() const override { return true; }
  QString ChannelRowField(int nChannel, const QString& text) const override;
  void AfterValuesShown() override;
  void BuildSideBlocks(QGroupBox* outer, QVBoxLayout* column) override;
  void InitSideBlocks() override;
  void BeforeTimerStarts() override;
  kiv::FirstReadsShow ReadRanges(int32_t h, int address, const kiv::timer_ai::STimerVariant* variant, int channels,
                                 kiv::WorkerCycle& cycle) override;
  kiv::FirstReadsShow RereadRanges(int32_t h, int address, const kiv::timer_ai::STimerVariant* variant, int channels,
                                   kiv::WorkerCycle& cycle) override;
  void AfterRangesKnown() override { UpdateWaveRange(); }
  kiv::FirstReadsShow ReadSideBlocks(int32_t h, int address) override;
  // Worker thread: the twelve range codes in one read.
  kiv::FirstReadsShow ReadRangeCodes(int32_t h, int address, int channels);
  kiv::FirstReadsShow ReadNtc(int32_t h, int address, bool logFailures);
  // Worker thread: the enables (logged when refused, unless asked again at a tick).
  kiv::FirstReadsShow ReadEnables(int32_t h, int address, int channels, kiv::WorkerCycle* log);

 private:
  static constexpr int kChannels = kiv::temperature_weighing::q3338::kChannels;
  void ShowEnables();
  void ShowEnable(int nChannel);
  void ShowBValue();
  void ShowRntc();

  kiv::ReadValue<std::array<uint8_t, kChannels>> m_Enables;  // read, or written
  kiv::ReadValue<int> m_BValue;     // read, or set
  kiv::ReadValue<float> m_Rntc;     // read, or set
  int m_nFirstTicked = 0;
  SWaveRange m_WaveRange;
  CDialogWaveForm* m_pWaveForm = nullptr;  // owned through the widget tree
};
