#pragma once
// The relay-output pop-up of a register-map meter ("DO设置"): per phase the relay output, its safe
// value and its power-on value as coils, switched by clicks; an output driven by its phase's limit
// alarm is grey and ignores clicks. Read once on an owned worker when made; the outputs are read
// again when the alarm modes change and, while asked, on timer 1 through an armed worker.
#include "pages/base/CBaseDlgClass.h"
#include "pages/base/PageWorker.h"
#include "pages/energy_3/Models.h"
#include "platform/Timers.h"

#include <array>
#include <memory>

class CMeterRelayDlg : public CBaseDlgClass, public kiv::TimerHost {
 public:
  static constexpr int kOutput[3] = {2205, 2206, 2207};
  static constexpr int kSafe[3] = {2208, 2209, 2210};
  static constexpr int kPowerOn[3] = {2211, 2212, 2213};
  static constexpr int kReadBack = 2224, kInterval = 1349;
  static constexpr int kSafeTime = 2044, kSetSafeTime = 2043, kSafeMode = 2449;
  static constexpr unsigned kReadBackTimer = 1;
  static constexpr int kMinIntervalMs = 20, kFallbackIntervalMs = 500;

  ~CMeterRelayDlg() override;

  // Made hidden with the page's context; the page shows it and destroys it with itself.
  void CreateForPage(CBaseDlgClass* page);
  bool DestroyWindow() override;

  void OnBnClickedOutput(int channel);
  void OnBnClickedSafeValue(int channel);
  void OnBnClickedPowerOnValue(int channel);
  // New alarm modes: the outputs are read again (on the worker) and shown with them.
  void OnStatusWords(const kiv::energy_3::AlarmModes& modes);
  void OnBnClickedReadBack();
  void OnTimer(unsigned id) override;
  void OnBnClickedSetSafeTime();
  void OnCbnSelchangeSafeMode();
  // Closing (caption button or Esc): hides; with the shown flag, 272 is written 0 first, so the
  // module never takes a hidden window for a shown one.
  void OnClose();

  bool IsReading() const { return m_pReader && m_pReader->isRunning(); }
  bool Shown() const { return m_bShown; }  // the first pass has been shown
  bool ReadBackPending() const { return m_ReadBack && m_ReadBack->isRequestPending(); }
  int ReadBacksDone() const { return m_nReadBacks; }

  // A coil of each phase (0 or 1) as the module gave or took it.
  using Coils = std::array<kiv::ReadValue<uint8_t>, 3>;
  Coils m_Outputs, m_PowerOn, m_Safe;
  kiv::energy_3::AlarmModes m_Modes;  // as the alarm pop-up reported them
  kiv::ReadValue<int> m_SafeTime, m_SafeMode;  // the module's safe communication

 protected:
  CMeterRelayDlg(const kiv::energy_3::SRelayDlgRow& row, int nComPort, int nAddress);
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;
  void OnCancel() override { OnClose(); }
  void closeEvent(QCloseEvent* event) override;

 private:
  struct Snapshot {
    int32_t handle = -1;
    int address = 0;
    bool safeComm = false;
    bool modesChanged = false;  // an outputs read for new alarm modes: a failure is a box
  };
  struct Pass {
    std::array<Coils, 3> coils{};  // outputs, power-on, safe
    kiv::ReadValue<int> safeMode, safeTime;
  };
  struct Outputs {
    bool modesChanged = false;
    kiv::ReadValue<std::array<uint8_t, 3>> states;
  };
  static Pass ReadPass(const Snapshot& s, kiv::WorkerCycle& cycle);
  static Outputs ReadOutputs(const Snapshot& s, kiv::WorkerCycle& cycle);
  void TakePass(const Pass& pass);
  void ShowOutputs();
  void ShowStates(const int* ids, const Coils& states);
  // One coil of a row: its first coil, states, pictures and read-failure text.
  struct SCoilRow {
    uint16_t firstCoil;
    Coils& states;
    const int* ids;
    const char* readFailed;
  };
  void Switch(int channel, const SCoilRow& row);
  // A failed call: a log row, and a box when the window is shown (its first pass runs hidden).
  void ReportFailure(const QString& text, int phase = -1);
  void RequestOutputs(bool modesChanged);
  void TakeOutputs(const Outputs& o);

  const kiv::energy_3::SRelayDlgRow& m_row;
  std::unique_ptr<kiv::PageWorker<Snapshot, Pass>> m_pReader;
  std::unique_ptr<kiv::PageWorker<Snapshot, Outputs>> m_ReadBack;
  bool m_bShown = false;
  bool m_bModesPending = false;  // new modes came while a read was on its way
  int m_nReadBacks = 0;
  int m_nReadBackMs = kFallbackIntervalMs;  // the read-back interval in force
};

class CQMR3275D_DO : public CMeterRelayDlg {
 public:
  CQMR3275D_DO(int nComPort, int nAddress) : CMeterRelayDlg(kiv::energy_3::kRelayDlg3275D, nComPort, nAddress) {}
};

class CQMR3275NT_DO : public CMeterRelayDlg {
 public:
  CQMR3275NT_DO(int nComPort, int nAddress) : CMeterRelayDlg(kiv::energy_3::kRelayDlg3275NT, nComPort, nAddress) {}
};
