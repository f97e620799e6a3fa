#pragma once
// Page of the fourteen-input first-series QMR-3758D module: the thread-read input page without
// initial-value column, whose modes a one-off pass reads after the window is made, and the CSV
// recorder: while recording, every read cycle appends one row of the channels' values.

#include "pages/dio_older/COlderThreadDIPage.h"

#include <QString>

class CSaveDataDlg_csv;

class CQMR3758 : public COlderThreadDIPage {
  Q_OBJECT

 public:
  static constexpr const kiv::dio::SThreadDIModel& kModel = kiv::dio::kThread3758;
  static constexpr int kRecorderFrameId = 1726;
  static constexpr int kDIKind = 4;  // the recorder's data kind

  struct ParamReading {
    std::array<int32_t, kMaxInputs> codes{};
    std::array<int32_t, kMaxInputs> counts{};
    std::array<bool, kMaxInputs> countRead{};
    std::array<bool, kMaxInputs> badMode{};
  };

  CQMR3758(int nComPort, int nAddress);
  ~CQMR3758() override;

  void OnCbnSelchangeInputMode(int ch) override;
  void OnBnClickedStartCount(int ch) override;
  void OnPageRefresh(const DiReading& reading) override;

  CSaveDataDlg_csv* Recorder() const { return m_pRecorder; }
  bool ParamsShown() const { return m_bParamsShown; }
  // The recorder's header of the channels' present modes.
  QString CsvHeader() const;
  // The recorded row of the present values (after its time field).
  QString CsvValues() const;

 protected:
  void AddBelowInputs(QWidget* outer, QVBoxLayout* layout) override;
  bool OnInitDialog() override;

 private:
  struct ParamJob {
    int32_t hDevice;
    int address;
    int inputs;
  };
  static ParamReading ReadParams(const ParamJob& job, kiv::WorkerCycle& cycle);
  void OnParamsRead(const ParamReading& reading);
  void OnSaveRow();

  CSaveDataDlg_csv* m_pRecorder = nullptr;  // a child of the recorder frame
  bool m_bParamsShown = false;
  kiv::PageWorker<ParamJob, ParamReading> m_ParamReader;
};
