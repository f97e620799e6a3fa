#pragma once
// Energy module parameters: voltage and current range, current and voltage transformer ratio.
// Each value is written to its holding register; the page's record follows what the module took.

#include "pages/base/ReadValue.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <optional>

class CQMR8642K_RS485;

// The page's range record: each value as the module gave it (a read, or a write it took); one not
// read is shown empty and scales nothing. A ratio a page never reads is ReadOf(1).
struct SEnergyRange {
  kiv::ReadValue<uint16_t> wVoltageRange;  // register 256
  kiv::ReadValue<uint16_t> wCurrentRange;  // register 257
  kiv::ReadValue<uint16_t> wCurrentRatio;  // register 259
  kiv::ReadValue<uint16_t> wVoltageRatio;  // register 260
  kiv::ReadValue<uint16_t> wResolution;    // combo index, never written
};

// The voltage range times the current range; 0 while either is not read.
inline int64_t RangeProduct(const SEnergyRange& r) {
  const auto product = [](uint16_t voltage, uint16_t current) { return int64_t(voltage) * current; };
  return kiv::Combine(product, r.wVoltageRange, r.wCurrentRange).ValueOr(0);
}

class CEnergyParam : public QDialog {
  Q_OBJECT

 public:
  enum {
    IDD = 459,
    IDC_VOLTAGE_RANGE = 1350,
    IDC_CURRENT_RANGE = 1349,
    IDC_CURRENT_RATIO = 1576,
    IDC_VOLTAGE_RATIO = 1577,
    IDC_RESOLUTION = 1344,
    IDC_SET = 1351,
  };

  CEnergyParam(uint32_t nDeviceType, CQMR8642K_RS485* pPort, const QString& strModel, int nAddress,
               SEnergyRange* pRange, QWidget* parent = nullptr);

  void OnInitDialog();
  void OnBnClickedSet();
  // The text as atoi reads it (blanks, a sign, digits up to the first other character) when it is
  // a number one register holds; nothing otherwise.
  static std::optional<uint16_t> ParseValue(const QString& text);
  struct Field;

  uint32_t m_nDeviceType;
  CQMR8642K_RS485* m_pPort;
  QString m_strModel;
  int m_nAddress;
  SEnergyRange* m_pRange;

 private:
  // A field's value when the module gave it; empty otherwise.
  void ShowField(const Field& f);
};
