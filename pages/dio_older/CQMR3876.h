#pragma once
// Page of the eight-relay QMR-3876D module and its A and DY variants (chosen from the module's
// identity). The DY variant reads and writes its relays as coils from register 0x10; stopping the
// watchdog also resets it.

#include "pages/family_bases/RelayVariants.h"
#include "pages/dio_older/COlderDOPage.h"

class CQMR3876 : public COlderDOPage {
  Q_OBJECT

 public:
  static constexpr int32_t kRelayRegister = kiv::kRelayRegister;  // first relay coil of the DY variant

  using Variant = kiv::RelayVariant;
  static const Variant& VariantOf(int32_t suffix);

  CQMR3876(const kiv::pages::PageRow& row, int nComPort, int nAddress) : COlderDOPage(kiv::dio::kModel3876, row, nComPort, nAddress) {}

 protected:
  bool ReadsIdentity() const override { return true; }
  // Without an identity the page serves the plain D variant.
  void ChooseVariant(bool read, int32_t suffix) override { m_pVariant = &VariantOf(read ? suffix : 0); }
  void ShowVariant() override;
  int ReadOutputs(uint8_t* states) override;
  int WriteOutputs(const uint8_t* states) override;
  void AfterWatchdogStopped() override;

 private:
  bool IsRegisterVariant() const { return m_pVariant->registerAccess; }

  const Variant* m_pVariant = &VariantOf(0);  // chosen on the worker before the outputs are read
};
