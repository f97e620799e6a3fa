#pragma once
// Page of the 32-output QMR-35642 board: 32 output lamps that switch an output with one click, the
// safe-communication time, the parameter window with the DO lists, and acquisition of the output
// states at a chosen interval with DO CSV rows. Two workers: the parameter reader (one pass at
// page start, which also reads the safe-communication time) and the acquisition; stopping the
// acquisition never cuts the parameter pass.
#include "pages/base/CBaseDlgClass.h"
#include "pages/base/ChannelParams.h"
#include "pages/base/PageWorker.h"
#include "pages/base/ReadValue.h"
#include "pages/base/SafeCommSetting.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

class CDlgParam;
class CSaveDataDlg_csv;
class QLayout;

class CQMR35642 : public CBaseDlgClass {
 public:
  static constexpr int kChannels = 32;
  static constexpr int kDOKind = 8;  // the recorder's data kind

  CQMR35642(const kiv::pages::PageRow& row, int nComPort, int nAddress);
  ~CQMR35642() override;

  void OnStnClickedLamp(int ch);
  void OnBnClickedParamConfig();
  LRESULT OnParamWindowClosed();
  void OnBnClickedStartStop();
  void OnBnClickedSetSafeTime();
  void RefreshLamps();
  LRESULT onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) override;
  kiv::Acquisitions GetAcquisitions() override;

  bool ParamsRead() const { return m_bParamsRead; }
  bool IsParamReadRunning() const { return m_ParamReader.isRunning(); }
  bool IsAcquiring() const { return m_Acquirer.isRunning(); }
  int Cycles() const { return m_nCycles; }  // acquisition cycles received
  CSaveDataDlg_csv* Recorder() const { return m_pRecorder; }
  CDlgParam* ParamWindow() const { return m_pParamWnd.get(); }
  const SDigitalChannelParam& Record(int ch) const { return m_DO[size_t(ch)]; }
  static QString CsvHeader();

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;
  bool DestroyWindow() override;

 private:
  using Values = std::array<int32_t, kChannels>;
  using Channels = std::array<kiv::ReadValue<int32_t>, kChannels>;  // not read: its read failed
  struct ParamJob {
    int32_t hDevice;
    int address;
  };
  struct ParamReading {
    std::optional<int32_t> safeTime;
    // Per read, the channels of the halves (or the whole) that were read; one not read is not taken.
    Channels states, modes, powerOn, safe, highToLow, lowToHigh;
    bool complete = false;  // not ended by a stop
  };
  struct AcqJob {
    int32_t hDevice;
    int address;
  };
  struct AcqReading {
    Channels states;      // channels 0..15, 16..31: one read per half
    int halvesAsked = 0;  // the halves whose read was made (not cut short by a stop)
  };

  QLayout* CreateLamps(QWidget* parent);
  QLayout* CreateAcquisition(QWidget* parent);
  static ParamReading ReadParams(const ParamJob& job, kiv::WorkerCycle& cycle);
  static AcqReading Acquire(const AcqJob& job, kiv::WorkerCycle& cycle);
  // A Start asks again for the safe time no pass read (a failed start's).
  void AskSafeTimeAgain();
  void TakeSafeTime(const std::optional<int32_t>& time);
  void OnParamsRead(const ParamReading& r);
  void StartAcquisition();
  void StopAcquisition();
  void OnCycle(const AcqReading& r);
  void OnPageSaveRow(int kind);
  // A channel's output state as its record holds it (a code below 0: none).
  kiv::ReadValue<int32_t> StateCode(int ch) const;
  kiv::ReadValue<bool> State(int ch) const { return StateCode(ch).Map([](int32_t s) { return s != 0; }); }

  kiv::ReadValue<int32_t> m_SafeTime;  // read or written: the edit shows the module's time
  bool m_bParamsRead = false;
  bool m_bAcquireWhenRead = false;  // "开始采集" pressed before the parameters were read
  int m_nCycles = 0;
  std::array<SDigitalChannelParam, kChannels> m_DO{};
  CSaveDataDlg_csv* m_pRecorder = nullptr;  // a child of the recorder frame
  std::unique_ptr<CDlgParam> m_pParamWnd;   // after the records: destroyed before them
  kiv::PageWorker<ParamJob, ParamReading> m_ParamReader;
  kiv::PageWorker<AcqJob, AcqReading> m_Acquirer;
  kiv::PageWorker<ParamJob, kiv::SafeCommValues> m_SafeTimeReader;
};
