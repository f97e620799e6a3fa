#pragma once
// Base of the first-series input pages refreshed by a read thread: per-channel input mode, state,
// counter or latch, counter start/stop/clear and initial values, and the read switch whose thread
// reads every channel once a cycle. Each model page is a row of OlderThreadModels plus what its
// module adds.

#include "pages/base/CBaseDlgClass.h"
#include "pages/base/FailureRun.h"
#include "pages/base/PageWorker.h"
#include "pages/dio_older/OlderDiModes.h"
#include "pages/dio_older/OlderThreadModels.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>

class CDIFunctions;
class CDOFunctions;
class QLayout;
class QVBoxLayout;

class COlderThreadDIPage : public CBaseDlgClass, private kiv::dio::IModeChangeSteps {
 public:
  static constexpr int kMaxInputs = kiv::dio::kMaxTimerInputs;
  static constexpr int kReadButtonId = kiv::dio::ids::kReadInputs;
  static constexpr int kInitHeadingId = kiv::dio::ids::kInitHeading;

  // Pauses of the read cycle (from the row; tests shorten them before reading starts).
  struct ReadTiming {
    int latchGapMs = 1;
    int cyclePauseMs = 1000;
  };
  // One read cycle's values; a block whose read failed (or was not asked) is marked and keeps nothing.
  struct DiReading {
    kiv::ReadValue<std::array<uint8_t, kMaxInputs>> inputs;
    kiv::ReadValue<std::array<uint32_t, kMaxInputs>> counters;
    kiv::ReadValue<std::array<uint8_t, kMaxInputs>> falling, rising;
    bool inputsAsked = true;   // the cycle read the inputs
    bool outputsAsked = false;  // the cycle read the outputs (pages that read both)
    kiv::ReadValue<std::array<uint8_t, kiv::dio::kMaxOutputs>> outputs;
    bool statusAsked = false;  // the watchdog status (pages that poll it in the cycle)
    kiv::ReadValue<int32_t> status;
    bool cut = false;  // the cycle ended early for a stop: the reads it did not make say nothing
  };

  COlderThreadDIPage(const kiv::dio::SThreadDIModel& model, const kiv::pages::PageRow& row, int nComPort, int nAddress);
  ~COlderThreadDIPage() override;

  virtual void OnBnClickedRead();
  void OnBnClickedStartCount(int ch);
  void OnBnClickedClear(int ch);
  void OnCbnSelchangeInputMode(int ch);
  virtual void OnBnClickedSetInitValue(int ch);
  // A cycle's values arrived: kept where read, then shown by the channels' modes.
  virtual void OnPageRefresh(const DiReading& reading);

  const kiv::dio::SThreadDIModel& DiModel() const { return m_DiModel; }
  bool IsReading() const { return m_Reader.isRunning(); }
  // The channel's mode row; -1: none (not read, or a mode without a row).
  int ModeCode(int ch) const { return m_ModeCode[ch].ValueOr(-1); }
  int CountingStarted(int ch) const { return m_bCountingStarted[ch]; }
  ReadTiming m_Timing;  // set before reading starts (tests shorten the pause)

