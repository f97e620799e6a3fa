#pragma once
// Page of the frequency-input module: the input range's two limits in Hz, the output range it
// drives, and the measured frequency read twice a second while acquisition runs.
#include "pages/base/CBaseDlgClass.h"
#include "pages/base/PageWorker.h"
#include "pages/base/ReadValue.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

class CR6352I : public CBaseDlgClass {
 public:
  enum {
    IDD = 426,
    IDC_UPPER = 2599,
    IDC_LOWER = 2598,
    IDC_SET_UPPER = 2196,
    IDC_SET_LOWER = 2197,
    IDC_OUTPUT_RANGE = 1344,
    IDC_FREQUENCY = 2597,
    IDC_ACQUIRE = 1584,
  };
  // Holding registers of the module.
  static constexpr int kRegUpper = 169;         // input range upper limit, Hz
  static constexpr int kRegLower = 202;         // input range lower limit, Hz
  static constexpr int kRegOutputRange = 268;   // output range code
  static constexpr int kRegFrequency = 0;       // measured frequency, 0.1 Hz
  static constexpr int kReadPeriodMs = 500;

  CR6352I(const kiv::pages::PageRow& row, int nComPort, int nAddress);
  ~CR6352I() override;

  void OnBnClickedSetUpper();
  void OnBnClickedSetLower();
  void OnBnClickedAcquire();
  // The frequency in the edit, divided by ten; nothing while it is not read.
  void OnShowData();

  bool IsAcquiring() const;
  const kiv::ReadValue<uint16_t>& UpperLimit() const { return m_Upper; }
  const kiv::ReadValue<uint16_t>& LowerLimit() const { return m_Lower; }
  const kiv::ReadValue<uint16_t>& Frequency() const { return m_Frequency; }
  const kiv::ReadValue<uint16_t>& OutputRange() const { return m_OutputRange; }
  bool ParametersShown() const { return m_bParametersShown; }
  // The limits and the output range are held (read, or the limits set since).
  bool ParametersComplete() const { return m_Upper && m_Lower && m_OutputRange; }

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;

 private:
  struct Snapshot {
    int32_t handle;
    int address;
    const std::atomic<bool>* asking = nullptr;  // the acquisition reads the parameters not held first
  };
  struct Parameters {
    kiv::ReadValue<uint16_t> upper, lower, outputRange;
  };
  struct Sample {
    kiv::ReadValue<uint16_t> frequency;
    std::optional<Parameters> params;  // asked again
  };
  static Parameters ReadParameters(const Snapshot& s, kiv::WorkerCycle& cycle);
  void ShowParameters(const Parameters& p);
  void ShowLimit(int editId, const kiv::ReadValue<uint16_t>& limit);
  void SetLimit(int editId, int reg, kiv::ReadValue<uint16_t>& held, const char* failure);
  void EnableLimits(bool enable);

  kiv::ReadValue<uint16_t> m_Upper, m_Lower;  // what the module gave (read or taken)
  kiv::ReadValue<uint16_t> m_OutputRange;     // its code
  kiv::ReadValue<uint16_t> m_Frequency;       // the last reading's (a failed one: not read)
  bool m_bParametersShown = false;
  std::atomic<bool> m_bAsking{false};
  std::unique_ptr<kiv::PageWorker<Snapshot, Parameters>> m_pParamReader;
  std::unique_ptr<kiv::PageWorker<Snapshot, Sample>> m_pAcquisition;
};
