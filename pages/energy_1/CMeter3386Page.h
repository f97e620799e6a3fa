#pragma once
// Base of the three-phase meter pages with two outputs and one input: one model row says how the
// readings come (library quantities, the short or the long block), the stop button, the output
// controls, the ratios and the variants. Timer 1 reads the meter, timer 2 the input while its
// reading is switched on; both hand their work to armed page workers and run while hidden.
#include "pages/family_bases/CEnergyMeterPage.h"
#include "pages/family_bases/EnergyStartPass.h"
#include "pages/energy_1/Models.h"

namespace kiv {
class StatePicture;
}

namespace kiv::energy_1::ids3386 {
constexpr int kDoLabel[2] = {1548, 1549};
constexpr int kDoButton[2] = {2196, 2197};
constexpr int kDoPicture[2] = {2235, 2236};
constexpr int kDoState[2] = {1554, 1551};
constexpr int kDiLabel = 1555;
constexpr int kDiState = 1556;
constexpr int kDiLamp = 1245;
constexpr int kReadDi = 1106;
constexpr int kInterval = 1566;
constexpr int kUnbalance[2] = {1579, 1580};  // current, voltage
constexpr int kEnvironmentGroup = 2161;
constexpr int kLineGroup = 2152;       // the N template's numbered groups
constexpr int kTotalsGroup = 2153;
constexpr int kUnbalanceGroup = 2162;
constexpr int kPtRatio = 2148;
constexpr int kPtLabel = 2149;
constexpr unsigned kDiTimer = 2;
constexpr unsigned kDiPeriodMs = 300;
}  // namespace kiv::energy_1::ids3386

class CMeter3386Page : public CEnergyMeterPage {
 public:
  using Outputs = std::array<uint8_t, 2>;
  const kiv::energy_1::S3386Model& Model() const { return m_Model; }
  kiv::ReadValue<uint8_t> OutputState(int channel) const {
    return m_DO.Map([channel](const Outputs& states) { return states[size_t(channel)]; });
  }
  const kiv::ReadValue<bool>& InputState() const { return m_DI; }
  bool InputReadingOn() const;
  int InputReadsDone() const { return m_nDiDone; }

  void OnBnClickedSetRange() override;
  void SetDOState(int channel);
  void OnBnClickedReadDI();
  void ShowDIState();
  void OnTimer(unsigned id) override;
  QString BuildCsvHeader() const override;
  kiv::Acquisitions GetAcquisitions() override;

 protected:
  CMeter3386Page(const kiv::energy_1::S3386Model& model, const kiv::pages::PageRow& row, int nComPort, int nAddress);

  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;
  bool DestroyWindow() override;
  Snapshot TakeSnapshot() const override;
  bool ShowReading(const Reading& reading, kiv::energy::CsvRow& row) override;
  void TakePeriod() override;
  bool PrecisionFollowsAcquisition() const override { return !IsLong(); }
  int StopButtonId() const override { return m_Model.stopId; }
  kiv::energy::EnergyForm Form() const override;
  void OnPrecisionRefused() override { SendOperationLog(QStringLiteral("设置失败")); }

 private:
  struct SInputJob {
    CQMR8642K_RS485* port = nullptr;
    int address = 0;
  };
  struct SInputRead {
    bool ok = false;
    uint8_t state = 0;
  };
  static SInputRead ReadInput(const SInputJob& job, kiv::WorkerCycle& cycle);

  bool IsLong() const { return m_Model.reading == kiv::energy_1::Meter3386Reading::LongBlock; }
  std::span<const kiv::energy::SPhaseRow> Rows() const {
    return IsLong() ? std::span<const kiv::energy::SPhaseRow>(kiv::energy_1::k3386NRows)
                    : std::span<const kiv::energy::SPhaseRow>(kiv::energy_1::k3386Rows);
  }
  QLayout* MakeInputsOutputs(QWidget* parent);
  void ConnectOutput(kiv::StatePicture* output, int channel);
  void OnStartRead(const kiv::energy::SStartRead& pass);
  void ShowOutput(int channel);
  void OnInputRead(const SInputRead& read);

  const kiv::energy_1::S3386Model& m_Model;
  kiv::ReadValue<Outputs> m_DO;  // both outputs as the module gave or took them
  kiv::ReadValue<bool> m_DI;
  static constexpr int kFirstIntervalMs = 1000;
  int m_nInterval = kFirstIntervalMs;  // long-block page: the acquisition interval in ms
  int m_nDiDone = 0;
  kiv::energy::RepeatedStart m_StartPass;  // asked again while it left settings not read
  kiv::PageWorker<SInputJob, SInputRead> m_InputReader;
};
