#pragma once
// Page of the sixteen-output QMR-3401D module: the common output page, the D0 caption from the
// module's identity and the safe-communication time.

#include "pages/dio_older/COlderDOPage.h"

class CQMR3401 : public COlderDOPage {
  Q_OBJECT

 public:
  static constexpr int32_t kPlainSuffix = 0x2020;  // two blanks

  CQMR3401(const kiv::pages::PageRow& row, int nComPort, int nAddress) : COlderDOPage(kiv::dio::kModel3401, row, nComPort, nAddress) {}

 protected:
  bool ReadsIdentity() const override { return true; }
  void ChooseVariant(bool read, int32_t suffix) override { m_bD0 = read && suffix != kPlainSuffix; }
  void ShowVariant() override;

 private:
  bool m_bD0 = false;  // set on the worker before the reads are shown
};
