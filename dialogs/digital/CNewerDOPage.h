#pragma once
// Base of the per-channel DO pages of the newer command set: a row of output lamps that switch an
// output with one click, the safe-communication time and mode, the safe and power-on masks, the
// "自动读取" box, and one tab per output with its DO channel sub-page. The page owns every channel
// value and makes every device call; the sub-pages show values and send requests. Two workers:
// the parameter reader (one pass; later passes only re-send the stored values) and the state
// poller (outputs, and the shown channel's pending pulse and append counts in pulse mode).
// Each model page is a row (NewerDOPageModel.h) with its factory row (the output count); its
// output modes are numbered from the sub-page row's first mode (then immediate, low-to-high delay,
// high-to-low delay, pulse).
#include "pages/base/CBaseDlgClass.h"
#include "pages/base/PageWorker.h"
#include "pages/base/ReadValue.h"
#include "pages/base/SafeTimeSetting.h"
#include "dialogs/digital/NewerDOPageModel.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class CDOChannelPage;
class CEnTabCtrl;
namespace kiv {
class StatePicture;
}
class QGridLayout;

namespace kiv::digital {

using ChannelValues = std::array<int32_t, kMaxOutputs>;
// Per channel, the value the module gave or took, else not read.
using ChannelReads = std::array<kiv::ReadValue<int32_t>, kMaxOutputs>;
// The channel arrays, in the parameter reader's order.
enum DOArray { kStatesArray, kModesArray, kLowToHighArray, kHighToLowArray, kLowWidthArray, kHighWidthArray,
               kPulseCountArray, kAppendCountArray, kDOArrays };

// The channel arrays (under the lock: the state poller reads the shown channel's mode) and what
// the page and its workers share without it.
struct SDOChannels {
  std::mutex lock;
  ChannelReads modes{}, states{}, highToLowDelays{}, lowToHighDelays{}, lowWidths{}, highWidths{},
      pulseCounts{}, appendCounts{};
  // Channels 0..channels-1 as one read gave them.
  static void StoreRead(ChannelReads& into, const ChannelValues& read, int channels) {
    for (int ch = 0; ch < channels; ++ch) into[size_t(ch)] = kiv::ReadOf(read[size_t(ch)]);
  }
  std::array<std::atomic<int>, kMaxOutputs> pulsePending{}, appendPending{};
  std::atomic<int> current{0};           // channel of the selected tab
  std::atomic<bool> paramsRead{false};   // the parameter reader's first pass has ended
};

}  // namespace kiv::digital

class CNewerDOPage : public CBaseDlgClass {
  Q_OBJECT

 public:
  CNewerDOPage(const kiv::digital::SNewerDOModel& model, const kiv::pages::PageRow& row, int nComPort, int nAddress);
  ~CNewerDOPage() override;

  // Ends both workers, then the sub-pages and the window.
  bool DestroyWindow() override;

  // Buttons 1351, 1017, 1018; the "自动读取" box.
  void OnBnClickedSetSafeComm();
  void OnBnClickedSetSafeValues();
  void OnBnClickedSetPowerOnValues();
  void OnBnClickedAutoRead();
  // A click on the lamp of ch: the opposite of the shown state.
  void OnLampClicked(int ch);
  void OnTabSelChange(int index);

  // Requests of the sub-pages (scope: kThisChannel or kAllChannels).
  void OnSetMode(int32_t mode, int ch);  // refused: the combo back on the kept mode
  void OnApplyMode(int32_t mode);
  void OnSetDelays(uint32_t value, int32_t scope);
  void OnSetLowWidth(uint32_t value, int32_t scope);
  void OnSetHighWidth(uint32_t value, int32_t scope);
  void OnSetPulseCount(uint32_t value, int32_t scope);
  void OnSetAppendCount(uint32_t value, int32_t scope);
  void OnStopPulse(int ch);
  void OnClearAppendCount(int ch);
  // A sub-page's switch of ch to `state`.
  void OnSetState(int ch, int32_t state);
  // Waits (serving events) for a parameter pass under way to end by itself.
  void FinishParamReader() { m_ParamReader.finish(); }
  // A full pass again (after the DI side of a DI/DO page applied a mode to every input).
  void RereadParams() { StartParamReader(true); }

  const kiv::digital::SNewerDOModel& Model() const { return m_Model; }
  int Channels() const { return m_nChannels; }
  CDOChannelPage* ChannelPage(int ch) const { return m_SubPages.at(size_t(ch)); }
  CEnTabCtrl* Tabs() const { return m_pTabs; }
  kiv::digital::SDOChannels& Shared() const { return *m_pShared; }
  bool ParamsRead() const { return m_pShared->paramsRead; }
  bool ReaderRunning() const { return m_ParamReader.isRunning(); }
  bool PollerRunning() const { return m_StatePoller.isRunning() && !m_StatePoller.isStopping(); }
  const kiv::digital::SDOCalls& Calls() const;
  // The mode numbers of the delayed and pulse outputs.
  int32_t LowToHighMode() const { return m_nModeBase + 1; }
  int32_t HighToLowMode() const { return m_nModeBase + 2; }
  int32_t PulseMode() const { return m_nModeBase + 3; }

  // A mask: bit i = channel i, "%02x", upper-cased unless told otherwise.
  static QString MaskText(const kiv::digital::ChannelValues& values, int channels, bool upperCase = true);
  // The mask of a read, as the row shows it.
  kiv::ReadText MaskText(const kiv::ReadValue<kiv::digital::ChannelValues>& values) const;
  // A typed mask, read as the C run-time reads base 16; bits above the channel count are ignored, a
  // text that is no number is refused with the range box.
  static bool ExpandMask(QWidget* parent, const QString& text, kiv::digital::ChannelValues& values, int channels);

