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
  void OnCbnSelchangeAlarmEnable(int n);
  void OnBnClickedApplyAlarm();
  void OnBnClickedDo(int k);

  // The counter pages: fill from the records, read back (false after a refused value), submit,
  // and the enables of the chosen work and signal modes.
  void FillCounterPage(int n);
  bool ReadCounterPage(int n);
  void ApplyCounter(int n);
  void OnWorkModeChanged(int n);
  void OnSignalModeChanged(int n);

  CPropertyPage3926CNT* CounterPage(int n) const { return m_pCounterPage[n]; }
  const SCounterStatus& Status(int n) const { return m_Status[n]; }
  const SCounterMode& Mode(int n) const { return m_Mode[n]; }
  const SCounterFilter& Filter(int n) const { return m_Filter[n]; }
  const SCounterAlarm& AlarmSettings() const { return m_Alarm; }
  int32_t DoState(int k) const { return m_nDoState[k]; }
  bool IsLogging(int n) const { return m_bLogging[n]; }
  const QString& LogFileName(int n) const { return m_strLogFile[n]; }
  // A timer's read handed to its worker and not yet shown.
  bool PollPending(unsigned id) const { return id < m_bPollGuard.size() && !m_bPollGuard[id]; }

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;
  bool DestroyWindow() override;

 private:
  struct PollJob {  // taken on the UI thread at the tick
    unsigned id;
    int32_t hDevice;
    int address;
    uint32_t value;                    // the counter's value as shown: a failed read leaves it
    std::array<int32_t, 2> doState, alarmState;
    QDateTime time;
  };
  struct Poll {
    PollJob job;
    uint32_t value;
    std::array<int32_t, 2> doState, alarmState;
  };
  using Poller = kiv::PageWorker<PollJob, Poll>;

  QWidget* CreateCounterRows(QWidget* parent);
  QWidget* CreateAlarmGroup(QWidget* parent);
  QWidget* CreateLamps(QWidget* parent);
  void Connect();

  void ShowFirstReads(const std::array<SCounterStatus, kCounters>& status, const std::array<bool, kCounters>& read,
                      int32_t ledCounter, bool ledRead);
  void TakeRecords(int n);
  // A counter page whose status was not read: no selection, empty edits (a submit is refused).
  void ClearCounterPage(int n);
  void ShowAlarmNotRead();
  void ShowAlarmMode(int mode, const SCounterStatus& status0);
  void ShowDoButtons(int mode, int enable0, int enable1);
  static Poll ReadPoll(const PollJob& job, kiv::WorkerCycle& cycle);
  void OnPoll(const Poll& poll);
  void ShowValue(int n, uint32_t value);
  void ShowValueReadNow(int n);
  void AppendLogLine(int n, const QDateTime& time, uint32_t value);
  void CloseLog(int n);
  // Counter n's alarm state as polled: the lamps its alarm mode shows.
  void PollCounterAlarm(int n);
  void DrawLamp(int k, bool on);
  void StartPolling(int n);
  void StopPolling(int n);
  bool ReadAlarmValue(int id, int32_t& into);

  std::array<SCounterStatus, kCounters> m_Status{};
  std::array<SCounterMode, kCounters> m_Mode{};
  std::array<SCounterFilter, kCounters> m_Filter{};
  SCounterAlarm m_Alarm{};
  std::array<uint32_t, kCounters> m_nCurrentValue{};
  std::array<int32_t, 2> m_nDoState{};
  kiv::ReadValue<int> m_LedChannel, m_AlarmMode;  // read, or written and taken
  std::array<CPropertyPage3926CNT*, kCounters> m_pCounterPage{};
  std::array<QString, kCounters> m_strLogFile;
  std::array<bool, kCounters> m_bLogging{};
  std::array<int, kiv::output_counter::k3926PolledTimers> m_bPollGuard{1, 1, 1, 1, 1, 1};
  kiv::FirstReads m_FirstReads;
  std::array<std::unique_ptr<Poller>, kiv::output_counter::k3926PolledTimers> m_Pollers;
};
