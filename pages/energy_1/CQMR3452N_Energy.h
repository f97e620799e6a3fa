#pragma once
// The "Energy" tab of the energy module page with digital inputs and outputs: the values the
// page's data worker read (current, voltage, the three powers, the three forward energies, the
// power factor and, on the NT variant, temperature and humidity), "清除电度值", "数据校准" and
// "参数配置" (the page opens its range dialog).
#include "pages/base/ReadValue.h"

#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>

class CBaseDlgClass;
struct SEnergyRange;

namespace kiv::energy_1 {

// One value of the tab in the order it is read and recorded.
struct S3452NValue {
  const char* caption;  // edit label and CSV title
  int id;               // its edit
  uint16_t reg;         // input register
  int quantity;         // energy-call quantity (measurement scaling), or an energy/environment kind below
  const char* unit;     // after "%.2f"
  const char* failure;  // logged when its read fails
  bool ntOnly = false;
};
constexpr int kTemperatureValue = 100, kHumidityValue = 101;
constexpr int k3452NValueCount = 11;
extern const S3452NValue k3452NValues[k3452NValueCount];

// Codes of one pass, each read or not by its own call.
using S3452NCodes = std::array<kiv::ReadValue<uint32_t>, k3452NValueCount>;

}  // namespace kiv::energy_1

class CQMR3452N_Energy : public QWidget {
  Q_OBJECT

 public:
  enum {
    IDD = 464,
    IDC_CLEAR_ENERGY = 1354,
    IDC_CALIBRATE = 1358,
    IDC_PARAM_CONFIG = 2196,
    IDC_ENV_GROUP = 1195,
    IDC_TEMPERATURE = 1211,
    IDC_HUMIDITY = 1212,
    IDC_TEMPERATURE_LABEL = 1448,
    IDC_HUMIDITY_LABEL = 1449,
    IDC_TEMPERATURE_UNIT = 2239,
    IDC_HUMIDITY_UNIT = 2238,
  };

  // page: the module page (port, address, model text, log); nt: the NT variant.
  CQMR3452N_Energy(CBaseDlgClass& page, bool nt, QWidget* parent);

  // The NT variant shows temperature and humidity (the page learns it from the identity record).
  void SetNT(bool nt);
  // The codes read, converted by the range record, kept; then shown.
  void TakeCodes(const kiv::energy_1::S3452NCodes& codes, const SEnergyRange& range);
  // WM_VALUES_READ: the values into the edits.
  void OnValuesRead();
  void OnBnClickedClearEnergy();
  void OnBnClickedCalibrate();
  // The texts of the values as shown and recorded (NT only: temperature and humidity).
  kiv::ReadText ValueText(int index) const;
  bool IsNT() const { return m_bNT; }
  const kiv::ReadValue<float>& Value(int index) const { return m_Values[size_t(index)]; }

 signals:
  void openParamConfig();

 private:
  void CreateControls();

  CBaseDlgClass& m_Page;
  bool m_bNT;
  std::array<kiv::ReadValue<float>, kiv::energy_1::k3452NValueCount> m_Values{};  // of the last pass
};
