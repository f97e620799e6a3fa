#pragma once
// Page of the QMR-3877D DI/DO linkage module (and, by its model row, of the four-channel
// QMR-3387D): a one-off parameter read, then each input's mode, state and latch and each output's
// mode and state; outputs switched by their pictures, latches cleared, the safe-communication time
// and mode, the parameter window with the DI and DO lists, and continuous acquisition with DI and
// DO CSV files. A value whose read failed shows as unknown (grey, no text) rather than as zero.

#include "pages/base/CBaseDlgClass.h"
#include "pages/base/ChannelParams.h"
#include "pages/base/PageWorker.h"
#include "pages/dio_older/LinkageModels.h"

#include <array>
#include <cstdint>
#include <memory>

class CDlgParam;
class CSaveDataDlg_csv;
class QLayout;

class CQMR3877D : public CBaseDlgClass {
 public:
  static constexpr int kDIKind = 4;  // the recorder's data kinds
  static constexpr int kDOKind = 8;
  static constexpr int kMaxChannels = kiv::dio::kMaxLinkageChannels;

  CQMR3877D(const kiv::pages::PageRow& row, int nComPort, int nAddress) : CQMR3877D(kiv::dio::kLinkage3877, row, nComPort, nAddress) {}
  CQMR3877D(const kiv::dio::SLinkageModel& model, const kiv::pages::PageRow& row, int nComPort, int nAddress);
  ~CQMR3877D() override;

  void OnBnClickedParamConfig();
  LRESULT OnParamWindowClosed();
  void OnBnClickedSetSafeComm();
  void OnBnClickedClearLatch(int ch);
  void OnDOStateClicked(int ch);
  void OnBnClickedStartAcquisition();
  // Modes, states, latches and the master/slave box from the records.
  void RefreshControls();
  LRESULT onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) override;

  const kiv::dio::SLinkageModel& Model() const { return m_Model; }
  bool ParamsRead() const { return m_bParamsRead; }
  bool IsParamReadRunning() const { return m_ParamReader.isRunning(); }
  bool IsAcquiring() const { return m_Acquirer.isRunning(); }
  int Cycles() const { return m_nCycles; }  // acquisition cycles received
  int Channels() const { return m_nChannels; }
  CSaveDataDlg_csv* Recorder() const { return m_pRecorder; }
  CDlgParam* ParamWindow() const { return m_pParamWnd.get(); }
  const SDIChannelParam& DIRecord(int ch) const { return m_DI[ch]; }
  const SDigitalChannelParam& DORecord(int ch) const { return m_DO[ch]; }
  QString CsvHeader(int kind) const;

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;
  bool DestroyWindow() override;

 private:
  using Values = std::array<int32_t, kMaxChannels>;
  static constexpr size_t kParamCalls = 13;
  struct ParamJob {
    int32_t hDevice;
    int address;
    int channels;
    bool safeTime, safeMode;  // the safe-communication time and mode too (the first read; later while not read)
    std::array<bool, kParamCalls> ask{};  // the calls of the table made (later: those never answered)
  };
  struct ParamReading {
    bool timeAsked = false, modeAsked = false;
    std::array<bool, kParamCalls> asked{};  // the calls this read made
    kiv::ReadValue<int32_t> safeTime, safeMode;
    // Per call of the table, in its order: the channels' values (the master/slave word in the
    // first), not read when the call was refused or not made.
    std::array<kiv::ReadValue<Values>, kParamCalls> reads;
    bool complete = false;        // not ended by a stop
  };
  struct AcqJob {
    int32_t hDevice;
    int address;
    int channels;
    Values diModes;
    Values doModes;
  };
  struct AcqReading {
    kiv::ReadValue<Values> doStates, diStates;
    bool diAsked = false;  // false: the cycle was cut by a stop before the inputs were read
    std::array<bool, kMaxChannels> latchAsked{};
    std::array<kiv::ReadValue<int32_t>, kMaxChannels> latches;
    bool dualAsked = false;
    kiv::ReadValue<uint16_t> dualWord;
  };
  struct ParamCall;
  static const ParamCall* ParamCalls();

  QWidget* CreateSafeCommGroup(QWidget* parent);
  QLayout* CreateChannelGroups(QWidget* parent);
  static ParamReading ReadParams(const ParamJob& job, kiv::WorkerCycle& cycle);
  static AcqReading Acquire(const AcqJob& job, kiv::WorkerCycle& cycle);
  // The parameter read: at opening everything; later what no read gave yet.
  void StartParamRead();
  bool ParamsMissing() const;
  void OnParamsRead(const ParamReading& r);
  void TakeParams(int ch, const ParamReading& r);
  void StartAcquisition();
  void StopAcquisition();
  void OnCycle(const AcqReading& r);
  void OnSaveRow(int kind);
  void ShowSafeComm(const ParamReading& r);
  void ShowOutput(int ch);

  const kiv::dio::SLinkageModel& m_Model;
  int m_nChannels;
  uint32_t m_nDeviceType;
  kiv::ReadValue<int32_t> m_SafeTime, m_SafeMode;  // read (the mode also written)
  bool m_bParamsRead = false;  // a parameter read was shown whole (acquisition waits for one)
  // The calls of the table a read answered (the next read asks for the others); their values are
  // in m_DO and m_DI.
  std::array<bool, kParamCalls> m_ParamsKnown{};
  bool m_bParamsAsked = false;  // the first parameter read was made
  bool m_bParamsPending = false;  // a read started and not yet shown
  bool m_bAcquireWhenRead = false;  // "开始采集" pressed before the parameters were read
  int m_nCycles = 0;
  std::array<SDIChannelParam, kMaxChannels> m_DI{};
  // The records are what the screen shows: a mode, state or latch of -1 and a value without its
  // known bit were not read (a failed read leaves them so).
  std::array<SDigitalChannelParam, kMaxChannels> m_DO{};
  CSaveDataDlg_csv* m_pRecorder = nullptr;  // a child of the recorder frame
  std::unique_ptr<CDlgParam> m_pParamWnd;   // after the records: destroyed before them
  kiv::PageWorker<ParamJob, ParamReading> m_ParamReader;
  kiv::PageWorker<AcqJob, AcqReading> m_Acquirer;
};
