#pragma once
// Base of the per-channel DI pages of the newer command set: the input lamps, the
// safe-communication time, the "自动读取" box and one tab per input with its DI channel sub-page.
// The page keeps every channel value and makes the device calls; the sub-pages send requests.
// Two workers: the parameter reader (one pass, again after an apply-to-all) and the state poller
// (every input state, and the shown channel's count, latch or frequency by its mode).
#include "pages/base/CBaseDlgClass.h"
#include "pages/base/FirstReads.h"
#include "pages/base/PageWorker.h"
#include "pages/base/ReadValue.h"
#include "pages/dio_newer/NewerDIModels.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

class CDIChannelPage;
class CEnTabCtrl;
namespace kiv {
struct SafeTimeRow;
}
class QGroupBox;
class QVBoxLayout;

namespace kiv::dio_newer {

using InputValues = std::array<uint32_t, kMaxInputs>;
using InputReads = std::array<kiv::ReadValue<uint32_t>, kMaxInputs>;

// Channel values per DIValue as the module gave or took them, else not read (under the lock: the
// workers read the shown channel's mode), and what the page and its workers share without it.
struct SDIChannels {
  std::mutex lock;
  std::array<InputReads, kDIValues> values{};
  std::array<std::atomic<int>, kMaxInputs> counterEnables{};  // never read from the module
  std::atomic<int> current{0};
  InputReads& operator[](DIValue v) { return values[size_t(v)]; }
  const kiv::ReadValue<uint32_t>& At(DIValue v, int ch) const { return values[size_t(v)][size_t(ch)]; }
  // Channels first..last of v hold `value` (a read or a write taken), or are not read.
  void Store(DIValue v, int first, int last, const kiv::ReadValue<uint32_t>& value) {
    std::fill(values[size_t(v)].begin() + first, values[size_t(v)].begin() + last + 1, value);
  }
  // Channels 0..channels-1 of v as one read gave them.
  void StoreRead(DIValue v, const InputValues& read, int channels) {
    for (int ch = 0; ch < channels; ++ch) values[size_t(v)][size_t(ch)] = kiv::ReadOf(read[size_t(ch)]);
  }
};

}  // namespace kiv::dio_newer

class CNewerDIPage : public CBaseDlgClass {
  Q_OBJECT

 public:
  CNewerDIPage(const kiv::dio_newer::SNewerDIModel& model, const kiv::pages::PageRow& row, int nComPort, int nAddress);
  ~CNewerDIPage() override;

  bool DestroyWindow() override;

  void OnBnClickedSetSafeTime();
  void OnBnClickedAutoRead();
  // Stops the state poller and, when on, starts it again (the DI/DO page's "自动读取" box).
  void SetPolling(bool on);
  // Waits (serving events) for a parameter pass under way to end by itself.
  void FinishParamReader() { m_ParamReader.finish(); }
  void OnTabSelChange(int index);

  // Requests of the sub-pages; scope kThisChannel = the asking sub-page's channel `ch`, else every channel.
  void OnSetMode(int32_t mode, int ch);
  void OnApplyMode(int32_t mode);
  void OnSetScoped(kiv::dio_newer::DIValue v, uint32_t value, int32_t scope, int ch);
  void OnSetCountEnable(int ch, int32_t flag);
  void OnClearCount(int ch);
  void OnClearOverflow(int ch);

  const kiv::dio_newer::SNewerDIModel& Model() const { return m_Model; }
  CDIChannelPage* ChannelPage(int ch) const { return m_SubPages.at(size_t(ch)); }
  CEnTabCtrl* Tabs() const { return m_pTabs; }
  kiv::dio_newer::SDIChannels& Shared() const { return *m_pShared; }
  // Passes of the parameter reader shown so far.
  int ParamPasses() const { return m_nParamPasses; }
  // The last poll's read of v of channel ch (every state, the shown channel's live value); not
  // read when that poll did not read it.
  kiv::ReadValue<uint32_t> Polled(kiv::dio_newer::DIValue v, int ch) const;
  bool PollerRunning() const { return m_StatePoller.isRunning() && !m_StatePoller.isStopping(); }

