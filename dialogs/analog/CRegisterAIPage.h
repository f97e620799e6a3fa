#pragma once
// Base of the register-level input pages: the module read and configured through its own
// registers, its channels live in the AI list (tab "AI"), one CSV row per reading, the watchdog or
// safe-communication time, and the parameter window over the page. A one-off parameter pass reads
// the module's block into the channel records; an armed worker that lives with the page reads the
// data at the interval while acquisition is on (the interval edit and the start control reach it
// through the worker's own interval and arming, never as widget reads). Each model is a row of
// RegisterAIModels.
#include "dialogs/analog/AIListTypes.h"
#include "dialogs/analog/RegisterAIModel.h"
#include "dialogs/analog/RegisterInputs.h"
#include "pages/base/CBaseDlgClass.h"
#include "pages/base/ChannelParams.h"
#include "pages/base/PageWorker.h"
#include "pages/base/ReadValue.h"
#include "pages/base/RecordedRow.h"
#include "core/DataUnit.h"
#include "platform/Event.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

class CAIList;
class CDlgParam;
class QGridLayout;
class CSaveDataDlg_csv;
class QDateTime;

namespace kiv {
struct SafeTimeWrite;
namespace param {
struct OpenRequest;
}
}  // namespace kiv

namespace kiv::register_ai {

struct SDataReading;

// One data reading: what it reads with (taken when acquisition is armed) and what it read.
struct SDataSnapshot {
  int32_t handle = -1;
  int32_t address = 0;
  int channels = 16;
  bool status = false;
  bool history = false;  // history maximum and minimum too
  bool converting = false;
  uint16_t dataType = 0, byteOrder = 0;
  bool inputs = true;  // the channels' data (off: only the outputs)
  int outputs = 0;     // output codes at 791.. first
  int alarmStates = 0;  // discrete inputs of the alarm states with the data (0: none)
  int diChannels = 0, doChannels = 0;  // digital input and relay states first (0: not read)
  // The page's own reads after the data (its own calls; values only in the capture).
  std::function<void(SDataReading&, kiv::WorkerCycle&)> more{};
};
// Current value, history maximum, history minimum.
enum ValueSet { kCurrent = 0, kHisMax = 1, kHisMin = 2, kValueSets = 3 };
struct SDataReading {
  bool converting = false;
  uint16_t dataType = 0;
  std::optional<std::vector<uint8_t>> status;  // none: the status read failed, the values are not shown
  std::array<std::optional<std::vector<uint16_t>>, kValueSets> codes;  // plain mode
  std::array<std::optional<reg::SConvertedData>, kValueSets> converted;
  bool inputs = true;
  bool failed = false;  // the current values' read failed
  bool outputs = false;
  std::optional<std::vector<uint16_t>> outputCodes;  // a failed read: empty
  std::optional<std::vector<uint8_t>> alarmStates, diStates, doStates;
};

// The active upload: what the reader waits on and decodes with, and what a wake brought.
struct SUploadJob {
  int32_t handle = -1;
  int eventFd = -1;             // the library's frame event
  const kiv::Event* wake = nullptr;  // set by the page to end a wait at once
  int channels = 8;
  bool converting = false;
  uint16_t dataType = 0, byteOrder = 0;
};
struct SUploadReading {
  std::vector<SDataReading> frames;  // one per frame, oldest first
  bool active = true;
};
// Channel data of one upload frame (address, function, byte count, four bytes, data, CRC): 16-bit
// values from byte 7 + 2k, 32-bit ones from 7 + 4k by the byte order. A frame too short for the
// channels: nullopt.
std::optional<SDataReading> DecodeUploadFrame(const uint8_t* frame, const SUploadJob& job);

// The first field of a CSV row of the two-column layout: "%d-%02d-%02d,%02d:%02d:%02d".
QString DateTimeFields(const QDateTime& time);

}  // namespace kiv::register_ai

class CRegisterAIPage : public CBaseDlgClass {
 public:
  using Model = kiv::register_ai::SRegisterAIModel;

  CRegisterAIPage(const Model& model, const kiv::pages::PageRow& row, int nComPort, int nAddress);
  ~CRegisterAIPage() override;

