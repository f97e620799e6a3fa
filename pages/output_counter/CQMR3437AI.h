#pragma once
// The "AI" tab of the four-input, one-DI, one-DO page: the one-template acquisition of the four
// 12-bit inputs (row kModel3437AI), made by the tab host as a child of its tab control.
#include "dialogs/analog/COneTemplatePage.h"
#include "pages/output_counter/Models.h"

class CQMR3437AI : public COneTemplatePage {
 public:
  CQMR3437AI(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : COneTemplatePage(kiv::output_counter::kModel3437AI, row, nComPort, nAddress) {}
};
