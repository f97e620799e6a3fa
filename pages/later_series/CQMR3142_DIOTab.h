#pragma once
// What the DI and DO tabs of the QMR-3142 page share: a channel grid over the four states, the
// "开始读取"/"停止读取" buttons with the reading interval, a small tab control with one panel per
// channel, and two workers: a first pass that reads once (the DI tab's at its creation, the DO
// tab's at its first show, with the power-on and safe states), and the poll that "开始读取" starts
// (the states only, paced from the start of each pass; "停止读取" ends its wait at once). The DO
// tab's polls also read the power-on and safe states while they are wanted (not read yet).
#include "pages/base/CBaseDlgClass.h"
#include "pages/base/PageWorker.h"
#include "pages/base/ReadValue.h"
#include "pages/later_series/CQMR3142Model.h"

#include <atomic>
#include <memory>

class QTabWidget;
class QVBoxLayout;

class CQMR3142_DIOTab : public CBaseDlgClass {
 public:
  static constexpr int IDC_CHANNEL_TABS = 2195, IDC_INTERVAL = 1573;
  using Bytes = kiv::later_series::mixed::Bytes;

  // The states of a pass; a read that failed or did not run: not read.
  struct Poll {
    bool first = false;
    kiv::ReadValue<Bytes> states, powerOn, safe;
  };

  void OnBnClickedStart();
  kiv::Acquisitions GetAcquisitions() override;
  void OnBnClickedStop();

  QTabWidget* ChannelTabs() const { return m_pChannelTabs; }
  bool IsPolling() const { return m_Poller.isRunning() && !m_Poller.isStopping(); }
  bool PollerRunning() const { return m_Poller.isRunning(); }
  int FirstPasses() const { return m_FirstPass.starts(); }
  bool FirstPassShown() const { return m_bFirstPassShown; }
  int Polls() const { return m_nPolls; }
  // The states the last pass read (not read when its read failed), or an accepted write's.
  const kiv::ReadValue<Bytes>& States() const { return m_States; }

 protected:
  struct Kind {
    bool di;
    int startId, stopId;
    const char* tabText;  // "%1": the channel
  };
  CQMR3142_DIOTab(const kiv::pages::PageRow& row, int nComPort, int nAddress, const Kind& kind);

  // The buttons row and the channel tab control, under what the derived tab put first.
  void AddCommonControls(QVBoxLayout* column);
  bool OnInitDialog() override;
  // The panel of a channel, made (Create) as a child of the channel tab control.
  virtual CBaseDlgClass* MakePanel(int ch, QWidget* parent) = 0;
  // Draws m_States.
  virtual void OnStatesRefresh() = 0;
  // A pass read the power-on or safe states (or both).
  virtual void OnSettingsRead(const Poll&) {}
  void StartFirstPass();
  void SetSettingsWanted(bool wanted) { m_pSettingsWanted->store(wanted); }

  kiv::ReadValue<Bytes> m_States;

 private:
  struct Job {
    int32_t handle = -1;
    int address = 0;
    bool di = true;
    bool first = false;
    std::shared_ptr<const std::atomic<bool>> settings;  // a DO pass reads the power-on and safe states too
  };
  static Poll Read(const Job& job, kiv::WorkerCycle& cycle);
  void OnPoll(const Poll& p);
  void ShowRunning(bool running);

  const Kind m_Kind;
  QTabWidget* m_pChannelTabs = nullptr;
  bool m_bFirstPassShown = false;
  int m_nPolls = 0;
  std::shared_ptr<std::atomic<bool>> m_pSettingsWanted = std::make_shared<std::atomic<bool>>(true);
  kiv::PageWorker<Job, Poll> m_FirstPass;
  kiv::PageWorker<Job, Poll> m_Poller;
};
