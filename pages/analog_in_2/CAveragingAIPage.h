#pragma once
// Base of the input pages that read through the averaging-meter calls: the one-template page's
// acquisition (paced worker, 100 ms display throttle while shown, CSV row, layout, safe time) with
// 32-bit codes, and what the model row adds: the averaging-meter panel with history extremes and
// average, or burnout states that show as "8888.8". The model differences are the fields of
// SAveragingAIModel.
#include "pages/analog_in_2/AveragingAIModels.h"
#include "dialogs/analog/COneTemplatePage.h"

class QHBoxLayout;

class CAveragingAIPage : public COneTemplatePage {
 public:
  using AveragingModel = kiv::analog_in_2::SAveragingAIModel;

  CAveragingAIPage(const AveragingModel& model, const kiv::pages::PageRow& row, int nComPort, int nAddress);

  const AveragingModel& AveragingRow() const { return m_Avg; }
  uint32_t DeviceType() const { return m_nDeviceType; }
  // History and average updates shown so far (tests wait for the next one).
  int HistoryShows() const { return m_nHistoryShows; }

 protected:
  CAIPanel* MakeAIPanel() override;
  ReadWorker::Step ReadStep() const override;
  kiv::ReadText ChannelText(int n, const Reading& r) const override;
  void OnPageShowData(const Reading& r) override;

  // Sizes of the extra row in dialog units: an edit, the gap between its groups of controls.
  static constexpr int kExtraEditW = 40, kExtraGapW = 16;
  // The extra row's box in the row; its controls go into the layout it returns, left to right.
  static QHBoxLayout* ExtraRowBox(QWidget* outer, QHBoxLayout* row);

  const AveragingModel& m_Avg;
  int m_nHistoryShows = 0;

 private:
  void DrawHistory(const Reading& r);
};
