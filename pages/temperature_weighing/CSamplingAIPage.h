#pragma once
// The eight-channel sampling pages with a channel panel (QMR-3908C1, HA, HB, HF): the one-template
// page on their models; the CSV units follow the channel panel's own limits table (current or
// second table), as on every one-template page. A sample rate the start-up pass could not read is
// a log row and is asked again at the next Start.
#include "dialogs/analog/COneTemplatePage.h"
#include "pages/temperature_weighing/SamplingAIModels.h"

class CSamplingAIPage : public COneTemplatePage {
 public:
  using COneTemplatePage::COneTemplatePage;

  bool SampleRateRead() const { return SampleRate().IsRead(); }

 protected:
  StartStep StartReads() override;
  StartStep AgainReads() const override;
  void ShowAgain(const StartRead& r) override;
};
