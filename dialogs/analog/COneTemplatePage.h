#pragma once
// Base of the one-template analog input pages: a paced worker reads the module's codes at the
// user's interval and converts them by the AI channel panel's settings; every good reading feeds
// the waveform and, while recording, one CSV row; the display follows at most every 100 ms while
// the page is shown. The template's boxes in layouts, the panels in their frame boxes. The model differences are the fields of SOneTemplateModel.
#include "dialogs/analog/CDialogAI.h"
#include "dialogs/analog/OneTemplateModel.h"
#include "pages/base/CBaseDlgClass.h"
#include "pages/base/FirstReads.h"
#include "pages/base/PageWorker.h"
#include "pages/base/ReadValue.h"
#include "pages/base/RecordedRow.h"
#include "pages/base/SafeTimeSetting.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CDialogWaveForm;
class CSaveDataDlg_csv;
class QGridLayout;
class QHBoxLayout;

namespace kiv::one_template {

// What one reading needs, taken at Start.
struct SReadSnapshot {
  int32_t handle = -1;
  int32_t address = 0;
  int channels = 8;
  ReadCall read = ReadCall::Word;
  int fullScale = 4096;
  uint32_t deviceType = 0;  // for the averaging-meter conversion
  QString failure;  // empty: silent
  int32_t cappedRange = -1;
  int32_t cappedCode = 0;
  std::shared_ptr<kiv::analog::AISettingsFeed> feed;
};
// The start-up pass (rows with startPassOnWorker or the safe time): what its reads need, and what
// they brought; `more` is what a model's own reads leave to the UI thread (run before the panels
// are made, after the safe time and the suffix are taken).
struct SStartSnapshot {
  int32_t handle = -1;
  int32_t address = 0;
  const SOneTemplateModel* model = nullptr;  // a row of a static table
  bool safeTime = false;
  bool identity = false;
  bool sampleRate = false;
};
// What the identity gave.
struct SIdentity {
  int32_t deviceType = 0;
  int32_t modelSuffix = 0;
  int32_t firmware = 0;
};
struct SStartRead {
  kiv::ReadValue<int32_t> safeTime;
  kiv::ReadValue<SIdentity> identity;  // not read: its read failed or the pass does not ask it
  std::function<void()> more;
  kiv::ReadValue<int32_t> sampleRate;  // its code
};

using Codes = std::array<int32_t, kMaxOneTemplateChannels>;
using States = std::array<uint8_t, kMaxOneTemplateChannels>;
// The channels' codes and the values they convert to.
struct SChannelReads {
  Codes codes{};
  std::array<float, kMaxOneTemplateChannels> values{};
};

// One reading, carried by value to the UI thread: each part as its read gave it.
struct SReading {
  // Not read when the code read failed, or a read their conversion needs (the burnout states).
  kiv::ReadValue<SChannelReads> channels;
  // Pages whose modules report more than codes: burnout states (1 = open), history extremes, average.
  kiv::ReadValue<States> status;
  kiv::ReadValue<Codes> histMax, histMin;
  kiv::ReadValue<int32_t> average;
  std::array<kiv::ReadValue<float>, 2> ambient{};  // temperature and humidity of a module with an ambient sensor
};

}  // namespace kiv::one_template

class COneTemplatePage : public CBaseDlgClass {
 public:
  using Model = kiv::one_template::SOneTemplateModel;
  using Reading = kiv::one_template::SReading;

  // The channel count is the row's AI count (1..16), the AI panel's device type the row's code.
  COneTemplatePage(const Model& model, const kiv::pages::PageRow& row, int nComPort, int nAddress);
  ~COneTemplatePage() override;

