#pragma once
// Base of the four-output pages read on worker threads: per channel a slider, the output value,
// its read-back and the power-on and safe values; the ranges and slopes, the watchdog group with
// its heartbeat, the auto-read switch and a CSV recorder fed by the read-back. A one-shot worker
// reads the parameters while the page shows its controls off; then a paced worker reads the
// outputs back once a second (and the watchdog status while the watchdog is on). Opening the
// page writes nothing. The current and the voltage module are rows of Models.
#include "dialogs/analog/AoCodes.h"
#include "pages/base/CBaseDlgClass.h"
#include "pages/family_bases/OlderWatchdog.h"
#include "pages/base/PageWorker.h"
#include "pages/base/ReadValue.h"
#include "pages/output_counter/Models.h"
#include "platform/Timers.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

class CSaveDataDlg_csv;
class QSlider;

class CWorkerAOPage : public CBaseDlgClass, public kiv::TimerHost {
 public:
  static constexpr int kChannels = 4;
  using Model = kiv::output_counter::SWorkerAOModel;
  using Codes = std::array<int32_t, kChannels>;

  CWorkerAOPage(const Model& model, const kiv::pages::PageRow& row, int nComPort, int nAddress);
  ~CWorkerAOPage() override;

  void OnTimer(unsigned id) override;
  kiv::Acquisitions GetAcquisitions() override { return {m_Watchdog.HeartbeatAcquisition()}; }
  void OnCbnSelchangeRange(int ch);
  void OnCbnSelchangeSlope(int ch);
  void OnHScroll(int ch, int position);
  // The value edit: Enter writes its clamped code, or (writing on change) every change writes.
  void OnEnterOutputValue(int ch);
  void OnEnChangeOutputValue(int ch);
  void OnBnClickedSetPowerOn(int ch) { SetStoredValue(ch, true); }
  void OnBnClickedSetSafe(int ch) { SetStoredValue(ch, false); }
  void OnBnClickedAutoRead();
  void OnBnClickedFollowChannel0();

  const Model& AoModel() const { return m_Model; }
  kiv::OlderWatchdog& Watchdog() { return m_Watchdog; }
  CSaveDataDlg_csv* Recorder() const { return m_pRecorder; }
  int32_t RangeCode(int ch) const { return m_Range[size_t(ch)].ValueOr(-1); }
  // The output code the module holds: read back, or written and taken since.
  const kiv::ReadValue<int32_t>& Output(int ch) const { return m_Output[size_t(ch)]; }
  bool ReadBackRunning() const { return m_ReadBack.isRunning() && !m_ReadBack.isStopping(); }
  // Read-back rounds shown since the page opened.
  int Refreshes() const { return m_nRefreshes; }
  kiv::ao::SliderPacer& Pacer(int ch) { return *m_pPacer[ch]; }

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;
  bool DestroyWindow() override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  using Read = std::array<kiv::ReadValue<int32_t>, kChannels>;
  struct ParamJob {
    int32_t hDevice;
    int address;
    bool rangePerChannel;
    bool again = false;  // asks again for what the passes before could not read
  };
  struct Params {
    Read range, slope;  // a module-wide range and slope in slot 0: the last one read
    Read powerOn, safe, output;
    kiv::ReadValue<int32_t> status, timeout;
    bool again = false;
    int reads = 0, failures = 0;
    bool complete = false;
  };
  struct ReadBackJob {
    int32_t hDevice;
    int address;
    const char* readBackFailure;
    std::shared_ptr<std::atomic<bool>> watchdogOn;  // set and cleared by the watchdog button
  };
  struct ReadBackRound {
    Read codes;  // the channels after a failed read are not asked
    kiv::ReadValue<int32_t> status;
  };
  static Params ReadParams(const ParamJob& job, kiv::WorkerCycle& cycle);
  static ReadBackRound ReadBack(const ReadBackJob& job, kiv::WorkerCycle& cycle);
  void OnParamsRead(const Params& params);
  void OnPageRefresh(const ReadBackRound& round);
  void StartReadBack();
  void StopReadBack();
  // A parameter pass again while a pass could not read everything; true when one started.
  bool AskAgain();
  void TakeParams(const Params& params);
  void WriteCsvRow();
  QString CsvHeader() const;

