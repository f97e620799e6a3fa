#pragma once
// Base of the seven-channel power module pages. A Once worker reads the module's parameters
// between BeginReading and EndReading; Start runs a Paced worker at the read interval (edit 1282)
// that reads the 21 codes and the 14 energies; the page converts them, feeds the waveform, writes
// a CSV row while recording and shows the values at most every 200 ms while shown. Active upload
// (check box 1398) hands the module's own frames to a reader instead. The AC and DC pages are rows
// of kiv::power::SPowerModel.
#include "pages/base/CBaseDlgClass.h"
#include "pages/base/CDialogWaveForm.h"
#include "pages/base/PageWorker.h"
#include "pages/base/RecordedRow.h"
#include "pages/energy_1/PowerModule.h"
#include "pages/family_bases/EnergyStartPass.h"

#include <memory>
#include <optional>

class CAIChannelSetDialog;
class CSaveDataDlg_csv;
class QGridLayout;
namespace kiv {
class Event;
}

namespace kiv::power::powerids {
constexpr int kEnable[kChannels] = {1262, 1263, 1264, 1265, 1266, 1267, 1268};
constexpr int kVoltage[kChannels] = {2530, 2531, 2532, 2533, 2534, 2535, 2536};
constexpr int kCurrent[kChannels] = {1359, 2537, 1362, 1361, 2538, 1364, 1366};
constexpr int kPower[kChannels] = {1349, 1376, 1352, 2527, 1354, 1355, 1356};
constexpr int kForward[kChannels] = {1575, 1577, 1578, 1579, 1580, 1581, 1582};
constexpr int kReverse[kChannels] = {1583, 1586, 1587, 1588, 1589, 1590, 1591};
constexpr int kVoltageUnit[kChannels] = {2543, 2544, 2545, 2546, 2547, 2548, 2549};
constexpr int kCurrentUnit[kChannels] = {2550, 2551, 2552, 2553, 2554, 2555, 2556};
constexpr int kPowerUnit[kChannels] = {2557, 2558, 2559, 2560, 2561, 2562, 2563};
constexpr int kForwardUnit[kChannels] = {2564, 2565, 2566, 2567, 2568, 2569, 2570};
constexpr int kReverseUnit[kChannels] = {2572, 2573, 2574, 2578, 2577, 2576, 2575};
constexpr int kInterval = 1282, kStart = 1584, kStop = 1585, kWaveSource = 1346, kCopyEnable = 2289;
constexpr int kChannelParams = 2196, kClearAll = 1357, kClearForward = 2197, kClearReverse = 2198;
constexpr int kUpload = 1398, kUploadFirst = 1007, kUploadCount = 2618;
constexpr int kRecorderFrame = 1726, kWaveFrame = 2203;
}  // namespace kiv::power::powerids

class CPowerModulePage : public CBaseDlgClass {
 public:
  using Model = kiv::power::SPowerModel;
  using Enables = std::array<int32_t, kiv::power::kChannels>;
  enum { kInitial = 0, kParamsRead = 1, kPolling = 2, kStopped = 3 };

  ~CPowerModulePage() override;

