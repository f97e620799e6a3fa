#pragma once
// Page of the QMR-3362 family: the timer page with one range per channel, chosen on the page and
// written by "提交通道配置", "各通道配置相同" to give every channel channel 0's range, and a trace
// window per channel 0..7 that takes one point per tick. The variants by suffix are rows of the
// model's variant table (the AH variant with four DI lamps, the S variant with twelve channels).
#include "pages/analog_in_1/TimerInputModels.h"
#include "pages/family_bases/CTimerAIPage.h"

#include <array>

class CWaveWnd;

class CQMR3362 : public CTimerAIPage {
 public:
  static constexpr int kSameConfig = 1398;
  static constexpr int kSubmit = 1126;
  static constexpr int kTraces = 8;

  CQMR3362(const kiv::pages::PageRow& row, int nComPort, int nAddress) : CTimerAIPage(kiv::analog_in_1::kModel3362, row, nComPort, nAddress) {}

  void OnCbnSelchangeRange(int nChannel) override;
  void OnBnClickedSameConfig();
  void OnBnClickedSubmitConfig();

  CWaveWnd* Trace(int nChannel) const { return m_pWaveWnd[size_t(nChannel)]; }

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  void AddBlockColumns(int firstChannel, std::vector<kiv::form::Column>& columns) override;
  void BuildSideBlocks(QGroupBox* outer, QVBoxLayout* column) override;
  void InitSideBlocks() override;
  void AfterValuesShown() override;
  void BeforeTimerStarts() override;

 private:
  // Channels with a range combo.
  int RangeChannels() const;
  void SelectForAll(int sel);
  kiv::ReadValue<int32_t> ChosenRange(int nChannel) const;
  void ShowHeldRange(int nChannel);

  std::array<CWaveWnd*, kTraces> m_pWaveWnd{};  // owned through the widget tree
};
