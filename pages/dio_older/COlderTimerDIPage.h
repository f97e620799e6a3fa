#pragma once
// Base of the first-series input pages that poll on window timers: per-channel input mode,
// counters with start/stop/clear and initial values, latches, the read switch, and one window
// timer per input kind (1 inputs, 2 latches, 3 counters), each running while a channel needs it.
// A tick hands its read to that kind's page worker and shows the result when it arrives; while
// the read is under way the kind's guard skips its ticks. With reading off the ticks read nothing.
// Each model page is a row of OlderTimerModels plus what its module adds.

#include "pages/base/CBaseDlgClass.h"
#include "pages/base/FailureRun.h"
#include "pages/base/FirstReads.h"
#include "pages/base/PageWorker.h"
#include "pages/dio_older/OlderDiModes.h"
#include "pages/dio_older/OlderTimerModels.h"
#include "platform/Timers.h"

#include <array>
#include <cstdint>
#include <memory>

class CDIFunctions;
class QGroupBox;
class QLayout;

class COlderTimerDIPage : public CBaseDlgClass, public kiv::TimerHost, private kiv::dio::IModeChangeSteps {
 public:
  using InputBytes = std::array<uint8_t, kiv::dio::kMaxTimerInputs>;
  // One tick's read; a block whose read failed is marked and keeps nothing.
  struct KindReading {
    int kind = kiv::dio::kKindInputs;
    kiv::ReadValue<InputBytes> first, second;  // inputs, or falling and rising latches
    kiv::ReadValue<std::array<uint32_t, kiv::dio::kMaxTimerInputs>> counters;
  };

  COlderTimerDIPage(const kiv::dio::STimerDIModel& model, const kiv::pages::PageRow& row, int nComPort, int nAddress);
  ~COlderTimerDIPage() override;

  void OnTimer(unsigned id) override;
  void OnBnClickedRead();
  void OnBnClickedStartCount(int ch);
  void OnBnClickedClear(int ch);
  void OnCbnSelchangeInputMode(int ch);
  void OnBnClickedSetInitValue(int ch);

  const kiv::dio::STimerDIModel& DiModel() const { return m_DiModel; }
  // The channel's mode row; -1: none (not read, or a mode without a row).
  int ModeCode(int ch) const { return m_ModeCode[ch].ValueOr(-1); }
  int CountingStarted(int ch) const { return m_bCountingStarted[ch]; }
  bool IsReading() const { return m_bReading != 0; }
  // A tick's read handed to its worker and not yet shown.
  bool ReadPending(int kind) const { return !m_bGuard[kind]; }

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;
  bool DestroyWindow() override;

  // The input part of the template: the channel grid, the initial values, the read button.
  QLayout* CreateInputControls(QWidget* outer);
  // Timers other than the three input kinds.
  virtual void OnOtherTimer(unsigned) {}
  // Further first reads of the page, made on its worker after the inputs' (handle, address); the
  // closure they return shows them on the UI thread. Asked again at each start pass: a later pass
  // gets only what is still missing (null: nothing).
  using MoreReads = std::function<std::function<void()>(int32_t hDevice, int address)>;
  virtual MoreReads MoreFirstReads() { return {}; }
  virtual bool MoreReadsMissing() const { return false; }
  // Something the start pass asks for is still not read (a Start asks again).
  bool StartMissing() const;

 private:
  struct ReadJob {  // taken on the UI thread at the tick
    int kind;
    int32_t hDevice;
    CDIFunctions* di;
    int address;
    int inputs;
  };
  using Reader = kiv::PageWorker<ReadJob, KindReading>;

  struct StartJob {
    int32_t hDevice;
    int address;
    int inputs;
    int modeReadSpan;
    std::array<bool, kiv::dio::kMaxTimerInputs> ask{};  // the channels whose start is read
    bool first = true;                                  // the page's first pass
  };
  struct ChannelStarts {
    std::array<kiv::ReadValue<kiv::dio::ModeEdge>, kiv::dio::kMaxTimerInputs> modes{};
    std::array<kiv::ReadValue<int32_t>, kiv::dio::kMaxTimerInputs> counts{};  // of the counters
    std::array<bool, kiv::dio::kMaxTimerInputs> latchRefused{};
  };
  static ChannelStarts ReadChannelStarts(const StartJob& job);
  // The start pass: at opening every channel and the further reads; later (a Start while
  // something is missing) only what no pass read yet.
  void StartPass();
  void ShowChannelStarts(const StartJob& job, const ChannelStarts& starts);
  // While reading is on: the start pass again for what is missing (after the one under way).
  void AskStartAgain();
  void InitChannel(int ch, int32_t mode, int32_t edge, const kiv::ReadValue<int32_t>& count);
  // The counters' initial values read into the channel's edit; a failed read is a row and leaves
  // the edit as it is (refused: empty, no typed value stays).
  void ShowInitValue(int ch, bool refused = false);
  void ApplyModeControls(int code, int ch);
  void SetDescription(int ch, int code);
  void GreyLamp(int ch);
  // Steps of a mode change: the new mode's controls; the timers once the module took it.
  void ShowModeControls(int ch, int code) override { ApplyModeControls(code, ch); }
  void AfterModeWritten(int, int code) override { SwitchTimers(code); }
  void SwitchTimers(int code);
  static KindReading ReadKind(const ReadJob& job, kiv::WorkerCycle& cycle);
  void OnKindRead(const KindReading& reading);
  void ShowInputStates();
  void ShowLatchStates();
  void ShowCounterValues();

  const kiv::dio::STimerDIModel& m_DiModel;
  const int m_nInputs;  // the row's inputs, at most kMaxTimerInputs
  // Each channel's mode row as read or written; not read: never read, or a mode without a row.
  std::array<kiv::ReadValue<int32_t>, kiv::dio::kMaxTimerInputs> m_ModeCode{};
  // The channel's mode read, and its count or latch start with it.
  std::array<bool, kiv::dio::kMaxTimerInputs> m_bChannelStarted{};
  std::array<int32_t, kiv::dio::kMaxTimerInputs> m_bCountingStarted{};
  std::array<kiv::ReadValue<int32_t>, kiv::dio::kMaxTimerInputs> m_StoredCount{};  // read or written
  kiv::FailureRun m_InitReads;  // the initial values read for each counter channel shown: one row a run
  // The module's last reads (a failed read empties the fields it feeds).
  kiv::ReadValue<std::array<uint32_t, kiv::dio::kMaxTimerInputs>> m_CounterValues;
  kiv::ReadValue<InputBytes> m_InputStates, m_FallingLatch, m_RisingLatch;
  int32_t m_bReading = 0;
  bool m_bStartAsked = false;  // the first pass was made
  bool m_bReadAnswered = true;  // the last tick's read (or start pass) had an answer
  bool m_bPassPending = false;  // a pass started and not yet shown (its thread may still be ending after)
  bool m_bPassAgain = false;  // a Start came while a pass ran: once it is shown, the rest is asked again
  std::array<int, kiv::dio::kInputKinds> m_bGuard = {1, 1, 1};
  std::array<std::unique_ptr<Reader>, kiv::dio::kInputKinds> m_Readers;
  kiv::FirstReads m_FirstReads;
};
