#pragma once
// Energy-module calibration: calibration mode by a Modbus write, then one "A5 addr len cmd ... 24"
// frame per calibration step or percentage share. The step and share frames have no reply, so
// they are sent only while the module answered the switch into calibration mode; else each is
// refused with its failure row. Every failure goes to the operation log.
#include <QDialog>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

class CQMR8642K_RS485;

class CCalibratel_Energy : public QDialog {
 public:
  enum {
    IDD = 423,
    IDC_ENTER_CALIBRATION = 1026,
    IDC_STEP_ZERO = 1003,
    IDC_STEP_FULL = 1004,
    IDC_STEP_POWER = 1005,
    IDC_STEP_NEUTRAL_ZERO = 1006,
    IDC_STEP_NEUTRAL_FULL = 1007,
    IDC_VOLTAGE_FULL_SHARE = 1355,
    IDC_CURRENT_FULL_SHARE = 1350,
    IDC_VOLTAGE_ZERO_SHARE = 2741,
    IDC_CURRENT_ZERO_SHARE = 1352,
    IDC_SET_VOLTAGE_FULL = 2196,
    IDC_SET_CURRENT_FULL = 2197,
    IDC_SET_VOLTAGE_ZERO = 2198,
    IDC_SET_CURRENT_ZERO = 2199,
  };

  CCalibratel_Energy(CQMR8642K_RS485* pPort, int nAddress, const QString& strModel, QWidget* parent = nullptr);

  void OnBnClickedEnterCalibration();
  // Step buttons 1003..1007.
  void OnBnClickedStep(int nButtonId);
  // Share buttons 2196..2199.
  void OnBnClickedShare(int nButtonId);

  // The share of a percentage text: text x 100, rounded to the nearest whole number; nothing for a text that is
  // not a number or a hundredfold outside the register (0..65535, that is 0~655.35 %).
  static std::optional<uint16_t> ShareValue(const QString& text);

  CQMR8642K_RS485* m_pPort;
  int m_nAddress;
  QString m_strModel;
  std::vector<uint8_t> m_StepFrame;  // A5 addr 08 CF 01 <step> 00 24
  bool m_bCalibrating = false;       // the module answered the last switch into calibration mode

 private:
  // Puts the module into calibration mode; true when it answered the switch.
  bool EnterCalibration() const;
  void log(const QString& text) const;
  int32_t handle() const;
};
