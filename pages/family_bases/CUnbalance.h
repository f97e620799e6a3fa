#pragma once
// Unbalance view (modal): polls an energy meter's four unbalance factors and shows them as
// percentages until stopped or closed.
#include "pages/base/PageWorker.h"

#include <QDialog>
#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

class CQMR8642K_RS485;

class CUnbalance : public QDialog {
 public:
  enum { IDD = 438, IDC_START = 1584, IDC_STOP = 1585 };
  static constexpr int kValues = 4;
  static constexpr int kModeRegister = 269;  // 1 while the view is open
  static constexpr int kPauseMs = 50;
  static const int kRegisters[kValues];  // 499..502
  static const int kEdits[kValues];      // 1580, 1217, 1579, 1245

  CUnbalance(CQMR8642K_RS485* pPort, int nAddress, const QString& strModel, QWidget* parent = nullptr);
  ~CUnbalance() override;

  void OnBnClickedStart();
  // Polling ends once the cycle in progress is read and shown (none starts after it).
  void OnBnClickedStop();
  // Stops polling, then writes 0 to the mode register (also on close; a refusal is a log row). Once.
  void OnDestroy();
  void done(int result) override;

  // One poll: the four values; a value whose read failed is marked and keeps nothing.
  struct Factors {
    std::array<uint16_t, kValues> values{};
    std::array<bool, kValues> failed{};
    int count = 0;  // values read before a stop cut the poll short
  };
  // A poll arrived: the values read are kept, then the four are shown ("%.2f%"); a value whose
  // last read failed is marked.
  void ShowValues(const Factors& factors);
  // The text of a value as shown: 157 -> "1.57%".
  static QString PercentText(uint16_t value);

  bool IsPolling() const { return m_Poller.isRunning(); }

  CQMR8642K_RS485* m_pPort;
  int m_nAddress;
  QString m_strModel;
  uint16_t m_wValues[kValues] = {};
  bool m_bFailed[kValues] = {};

  struct PollJob {
    int32_t hDevice;
    int address;
    std::shared_ptr<std::atomic<int>> state;  // PollState
  };
  kiv::PageWorker<PollJob, Factors> m_Poller;

 private:
  // Between cycles, reading one, or stopped ("停止采集": no cycle starts any more).
  enum PollState : int { kBetween = 0, kInCycle = 1, kStopped = 2 };
  static Factors Poll(const PollJob& job, kiv::WorkerCycle& cycle);
  void EndPoll();
  std::shared_ptr<std::atomic<int>> m_pState;  // of the polling in progress
  bool m_bEnding = false;  // ShowValues is stopping the worker
  bool m_bDestroyed = false;
};