 protected:
  // What a read cycle needs, taken on the UI thread when reading starts; the switches are the
  // page's own flags (a page that reads both inputs and outputs), read by the cycle as it goes.
  struct Switches {
    std::atomic<bool> inputs{true};
    std::atomic<bool> outputs{false};
    std::atomic<bool> watchdog{false};  // the cycle reads the watchdog status
  };
  struct ReadJob {
    int32_t hDevice;
    CDIFunctions* di;
    CDOFunctions* dOut;
    int address;
    const kiv::dio::SThreadDIModel* model;
    int inputs;
    ReadTiming timing;
    const Switches* switches;
    int outputs;  // outputs read while the outputs switch is on
    int outputPauseMs;
    int inputPauseMs;  // pause after the inputs inside the cycle (0: the worker's interval paces)
    int outputsOnTrip = 0;  // outputs read when the cycle's status read finds the watchdog tripped
  };

  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;
  // The input part of the template: the channel grid, the initial values, the read button.
  QLayout* CreateInputControls(QWidget* outer);
  // What a model's template has under the inputs, inside the outer group.
  virtual void AddBelowInputs(QWidget*, QVBoxLayout*) {}
  // The counters' initial values (one read for every input); any thread.
  using InitValues = kiv::ReadValue<std::array<int32_t, kMaxInputs>>;
  // The first parameter pass: each channel's mode, and its count or latch start, read on the
  // page's worker while the page shows its reading state; then each channel is shown.
  struct ChannelParams {
    kiv::ReadValue<kiv::dio::ModeEdge> mode;
    kiv::ReadValue<int32_t> count;  // of a counter
    bool latchRefused = false;
    InitValues init;
  };
  struct FirstPass {
    bool complete = false;  // false: the page closed during the pass
    std::array<bool, kMaxInputs> asked{};
    bool first = true;
    std::array<ChannelParams, kMaxInputs> channels{};
    std::function<void()> more;  // shows the page's further reads
  };
  // Further reads of a page's first pass: run on the worker, they return what shows them.
  // Asked again at each later pass: it gets only what is still missing (null: nothing).
  using MoreReads = std::function<std::function<void()>(int32_t h, int address)>;
  virtual MoreReads MoreFirstReads() { return {}; }
  virtual bool MoreReadsMissing() const { return false; }
  // After the first pass is shown (pages with more to initialise).
  virtual void AfterFirstPass() {}
  // Something the start pass asks for is still not read.
  bool StartMissing() const;
  // A Start while the start pass left something not read asks again for that (after a pass under
  // way); such a later pass leaves the page usable, so that Stop stays at hand.
  virtual void AskStartAgain();
  // The channel's mode read, and its count or latch start with it.
  std::array<bool, kMaxInputs> m_bChannelStarted{};
  // After a channel's mode change that showed the new mode, written or not (pages that show the
  // modes elsewhere follow it).
  void AfterModeChange(int) override {}
  void ShowChannelParams(int ch, const ChannelParams& c);
  // Starts or stops the read thread (the button's state is the caller's).
  bool StartReader(ReadJob job);
  void StopReader() { m_Reader.stop(); }
  ReadJob MakeJob() const;
  // Reading switched by its button (pages that exclude something while reading).
  virtual void OnReadingSwitched(bool) {}
  // A cycle's reads into the page's buffers; a block whose read failed is not read until the next
  // good read.
  void KeepReading(const DiReading& reading);
  // The channels' display from the page's buffers.
  void ShowChannels();
  void ShowChannel(int ch);
  static InitValues ReadInitValues(int32_t h, int address, int inputs);
  // A counter mode reads the initial values itself, or shows those given (read on a worker).
  void ApplyModeControls(int mode, int ch, const InitValues* given = nullptr);
  void ShowStoredCount(int ch, const InitValues* given = nullptr);
  // The channel's initial value read into its edit: a failed read is a row and leaves the edit as
  // it is (refused: empty, no typed value stays).
  void ShowInitValue(int ch, const InitValues& values, bool refused = false);
  void SetDescription(int ch, int code);
  void GreyLamp(int ch);
  bool HasInitColumn() const { return m_DiModel.initValueIds[0] != 0; }
  static DiReading ReadCycle(const ReadJob& job, kiv::WorkerCycle& cycle);
  static void ReadCycleInto(DiReading& r, const ReadJob& job, kiv::WorkerCycle& cycle);

  const kiv::dio::SThreadDIModel& m_DiModel;
  const int m_nInputs;  // the row's inputs, at most kMaxInputs
  // Each channel's mode row as read or written; not read: never read, or a mode without a row.
  std::array<kiv::ReadValue<int32_t>, kMaxInputs> m_ModeCode{};
  std::array<int32_t, kMaxInputs> m_bCountingStarted{};
  std::array<kiv::ReadValue<int32_t>, kMaxInputs> m_StoredCount{};  // read or written
  kiv::FailureRun m_InitReads;  // the initial values read for each counter channel shown: one row a run
  // The module's last reads (a failed read empties the fields it feeds).
  kiv::ReadValue<std::array<uint8_t, kMaxInputs>> m_InputStates;
  kiv::ReadValue<std::array<uint32_t, kMaxInputs>> m_CounterValues;
  kiv::ReadValue<std::array<uint8_t, kMaxInputs>> m_FallingLatch, m_RisingLatch;
  Switches m_Switches;
  kiv::PageWorker<ReadJob, DiReading> m_Reader;

 private:
  struct FirstPassJob {
    int32_t hDevice;
    int address;
    int inputs;
    bool initColumn;
    MoreReads more;
    std::array<bool, kMaxInputs> ask{};  // the channels whose start is read
    bool first = true;                   // the page's first pass (in its reading state)
  };
  void StartPass();
  void ShowModeControls(int ch, int code) override { ApplyModeControls(code, ch); }
  static FirstPass ReadFirstPass(const FirstPassJob& job, kiv::WorkerCycle& cycle);
  void NoteCycle(const DiReading& r);
  bool m_bStartAsked = false;  // the first pass was made
  bool m_bCycleAnswered = true;  // the last cycle (or start pass) had a read answered

 protected:
  // A start pass's channel reads: none answered counts as a silence (the next answered cycle asks again).
  void NotePassAnswered(bool answered);
  bool m_bPassPending = false;  // a pass started and not yet shown (its thread may still be ending after)
  bool m_bPassAgain = false;   // a Start came while a pass ran: once it is shown, the rest is asked again
  void OnFirstPassRead(const FirstPass& pass);
  kiv::PageWorker<FirstPassJob, FirstPass> m_FirstPass;
};
