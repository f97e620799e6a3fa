#pragma once
// Page of the QMR-3647C module (8 inputs, 8 outputs) and, over their rows, of the QMR-3647MA and
// QMR-3647MC: a DI tab and a DO tab with lamps and one mode dialog per channel, the
// safe-communication time and mode, and a recorder with a DI file and a DO file. The tabs and
// dialogs make no device calls: they send requests to the page, which calls the module under its
// busy guard and stores every channel value into its channel dialog. Two workers: the read-back
// (of the parts asked: the safe communication, the DI side, the DO side) and the state poller,
// idle while a read-back runs.
#include "pages/base/CBaseDlgClass.h"
#include "pages/base/PageWorker.h"
#include "pages/base/ReadValue.h"
#include "pages/dio_newer/DIDOTabModels.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

class CQMR3647C_DI;
class CQMR3647C_DO;
class CSaveDataDlg_csv;
class QTabWidget;

namespace kiv::dio_newer {

using TabValues = std::array<int32_t, kTabChannels>;
// A read a pass made: its outcome; none when the pass did not ask for it.
template <class T>
using Asked = std::optional<kiv::ReadValue<T>>;

// What the workers read of the page's state; written on the UI thread.
struct SDIDOShared {
  std::atomic<bool> readBackRunning{false};
  std::atomic<bool> closing{false};
  std::atomic<int> diShown{0}, doShown{0};
  std::array<std::atomic<int32_t>, kTabChannels> diModes{}, doModes{}, countEnable{}, pulseRunning{}, appendRunning{};
};

}  // namespace kiv::dio_newer

class CQMR3647C : public CBaseDlgClass {
 public:
  CQMR3647C(const kiv::pages::PageRow& row, int nComPort, int nAddress, const kiv::dio_newer::SDIDOTabModel& model = kiv::dio_newer::kTabModel3647C);

