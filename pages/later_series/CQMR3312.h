#pragma once
// Page of the eight-relay QMR-3312D and QMR-3312DY modules (the variant from the module's identity;
// the DY variant's relays are coils from register 0x10): the relay rows with their switches, the
// safe and power-on masks in lower-case hexadecimal, the safe-communication time with the watchdog
// status polled on timer 2 while the time is nonzero, the reset of a tripped watchdog, and the
// relay states polled while "自动读取" is on. Reads at page start, the status polls and the relay
// poll run on page workers; leaving the page switches the module's watchdog off.
#include "pages/base/CBaseDlgClass.h"
#include "pages/base/FirstReads.h"
#include "pages/family_bases/OlderOutputs.h"
#include "pages/base/PageWorker.h"
#include "pages/base/ReadValue.h"
#include "pages/family_bases/RelayVariants.h"
#include "platform/Timers.h"

#include <array>
#include <cstdint>

class CDOFunctions;

class CQMR3312 : public CBaseDlgClass, public kiv::TimerHost {
 public:
  static constexpr int kRelays = 8;
  static constexpr unsigned kStatusTimer = 2;
  static constexpr unsigned kStatusMs = 100;
  static constexpr int kPollMs = 100;         // relay poll: the pause after each read
  static constexpr int kStatusAfterOffMs = 500;  // a time of 0: the status once after this

  CQMR3312(const kiv::pages::PageRow& row, int nComPort, int nAddress);
  ~CQMR3312() override;

  void OnTimer(unsigned id) override;
  void OnBnClickedRelay(int ch);
  void OnBnClickedSetSafeTime();
  void OnBnClickedResetWatchdog();
  void OnBnClickedAutoRead();
  // WM_CLOSE and the window's end: the module's watchdog off, the poll and timer 2 stopped.
  void OnClose();

  bool StartupShown() const { return m_bStarted; }
  bool IsRegisterVariant() const { return m_pVariant->registerAccess; }
  bool IsPolling() const { return m_Poller.isRunning() && !m_Poller.isStopping(); }
  int Polls() const { return m_nPolls; }
  bool StatusTimerRuns() const { return m_bWatchdogTimer; }
  // A status read asked for (tick or after a time of 0) and not yet shown.
  bool StatusReadPending() const { return m_StatusReader.isRequestPending() || m_bStatusAfterOff; }
  int StatusReads() const { return m_nStatusReads; }  // status reads shown (ticks, after a time of 0)
  bool ResetReadPending() const { return m_bResetPending; }  // the status reads after a reset
  const kiv::ReadValue<int32_t>& WatchdogStatus() const { return m_WatchdogStatus; }
  uint8_t RelayState(int ch) const { return m_Outputs.State(ch); }

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;
  bool DestroyWindow() override;
  void closeEvent(QCloseEvent* event) override;

 private:
  struct Job {  // taken on the UI thread
    int32_t hDevice;
    CDOFunctions* dio;
    int address;
    bool registerAccess;
  };
  struct RelayPoll {
    bool read = false;
    std::array<uint8_t, kRelays> states{};
  };
  struct StatusPoll {
    bool read = false;
    int32_t status = 0;
  };
  // What a start pass asks for: at page start everything; a later one what no pass read yet.
  struct Ask {
    bool identity = true, status = true, time = true, powerOn = true, safe = true, relays = true;
    bool any() const { return identity || status || time || powerOn || safe || relays; }
  };
  struct Startup;

  QWidget* CreateWatchdog(QWidget* parent);
  void StartReads(const Ask& ask, bool first);
  static Startup ReadAtStart(const Job& job, const Ask& ask, kiv::WorkerCycle& cycle);
  void ShowStartup(const Startup& s);
  // A later pass: what it read shown, each failure a row; the rest of the page as it is.
  void ShowStartupAgain(const Startup& s);
  void TakeIdentity(const Startup& s);
  Ask Missing() const;
  // The first answer after a failed start or a run of failed polls asks for what is still missing.
  void AskAgain();
  Job Snapshot() const;
  static RelayPoll PollRelays(const Job& job, kiv::WorkerCycle& cycle);
  static StatusPoll PollStatus(const Job& job, kiv::WorkerCycle& cycle);
  static StatusPoll ReadAfterReset(const Job& job, kiv::WorkerCycle& cycle);
  void ShowResetStatus(const StatusPoll& s);
  void StartPoll();
  void StartStatusTimer();
  void StopStatusTimer();
  // A status read: 0 or 2 shows "0"; 1 shows "1" (logged once per trip); any other leaves the edit.
  void ShowStatus(int32_t status);
  // The status read is the watchdog's trip (1); not read: not tripped.
  bool Tripped() const { return m_WatchdogStatus.Map([](int32_t s) { return s == 1; }).ValueOr(false); }

  const kiv::RelayVariant* m_pVariant;
  kiv::dio::OutputMasks m_Masks;
  kiv::dio::OlderOutputs m_Outputs;
  kiv::ReadValue<int32_t> m_WatchdogStatus;  // a failed re-read keeps the status read before
  kiv::ReadValue<int32_t> m_SafeTime;        // read, or written and taken
  kiv::ReadValue<int32_t> m_Suffix;          // the identity's model suffix
  bool m_bWatchdogTimer = false;
  bool m_bTripLogged = false;     // "看门狗置位" logged for the trip in force
  bool m_bStarted = false;
  bool m_bClosing = false;
  bool m_bStatusAfterOff = false;  // the read after a time of 0 is still to come
  bool m_bResetPending = false;    // the status after a reset is still to come
  bool m_bEntriesShown = false;    // the mask entries took the relays read at a start pass
  bool m_bAskAgain = false;        // a start pass or a poll failed since what is missing was last asked
  int m_nPolls = 0;
  int m_nStatusReads = 0;
  kiv::FirstReads m_FirstReads;
  kiv::PageWorker<Job, RelayPoll> m_Poller;
  kiv::PageWorker<Job, StatusPoll> m_StatusReader;
  kiv::PageWorker<Job, StatusPoll> m_ResetReader;
};
