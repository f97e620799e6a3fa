#pragma once
// The per-channel panel of the QMR-3142 DI tab: the input parameters' layout, all disabled (the
// module's inputs have no modes, filters or counters to set).
#include "pages/base/CBaseDlgClass.h"

class CQMR3142_DI_Set : public CBaseDlgClass {
 public:
  CQMR3142_DI_Set(const kiv::pages::PageRow& row, int nComPort, int nAddress) : CBaseDlgClass(row, nComPort, nAddress) {}

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;
};
