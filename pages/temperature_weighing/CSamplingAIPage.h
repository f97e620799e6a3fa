#pragma once
// The eight-channel sampling pages with a channel panel (QMR-3908C1, HA, HB, HF): the one-template
// page on their models; the CSV units follow the channel panel's own limits table (current or
// second table), as on every one-template page.
#include "dialogs/analog/COneTemplatePage.h"
#include "pages/temperature_weighing/SamplingAIModels.h"

class CSamplingAIPage : public COneTemplatePage {
 public:
  using COneTemplatePage::COneTemplatePage;
};
