#pragma once
// Base of the configurable eight-channel input pages: per-channel range (written to the module at
// once), acquisition switch, display type (engineering value, raw code, custom limits and unit),
// the waveform and recorder panels, and the channel configuration as an INI file. The module's
// settings are read once by a worker at start-up; Start runs a paced worker that reads the eight
// raw codes; the page converts them on the UI thread with the settings of the moment. Each model
// page is a row of its family's table.
#include "pages/family_bases/EightChannelModel.h"
#include "pages/family_bases/EightChannelSampling.h"
#include "pages/base/CBaseDlgClass.h"
#include "pages/base/CDialogWaveForm.h"
#include "pages/base/PageWorker.h"
#include "pages/base/ReadValue.h"
#include "pages/base/RecordedRow.h"

#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>

class CSaveDataDlg_csv;
struct SAIModuleConfig;
struct SChannelFormat;
class QGridLayout;

namespace kiv::eight_channel {

template <class T>
using Channels = std::array<T, kEightChannels>;

// What the start-up read needs and brings back.
struct SParamSnapshot {
  bool again = false;  // Start reads what the first pass could not: no progress rows
  int32_t handle = -1;
  int32_t address = 0;
  const SEightChannelModel* model = nullptr;
  int channels = 0;
  kiv::IOperationLog* log = nullptr;  // the named-call reads' rows, each as it happens
  QString modelText;             // the page's, until the identity names a variant
};
struct SParamResult {
  QStringList logs;  // shown once the variant's model text is known
  // Each as the pass's call gave it (not read: failed, or not asked by the row).
  kiv::ReadValue<int32_t> safeTime;
  kiv::ReadValue<Channels<uint8_t>> enables;
  Channels<kiv::ReadValue<int32_t>> ranges;  // per channel: a block read gives all or none
  kiv::ReadValue<uint16_t> suffix;           // the identity's
  kiv::ReadValue<int> convertMode;
  kiv::ReadValue<float> ambient;  // degrees
  SSamplingParams sampling;
  // Every channel of `channels` has its code from this pass.
  bool AllRangesRead(int channels) const;
};

// One reading of the eight raw codes.
struct SAcquireSnapshot {
  int32_t handle = -1;
  int32_t address = 0;
  bool words = true;
  bool namedWords = false;  // words through the named call, not input register 0
  int channels = kEightChannels;
  bool breakFlags = false;
  bool averaging = false;    // 32-bit codes through the averaging-meter read
  bool breakFailureDrops = false;  // a failed break-flag read drops the reading (else the flags are cleared)
  int breakCoils = -1;       // the break flags as coils from here (-1: the named calls)
  const SSamplingRow* sampling = nullptr;  // the sampling modules' value read
  const char* readFailure = "";            // the row of a failed reading
};
struct SAcquireResult {
  kiv::ReadValue<Channels<int32_t>> codes;
  // Break flags (1: the sensor is open); not read when the row has none or their read failed.
  kiv::ReadValue<Channels<uint8_t>> open;
};

}  // namespace kiv::eight_channel

class CEightChannelAIPage : public CBaseDlgClass {
 public:
  using Model = kiv::eight_channel::SEightChannelModel;
  template <class T>
  using Channels = kiv::eight_channel::Channels<T>;

  CEightChannelAIPage(const Model& model, const kiv::pages::PageRow& row, int nComPort, int nAddress);
  ~CEightChannelAIPage() override;

