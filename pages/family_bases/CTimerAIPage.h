#pragma once
// Base of the timer-polled analog input pages: window timer 1 reads every channel once per tick
// (the read runs on the page's worker, the tick's ready flag keeps ticks from overlapping), each
// checked channel shows its value as engineering text or raw code, and one CSV row per tick goes
// to the recorder panel. Each model page is a row of its family's table plus the few hooks its Part
// changes: the conversion, the CSV field of a channel, what follows the shown values.
#include "pages/family_bases/TimerAIModel.h"
#include "pages/base/CBaseDlgClass.h"
#include "pages/base/FailureRun.h"
#include "pages/base/FirstReads.h"
#include "pages/base/PageWorker.h"
#include "pages/base/ReadValue.h"
#include "platform/Form.h"
#include "platform/Timers.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QStringList>

class CDialogWaveForm;
class CSaveDataDlg_csv;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QVBoxLayout;

namespace kiv::timer_ai {

// What one read needs and what it brings back.
struct STickSnapshot {
  int32_t handle = -1;
  int32_t address = 0;
  int channels = 1;
  bool readAlarm = false;  // the alarm output state before the values
  bool readDI = false;     // the four digital inputs after the values
  unsigned run = 0;        // the acquisition run that asked
  TickRead read = TickRead::DeviceAD;
  bool breaks = false;     // WordsBreaks: the break states after the codes
  int settleMs = 0;        // waited on the worker's clock before the first request
  // Set while a range code the conversion needs was not read: the ranges read again, first.
  std::function<kiv::FirstReadsShow(kiv::WorkerCycle&)> rereadRanges{};
  // Set while a side block's start-up read failed: read again after a good read of the values.
  std::function<std::function<void(QStringList&)>()> rereadSides{};
};
using Codes = std::array<int32_t, kMaxChannels>;
using Breaks = std::array<uint8_t, kMaxChannels>;  // 1: the channel's sensor is open
struct STickResult {
  unsigned run = 0;
  kiv::ReadValue<Codes> raw{};      // the channels' raw codes
  kiv::ReadValue<int32_t> alarm{};  // the alarm output state (not read: not asked or failed)
  kiv::ReadValue<std::array<uint8_t, 32>> di{};  // the digital inputs (not read: not asked or failed)
  kiv::ReadValue<Breaks> breaks{};  // the break states (not read: not asked or failed)
  bool breaksAsked = false;         // the tick asked for the break states
  kiv::FirstReadsShow ranges{};  // the showing of the ranges read again (null: not asked)
  std::function<void(QStringList&)> sides{};  // the showing of the side blocks read again (null: not asked)
};

}  // namespace kiv::timer_ai

class CTimerAIPage : public CBaseDlgClass, public kiv::TimerHost {
 public:
  using Model = kiv::timer_ai::STimerAIModel;
  using Result = kiv::timer_ai::STickResult;
  using SInputRangeItem = kiv::timer_ai::SInputRangeItem;

  CTimerAIPage(const Model& model, const kiv::pages::PageRow& row, int nComPort, int nAddress);
  ~CTimerAIPage() override;

  // Kills timer 1, drops a read still on its way, then the page base stops the worker.
  bool DestroyWindow() override;

  void OnCbnSelchangeInputType();
  virtual void OnCbnSelchangeRange(int nChannel);
  virtual void OnCbnSelchangeDisplayType();
  void OnBnClickedStart();
  kiv::Acquisitions GetAcquisitions() override;
  void OnBnClickedStop();
  // One acquisition cycle; the timer id is not examined.
  void OnTimer(unsigned id) override;

  const Model& ModelRow() const { return m_Model; }
  int Channels() const { return m_nChannelCount; }
  // Channels the grid lays out: the row's inputs or the widest variant's, at most the page's controls.
  int GridChannels() const { return m_nGridChannels; }
  // The suffix variant in use (pages without variants: null).
  const kiv::timer_ai::STimerVariant* Variant() const { return m_pVariant; }
  bool HasDI() const { return m_bHasDI; }
  int SaveInterval() const { return m_nSaveInterval; }
  bool IsAcquiring() const { return m_bAcquiring; }
  int Interval() const { return m_nInterval; }
  // Common pages: the input type the module's inputs hold (read, or set on them); not read until
  // every input's is, or while they differ.
  kiv::ReadValue<int32_t> InputType() const;
  // The channel's range code as the module gave it (read, or set on it); not read until then.
  kiv::ReadValue<int32_t> RangeRead(int nChannel) const;
  // The code the channel's engineering value converts by: its range code, not read until that is
  // and, on pages with variants, until the suffix naming the variant's scale is read.
  kiv::ReadValue<int32_t> ConversionRange(int nChannel) const;
  // Every channel's conversion range is read (while not, each tick asks for the ranges again).
  bool RangesKnown() const;
  int32_t RawCode(int nChannel) const { return m_nRaw[size_t(nChannel)]; }
  float ChannelValue(int nChannel) const { return m_fValue[size_t(nChannel)]; }
  // Reads shown so far (tests wait for the next one).
  int ResultsShown() const { return m_nResultsShown; }
  CSaveDataDlg_csv* Recorder() const { return m_pRecorder; }

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;