  bool DestroyWindow() override;
  LRESULT onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) override;

  void OnBnClickedStart();
  kiv::Acquisitions GetAcquisitions() override;
  void OnBnClickedStop();
  void OnBnClickedChannelEnable(int channel);
  void OnBnClickedCopyEnableDown();
  void OnBnClickedClear(int reg);
  void OnBnClickedChannelParams();
  void OnBnClickedUploadEnable();
  void OnCbnSelchangeWaveSource();

  const Model& ModelRow() const { return m_Model; }
  const kiv::power::SConversion& Conversion() const { return m_Conv; }
  const kiv::power::SPowerValues& Values() const { return m_Values; }
  kiv::ReadValue<int> Enable(int ch) const {
    return m_Enables.Map([ch](const Enables& e) { return int(e[size_t(ch)]); });
  }
  bool ParamsRead() const { return m_bParamsRead; }
  bool IsPolling() const;
  bool IsUploading() const { return m_bUploading; }
  int Readings() const { return m_nReadings; }
  int Frames() const { return m_nFrames; }
  bool PollerRunning() const { return m_pPoller && m_pPoller->isRunning(); }
  CDialogWaveForm* WaveForm() const { return m_pWaveForm; }
  CSaveDataDlg_csv* Recorder() const { return m_pRecorder; }
  CAIChannelSetDialog* ParamDialog() const { return m_pParamDlg; }
  const SWaveRange& WaveRange() const { return m_WaveRange; }
  // The header of a Start; it fixes the recording's columns.
  QString CsvHeader();

 protected:
  CPowerModulePage(const Model& model, const kiv::pages::PageRow& row, int nComPort, int nAddress);
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;
  CDialogWaveForm* ChannelWave() const override { return m_pWaveForm; }

 private:
  struct SUploadJob {
    int32_t handle = -1;
    int eventFd = -1;
    const kiv::Event* wake = nullptr;
  };
  struct SUploadFrames {
    std::vector<std::vector<uint8_t>> frames;  // frames the library copied, oldest first
    bool active = true;
  };
  using ParamWorker = kiv::PageWorker<kiv::power::SPowerJob, kiv::power::SPowerParams>;
  using PollWorker = kiv::PageWorker<kiv::power::SPowerJob, kiv::power::SPowerReading>;
  using UploadWorker = kiv::PageWorker<SUploadJob, SUploadFrames>;
  static SUploadFrames ReadUploadFrames(const SUploadJob& job, kiv::WorkerCycle& cycle);

  void BuildChannels(QWidget* parent, QGridLayout* grid);
  void BuildControls(QWidget* parent, QGridLayout* grid);
  void ConnectControls();
  void PlacePanels();
  void MakeWorkers();
  void SetControlState(int state);
  void OnPageParamsRead(const kiv::power::SPowerParams& p);
  void OnReading(const kiv::power::SPowerReading& r);
  void ShowPolled();
  void SaveRow();
  void ConvertAll();
  void FeedWaveform();
  void ConfigureWaveform();
  void ShowWaveChannel(int channel);
  void ShowUnits();
  void OnDisplayFormat(int format);
  void ShowChecks();
  // Reads the enables when they were never read; false (logged, boxes shown again) when that fails.
  bool ReadEnablesFirst();
  void TakeUpload(const SUploadFrames& r);
  // Ends the upload. The module not taking the end is a row (and a box unless closing); with
  // keepIfRefused (the box cleared) the upload then goes on.
  void EndUpload(bool closing, bool keepIfRefused = false);
  // Takes the module's frames (again) on the upload event in hand.
  void ResumeUpload();
  void ShowValues();

  const Model& m_Model;
  kiv::power::SConversion m_Conv;
  kiv::power::SPowerValues m_Values;
  kiv::ReadValue<Enables> m_Enables;  // as the module gave them (or took them)
  std::array<bool, kiv::power::kChannels> m_Milliamps{};
  kiv::ReadValue<int32_t> m_nSafeTime;  // as the module gave it (or took it)
  kiv::ReadValue<int32_t> m_nPeriodIndex;
  int m_nWaveSource = 0;
  kiv::power::SUploadWindow m_Window;                 // of the running upload
  kiv::ReadValue<int> m_UploadFirst, m_UploadCount;  // the window the module holds
  int32_t m_hUploadEvent = -1;
  bool m_bParamsRead = false;  // a parameter pass was shown (the controls are enabled)
  // The parameter pass, asked again by Start while a setting was not read.
  kiv::energy::PassRepeat m_ParamPasses{{.ask = [this] { StartParamPass(); }, .known = [this] { return ParamsKnown(); },
                                         .complete = [this] { return ParamsKnown() == 8; }}};
  void StartParamPass();
  int ParamsKnown() const;
  bool m_bUploading = false;
  CRecordColumns m_RecordColumns;  // the channels of the Start's header
  int m_nReadings = 0;
  int m_nFrames = 0;
  SWaveRange m_WaveRange;
  CDialogWaveForm* m_pWaveForm = nullptr;  // children of the page
  CSaveDataDlg_csv* m_pRecorder = nullptr;
  CAIChannelSetDialog* m_pParamDlg = nullptr;
  std::unique_ptr<kiv::Event> m_pUploadWake;
  std::unique_ptr<ParamWorker> m_pParamReader;
  std::unique_ptr<PollWorker> m_pPoller;
  std::unique_ptr<UploadWorker> m_pUploader;
};
