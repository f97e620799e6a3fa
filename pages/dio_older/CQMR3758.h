#pragma once
// Page of the fourteen-input first-series QMR-3758D module: the thread-read input page without
// initial-value column, whose modes a one-off pass reads after the window is made, and the CSV
// recorder: while recording, every read cycle appends one row of the channels' values.

#include "pages/dio_older/COlderThreadDIPage.h"
#include "pages/family_bases/OlderOutputs.h"

#include <QString>

class CRecordRow;

class CSaveDataDlg_csv;

class CQMR3758 : public COlderThreadDIPage {
 public:
  static constexpr const kiv::dio::SThreadDIModel& kModel = kiv::dio::kThread3758;
  static constexpr int kRecorderFrameId = 1726;
  static constexpr int kDIKind = 4;  // the recorder's data kind

  // What a page with relays asks for after the inputs: at opening everything, later only what no
  // pass read yet.
  struct OutputAsk {
    bool status = true, powerOn = true, safe = true, states = true, timeout = true;
    bool any() const { return status || powerOn || safe || states || timeout; }
  };
  // What a page with relays reads after the inputs; a block whose read failed keeps nothing.
  struct OutputParams {
    OutputAsk asked;
    kiv::ReadValue<int32_t> status, timeout;
    kiv::ReadValue<kiv::dio::OutputBytes> powerOn, safe, states;
  };
  struct ParamReading {
    std::array<bool, kMaxInputs> asked{};
    // Each mode's code as read (-1: the module's mode has no row), each counter's count.
    std::array<kiv::ReadValue<int32_t>, kMaxInputs> codes{};
    std::array<kiv::ReadValue<int32_t>, kMaxInputs> counts{};
    std::array<bool, kMaxInputs> badMode{};
    OutputParams outputs;
  };

  CQMR3758(const kiv::pages::PageRow& row, int nComPort, int nAddress) : CQMR3758(kModel, row, nComPort, nAddress, {.multiFile = 1, .kinds = kDIKind}) {}
  ~CQMR3758() override;

  void OnPageRefresh(const DiReading& reading) override;

  CSaveDataDlg_csv* Recorder() const { return m_pRecorder; }
  bool ParamsShown() const { return m_bParamsShown; }
  // The recorder's header of the channels' present modes.
  QString CsvHeader() const;
  // The recorded row of the present values (after its time field).
  void AddCsvValues(CRecordRow& row, const DiReading& r) const;

 protected:
  // How the recorder keeps its files, and what the parameter pass reads besides the inputs.
  struct Recording {
    int multiFile;
    int kinds;
    int outputs = 0;             // relays whose states, safe and power-on values are read, with the watchdog
    bool badModeLogged = false;  // an unknown input mode is logged (otherwise told in a message box)
  };
  CQMR3758(const kiv::dio::SThreadDIModel& model, const kiv::pages::PageRow& row, int nComPort, int nAddress, Recording recording);

  void AddBelowInputs(QWidget* outer, QVBoxLayout* layout) override;
  bool OnInitDialog() override;
  void AfterModeChange(int ch) override;
  virtual void OnParamsRead(const ParamReading& reading);
  // A later pass of the parameters: only what no pass read yet (after a pass under way).
  void AskStartAgain() override;
  // What of the relays' parameters no pass read yet (pages with relays).
  virtual OutputAsk MissingOutputParams() const { return {false, false, false, false, false}; }
  bool MoreReadsMissing() const override { return MissingOutputParams().any(); }
  void OnSaveRow(const DiReading& r);

  CSaveDataDlg_csv* m_pRecorder = nullptr;  // a child of the recorder frame
  bool m_bParamsShown = false;

 private:
  struct ParamJob {
    int32_t hDevice;
    int address;
    int inputs;
    CDOFunctions* dOut;
    Recording recording;
    std::array<bool, kMaxInputs> ask{};  // the channels whose mode is read
    OutputAsk outputs{};
  };
  ParamJob MakeParamJob() const;
  void ShowChannelParams(int ch, const ParamReading& r);
  static ParamReading ReadParams(const ParamJob& job, kiv::WorkerCycle& cycle);
  static void ReadOutputParams(const ParamJob& job, kiv::WorkerCycle& cycle, OutputParams& out);

  Recording m_Recording;
  kiv::PageWorker<ParamJob, ParamReading> m_ParamReader;
  bool m_bParamsPending = false;  // a pass started and not yet shown
  bool m_bParamsAgain = false;    // a Start came while a pass ran
};