  // ---- model differences ----
  // Text (and value, into value) of a channel's raw code for display type 0 by the range code it
  // converts with; not read when the text depends on a state that was not read.
  virtual kiv::ReadText FormatChannelValue(int nChannel, int32_t code, int32_t nRaw, float& value);
  // A conversion's text: not read when it is empty (the code has no conversion).
  static kiv::ReadText Converted(const QString& text) { return text.isEmpty() ? kiv::ReadText() : kiv::ReadOf(text); }
  // The CSV header field of a checked channel.
  virtual QString ChannelHeaderField(int nChannel) const;
  // True when the header's fields carry the units of the channels' codes.
  virtual bool HeaderNamesUnits() const { return false; }
  // After every channel of a good read is shown, before its CSV row is written.
  virtual void AfterValuesShown() {}
  // A range combo's table (per-channel pages).
  std::span<const kiv::timer_ai::SInputRangeItem> RangeTable(int nChannel) const;
  // Blocks beside the input group (display modules, waveform); column is the page's right column.
  virtual void BuildSideBlocks(QGroupBox* outer, QVBoxLayout* column) {
    (void)outer;
    (void)column;
  }
  // Initialisation steps after the ranges are read and before the recorder is made.
  virtual void InitSideBlocks() {}
  // The waveform panel of a page that makes it with the recorder (before it).
  virtual void MakeWavePanel() {}
  // The tick's alarm output state (pages whose row reads it).
  virtual void ShowAlarmState(const kiv::ReadValue<int32_t>& state) { (void)state; }
  // A common input type was set (display modules read their limits again).
  virtual void AfterInputTypeChanged() {}
  // Worker thread, at page start once the variant is known: the module's range codes; returns
  // their showing (UI thread). It touches no widget or page state: only its arguments and the
  // page's model row.
  // Its showing takes each code it read (TakeRange); a code not read stays unknown.
  virtual kiv::FirstReadsShow ReadRanges(int32_t h, int address, const kiv::timer_ai::STimerVariant* variant,
                                         int channels, kiv::WorkerCycle& cycle);
  // Worker thread, at a tick while a code is unknown: the range codes only, read again (the
  // page's other start-up reads are not repeated); the same contract as ReadRanges.
  virtual kiv::FirstReadsShow RereadRanges(int32_t h, int address, const kiv::timer_ai::STimerVariant* variant,
                                           int channels, kiv::WorkerCycle& cycle) {
    return ReadRanges(h, address, variant, channels, cycle);
  }
  // UI thread, once the codes unknown at start-up were read at a tick.
  virtual void AfterRangesKnown() {}
  // Channels [first, first + count) no longer know their range code (the module may hold others).
  void ForgetRanges(int first, int count);
  // A range read's outcome or an accepted write's code for a channel: read, it is the channel's
  // code; not read, a code read before is kept.
  void TakeRange(int nChannel, const kiv::ReadValue<int32_t>& code);
  // A channel's range combo: its code's row in the channel's table, none while not read.
  void ShowRange(int nChannel);
  // Common pages: the input-type list by the inputs' common code, none while not read or apart.
  void ShowInputType();
  // The operation-log row of a failed range read, worded as the page's range change row.
  QString RangeReadFailure() const;
  // Worker thread, after the ranges: what the side blocks read at page start; returns its showing,
  // which runs before InitSideBlocks (null: nothing read).
  virtual kiv::FirstReadsShow ReadSideBlocks(int32_t h, int address) {
    (void)h;
    (void)address;
    return {};
  }
  // UI thread, at a tick: what the side blocks could not read before, as a read for the worker
  // (run after a good read of the values) that returns its showing; the showing adds its failures
  // to the tick's. Null while nothing is left unread.
  using SideReread = std::function<std::function<void(QStringList&)>()>;
  virtual SideReread SideBlocksReread() { return {}; }
  // More columns of a block of the channel grid (firstChannel: the block's first channel).
  virtual void AddBlockColumns(int firstChannel, std::vector<kiv::form::Column>& columns) {
    (void)firstChannel;
    (void)columns;
  }
  // The CSV field of a checked channel whose shown text is text.
  virtual QString ChannelRowField(int nChannel, const QString& text) const {
    (void)nChannel;
    return text;
  }
  // Start's header to the recorder.
  virtual void GiveStartHeader(const QString& header);
  // Start, just before timer 1 is set.
  virtual void BeforeTimerStarts() {}
  // WordsBreaks: whether this tick reads the break states.
  virtual bool TickReadsBreaks() const { return false; }
  // The recorder panel's frame.
  int RecorderFrame() const;

  // Fills a range combo with a table's texts, each with its code.
  static void FillRanges(QComboBox* combo, std::span<const SInputRangeItem> table);
  // The header of the checked channels: "Time", then each channel's field.
  QString ChannelsHeader() const;
  // The input-type list in use (a variant's own, else the row's).
  std::span<const SInputRangeItem> InputTypeTable() const;
  double FullScale() const;

