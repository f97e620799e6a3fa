#pragma once
// Page of the eight-bus temperature-sensor modules (QMR-3574, -3574A, -3574B): an overview of the
// 128 sensor numbers and a tab per bus, single or periodic reads with CSV recording, manual and
// automatic numbering, module reset, and the numbering file (export, load).
#include "dialogs/analog/SensorRecords.h"
#include "devicelib/QMR8642K_32.h"
#include "pages/base/CBaseDlgClass.h"
#include "pages/base/PageWorker.h"
#include "pages/base/ReadValue.h"

#include <QDateTime>

#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <vector>

class CPropertyPage3574Main;
class CPropertyPage3574CH0;
class CSaveDataDlg_csv;
class QTabWidget;

namespace kiv::sensors {
// What the three modules do differently.
struct SensorModuleModel {
  uint32_t code;
  bool readsSingleRecords;  // the table is read record by record
  int autoNumberingMs;      // the module numbers its sensors this long before the table is read
  int manualTimeoutMs;      // manual numbering's time-out
  bool sendsCurrentNumber;  // manual numbering passes the current number as fourth byte
  bool recognisesOnLoad;    // load: automatic numbering, then match by ID (else record by record)
};
const SensorModuleModel& SensorModuleOf(uint32_t code);
}  // namespace kiv::sensors

class CQMR3574 : public CBaseDlgClass {
 public:
  static constexpr unsigned kTemplate = 202;
  static constexpr int kSensors = 128, kBuses = 8;
  static constexpr int kReadId = 1106, kSingleReadId = 1562, kManualId = 1600, kAutoId = 1601;
  static constexpr int kSequenceComboId = 1344, kResetId = 1563, kExportId = 1564, kLoadId = 1565;
  static constexpr int kIntervalId = 1566, kTabId = 2689, kRecorderFrameId = 1726;
  static constexpr int kMinIntervalMs = 100, kDefaultIntervalMs = 1000;
  // Below the least (or not a number): the start value, shown in the edit.
  static constexpr kiv::SIntervalRule kIntervalRule{kiv::IntervalText::StartValue, kDefaultIntervalMs, kMinIntervalMs};
  static constexpr int kManualSettleMs = 100;

  CQMR3574(const kiv::pages::PageRow& row, int nComPort, int nAddress);
  ~CQMR3574() override;

  bool DestroyWindow() override;

  void OnBnClickedRead();
  void OnBnClickedSingleRead();
  void OnBnClickedManualNumber();
  void OnBnClickedAutoNumber();
  void OnBnClickedReset();
  void OnBnClickedExport();
  void OnBnClickedLoad();
  void OnCbnSelchangeSequence();
  void OnTcnSelchangeTab();
  kiv::Acquisitions GetAcquisitions() override;

  CPropertyPage3574Main* Overview() const { return m_pMain; }
  CPropertyPage3574CH0* BusTab(int ch) const { return m_pChannels[size_t(ch)]; }
  CSaveDataDlg_csv* Recorder() const { return m_pRecorder; }
  QTabWidget* Tabs() const { return m_pTab; }
  bool IsLoadingParams() const { return m_pParamWorker && m_pParamWorker->isRunning(); }
  bool IsLoadingFile() const { return m_pLoadWorker && m_pLoadWorker->isRunning(); }
  bool IsReading() const { return m_pReadWorker && m_pReadWorker->isRunning(); }

  const kiv::sensors::SensorModuleModel& m_Module;
  // The record of each slot as read (or loaded); the lists show a record not read as no sensor.
  std::array<kiv::ReadValue<SSensorParam>, kSensors> m_Records{};
  std::atomic<bool> m_bAsking{false};
  std::array<int, kSensors> m_bPresent{};
  std::array<kiv::ReadText, kSensors> m_Temps;  // by sensor number: the last reading's
  std::array<QString, kSensors> m_strSection;
  int m_nInterval = kDefaultIntervalMs;
  // Numbering state (CHandNumber reads the current number and writes the new one).
  int m_nTabIndex = 0;
  uint8_t m_bySelChannel = 0, m_bySelSequence = 0, m_byCurrentNumber = 0, m_byNewNumber = 0;

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;