  // Stops and joins the acquisition and switches the recorder off before the window goes.
  bool DestroyWindow() override;
  LRESULT onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) override;

  void OnBnClickedStart();
  kiv::Acquisitions GetAcquisitions() override;
  void OnBnClickedStop();
  void OnBnClickedSetSafeTime();
  // The sample-rate combo's selection written as code selection + 4.
  void OnSampleRateChange();
  // The AI panel's first reads as a step for the maker's worker (rows with panelReadsLater).
  kiv::FirstReadsStep PanelFirstReads() const;

  const Model& ModelRow() const { return m_Model; }
  CAIPanel* AIPanel() const { return m_pDialogAI; }
  CDialogWaveForm* WaveForm() const { return m_pWaveForm; }
  CSaveDataDlg_csv* Recorder() const { return m_pSaveData; }
  const kiv::PageWorkerBase* Reader() const { return m_pReader.get(); }
  bool IsRunning() const { return m_bRunning != 0; }
  int ReadInterval() const { return m_nReadInterval; }
  // Good readings taken and display updates made so far (tests wait for the next one).
  int Readings() const { return m_nReadings; }
  int Displays() const { return m_nDisplays; }

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;
  CDialogWaveForm* ChannelWave() const override { return m_pWaveForm; }

  using ReadWorker = kiv::PageWorker<kiv::one_template::SReadSnapshot, Reading>;

  using StartSnapshot = kiv::one_template::SStartSnapshot;
  using StartRead = kiv::one_template::SStartRead;
  using StartStep = std::function<StartRead(const StartSnapshot&, kiv::WorkerCycle&)>;

  // After the waveform is made, before the AI panel (no device call: the start pass has read).
  virtual void ChooseVariant() {}
  // Whether the start-up pass reads the identity (the row's identity read by default), and its
  // model suffix on the UI thread before any panel is made (after the row's caption and range
  // table are taken).
  virtual bool ReadsSuffix() const { return m_Model.identity.suffix != 0; }
  virtual void TakeSuffix(const kiv::ReadValue<int32_t>& /*modelSuffix*/) {}
  // The start-up pass's reads on the worker: the identity (ReadsSuffix), the safe time, then the
  // sample rate (rows with its combo). A model with reads of its own wraps this or puts the parts
  // below in its own order.
  virtual StartStep StartReads();
  // What a Start asks again that the start-up pass could not read (the safe time by default; a
  // model adds its own settings), on a worker; none: nothing to ask. Shown by ShowAgain, which runs
  // the step's `more` first.
  virtual StartStep AgainReads() const;
  virtual void ShowAgain(const StartRead& r);
  // A safe time the module gave: kept and shown.
  void TakeSafeTime(int32_t time);
  // A sample rate read: kept and shown, its combo on while it shows a row (one read before is
  // kept when this read failed).
  void TakeSampleRate(const kiv::ReadValue<int32_t>& code);
  const kiv::ReadValue<int32_t>& SampleRate() const { return m_SampleRate; }
  static void ReadIdentityInto(const StartSnapshot& s, StartRead& r);
  static kiv::SafeTimeRow SafeTimeRowOf(const Model& m);
  static void ReadSafeTimeInto(const StartSnapshot& s, StartRead& r);
  // The AI panel leaves its first reads to a worker pass (the start pass or the maker's).
  bool PanelReadsLater() const;
  // The page's own first reads, run after the AI panel's on the same worker pass (none by default).
  virtual kiv::FirstReadsStep MoreFirstReads() const { return {}; }
  // The channel panel (CDialogAI by default).
  virtual CAIPanel* MakeAIPanel();
  // The averaging-meter panel (CDialogAIAMM) on the page's ranges.
  CAIPanel* MakeMeterPanel();
  // The worker's read step (ReadCodes by default).
  virtual ReadWorker::Step ReadStep() const;
  // Controls of the template beyond the common ones: a row of the outer box between the settings
  // and the AI panel, made after the common controls.
  virtual void CreateExtraControls(QWidget* /*outer*/, QHBoxLayout* /*row*/) {}

  // The interval edit into m_nReadInterval; a text that is no integer keeps the previous value.
  void DoDataExchange();
  // Each part of a reading as read: one not read (a failed reading: all) in its not-read state.
  virtual void OnPageShowData(const Reading& r);
  // Nothing read: every channel's value (and a page's own values) not read.
  void ShowValuesNotRead();
  void OnPageSaveRow(const Reading& r);
  // A channel's text: not read while its reading, or the range it is converted by, is not.
  virtual kiv::ReadText ChannelText(int n, const Reading& r) const;
  // CSV columns after the channels': the header's fields and a row's.
  virtual void AddColumns(QString& /*header*/) const {}
  virtual void AddRowFields(CRecordRow& /*row*/, const Reading& /*r*/) const {}
  // Each channel's text on the AI panel's value column; a channel switched off shows none.
  void ShowChannelTexts(const std::vector<kiv::ReadText>& texts);
  bool InColumns(int n) const;
  QString CsvHeader() const;
  QString RangeText(int32_t code) const;  // the text of a range code in m_Ranges; empty when none
  // The range code channel n converts by, as the AI panel holds it (not read: never read).
  kiv::ReadValue<int32_t> ChannelRange(int n) const;
  // The unit of a range code in the CSV header: the channel panel's own table gives it, as it does
  // the panel's unit labels; empty for a code that table has not.
  QString RangeUnit(int32_t code) const;
  virtual void LockChannelControls(bool locked);
  void BuildSettings(QWidget* parent, QGridLayout* grid);
  // The settings with each row in an untitled frame, the start and stop buttons beside the first.
  void BuildFramedRows(QWidget* parent, QGridLayout* grid);
  void PlaceInFrame(QWidget* panel, int frameId);
  void BuildPanels();
  void StartPass();
  void ShowStartPass(const kiv::one_template::SStartRead& r);
  void TakeIdentity(const kiv::one_template::SStartRead& r);
  void OnReading(const Reading& r);

  const Model& m_Model;
  const int m_nChannels;
  uint32_t m_nDeviceType;
  std::vector<SRangeEntry> m_Ranges;  // given to the AI panel
  int m_bRunning = 0;
  CRecordColumns m_RecordColumns;  // the channels of the Start's header
  kiv::ReadValue<int32_t> m_SafeTime;  // read, or written
  int m_nReadInterval = 0;
  int m_nWaveRawMax;  // from the model row; a variant may change them before the panels
  int m_nFullScale;
  kiv::one_template::ReadCall m_Read;
  CDialogWaveForm* m_pWaveForm = nullptr;  // children of the page
  CAIPanel* m_pDialogAI = nullptr;
  CSaveDataDlg_csv* m_pSaveData = nullptr;

 private:
  std::unique_ptr<ReadWorker> m_pReader;
  bool StartsWithPass() const;
  std::unique_ptr<kiv::PageWorker<StartSnapshot, StartRead>> m_pStartPass;
  std::unique_ptr<kiv::PageWorker<StartSnapshot, StartRead>> m_pAgain;
  void StartAgain();
  std::unique_ptr<kiv::FirstReads> m_pPanelReads;
  int m_nReadings = 0;
  int m_nDisplays = 0;
  kiv::ReadValue<int32_t> m_SampleRate;  // the code the module holds (read, or written)
  void ShowSampleRate();
};
