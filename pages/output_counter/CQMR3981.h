#pragma once
// The sixteen-channel output page with eight channels.
#include "pages/output_counter/CQMR3905.h"

class CQMR3981 : public CQMR3905 {
 public:
  CQMR3981(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CQMR3905(kiv::output_counter::kModel3981, row, nComPort, nAddress) {}
};