 signals:
  // The stored input modes were read or set.
  void modesChanged();
  // Every input took one mode: a DI/DO page reads its outputs' values again too.
  void modesApplied();
  // A parameter pass was started; it has been shown, or it was cut short by a stop.
  void paramPassStarted();
  void paramPassEnded(bool cut);
  // A poll of the states was shown; statesRead: the states' read succeeded.
  void statesPolled(bool statesRead);

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;

 private:
  using ValueSet = std::array<bool, kiv::dio_newer::kDIValues>;
  struct Job {
    int32_t hDevice;
    int address;
    const kiv::dio_newer::SNewerDIModel* model;
    int channels;
    std::shared_ptr<kiv::dio_newer::SDIChannels> shared;
    ValueSet asked{};         // the parameter reads of the pass (a first pass: all)
    bool safeTime = false;    // the safe time first
    bool again = false;       // asks again for what the passes before could not read
  };
  struct ParamPass {
    std::array<std::optional<kiv::dio_newer::InputValues>, kiv::dio_newer::kDIValues> read;
    ValueSet asked{};
    bool safeTimeAsked = false, again = false;
    std::optional<int32_t> safeTime;
    bool stopped = false;
  };
  struct PollResult {
    kiv::ReadValue<kiv::dio_newer::InputValues> states;
    int channel = 0;
    // The shown channel's live reads its mode asks for, each read or not.
    std::vector<std::pair<kiv::dio_newer::DIValue, kiv::ReadValue<uint32_t>>> live;
  };
  static ParamPass ReadParams(const Job& job, kiv::WorkerCycle& cycle);
  static PollResult PollStates(const Job& job, kiv::WorkerCycle& cycle);
  void OnParamsRead(const ParamPass& pass);
  void OnStatesPolled(const PollResult& poll);
  void StartParamReader();
  // A pass of what the last passes could not read (nothing to ask: none); true when one started.
  bool AskAgain();
  static const kiv::SafeTimeRow& SafeTime();
  // The parameter reads the model's form has.
  static ValueSet ParamReads(const kiv::dio_newer::SNewerDIModel& model);
  void StartPoller();
  void ReadSafeTimeFirst();
  void BuildSettings(QGroupBox* outer, QVBoxLayout* column);
  void CreateChannelTabs();
  // The sub-page of ch shows the page's stored value.
  void Push(int ch, kiv::dio_newer::DIValue v);
  // After a write, taken or refused: channels first..last show v as the module holds it.
  bool SafeTimeUnread() const { return m_Model.ownSettings && !m_SafeTime.IsRead(); }
  void ShowStored(kiv::dio_newer::DIValue v, int first, int last);
  void ShowLamps();

  const kiv::dio_newer::SNewerDIModel& m_Model;
  int m_nChannels;  // the row's inputs, at most kMaxInputs
  std::shared_ptr<kiv::dio_newer::SDIChannels> m_pShared;
  std::vector<CDIChannelPage*> m_SubPages;
  CEnTabCtrl* m_pTabs = nullptr;
  kiv::ReadValue<int32_t> m_SafeTime;  // asked again while the page's form has it and it is not read
  int m_nParamPasses = 0;
  PollResult m_LastPoll;  // none read before the first poll
  bool m_bClosing = false;
  // What no pass has read yet (the page asks again for it once its module answers), and whether
  // the module was lost since (a poll's states not read, or a pass that read nothing).
  ValueSet m_Unread{};
  bool m_bModuleLost = false;
  bool m_bPassOpen = false;  // a parameter pass started and not shown yet
  kiv::FirstReads m_FirstReads;
  kiv::PageWorker<Job, ParamPass> m_ParamReader;
  kiv::PageWorker<Job, PollResult> m_StatePoller;
};
