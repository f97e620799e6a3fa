#pragma once
// The energy meters' modeless sensor window ("传感器配置"): the connected sensors with their IDs and
// temperatures, periodic or single reads, manual and automatic numbering, and the numbering file.
// One design for both windows; MeterSensorModel holds what differs.
#include "dialogs/analog/MeterSensorModels.h"
#include "devicelib/QMR8642K_32.h"
#include "pages/base/CBaseDlgClass.h"
#include "pages/base/PageWorker.h"
#include "platform/Timers.h"

#include <array>
#include <memory>

class CListCtrlCl;

class CMeterSensorsDlg : public CBaseDlgClass, public kiv::TimerHost {
 public:
  static constexpr int kSensors = 4;
  static constexpr int kReadId = 1106, kSingleReadId = 1562, kMatchId = 1600, kAutoNumberId = 1601;
  static constexpr int kExportId = 1564, kLoadId = 1565, kIntervalId = 1566, kOldNumberId = 1344, kListId = 2200;
  static constexpr int kMinIntervalMs = 10;
  static constexpr int kDefaultIntervalMs = 1000;

  // The page's button: made and shown on the first press, shown again (or focused) later. The
  // window takes the page's context; the page destroys it with itself.
  void ShowForPage(CBaseDlgClass* page);

  bool DestroyWindow() override;
  void OnTimer(unsigned id) override;

  void OnBnClickedRead();
  void OnBnClickedSingleRead();
  void OnBnClickedMatch();
  void OnBnClickedAutoNumber();
  void OnBnClickedExport();
  void OnBnClickedLoad();
  void OnCbnSelchangeOldNumber();

  const kiv::sensors::MeterSensorModel& Model() const { return m_Model; }
  CListCtrlCl* List() const { return m_pList; }
  bool IsReading() const;
  bool IsLoadingParams() const { return m_pParamWorker && m_pParamWorker->isRunning(); }
  // A numbering write (up to its 2 s time-out) is under way on the worker.
  bool IsNumbering() const { return IsBusy(); }
  // Empty slots until a read fills them: a refused read lists no sensor.
  std::array<SSensorParam, kSensors> m_Sensors;
  int m_nInterval = kDefaultIntervalMs;

 protected:
  CMeterSensorsDlg(int nComPort, int nAddress, const QString& strModel, const kiv::sensors::MeterSensorModel& model);
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;
  void OnCancel() override { hide(); }
  void closeEvent(QCloseEvent* event) override;

 private:
  struct Snapshot {
    int32_t hDevice = -1;
    int address = 0;
    int pauseMs = 0;
  };
  struct Params {
    std::array<SSensorParam, kSensors> records{};
    std::array<bool, kSensors> read{};
  };
  struct Temps {
    bool ok = false;
    std::array<uint16_t, kSensors> codes{};
  };
  // One numbering write: the sensor at index `from` takes `number` (manual), or the module numbers
  // its sensors by itself (automatic).
  struct Numbering {
    int32_t hDevice = -1;
    int address = 0;
    uint8_t channel = 0;
    uint8_t from = 0, number = 0;
    bool automatic = false;
  };
  Snapshot Snap(int pauseMs = 0) const { return {Handle(), m_nAddress, pauseMs}; }
  struct NumberingResult {
    bool ok = false;
    bool closing = false;  // the window closed meanwhile
  };
  static NumberingResult WriteNumbering(const Numbering& n, kiv::WorkerCycle& cycle);
  void StartNumbering(bool automatic);
  void OnNumbered(bool automatic, bool ok);
  Params ReadParamsStep(const Snapshot& s, kiv::WorkerCycle& cycle) const;
  Temps ReadTempsStep(const Snapshot& s, kiv::WorkerCycle& cycle, bool periodic) const;
  void ReadSensorParams(int pauseMs = 0);
  void OnParamsRead(const Params& p);
  void ShowSensorTable();
  void FillOldNumberCombo();
  void ShowTemperatures(const Temps& t);
  void EnableNumbering(bool enable);
  void InitWorkers();

  const kiv::sensors::MeterSensorModel& m_Model;
  CListCtrlCl* m_pList = nullptr;
  int m_nOldIndex = 0;
  int m_nNewNumber = 0;
  uint8_t m_byChannel = 0;
  std::unique_ptr<kiv::PageWorker<Snapshot, Params>> m_pParamWorker;
  std::unique_ptr<kiv::PageWorker<Snapshot, Temps>> m_pReadWorker, m_pSingleWorker;
  std::unique_ptr<kiv::PageWorker<Numbering, NumberingResult>> m_pNumberWorker;
  bool m_bAutomatic = false;  // of the numbering under way
};