  bool DestroyWindow() override;
  LRESULT onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) override;

  // Buttons 1351 and 2590, the "自动读取" box.
  void OnBnClickedSetSafe();
  void OnBnClickedGetSafe();
  void OnBnClickedAutoRead();
  // WM_PAGE_SAVE_ROW: one DI row and one DO row of the last poll.
  void SaveRows();

  // Requests of the tabs and channel dialogs; each runs under the busy guard.
  void OnDIRequest(unsigned msg, int ch, uint32_t value);
  void OnDORequest(unsigned msg, int ch, uint32_t value);
  void ApplyToAllInputs(kiv::dio_newer::SDIApplyRecord record);
  void ApplyToAllOutputs(kiv::dio_newer::SDOApplyRecord record);
  // WM_DO_SET_SAFE_POWERON: write (8 safe, then 8 power-on values) or, with null, read both.
  void OnSafePowerOn(const int32_t* values);

  const kiv::dio_newer::SDIDOTabModel& Model() const { return m_Model; }
  // Null until the page is initialised with a port.
  CQMR3647C_DI* DITab() const { return m_pDITab; }
  CQMR3647C_DO* DOTab() const { return m_pDOTab; }
  CSaveDataDlg_csv* Recorder() const { return m_pRecorder; }
  QTabWidget* Tabs() const { return m_pTabs; }
  int BusyDepth() const { return m_nBusyDepth; }
  bool ReadBackRunning() const { return m_pShared->readBackRunning; }
  int ReadBacks() const { return m_ReadBack.starts(); }
  int PollerStarts() const { return m_Poller.starts(); }
  bool PollerRunning() const { return m_Poller.isRunning() && !m_Poller.isStopping(); }
  int32_t DIMode(int ch) const { return m_pShared->diModes[size_t(ch)]; }
  int32_t DOMode(int ch) const { return m_pShared->doModes[size_t(ch)]; }

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;

 private:
  enum ReadBackPart : unsigned { kWatchdogPart = 1, kDIPart = 2, kDOPart = 4, kAllParts = 7 };
  struct ReadBackJob {
    int32_t hDevice;
    int address;
    unsigned parts;  // ReadBackPart bits
    CQMR3647C* page;  // busy guard and the UI-thread stores only
    std::shared_ptr<kiv::dio_newer::SDIDOShared> shared;
  };
  struct DIPart {
    std::array<kiv::ReadValue<kiv::dio_newer::TabValues>, 11> arrays;  // in the reading order
  };
  struct DOPart {
    std::array<kiv::ReadValue<kiv::dio_newer::TabValues>, 10> arrays;
  };
  struct PollJob {
    int32_t hDevice;
    int address;
    std::shared_ptr<kiv::dio_newer::SDIDOShared> shared;
  };
  struct PollResult {
    bool polled = false;  // false: the poller stopped before its first call
    kiv::dio_newer::Asked<kiv::dio_newer::TabValues> doStates, diStates;
    int doChannel = 0, diChannel = 0;  // the shown output and input
    kiv::dio_newer::Asked<uint32_t> pulseCount, appendCount, count, frequency;
    kiv::dio_newer::Asked<int32_t> overflow, latch;
  };
  static bool ReadBack(const ReadBackJob& job, kiv::WorkerCycle& cycle);
  static void ReadWatchdog(const ReadBackJob& job, kiv::WorkerCycle& cycle);
  static bool ReadDIPart(const ReadBackJob& job, kiv::WorkerCycle& cycle);
  static bool ReadDOPart(const ReadBackJob& job, kiv::WorkerCycle& cycle);
  static PollResult PollStates(const PollJob& job, kiv::WorkerCycle& cycle);
  static void PollDIChannel(const PollJob& job, PollResult& result, kiv::WorkerCycle& cycle);
  void StoreWatchdog(std::optional<int32_t> time, std::optional<int32_t> mode);
  void StoreDIPart(const DIPart& part);
  void StoreDOPart(const DOPart& part);
  void OnStatesPolled(const PollResult& poll);
  void StartReadBack(unsigned parts, bool again = false);
  // A read-back of only the parts whose reads the reads so far could not all make; true when one started.
  bool AskAgain();
  // After a part's reads: what failed is asked again once the module answers after it was lost.
  void NoteUnread(bool& unread, bool asked, bool read, bool failed);
  void StartPoller();

  LRESULT OnBusy(WPARAM wParam);
  void ReadSafeComm();
  void SetDIHeader();
  void SetDOHeader();
  // The rows of one poll: each field what the poll read for it, else empty.
  void SaveRows(const PollResult& poll);
  // The DI field of a channel: none for a mode without a column.
  std::optional<kiv::ReadText> DIRowField(int ch, const PollResult& poll) const;
  bool Closing() const { return m_pShared->closing; }

  const kiv::dio_newer::SDIDOTabModel& m_Model;
  std::shared_ptr<kiv::dio_newer::SDIDOShared> m_pShared;
  QTabWidget* m_pTabs = nullptr;
  QWidget* m_pRecorderFrame = nullptr;
  CSaveDataDlg_csv* m_pRecorder = nullptr;
  CQMR3647C_DI* m_pDITab = nullptr;
  CQMR3647C_DO* m_pDOTab = nullptr;
  int m_nBusyDepth = 0;

  kiv::ReadValue<int32_t> m_WatchdogTime, m_WatchdogMode;
  kiv::FailureRun m_SafeCommReads;  // "获取": each press its row; the read-back asking again after it adds none

  // Parts with a read never made (asked again once the module answers after it was lost: a poll's
  // states not read, or a read-back that read nothing), and whether the read-back under way asks again.
  // (A setting read before whose re-read failed keeps its value and is asked again too.)
  bool m_bWatchdogUnread = true, m_bDIUnread = true, m_bDOUnread = true;
  bool m_bModuleLost = false;
  bool m_bReadBackAgain = false;

  std::optional<PollResult> m_LastPoll;
  kiv::PageWorker<ReadBackJob, bool> m_ReadBack;
  kiv::PageWorker<PollJob, PollResult> m_Poller;
};
