#pragma once
// Base of the per-channel DO pages of the newer command set: a row of output lamps that switch an
// output with one click, the safe-communication time and mode, the safe and power-on masks, the
// "自动读取" box, and one tab per output with its DO channel sub-page. The page owns every channel
// value and makes every device call; the sub-pages show values and send requests. Two workers:
// the parameter reader (one pass; later passes only re-send the stored values) and the state
// poller (outputs, and the shown channel's pending pulse and append counts in pulse mode).
// Each model page is a row of NewerDOModels.
#include "pages/base/CBaseDlgClass.h"
#include "pages/base/FirstReads.h"
#include "pages/base/PageWorker.h"
#include "pages/dio_newer/NewerDOModels.h"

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
class QGridLayout;

namespace kiv::dio_newer {

using ChannelValues = std::array<int32_t, kMaxOutputs>;

// The channel arrays (under the lock: the state poller reads the shown channel's mode) and the
// flags the page and its workers share.
struct SDOChannels {
  std::mutex lock;
  ChannelValues modes{}, states{}, highToLowDelays{}, lowToHighDelays{}, lowWidths{}, highWidths{},
      pulseCounts{}, appendCounts{};
  std::array<std::atomic<int>, kMaxOutputs> pulsePending{}, appendPending{};
  std::atomic<int> current{0};           // channel of the selected tab
  std::atomic<bool> paramsRead{false};   // the parameter reader's first pass has ended
};

// One channel's pulse values as the sub-page takes them: low width, high width, count, append.
using PulseRecord = std::array<int32_t, 4>;

}  // namespace kiv::dio_newer

class CNewerDOPage : public CBaseDlgClass {
  Q_OBJECT

 public:
  CNewerDOPage(const kiv::dio_newer::SNewerDOModel& model, const kiv::pages::PageRow& row, int nComPort, int nAddress);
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
  void OnSetMode(int32_t mode, int ch);
  void OnApplyMode(int32_t mode);
  void OnSetDelays(uint32_t value, int32_t scope);
  void OnSetLowWidth(uint32_t value, int32_t scope);
  void OnSetHighWidth(uint32_t value, int32_t scope);
  void OnSetPulseCount(uint32_t value, int32_t scope);
  void OnSetAppendCount(uint32_t value, int32_t scope);
  void OnStopPulse(int ch);
  void OnClearAppendCount(int ch);
  // The requested state is in states[ch] already.
  void OnSetState(int ch);
  // Waits (serving events) for a parameter pass under way to end by itself.
  void FinishParamReader() { m_ParamReader.finish(); }

  const kiv::dio_newer::SNewerDOModel& Model() const { return m_Model; }
  int Channels() const { return m_Model.channels; }
  CDOChannelPage* ChannelPage(int ch) const { return m_SubPages.at(size_t(ch)); }
  CEnTabCtrl* Tabs() const { return m_pTabs; }
  kiv::dio_newer::SDOChannels& Shared() const { return *m_pShared; }
  bool ParamsRead() const { return m_pShared->paramsRead; }
  bool ReaderRunning() const { return m_ParamReader.isRunning(); }
  bool PollerRunning() const { return m_StatePoller.isRunning() && !m_StatePoller.isStopping(); }

  // A mask: bit i = channel i, "%02x" upper-cased.
  static QString MaskText(const kiv::dio_newer::ChannelValues& values, int channels);
  // A typed mask, read as the C run-time reads base 16; bits above the channel count are ignored.
  static void ExpandMask(const QString& text, kiv::dio_newer::ChannelValues& values, int channels);

 signals:
  // The stored output modes were read or set.
  void modesChanged();
  // A state poll cycle has been shown.
  void statesPolled();
  // A parameter pass was started; it has been shown, or it was cut short by a stop.
  void paramPassStarted();
  void paramPassEnded(bool cut);

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;

 private:
  struct ReadJob {  // parameter reader
    int32_t hDevice;
    int address;
    int channels;
    bool firstPass;
    bool readModule;  // else the pass re-sends what the page keeps
    std::function<void(const kiv::dio_newer::ChannelValues&)> modesRead;  // UI thread, before the rest
  };
  struct ParamPass {
    bool firstPass = false;
    bool stopped = false;
    std::array<std::optional<kiv::dio_newer::ChannelValues>, 8> arrays;  // in the reading order
  };
  struct PollJob {  // state poller
    int32_t hDevice;
    int address;
    int channels;
    std::shared_ptr<kiv::dio_newer::SDOChannels> shared;
  };
  struct PollResult {
    std::optional<kiv::dio_newer::ChannelValues> states;
    int channel = 0;                 // the shown channel at the read
    bool pulsePolled = false, appendPolled = false;
    std::optional<int32_t> pulseCount, appendCount;  // set when the read succeeded
  };
  static ParamPass ReadParams(const ReadJob& job, kiv::WorkerCycle& cycle);
  static PollResult PollStates(const PollJob& job, kiv::WorkerCycle& cycle);
  static std::optional<int32_t> PollCount(const PollJob& job, int ch, bool pulse, kiv::WorkerCycle& cycle);
  void OnModesRead(const kiv::dio_newer::ChannelValues& modes);
  void OnParamsRead(const ParamPass& pass);
  void SendChannelValues(int ch, bool firstPass);
  void OnStatesPolled(const PollResult& poll);
  void StartParamReader();
  void StartPoller();

  QGridLayout* BuildSafeComm(QWidget* parent);
  QGridLayout* BuildMasks(QWidget* parent);
  QGridLayout* BuildLamps(QWidget* parent);
  void CreateChannelTabs();
  void ReadSettings();
  void ShowSettings(bool powerOnRead, bool safeRead, bool timeRead, bool modeRead);
  bool WriteMask(int editId, int32_t (*write)(int32_t, int32_t, const int32_t*, int32_t, int32_t));
  // A per-channel write of one value: scope kThisChannel the current channel, else every channel.
  bool WriteScoped(int32_t (*write)(int32_t, int32_t, const int32_t*, int32_t, int32_t, int32_t), uint32_t value,
                   int32_t scope, kiv::dio_newer::ChannelValues& stored);
  void ShowLamp(int ch, int32_t state);
  // Writes states[ch]; done is a result of 1, or any nonzero one when anyNonzero.
  void SwitchOutput(int ch, bool anyNonzero);
  bool Closing() const { return m_bClosing; }

  const kiv::dio_newer::SNewerDOModel& m_Model;
  std::shared_ptr<kiv::dio_newer::SDOChannels> m_pShared;
  std::vector<CDOChannelPage*> m_SubPages;
  CEnTabCtrl* m_pTabs = nullptr;
  kiv::dio_newer::ChannelValues m_PowerOnValues{}, m_SafeValues{};
  kiv::dio_newer::PulseRecord m_PulseRecord{};
  int32_t m_nSafeTime = 0;
  int32_t m_nSafeMode = 0;
  bool m_bClosing = false;
  kiv::FirstReads m_FirstReads;
  kiv::PageWorker<ReadJob, ParamPass> m_ParamReader;
  kiv::PageWorker<PollJob, PollResult> m_StatePoller;
};
