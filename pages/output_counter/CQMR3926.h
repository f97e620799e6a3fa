#pragma once
// Two counters with their counting parameters on two tabs, the module's alarm mode with its
// enables and values, start/stop/clear per counter, DO0/DO1 by hand while their alarm is off, the
// counter on the LED display and a text log per counter. The first reads run on a one-shot worker;
// timers 0..5 keep their numbers and periods and hand each read to an armed worker (a timer's
// tick is skipped while its read is under way); timer 6 shows the lamps again.
#include "devicelib/QMR8642K_32.h"
#include "pages/base/CBaseDlgClass.h"
#include "pages/base/FirstReads.h"
#include "pages/base/PageWorker.h"
#include "pages/base/ReadValue.h"
#include "pages/output_counter/Models.h"
#include "platform/Timers.h"

#include <QDateTime>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

class CPropertyPage3926CNT;

class CQMR3926 : public CBaseDlgClass, public kiv::TimerHost {
 public:
  static constexpr int kCounters = 2;

  CQMR3926(const kiv::pages::PageRow& row, int nComPort, int nAddress);
  ~CQMR3926() override;

  void OnTimer(unsigned id) override;
  void OnBnClickedStartCounter(int n);
  void OnBnClickedClearCounter(int n);
  void OnBnClickedSaveLog(int n);
  void OnCbnSelchangeLedChannel();
  void OnCbnSelchangeAlarmMode();
  void OnBnClickedApplyAlarm();
  void OnBnClickedDo(int k);

  // The counter pages: draw the records as read, read back (false after a refused value), submit,
  // and the enables of the chosen work and signal modes.
  void FillCounterPage(int n);
  bool ReadCounterPage(int n, SCounterMode& mode, SCounterFilter& filter);
  void ApplyCounter(int n);
  void OnWorkModeChanged(int n);
  void OnSignalModeChanged(int n);

  // What the page holds of the module, each as read (or written and taken); not read otherwise.
  using Status = kiv::ReadValue<SCounterStatus>;
  CPropertyPage3926CNT* CounterPage(int n) const { return m_pCounterPage[n]; }
  const Status& CounterStatus(int n) const { return m_Status[n]; }
  const kiv::ReadValue<SCounterMode>& Mode(int n) const { return m_Mode[n]; }
  const kiv::ReadValue<SCounterFilter>& Filter(int n) const { return m_Filter[n]; }
  const kiv::ReadValue<SCounterAlarm>& AlarmSettings() const { return m_Alarm; }
  // Live: not read while its poll fails.
  const kiv::ReadValue<uint32_t>& CurrentValue(int n) const { return m_CurrentValue[n]; }
  const kiv::ReadValue<int32_t>& DoState(int k) const { return m_DoState[k]; }
  bool IsLogging(int n) const { return m_bLogging[n]; }
  const QString& LogFileName(int n) const { return m_strLogFile[n]; }
  // A timer's read handed to its worker and not yet shown.
  bool PollPending(unsigned id) const { return id < m_bPollGuard.size() && !m_bPollGuard[id]; }

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;
  bool DestroyWindow() override;

 private:
  using Reads = std::array<kiv::ReadValue<int32_t>, 2>;
  struct PollJob {  // taken on the UI thread at the tick
    unsigned id;
    int32_t hDevice;
    int address;
    QDateTime time;
  };
  struct Poll {
    PollJob job;
    kiv::ReadValue<uint32_t> value;  // the count or the frequency
    Reads doState, alarmState;       // per counter
  };
  using Poller = kiv::PageWorker<PollJob, Poll>;

  QWidget* CreateCounterRows(QWidget* parent);
  QWidget* CreateAlarmGroup(QWidget* parent);
  QWidget* CreateLamps(QWidget* parent);
  void Connect();

  void ShowFirstReads(const std::array<Status, kCounters>& status, const kiv::ReadValue<int>& ledCounter);
  // A status record read (or not): the alarm fields are the fresh read's, the counter's mode and
  // filter records keep a value read before.
  void TakeStatus(int n, const Status& status);
  // A counter whose status record was not read is asked for it again (its tab, and counter 0's
  // alarm controls, drawn from the answer); true when it was asked and answered.
  bool AskStatusAgain(int n);
  // The alarm controls of the read mode (mode 0's while none is) with the kept record's enables
  // and values, none selected and empty while it is not read; the value edit of counter 0 keeps
  // its text unless `value0` or the record is not read.
  void ShowAlarm(bool value0);
  static Poll ReadPoll(const PollJob& job, kiv::WorkerCycle& cycle);
  void OnPoll(const Poll& poll);
  void ShowValue(int n);
  void ShowValueReadNow(int n);
  void AppendLogLine(int n, const QDateTime& time);
  void CloseLog(int n);
  // Counter n's alarm state as polled: the lamps its alarm mode shows.
  void PollCounterAlarm(int n);
  void DrawLamp(int k, const kiv::ReadValue<bool>& on);
  void StartPolling(int n);
  void StopPolling(int n);
  // An alarm field to send: a shown one from its control (refused: nothing), a hidden one from
  // its edit when valid, else the kept record's; nothing when there is none.
  std::optional<int32_t> AlarmValue(int id, int32_t SCounterAlarm::*kept);
  std::optional<int32_t> AlarmEnable(int id, int32_t SCounterAlarm::*kept);

  std::array<Status, kCounters> m_Status;
  std::array<kiv::ReadValue<SCounterMode>, kCounters> m_Mode;
  std::array<kiv::ReadValue<SCounterFilter>, kCounters> m_Filter;
  kiv::ReadValue<SCounterAlarm> m_Alarm;  // counter 0's status record, or as written
  std::array<kiv::ReadValue<uint32_t>, kCounters> m_CurrentValue;
  Reads m_DoState, m_AlarmState;
  kiv::ReadValue<int> m_LedChannel, m_AlarmMode;  // read, or written and taken
  std::array<CPropertyPage3926CNT*, kCounters> m_pCounterPage{};
  std::array<QString, kCounters> m_strLogFile;
  std::array<bool, kCounters> m_bLogging{};
  std::array<int, kiv::output_counter::k3926PolledTimers> m_bPollGuard{1, 1, 1, 1, 1, 1};
  kiv::FirstReads m_FirstReads;
  std::array<std::unique_ptr<Poller>, kiv::output_counter::k3926PolledTimers> m_Pollers;
};
