#pragma once
// Page of the sixteen-output, sixteen-input QMR-3549A, B and C modules (one page, a row each): the
// live DI and DO lists on two tabs over the page's channel records, the safe-communication time
// and mode, "自动读取" for the state poll, and DI and DO CSV files. One worker pass at page start
// reads the safe-communication settings and every channel parameter; then a poll every 100 ms
// reads the states and only what the channels' modes need, and redraws the list in view. The
// lists' "参数配置" opens the DI or DO parameter table of the tab in view (the tab control shows
// the chosen tab's list and hides the other). A pass the module did not answer (no state and no
// mode read) is made again after the next poll it answers.
#include "pages/base/CBaseDlgClass.h"
#include "pages/base/ChannelParams.h"
#include "pages/base/PageWorker.h"
#include "pages/base/SafeCommSetting.h"
#include "dialogs/digital/ChannelReads.h"
#include "pages/later_series/Models.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

class CDIListDlg;
class CDOListDlg;
class CSaveDataDlg_csv;
class QHBoxLayout;
class QTabWidget;
class QVBoxLayout;

class CQMR3549A : public CBaseDlgClass {
 public:
  static constexpr int kChannels = 16;
  static constexpr int kDIKind = 4, kDOKind = 8;  // the recorder's data kinds
  static constexpr int kPollMs = 100;
  using Values = std::array<int32_t, kChannels>;

  CQMR3549A(const kiv::pages::PageRow& row, int nComPort, int nAddress)
      : CQMR3549A(kiv::later_series::kModel3549A, row, nComPort, nAddress) {}
  CQMR3549A(const kiv::later_series::SListTabModel& model, const kiv::pages::PageRow& row, int nComPort,
            int nAddress);
  ~CQMR3549A() override;

  void OnBnClickedAutoRead();
  void OnBnClickedSetSafeComm();
  // The parameter table of the tab in view, after the parameter pass has ended.
  void OnOpenParamConfig();
  void OnPageSaveRow();
  LRESULT onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) override;

  // The CSV header lines of these modes.
  static QString DOHeader(std::span<const int32_t> modes);
  static QString DIHeader(std::span<const int32_t> modes);
  QString DORow(const QString& time) const;
  QString DIRow(const QString& time) const;

  bool ParamsRead() const { return m_bParamsRead; }
  bool IsParamReadRunning() const { return m_ParamReader.isRunning(); }
  bool IsPolling() const { return m_Poller.isRunning() && !m_Poller.isStopping(); }
  int Polls() const { return m_nPolls; }
  unsigned Needs() const { return m_pNeeds->load(); }
  CSaveDataDlg_csv* Recorder() const { return m_pRecorder; }
  CDIListDlg* DIList() const { return m_pDIList; }
  CDOListDlg* DOList() const { return m_pDOList; }
  SDIChannelData& DIRecord(int ch) { return m_DI[size_t(ch)]; }
  SDigitalChannelParam& DORecord(int ch) { return m_DO[size_t(ch)]; }
  // The table of the last "参数配置": 0 none, kDIKind or kDOKind.
  int LastTable() const { return m_nLastTable; }

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;

 private:
  struct Job {
    int32_t hDevice;
    int address;
    std::shared_ptr<std::atomic<unsigned>> needs;  // poll: set on the UI thread from the records
  };
  // The parameter pass: each read that worked (a failed one keeps the records as they are).
  struct ParamReading {
    kiv::SafeCommValues safeComm;
    kiv::digital::SChannelParams channels;
  };
  // One poll; a read that failed keeps nothing.
  using PollReading = kiv::digital::SChannelPoll;

  void CreateLists();
  static ParamReading ReadParams(const Job& job, kiv::WorkerCycle& cycle);
  void OnParamsRead(const ParamReading& r);
  static PollReading Poll(const Job& job, kiv::WorkerCycle& cycle);
  void OnPolled(const PollReading& r);
  void SaveRows(const PollReading& r);
  void StartPoll();
  void StartParamPass();
  void UpdateNeeds();
  bool DOTabShown() const;

  const kiv::later_series::SListTabModel& m_Model;
  int32_t m_nSafeTime = 0;
  int32_t m_nSafeMode = 0;
  bool m_bParamsRead = false;
  bool m_bPassUnanswered = false;  // the last pass read no state and no mode
  int m_nPolls = 0;
  int m_nLastTable = 0;
  std::array<SDIChannelData, kChannels> m_DI{};
  std::array<SDigitalChannelParam, kChannels> m_DO{};
  std::shared_ptr<std::atomic<unsigned>> m_pNeeds = std::make_shared<std::atomic<unsigned>>(0);
  QVBoxLayout* m_pColumn = nullptr;
  QHBoxLayout* m_pTop = nullptr;
  QTabWidget* m_pTabs = nullptr;
  CDIListDlg* m_pDIList = nullptr;  // children of the tabs
  CDOListDlg* m_pDOList = nullptr;
  CSaveDataDlg_csv* m_pRecorder = nullptr;
  kiv::PageWorker<Job, ParamReading> m_ParamReader;
  kiv::PageWorker<Job, PollReading> m_Poller;
};
