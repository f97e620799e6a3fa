#pragma once
// QMR-3828N: short-block three-phase meter read on a paced worker at an interval in seconds taken at
// start; the N variant adds CT and PT ratios and line voltages (a read of their own, not
// recorded); powers in kilo units for large ranges; energies counted over the full-scale power.
#include "pages/energy_3/CClassicMeterPage.h"

#include <memory>

class CQMR3828N : public CClassicMeterPage {
 public:
  static constexpr int kInterval = 1357;
  static constexpr int kClearData = 1353;

  CQMR3828N(const kiv::pages::PageRow& row, int nComPort, int nAddress);
  ~CQMR3828N() override;

  void OnBnClickedClearData();
  // The worker's interval in ms, and whether its thread runs (tests).
  int IntervalMs() const;
  bool ReaderRunning() const { return m_pWorker && m_pWorker->isRunning(); }
  kiv::Acquisitions GetAcquisitions() override;

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;
  bool TakeStartSettings() override;
  void StartReading() override;
  void StopReading() override;
  bool ShowReading(const Reading& reading, kiv::energy::CsvRow& row) override;
  QString BlockItemText(const kiv::energy::BlockItem& item, int phase, std::span<const uint8_t> bytes) const override;

 private:
  void MakeWorker();
  using Worker = kiv::PageWorker<Snapshot, Reading>;
  std::unique_ptr<Worker> m_pWorker;
  bool m_bWorkerLineVoltages = false;  // the variant the worker was made for
  int m_nIntervalMs = 1000;
};