  // The waveform frame ids.waveFrame in the page's right column, and the panel made into it
  // (every channel, raw codes 0..65535, the page's model text).
  void BuildWaveFrame(QGroupBox* outer, QVBoxLayout* column);
  CDialogWaveForm* MakeWaveForm();
  // The waveform panel (MakeWavePanel) and the recorder, each in its frame.
  void MakePanels();
  // Places a panel into a frame control of the page (the recorder and waveform frames).
  void PlaceInFrame(QWidget* panel, int frameId);
  // Start's interval by the row's rule; a text that is no integer keeps the previous interval.
  void TakeInterval();
  int FirstIntervalMs() const;  // the interval the page shows at start-up
  // An edit's integer by the row's interval rule; false (into kept) when it holds none.
  bool TakeInt(int id, int& into);
  void SetAcquiringControls(bool acquiring);
  // After a range write: the next tick's read waits the row's pause on the page's clock.
  void LetRangeSettle();
  bool ChannelChecked(int nChannel) const;

  const Model& m_Model;
  bool m_bHeaderWaits = false;  // recording started with codes not read: header and rows wait
  std::array<int32_t, kiv::timer_ai::kMaxChannels> m_nRaw{};
  std::array<float, kiv::timer_ai::kMaxChannels> m_fValue{};
  int m_nDisplayType = 0;
  int m_nInterval = 0;
  int m_bReady = 0;
  CSaveDataDlg_csv* m_pRecorder = nullptr;  // owned through the widget tree
  const int m_nGridChannels;
  int m_nChannelCount = 0;
  int32_t m_nVoltageCode = 0;  // channels 8 and up (0: their own code)
  const kiv::timer_ai::STimerVariant* m_pVariant = nullptr;
  bool m_bHasDI = false;
  int m_nSaveInterval = 0;
  // The last good read's break state of the channel (not read: not asked or failed).
  kiv::ReadValue<bool> BreakRead(int nChannel) const;

 private:
  // The module's range codes as read or set, per channel (common pages too: an input that refused
  // a type keeps its own).
  std::array<kiv::ReadValue<int32_t>, kiv::timer_ai::kMaxChannels> m_Range{};
  // Pages with variants: the module's suffix, which names the variant's scale; the page is laid
  // out by the first variant until it is read.
  kiv::ReadValue<uint16_t> m_Suffix;
  kiv::ReadValue<kiv::timer_ai::Breaks> m_Breaks;  // the last good read's break states

  void BuildInputGroup(QGroupBox* outer, QVBoxLayout* column);
  void BuildChannelGrid(QWidget* group, QVBoxLayout* layout);
  void BuildChannelBlocks(QWidget* group, QVBoxLayout* layout);
  std::vector<kiv::form::Column> BlockColumns(int first, bool withRanges);
  void BuildDiBlock(QWidget* parent, QVBoxLayout* layout);
  void BuildSettings(QWidget* group, QGridLayout* grid);
  // Worker thread: every read at page start, in order; returns their showing.
  // Inputs of the factory row, at most the grid's.
  int RowChannels() const;
  kiv::FirstReadsShow ReadStartUp(int32_t h, int address, int channels, kiv::WorkerCycle& cycle);
  // The variant of a suffix; a suffix not read (or none of the rows name) gives the first.
  const kiv::timer_ai::STimerVariant* VariantOf(const kiv::ReadValue<uint16_t>& suffix) const;
  static kiv::ReadValue<uint16_t> ReadSuffix(int32_t h, int address);
  void ShowStartUp(const kiv::ReadValue<uint16_t>& suffix, const kiv::FirstReadsShow& ranges,
                   const kiv::FirstReadsShow& sideBlocks);
  void ApplyVariant(const kiv::ReadValue<uint16_t>& suffix);
  void ShowChannelCount();
  void ShowDiLamps(const kiv::ReadValue<std::array<uint8_t, 32>>& states);
  // A failed analog read: every channel's value not read.
  void ShowChannelsNotRead();
  kiv::FailureRun m_FailureRun;  // the ticks' failures: one row for a run, one for its end
  void ShowResult(const Result& result);
  void ShowChannels(const kiv::timer_ai::Codes& raw, QString& row);
  kiv::ReadText ChannelText(int nChannel, int32_t nRaw);
  int ValueId(int nChannel) const;  // the channel's value control

  // A block of the channel grid: shown while one of its channels or its DI lamps is.
  struct SBlock {
    QWidget* box;
    int first;
    bool di;
    QGridLayout* grid;  // its channel rows, headings in row 0
  };
  std::vector<SBlock> m_Blocks;

  using Reader = kiv::PageWorker<kiv::timer_ai::STickSnapshot, Result>;
  std::unique_ptr<Reader> m_pReader;
  kiv::FirstReads m_FirstReads{this};
  bool m_bAcquiring = false;
  unsigned m_nRun = 0;  // a new number at every Start and Stop: a late read of an old run is dropped
  kiv::Clock::time_point m_tRangeSettled{};  // the last range write's pause ends
  int m_nResultsShown = 0;
};