  // Stops both workers, then the page base; the page's tooltip goes with it.
  bool DestroyWindow() override;
  LRESULT onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) override;

  void OnBnClickedStart();
  void OnBnClickedStop();
  kiv::Acquisitions GetAcquisitions() override;
  void OnBnClickedSetSafeTime();
  void OnBnClickedChannelEnable(int nChannel);
  void OnBnClickedCopyEnableDown();
  void OnBnClickedEnableAll();
  void OnCbnSelchangeRange(int nChannel);
  void OnBnClickedCopyRangeDown();
  void OnCbnSelchangeConvertMode();
  void OnBnClickedDataFormat8();
  void OnBnClickedRestoreDisplay();
  void OnBnClickedExportConfig();
  void OnBnClickedImportConfig();
  void OnBnClickedWaveSnapshot();
  void OnBnClickedReadEnvTemp();
  void OnBnClickedCalibrateTemp();
  void OnCbnSelchangeSafeMode();
  void OnCbnSelchangeSampleRate();
  LRESULT OnFormatChanged(const SChannelFormat* format, int nChannel);
  LRESULT OnPageParamsRead();
  LRESULT OnPageShowData();
  LRESULT OnPageSaveRowTexts();

  // The first enabled channel sets m_nFirstEnabled; TRUE when one is enabled and every enabled
  // channel has its range code.
  bool CheckEnabledChannelsSameRange();
  // The axis record by the row's rule (UpdateWaveAxis posts it).
  SWaveRange WaveAxisRecord();
  // The CSV header of the enabled channels: "Time", then "AI<n>(<unit>)".
  QString CsvHeader() const;

  const Model& ModelRow() const { return m_Model; }
  bool IsRunning() const { return m_bRunning; }
  // The start-up read has been shown (the page's controls are usable).
  bool ParamsShown() const { return m_bParamsShown; }
  int ReadingsDone() const { return m_nReadings; }
  int ReadingsShown() const { return m_nShown; }
  CSaveDataDlg_csv* Recorder() const { return m_pSaveDlg; }
  CDialogWaveForm* WaveForm() const { return m_pWaveForm; }

  // The page's data, per channel. The range codes the module gave (or took).
  Channels<kiv::ReadValue<int32_t>> m_Ranges;
  Channels<uint16_t> m_wCodes{};
  Channels<int32_t> m_nCodes{};
  Channels<float> m_fValues{};
  // Each channel's reading as shown and recorded: not read while its reading failed.
  Channels<kiv::ReadText> m_Values;
  // The enables the module gave or took; the page's own are read from the start.
  kiv::ReadValue<Channels<uint8_t>> m_Enables;
  // Whether the channel counts as enabled: its enable, or while unread the owner's rule (the page
  // and a module that does not report them count every channel, a module-owned box none).
  uint8_t Enabled(int nChannel) const;
  Channels<QString> m_strUnit;  // the display format's unit (the range's, or the custom one)
  Channels<int> m_nShowType{};
  Channels<float> m_fMax{}, m_fMin{};
  int m_nFirstEnabled = 0;
  bool m_bRunning = false;
  int m_nReadInterval = 0;  // the interval in force: at first the one shown at opening
  // What the module gave: until then the fields stay empty and nothing converts or is written with them.
  kiv::ReadValue<int32_t> m_SafeTime;
  bool ParamsComplete() const;
  // The start-up found no enables of a read-at-open module: every channel counts as enabled and
  // its box stays locked (the start-up's decision, kept until the next one).
  bool m_bEnablesLocked = false;
  bool m_bImporting = false;      // an import waits between its enable and range writes
  int m_nResolution = 1;   // 1: 16-bit codes, 2: 12-bit codes
  int m_fFullScale = 65535;
  // The break flags of the last reading (1: the channel's sensor is open); not read without them.
  kiv::ReadValue<Channels<uint8_t>> m_Open;
  kiv::ReadValue<int> m_ConvertMode;  // kLinearMapping or kDirectTemperature
  kiv::ReadValue<float> m_Ambient;   // the environment temperature of the start-up read, degrees
  kiv::ReadValue<int32_t> m_SafeMode;  // the safe-communication mode the module keeps
  kiv::ReadValue<int> m_SampleRateItem;  // the sample rate the module keeps, as its combo item
  int ChannelCount() const { return m_nChannels; }  // the row's inputs, at most the template's rows

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;

  const Model& m_Model;
  const int m_nChannels;

 private:
  using ParamReader = kiv::PageWorker<kiv::eight_channel::SParamSnapshot, kiv::eight_channel::SParamResult>;
  using Acquirer = kiv::PageWorker<kiv::eight_channel::SAcquireSnapshot, kiv::eight_channel::SAcquireResult>;

  // Layout (EightChannelLayout.cpp).
  void BuildChannelGrid(QWidget* group, QGridLayout* grid);
  void BuildSettingsRow(QWidget* group, QGridLayout* grid, int row);
  int BuildAmbientRow(QWidget* group, QGridLayout* grid, int row);
  void ConnectControls();
  // The sampling rows' combos (EightChannelSampling.cpp).
  int BuildSamplingRows(QWidget* group, QGridLayout* grid, int row);
  void ConnectSampling();
  void TakeSampling(const kiv::eight_channel::SSamplingParams& p);
  // Ranges written one channel at a time: a refused channel keeps its code and is reported.
  void CopyRangeByChannel(int32_t code);
  void ImportRangesByChannel(const Channels<kiv::ReadValue<int32_t>>& codes, QStringList& refused);

  // Start-up and acquisition.
  void TakeParams(const kiv::eight_channel::SParamResult& r);
  // The start-up read again for what it could not read (Start's, or a run's once its module answers).
  void ReadParamsAgain();
  void StartAcquisition();
  // The module's enables read on the UI thread before a box writes them all; false when unread.
  bool ReadEnablesBeforeWrite();
  // The module's enables are not known: their boxes show no state.
  bool EnablesUnread() const;
  void ShowEnable(int nChannel);
  // The enables with one channel's changed (the others as counted): taken after a write the module accepted.
  void TakeEnable(int nChannel, uint8_t on);
  // Direct temperature mode, read or taken.
  bool DirectMode() const;
  void ApplyVariant(uint16_t suffix);
  void CreatePanels();
  void TakeReading(const kiv::eight_channel::SAcquireResult& r);
  void ConvertSamples(const QDateTime& at);
  // The channel's code of the last reading in its display format of now (not read: no value).
  void ConvertChannel(int nChannel, const QDateTime& at);
  // 0 initialising, 1 ready, 2 acquiring, 3 idle after a stop.
  void SetControlState(int nState);
  void PlaceInFrame(QWidget* panel, int frameId);
  // How Start takes the interval edit: a refused text keeps the interval in force.
  kiv::SIntervalRule IntervalRule() const;

  // Settings (EightChannelSettings.cpp).
  bool WriteRange(int nChannel, int32_t code);
  bool WriteRanges(const int32_t* codes);
  void SetRangeLimits(int nChannel);
  void ForgetValue(int nChannel);
  void ShowValueAgain(int nChannel);
  void ShowUnit(int nChannel, bool enabledOnly = true);
  // The unit shown: none of a range never read, of raw codes, nor (enabledOnly) of a switched-off
  // channel on a page whose units follow enables.
  kiv::ReadText UnitShown(int nChannel, bool enabledOnly = true) const;
  void ShowSafeTimeRead();
  void ShowAmbient();
  void ShowConvertMode();
  void ShowRangeBox(int nChannel);
  void ShowChannel(int nChannel);
  void UpdateWaveAxis(bool bApplyEnables);
  // Direct temperature mode: the axis in tenths of a degree, set on the panel's axis.
  SWaveRange DirectAxisRecord(bool uniform) const;
  bool WriteEnables(const uint8_t* enables, int first, int last);
  bool ImportEnables(const uint8_t* enables);
  bool ImportRanges(const int32_t* codes);
  // The import after its enable write: ranges, display settings, controls and the log.
  void FinishImport(const SAIModuleConfig& cfg, int count, const Channels<kiv::ReadValue<int32_t>>& ranges,
                    QStringList refused);
  bool CheckEnabledChannelsSameType() const;
  void SyncEnableAll();
  // While acquiring, a changed set of enabled channels or units gives the recorder a new header.
  void RefreshRunHeader();
  void FillConfig(SAIModuleConfig& cfg) const;
  // The channel's display settings for its conversion: not read while one it takes is not.
  kiv::ReadValue<kiv::eight_channel::SChannelShow> Show(int nChannel) const;

  CSaveDataDlg_csv* m_pSaveDlg = nullptr;   // owned through the widget tree
  CDialogWaveForm* m_pWaveForm = nullptr;   // owned through the widget tree
  SWaveRange m_WaveRange;
  QString m_strRunHeader;                   // the header handed to the recorder at start
  CRecordColumns m_RecordColumns;           // the channels of the Start's header
  std::unique_ptr<ParamReader> m_pParamThread;
  std::unique_ptr<Acquirer> m_pAcquireThread;
  bool m_bParamsShown = false;
  bool m_bStartAfterParams = false;
  // A run reads once more what the module's settings lacked, at its first reading the module gave.
  bool m_bRereadAsked = false;
  bool m_bRereading = false;  // that pass is under way
  int m_nReadings = 0;
  int m_nShown = 0;
};