 signals:
  // The stored output modes were read or set.
  void modesChanged();
  // A state poll cycle has been shown.
  void statesPolled(bool statesRead);
  // A parameter pass was started; it has been shown, or it was cut short by a stop.
  void paramPassStarted();
  void paramPassEnded(bool cut);

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;

 private:
  // The module-wide settings a pass asks for.
  struct SettingsAsked {
    bool powerOn = false, safe = false, safeTime = false, safeMode = false;
    bool Any() const { return powerOn || safe || safeTime || safeMode; }
  };
  using ArraysAsked = std::array<bool, kiv::digital::kDOArrays>;
  struct ReadJob {  // parameter reader
    int32_t hDevice;
    int address;
    int channels;
    const kiv::digital::SDOCalls* calls;
    kiv::SafeTimeRow safeTime;
    bool firstPass;  // the pass at opening: the poll starts once its settings are read
    bool again;      // asks again for what the passes before could not read
    SettingsAsked settings;  // read before the channels
    ArraysAsked arrays;      // none: the pass re-sends what the page keeps
    std::function<void(const kiv::digital::ChannelValues&)> modesRead;  // UI thread, before the rest
    std::function<void()> settingsRead;  // UI thread, once the first pass has read the settings
  };
  // The module-wide settings a pass read before the channels; empty: the read failed or was not asked.
  struct Settings {
    SettingsAsked asked;
    std::optional<kiv::digital::ChannelValues> powerOn, safe;
    std::optional<int32_t> safeTime, safeMode;
  };
  struct ParamPass {
    bool firstPass = false;
    bool again = false;
    ArraysAsked asked{};
    bool stopped = false;
    std::optional<Settings> settings;
    std::array<std::optional<kiv::digital::ChannelValues>, 8> arrays;  // in the reading order
  };
  struct PollJob {  // state poller
    int32_t hDevice;
    int address;
    int channels;
    const kiv::digital::SDOCalls* calls;
    int32_t pulseMode;
    std::shared_ptr<kiv::digital::SDOChannels> shared;
  };
  struct PollResult {
    std::optional<kiv::digital::ChannelValues> states;
    int channel = 0;                 // the shown channel at the read
    bool pulsePolled = false, appendPolled = false;
    std::optional<int32_t> pulseCount, appendCount;  // set when the read succeeded
  };
  static ParamPass ReadParams(const ReadJob& job, kiv::WorkerCycle& cycle);
  static PollResult PollStates(const PollJob& job, kiv::WorkerCycle& cycle);
  static std::optional<int32_t> PollCount(const PollJob& job, int ch, bool pulse, kiv::WorkerCycle& cycle);
  void OnModesRead(const kiv::digital::ChannelValues& modes);
  void OnParamsRead(const ParamPass& pass);
  void SendChannelValues(int ch, bool firstPass);
  void RestoreMode(int ch);
  void OnStatesPolled(const PollResult& poll);
  // reread: read the channel values from the module again, not only show the stored ones.
  void StartParamReader(bool reread = false);
  // A pass of what the passes so far could not read (nothing to ask: none); true when one started.
  bool AskAgain();
  void StartPass(bool firstPass, SettingsAsked settings, ArraysAsked arrays, bool again = false);
  // After a pass: whether the module was lost (it read nothing, or a read failed once more).
  void NoteLost(const ParamPass& pass);
  void StartPoller();

  QGridLayout* BuildSafeComm(QWidget* parent);
  QGridLayout* BuildMasks(QWidget* parent);
  QGridLayout* BuildLamps(QWidget* parent);
  void CreateChannelTabs();
  static Settings ReadSettings(const ReadJob& job, kiv::WorkerCycle& cycle);
  void ShowSettings(const Settings& settings);
  std::optional<bool> WriteMask(int editId, int32_t (*write)(int32_t, int32_t, const int32_t*, int32_t, int32_t));
  // A per-channel write of one value: scope kThisChannel the current channel, else every channel.
  bool WriteScoped(kiv::digital::DOParam param, uint32_t value, int32_t scope, kiv::digital::ChannelReads& stored);
  kiv::StatePicture* Lamp(int ch) const;
  kiv::SafeTimeRow SafeTime() const;
  // The lamp and the channel's icon as the page keeps the output's state.
  void ShowOutput(int ch);
  // Writes `state` to output ch; done is a result of 1, or any nonzero one when anyNonzero.
  void SwitchOutput(int ch, int32_t state, bool anyNonzero);
  bool Closing() const { return m_bClosing; }

  const kiv::digital::SNewerDOModel& m_Model;
  int m_nChannels;  // the row's outputs, at most kMaxOutputs
  int32_t m_nModeBase = 0;
  std::shared_ptr<kiv::digital::SDOChannels> m_pShared;
  std::vector<CDOChannelPage*> m_SubPages;
  CEnTabCtrl* m_pTabs = nullptr;
  kiv::ReadValue<kiv::digital::ChannelValues> m_PowerOnValues, m_SafeValues;
  kiv::ReadValue<int32_t> m_SafeTime, m_SafeMode;
  kiv::digital::ChannelValues m_RequestedStates{};  // a sub-page's icon click, before its write
  bool m_bClosing = false;
  // What no pass has read yet is asked again once the module answers after it was lost (a poll's
  // states not read, or a pass that read nothing); whether a pass is under way.
  SettingsAsked SettingsUnread() const;
  ArraysAsked ArraysUnread() const;
  bool m_bModuleLost = false;
  bool m_bPassOpen = false;
  kiv::PageWorker<ReadJob, ParamPass> m_ParamReader;
  kiv::PageWorker<PollJob, PollResult> m_StatePoller;
};
