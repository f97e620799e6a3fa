#pragma once
// Energy module parameters: voltage and current range, current and voltage transformer ratio.
// Each value is written to its holding register; the page's record follows what the module took.

#include <QDialog>
#include <QString>

#include <cstdint>
#include <optional>

class CQMR8642K_RS485;

// The page's range record (16-bit values in this order).
struct SEnergyRange {
  uint16_t wVoltageRange = 0;  // register 256
  uint16_t wCurrentRange = 0;  // register 257
  uint16_t wCurrentRatio = 0;  // register 259
  uint16_t wVoltageRatio = 0;  // register 260
  uint16_t wResolution = 0;    // combo index, never written
  // Which of them the module gave (a read, or a write it took); an ungiven one is shown empty and
  // scales nothing. A ratio a page never reads is 1 and given.
  bool bVoltageRange = false, bCurrentRange = false, bCurrentRatio = false, bVoltageRatio = false;
  bool bResolution = false;
};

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
