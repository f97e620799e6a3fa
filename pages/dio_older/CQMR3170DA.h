#pragma once
// Page of the first-series QMR-3170DA module: eight mains-status inputs (L0..L7) and six digital
// inputs (DI0..DI5) read in one call, and the safe-communication time. One pass reads everything
// when the page opens; "开始" then polls at the typed period, measured from the start of one read
// to the start of the next; "停止" ends the wait at once.

#include "pages/base/CBaseDlgClass.h"
#include "pages/base/PageWorker.h"

#include <array>
#include <cstdint>

class CQMR3170DA : public CBaseDlgClass {
 public:
  static constexpr int kMains = 8;
  static constexpr int kInputs = 6;
  static constexpr int kStates = kMains + kInputs;  // one read: mains L0..L7, then DI0..DI5
  static constexpr std::array<int, kMains> kMainsStateIds = {2431, 2432, 2433, 2434, 2435, 2436, 2437, 2438};
  static constexpr std::array<int, kMains> kMainsLampIds = {2439, 2440, 2441, 2442, 2443, 2444, 2445, 2446};
  static constexpr std::array<int, kInputs> kInputStateIds = {1131, 1134, 1137, 1140, 1143, 1146};
  static constexpr std::array<int, kInputs> kInputLampIds = {2310, 2311, 2312, 2313, 2314, 2315};
  static constexpr int kIntervalId = 1349;
  static constexpr int kStartId = 1106;
  static constexpr int kStopId = 1107;
  static constexpr int kSafeTimeId = 1283;
  static constexpr int kSetSafeTimeId = 1351;
  static constexpr int kStatesRegister = 0;
  static constexpr int kSafeTimeRegister = 0x202;
  static constexpr int kDefaultPeriodMs = 1000;
  // A typed period below this polls at this period: 0 would read back to back on one core.
  static constexpr int kMinPeriodMs = 10;

  struct Reading {
    kiv::ReadValue<std::array<uint8_t, kStates>> states;
    bool statesAsked = false;  // the pass read the states (not cut short before them)
    kiv::ReadValue<int32_t> safeTime;
  };

  CQMR3170DA(const kiv::pages::PageRow& row, int nComPort, int nAddress);
  ~CQMR3170DA() override;

  void OnBnClickedStart();
  void OnBnClickedStop();
  void OnBnClickedSetSafeTime();

  bool IsPolling() const { return m_Poller.isRunning() && !m_Poller.isStopping(); }
  bool FirstPassShown() const { return !m_bFirstPass; }
  int PollingPeriod() const { return m_nPeriod; }
  int32_t SafeTime() const { return m_SafeTime.ValueOr(0); }
  kiv::Acquisitions GetAcquisitions() override;

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;

 private:
  struct PollJob {
    int32_t hDevice;
    int address;
    bool firstPass;
  };
  static Reading ReadPass(const PollJob& job, kiv::WorkerCycle& cycle);
  void OnStatesRead(const Reading& reading);
  void SetPollButtons(bool polling);

  int m_nPeriod = kDefaultPeriodMs;
  int32_t m_bFirstPass = 1;
  kiv::ReadValue<int32_t> m_SafeTime;  // read, or written and accepted
  kiv::ReadValue<std::array<uint8_t, kStates>> m_States;  // the last read of the states: else nothing is shown
  kiv::PageWorker<PollJob, Reading> m_FirstPass;
  kiv::PageWorker<PollJob, Reading> m_Poller;
};
