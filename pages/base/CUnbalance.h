#pragma once
// Unbalance view (modal): polls an energy meter's four unbalance factors and shows them as
// percentages until stopped or closed.
#include "platform/Messages.h"

#include <QDialog>
#include <QString>

#include <atomic>
#include <cstdint>

class CQMR8642K_RS485;
namespace kiv {
class WorkerThread;
}

class CUnbalance : public QDialog, public kiv::MessageTarget {
  Q_OBJECT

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
  void OnBnClickedStop();
  // Stops polling, then writes 0 to the mode register (also on close). Once.
  void OnDestroy();
  void done(int result) override;

  LRESULT onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) override;
  // WM_PAGE_REFRESH: shows the four values ("%.2f%"); a value whose last read failed is marked.
  void ShowValues();
  // The text of a value as shown: 157 -> "1.57%".
  static QString PercentText(uint16_t value);

  bool IsPolling() const { return m_pThread != nullptr; }

  CQMR8642K_RS485* m_pPort;
  int m_nAddress;
  QString m_strModel;
  std::atomic<int> m_bRunning{0};
  kiv::WorkerThread* m_pThread = nullptr;
  uint16_t m_wValues[kValues] = {};
  bool m_bFailed[kValues] = {};

 private:
  unsigned PollThread();
  bool m_bDestroyed = false;
};
