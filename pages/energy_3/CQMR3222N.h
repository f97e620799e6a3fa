#pragma once
// QMR-3222N: classic three-phase meter with line voltages and totals, CT and PT ratios, energies
// counted over the full-scale power in kWh, four temperature sensors read after each block, a
// sampling interval taken at start, and three CSV rows per reading (one per phase).
#include "pages/energy_3/CClassicMeterPage.h"

#include <array>

class CSensorsDig;

class CQMR3222N : public CClassicMeterPage {
 public:
  static constexpr int kInterval = 1573, kSensors = 2196, kRecorderFrame = 2202;
  static constexpr int kSensorIds[4] = {1575, 1577, 1578, 1579};
  static constexpr uint16_t kSensorRegister = 54;
  static constexpr int kMinIntervalMs = 10, kFirstIntervalMs = 500;
  // The sampling interval: a whole number from 10 ms on, else the one held stays.
  static constexpr kiv::SIntervalRule kIntervalRule{kiv::IntervalText::BoxKeeps, kFirstIntervalMs, kMinIntervalMs};

  CQMR3222N(const kiv::pages::PageRow& row, int nComPort, int nAddress);

  void OnBnClickedSensors();
  CSensorsDig* SensorDialog() const { return m_pSensors; }
  // A sensor code as shown: code x 180 / 65536 - 55, "%.2f".
  static QString SensorText(uint16_t code);
  kiv::Acquisitions GetAcquisitions() override;

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;
  bool DestroyWindow() override;
  int RecorderFrameId() const override { return kRecorderFrame; }
  QString BuildCsvHeader() const override;
  Snapshot TakeSnapshot() const override;
  void TakePeriod() override;
  bool ShowReading(const Reading& reading, kiv::energy::CsvRow& row) override;
  QString BlockItemText(const kiv::energy::BlockItem& item, int phase, std::span<const uint8_t> bytes) const override;

 private:
  // The phase's eleven quantities into their edits and the line.
  void ShowPhase(const Reading& r, int phase, QString& line);

  int m_nInterval = kFirstIntervalMs;
  CSensorsDig* m_pSensors = nullptr;
};