 private:
  struct Snapshot {
    int32_t hDevice = -1;
    int address = 0;
    bool singleRecords = false;
    int pauseMs = 0;
    // Reading: the table is read first while the page lacks records (asked again, its failures by
    // the rule of runs).
    const std::atomic<bool>* asking = nullptr;
  };
  struct Params {
    bool done = false;  // false: stopped during its wait
    std::array<kiv::ReadValue<SSensorParam>, kSensors> records{};
  };
  struct Temps {
    bool ok = false;  // some temperature was read
    QDateTime time;
    std::array<kiv::ReadValue<uint16_t>, kSensors> codes{};  // by sensor number
    std::optional<Params> table;  // asked again
  };
  struct LoadJob {
    int32_t hDevice = -1;
    int address = 0;
    uint8_t channel = 0, sequence = 0, newNumber = 0;
    int pauseMs = 0;
    bool recognise = false;
    std::vector<kiv::sensors::StoredSensor> sensors;
  };
  struct Loaded {
    bool done = false;
    bool renumbered = false;  // the module numbered its sensors: `table` is what it holds
    std::array<kiv::ReadValue<SSensorParam>, kSensors> table{};
  };

  void BuildButtons(QWidget* outer, class QGridLayout* grid);
  void CreateTabs();
  void InitWorkers();
  static Params ReadParamsStep(const Snapshot& s, kiv::WorkerCycle& cycle);
  // The sensor table and the temperatures: a record (a code) is read when it came, the others
  // stay not read. True when every one came.
  static bool ReadTable(int32_t h, int address, Params& p);
  static bool ReadTemps(int32_t h, int address, Temps& t);
  bool TableComplete() const;
  // The records for the lists: one not read is an empty slot.
  std::array<SSensorParam, kSensors> ShownTable() const;
  static Temps ReadTempsStep(const Snapshot& s, kiv::WorkerCycle& cycle);
  static Loaded LoadStep(const LoadJob& job, kiv::WorkerCycle& cycle);
  static bool RecogniseAndLoad(const LoadJob& job, kiv::WorkerCycle& cycle, Loaded& out);
  // After the table was read: each sensor of the file matched by its ID and given its number.
  static bool NumberFromFile(const LoadJob& job, kiv::WorkerCycle& cycle, std::array<SSensorParam, kSensors>& found);
  static void PlainLoad(const LoadJob& job, kiv::WorkerCycle& cycle, Loaded& out);
  void StartParamRead(int pauseMs);
  void OnParamsRead(const Params& p);
  void OnLoaded(const Loaded& l);
  void ShowTableEverywhere();
  void OnTemps(const Temps& t, bool record);
  void WriteCsvRow(const QDateTime& time);
  std::array<QString, kSensors> TempTexts() const;  // empty for a temperature not read
  void RefillSequenceCombo();
  void EnableControls(bool enable);
  void EnableReadingControls(bool enable);
  bool ReadRecordsNotRead();
  // Checked against every slot's record (all read).
  bool NumberInUse(int number) const;
  CPropertyPage3574CH0* SelectedBusTab() const;

  QTabWidget* m_pTab = nullptr;
  CPropertyPage3574Main* m_pMain = nullptr;
  std::array<CPropertyPage3574CH0*, kBuses> m_pChannels{};
  CSaveDataDlg_csv* m_pRecorder = nullptr;
  class QGroupBox* m_pRecorderFrame = nullptr;
  std::unique_ptr<kiv::PageWorker<Snapshot, Params>> m_pParamWorker;
  std::unique_ptr<kiv::PageWorker<Snapshot, Temps>> m_pReadWorker, m_pSingleWorker;
  std::unique_ptr<kiv::PageWorker<LoadJob, Loaded>> m_pLoadWorker;
};