  bool DestroyWindow() override;
  LRESULT onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) override;

  void OnBnClickedStart();
  kiv::Acquisitions GetAcquisitions() override;
  void OnBnClickedSetWatchdogTime();
  void OnBnClickedParamConfig();
  void OnBnClickedReadAllParams();
  void OnBnClickedAutoUpload();
  LRESULT OnPageRefresh();

  const Model& ModelRow() const { return m_Model; }
  int Channels() const { return m_nChannels; }
  CAIList* AIList() const { return m_pAIList; }
  CSaveDataDlg_csv* Recorder() const { return m_pRecorder; }
  CDlgParam* ParamWindow() const { return m_pParamWnd.get(); }
  bool ParamsRead() const { return m_bParamsRead != 0; }
  bool IsAcquiring() const { return m_bAcquiring != 0; }
  // Readings applied so far (tests wait for the next one).
  int Readings() const { return m_nReadings; }
  const SAnalogChannelParam& Record(int ch) const { return m_ChannelParam[size_t(ch)]; }
  // Channel ch's current value as the page formats it (not read: see m_Texts), and its text (tests).
  const kiv::ReadText& Value(int ch) const { return m_Texts[kiv::register_ai::kCurrent][size_t(ch)]; }
  QString ValueText(int ch) const { return Value(ch).ValueOr(QString()); }
  uint32_t EnableMask() const { return m_EnableMask.ValueOr(0); }
  bool IsUploading() const { return m_bUploading != 0; }
  bool UploadReaderRunning() const;
  // The CSV header of the channels' current settings.
  QString CsvHeader() const;

  // ---- data model ----
  uint32_t m_nDeviceType;
  int m_nChannels;  // the row's inputs, at most the row's limit and kMaxRegisterChannels
  kiv::ReadValue<int32_t> m_SafeTime;  // as read or accepted; a failed re-read keeps it
  int m_nInterval = 0;  // the read interval in force (ms)
  int m_bParamsRead = 0;
  bool m_bRangesMissing = false;  // the last pass got no input or output ranges: the next start asks again
  bool m_bRangesAgain = false;    // the pass running asks for them again: the headers follow what it reads
  bool m_bAskedInPass = false;    // a reading switched on while the first pass ran: what it missed is asked again
  int m_bAcquiring = 0;
  CRecordColumns m_RecordColumns;  // the channels of the Start's header: every row's columns
  int m_bUploading = 0;
  int m_nUploadLength = 0;
  int32_t m_hUploadEvent = -1;
  int m_nUploadSilenceMs = 500;  // silence that ends the upload (tests on a loaded machine lengthen it)
  std::array<uint16_t, kiv::register_ai::kMaxRegisterChannels> m_wCodes{};
  std::array<int16_t, kiv::register_ai::kMaxRegisterChannels> m_sCodes{};
  std::array<float, kiv::register_ai::kMaxRegisterChannels> m_fValues{};
  // History maximum and minimum codes and values of the plain mode.
  std::array<std::array<uint16_t, kiv::register_ai::kMaxRegisterChannels>, 2> m_wHisCodes{};
  std::array<std::array<float, kiv::register_ai::kMaxRegisterChannels>, 2> m_fHisValues{};
  // Per value set, each channel's text made from the code the last read brought: not read when it
  // brought none, no range converts it, or (status inputs) the channel's status was not read. The
  // list shows a value set only while its text is read; the row records the current one.
  std::array<std::array<kiv::ReadText, kiv::register_ai::kMaxRegisterChannels>, kiv::register_ai::kValueSets> m_Texts;
  std::array<uint32_t, kiv::register_ai::kMaxRegisterChannels> m_dwRaw32{};
  std::array<int32_t, kiv::register_ai::kMaxRegisterChannels> m_lRaw32{};
  std::array<float, kiv::register_ai::kMaxRegisterChannels> m_fRaw32{};
  // The channels' status as the last reading brought it (a parameter pass reads none).
  std::array<kiv::ReadValue<uint8_t>, kiv::register_ai::kMaxRegisterChannels> m_Status;
  kiv::ReadValue<uint32_t> m_EnableMask;  // read, or the one the model fixes
  std::array<SAnalogChannelParam, kiv::register_ai::kMaxRegisterChannels> m_ChannelParam{};
  std::array<SChannelFormat, kiv::register_ai::kMaxRegisterChannels> m_ChannelFormat{};
  std::vector<SRangeTableEntry> m_Ranges;  // the model's table, given to the list and the window

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;

  // The texts (and values) of every value set from the list's codes; the list keeps a code only
  // while its text is read.
  void FormatChannelCodes();
  // Value and text of channel k's code by its display format: not read when no range converts it.
  kiv::ReadText FormatCode(int k, uint16_t code, float& value);
  // The span conversion of display format 0 (QMR-3362H): false for a range without a span.
  static bool CodeToValue(uint16_t range, uint16_t code, float& value);

  // ---- what a page with analog outputs adds (nothing by default) ----
  virtual void AddReadControls(class QHBoxLayout* /*buttons*/, QWidget* /*parent*/) {}
  // Rows under the safe time in its group, from grid row `row`.
  virtual void AddSafeRows(QGridLayout* /*grid*/, int /*row*/, QWidget* /*parent*/) {}
  // Panels under the recorder.
  virtual void AddPanels(class QVBoxLayout* /*column*/, QWidget* /*parent*/) {}
  // After the safe-time button's write (or refusal).
  virtual void SafeTimeSet(const kiv::SafeTimeWrite& /*write*/) {}
  // The parameter window's lists and width beyond the analog ones.
  virtual void CompleteParamRequest(kiv::param::OpenRequest& /*request*/) {}
  virtual void AddTabs(class QTabWidget* /*tab*/) {}
  virtual void AddMoreCategories(CDlgParam& /*window*/) {}
  // The parameter pass's other parts, before the AI list is told.
  virtual void TakeMoreParams(const kiv::register_ai::reg::SParamBlock& /*block*/) {}
  // The page's other reading switches (outputs, digital states): the worker also reads while one
  // is on; a change re-arms it (Rearm). Every reading's other parts go to TakeOutputs first.
  virtual bool ReadsOutputs() const { return false; }
  // While that switch is on the interval and the window are locked too (as while acquiring).
  virtual bool OutputsHoldSettings() const { return ReadsOutputs(); }
  virtual void TakeOutputs(const kiv::register_ai::SDataReading& /*reading*/) {}
  // The page's own controls by the state: held by the window or a pass.
  virtual void EnableMoreControls(bool /*held*/) {}
  // What else a reading reads (digital states).
  virtual void FillSnapshot(kiv::register_ai::SDataSnapshot& /*snapshot*/) const {}
  // A Start or a reading switched on: a model's own start-up reads that failed are asked again.
  virtual void AskAgain() {}
  void Rearm();
  void UpdateControls();
  // Before a reading switch turns on: the interval edit's text where it is free (refused: its box).
  void TakeIntervalEdit();

 private:
  void BuildSettings(class QVBoxLayout* column);
  void ConnectControls();
  void MakePanels(class QTabWidget* tab, class QGroupBox* recorderFrame);
  void MakeWorkers();
  void StartParamPass();
  kiv::register_ai::reg::SParamPlan ParamPlan() const;
  void TakeParams(const kiv::register_ai::reg::SParamBlock& block);
  void TakeStartupRead(const kiv::register_ai::reg::SParamBlock& block);
  using Startup = kiv::register_ai::reg::SParamPlan::Startup;
  Startup m_StartupRead = Startup::None;  // until a pass has shown it
  void TakeReading(const kiv::register_ai::SDataReading& reading);
  // Records, values and waveform of a reading (polled or uploaded).
  void ApplyReading(const kiv::register_ai::SDataReading& reading);
  void ApplyHistory(const kiv::register_ai::SDataReading& reading);
  void MarkValuesRead(const kiv::register_ai::SDataReading& reading);
  void SetInterval(int ms);
  // The safe time as a read gave it (one that failed keeps the time read before); its edit stays
  // empty until one was read or accepted.
  void TakeSafeTime(const kiv::ReadValue<int32_t>& time);
  void ShowSafeTime();
  // The set button's write; a refused one puts the edit back on the time the module holds.
  kiv::SafeTimeWrite WriteSafeTimeEdit();
  Startup StartupReadOf() const;
  void ArmAcquisition();
  // Record 0's conversion decides for every channel; an unknown byte order reads as the model says.
  bool Converting() const;
  // False while the module's data cannot be told: its conversion mode, or while converting its data
  // type or a 32-bit type's byte order, was never read.
  bool DataKnown() const;
  // DataKnown, and on a model with status inputs the reading brought the channels' status.
  bool ValuesKnown(const kiv::register_ai::SDataReading& r) const;
  uint16_t ByteOrder() const;
  void MakeUploadWorker();
  void TakeUpload(const kiv::register_ai::SUploadReading& reading);
  // The upload over: reader joined, library released, controls back (closing: no controls).
  void EndUpload(bool closing);
  void SetAcquiring(bool on);
  void OnPageSaveRow();
  QString ChannelTitle(int k) const;
  bool InCsvHeader(int k) const;
  // Channel k's field of a row: its current text (status inputs: "8888.8" for any status but 0).
  kiv::ReadText RowText(int k) const;
  void RestrictRangesToFamilies();
  int SafeTimeEdit() const;

  using ParamReader = kiv::PageWorker<kiv::register_ai::reg::SParamPlan, kiv::register_ai::reg::SParamBlock>;
  using Acquirer = kiv::PageWorker<kiv::register_ai::SDataSnapshot, kiv::register_ai::SDataReading>;
  using UploadReader = kiv::PageWorker<kiv::register_ai::SUploadJob, kiv::register_ai::SUploadReading>;

  const Model& m_Model;
  int m_nReadings = 0;
  bool m_bWindowOpen = false;     // "参数配置" until the window's refresh
  bool m_bReadingParams = false;  // a pass that holds the controls (first pass of some models, "获取所有参数")
  std::set<std::pair<int, uint16_t>> m_BadModesLogged;  // (channel, range) of "错误的模式"
  std::vector<std::vector<SRangeTableEntry>> m_ChannelFamilies;  // per channel, ended by code 255
  CAIList* m_pAIList = nullptr;          // child of the tab
  CSaveDataDlg_csv* m_pRecorder = nullptr;  // child of the frame
  std::unique_ptr<CDlgParam> m_pParamWnd;   // after the records: destroyed before them
  std::unique_ptr<ParamReader> m_pParamThread;
  std::unique_ptr<Acquirer> m_pAcquireThread;
  std::unique_ptr<kiv::Event> m_pUploadWake;
  std::unique_ptr<UploadReader> m_pUploadThread;
};
