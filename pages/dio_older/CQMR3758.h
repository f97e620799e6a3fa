#pragma once
// Page of the fourteen-input first-series QMR-3758D module: the thread-read input page without
// initial-value column, whose modes a one-off pass reads after the window is made, and the CSV
// recorder: while recording, every read cycle appends one row of the channels' values.

#include "pages/dio_older/COlderThreadDIPage.h"

#include <QString>

class CRecordRow;

class CSaveDataDlg_csv;

class CQMR3758 : public COlderThreadDIPage {
 public:
  static constexpr const kiv::dio::SThreadDIModel& kModel = kiv::dio::kThread3758;
  static constexpr int kRecorderFrameId = 1726;
  static constexpr int kDIKind = 4;  // the recorder's data kind

  // What a page with relays reads after the inputs; a block whose read failed keeps nothing.
  struct OutputParams {
    bool statusRead = false, powerOnRead = false, safeRead = false, statesRead = false, timeoutRead = false;
    int32_t status = 0, timeout = 0;
    std::array<uint8_t, kiv::dio::kMaxOutputs> powerOn{}, safe{}, states{};
  };
  struct ParamReading {
    std::array<int32_t, kMaxInputs> codes{};
    std::array<int32_t, kMaxInputs> counts{};
    std::array<bool, kMaxInputs> countRead{};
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
  };
  static ParamReading ReadParams(const ParamJob& job, kiv::WorkerCycle& cycle);
  static void ReadOutputParams(const ParamJob& job, kiv::WorkerCycle& cycle, OutputParams& out);

  Recording m_Recording;
  kiv::PageWorker<ParamJob, ParamReading> m_ParamReader;
};
