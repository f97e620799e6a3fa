#pragma once
// QMR-3828CX three-phase meter: the 3828A's short block (never with the environment, energies
// always counted) and, on a module reporting the suffix CX, the active, reactive and apparent
// demand, the current and voltage unbalance (shown, not recorded) and the demand period.
#include "pages/energy_2/CReaderMeterPage.h"

class QWidget;

class CQMR3828CX : public CReaderMeterPage {
 public:
  CQMR3828CX(const kiv::pages::PageRow& row, int nComPort, int nAddress);

  void OnBnClickedSetDemandPeriod();
  // The demand period the module holds (minutes): read, or written and taken.
  kiv::ReadValue<uint16_t> m_DemandPeriod;
  bool DemandShown() const { return m_bDemand; }

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  void ExtendStartJob(kiv::energy::SStartJob& job) const override;
  void TakeStartExtras(const kiv::energy::SStartRead& pass) override;
  bool ReadsExtras() const override { return m_bDemand; }

 private:
  void ShowGroups(bool show);
  QWidget* m_pDemand = nullptr;     // the demand controls, no frame of their own
  QWidget* m_pUnbalance = nullptr;
  bool m_bDemand = false;  // demand and unbalance are read: decided once at page start
};