  QWidget* CreateChannel(QWidget* parent, int ch);
  QWidget* CreateStoredGroup(QWidget* parent, int ch, bool powerOn);
  QWidget* CreateOutputSettings(QWidget* parent);
  QWidget* CreateRangeRow(QWidget* parent, int ch);
  void CreateRecorder();
  void Connect(int ch);

  bool Acts() const { return !m_Model.actsWhileShownOnly || m_bShown; }
  int SettingChannel(int ch) const { return m_Model.rangePerChannel ? ch : 0; }
  QSlider* Slider(int ch);
  void MoveSlider(int ch, int32_t code);
  // The value text of a code under the channel's range; empty for a range without limits.
  QString CodeToValueText(int ch, int32_t code) const;
  void TakeRange(int ch, const kiv::ReadValue<int32_t>& code);
  // The limits of the channel's range; not known while the range is not read or none of the
  // page's rows has its code.
  kiv::ao::RangeLimits Limits(int ch) const;
  void ShowLabels(int ch);
  void SelectRange(int ch);
  void EnableWrites(int ch);
  void SetValueText(int ch, const kiv::ReadText& text);
  // A code's value text under the channel's range; not read without the code or the range.
  kiv::ReadText ValueTextOf(int ch, const kiv::ReadValue<int32_t>& code) const;
  // One channel's read through the library.
  kiv::ReadValue<int32_t> ReadCode(int32_t (*call)(int32_t, int32_t, int32_t*, int32_t), int ch) const;
  bool WriteCode(int ch, int32_t code);
  void ReadBackAfterWrite(int ch);
  void ShowReadBack(int ch, const kiv::ReadValue<int32_t>& code);
  void ShowHeldValue(int ch);
  void WriteTypedValue(int ch);
  bool RewriteUnderNewRange(int ch);
  void ReadStoredUnderNewRange(int ch);
  void ShowStored(int ch);
  void SetStoredValue(int ch, bool powerOn);
  void RestartHeartbeat(bool on);

  const Model& m_Model;
  Codes m_nSliderCode{};
  std::array<kiv::ReadValue<int32_t>, kChannels> m_Range, m_Slope;  // read, or written and taken
  Read m_Output, m_PowerOn, m_Safe;  // what the module gave (or took)
  std::array<kiv::ReadText, kChannels> m_ReadBackText;  // live: shown and recorded
  std::array<kiv::ao::SliderPacer*, kChannels> m_pPacer{};
  int m_nHeartbeatPeriod = 1000;  // ms; taken when the heartbeat box is ticked
  bool m_bShown = false;
  bool m_bTextGuard = false;   // the page itself is setting value texts: nothing is written
  bool m_bSliderText = false;  // the slider is setting the value text: its pacer writes
  bool m_bReadBackRunning = false;
  int m_nRefreshes = 0;
  // A parameter pass left reads unmade (asked again once the module answers after it was lost: a
  // round or a pass that read nothing, or a failed read of a pass not asking again).
  bool m_bParamsShown = false;
  bool m_bParamsUnread = true;
  bool m_bModuleLost = false;
  std::shared_ptr<std::atomic<bool>> m_pWatchdogOn = std::make_shared<std::atomic<bool>>(false);
  CSaveDataDlg_csv* m_pRecorder = nullptr;
  kiv::OlderWatchdog m_Watchdog;
  kiv::PageWorker<ParamJob, Params> m_ParamRead;
  kiv::PageWorker<ReadBackJob, ReadBackRound> m_ReadBack;
};
