#pragma once
// QMR-3210N and NT three-phase meters: a reader reads the long block (NT: with temperature and
// humidity) back to back and hands its bytes to the window, which decodes, shows and records
// them; both ratios, full-scale energies, the precision shown but never set on this page.
#include "pages/energy_2/CLaterMeterPage.h"

class CQMR3210N : public CLaterMeterPage {
 public:
  // The reader's pause between two reads: it yields the bus to the other pages' requests.
  static constexpr int kYieldMs = 1;

  CQMR3210N(const kiv::pages::PageRow& row, int nComPort, int nAddress);
  ~CQMR3210N() override;

  bool ReaderRunning() const { return m_Reader.isRunning(); }

 protected:
  bool DestroyWindow() override;
  Snapshot TakeSnapshot() const override;
  bool PrecisionFollowsAcquisition() const override { return false; }
  void StartReading() override;
  void StopReading() override;

 private:
  kiv::PageWorker<Snapshot, Reading> m_Reader;
};
