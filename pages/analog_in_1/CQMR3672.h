#pragma once
// Page of the QMR-3672 module (variant AH): four current and four voltage inputs on the timer
// page, each with its kind's range table, its own conversion over 65536 steps, the unit in the CSV
// header, and a waveform panel that plots the raw codes of every channel after each good read.
// A failed read is a row.
#include "pages/analog_in_1/TimerInputModels.h"
#include "pages/family_bases/CTimerAIPage.h"

#include <array>

class CDialogWaveForm;

class CQMR3672 : public CTimerAIPage {
 public:
  CQMR3672(const kiv::pages::PageRow& row, int nComPort, int nAddress) : CTimerAIPage(kiv::analog_in_1::kModel3672, row, nComPort, nAddress) {}

  LRESULT onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) override;
  // WM_PAGE_SHOW_DATA, sent by the page to itself: the tick's samples to the waveform.
  LRESULT OnPageShowData(WPARAM wParam, LPARAM lParam);

  CDialogWaveForm* WaveForm() const { return m_pWaveForm; }
  // "A" / "V" when the module's code is in the channel's table; not read before it is read.
  kiv::ReadText UnitText(int nChannel) const { return RangeUnit(nChannel); }

 protected:
  kiv::ReadText FormatChannelValue(int nChannel, int32_t code, int32_t nRaw, float& value) override;
  QString ChannelHeaderField(int nChannel) const override;
  bool HeaderNamesUnits() const override { return m_nDisplayType == 0; }
  void AfterValuesShown() override;
  void BuildSideBlocks(QGroupBox* outer, QVBoxLayout* column) override;
  void MakeWavePanel() override;

 private:
  kiv::ReadText RangeUnit(int nChannel) const;
  CDialogWaveForm* m_pWaveForm = nullptr;  // owned through the widget tree
};
