#pragma once
// Base of the first-series output pages: one row of switchable outputs per channel, the safe and
// power-on value editor, and the host side of the module's software watchdog (heartbeat timer 1,
// status poll timer 2, start/stop, reset, status). Each model page is a row of OlderDOModels plus
// the few overrides its module needs. A status poll tick hands its reads to a page worker and shows
// the result when it arrives; the next tick polls only after that (the tick guard).

#include "pages/base/CBaseDlgClass.h"
#include "pages/base/PageWorker.h"
#include "pages/dio_older/OlderDOModels.h"
#include "platform/Timers.h"

#include <array>
#include <cstdint>
#include <functional>


class COlderDOPage : public CBaseDlgClass, public kiv::TimerHost {
  Q_OBJECT

 public:
  COlderDOPage(const kiv::dio::SOlderDOModel& model, int nComPort, int nAddress);
  ~COlderDOPage() override;

  // Switches the module's watchdog off (whether or not the page switched it on), then the window goes.
  bool DestroyWindow() override;

  void OnBnClickedHostIsOk();
  void OnTimer(unsigned id) override;
  void OnBnClickedStartWatchdog();
  void OnBnClickedResetWatchdog();
  void OnBnClickedReadWatchdogStatus();
  void OnBnClickedSetSafeValue();
  void OnBnClickedSetPowerOnValue();
  void OnBnClickedSetSafeTime();
  void OnClose();
  void ToggleChannel(int ch);
  // Shows outputs read by the status poll (states, masks).
  void RefreshDOStates(const uint8_t* states);
  // A status poll handed to the worker and not yet shown.
  bool StatusPollPending() const { return !m_bStatusGuard; }

  const kiv::dio::SOlderDOModel& Model() const { return m_Model; }
  int Channels() const { return m_Model.channels; }
  int32_t WatchdogStatus() const { return m_nWatchdogStatus; }
  uint8_t ChannelState(int ch) const { return m_States[ch]; }

  // "0"/"1" of a watchdog status: 0 and 2 are OK, anything else shows as tripped.
  static QString StatusText(int32_t status);
  // An output mask: bit i = byte i, upper-case hexadecimal of the model's width.
  QString MaskText(const uint8_t* bytes) const;
  // A typed mask as the C run-time reads base 16; only the module's output bits are kept.
  void ExpandMask(const QString& text, uint8_t* bytes) const;

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;
  void closeEvent(QCloseEvent* event) override;

  // Model differences.
  virtual void ReadIdentity() {}                       // after the port is found
  // Nonzero = done. Also called by the status poll's worker: reads only what OnInitDialog fixed.
  virtual int ReadOutputs(uint8_t* states);
  virtual int WriteOutputs(const uint8_t* states);     // all outputs at once
  virtual void AfterWatchdogStopped() {}

  using CBaseDlgClass::Log;
  void Log(const QString& moduleType, const QString& text) const;
  bool ResetWatchdog();  // reset, then up to ten status reads; false when the reset failed
  void ShowChannel(int ch);

  const kiv::dio::SOlderDOModel& m_Model;
  std::array<uint8_t, kiv::dio::kMaxOutputs> m_States{};
  bool m_bStatesKnown = false;  // outputs read at least once
  int32_t m_nWatchdogStatus = 0;
  int32_t m_nSafeTime = 0;
  int m_bHeartbeatGuard = 1;
  int m_bStatusGuard = 1;

 private:
  struct StatusJob {  // taken on the UI thread at the tick
    int32_t hDevice;
    int address;
    int32_t lastStatus;  // kept when the read fails
    std::function<int(uint8_t*)> readOutputs;
  };
  struct StatusPoll {
    int32_t status = 0;
    bool outputsRead = false;
    std::array<uint8_t, kiv::dio::kMaxOutputs> states{};
  };
  static StatusPoll PollStatus(const StatusJob& job, kiv::WorkerCycle& cycle);
  void OnStatusPolled(const StatusPoll& poll);
  kiv::PageWorker<StatusJob, StatusPoll> m_StatusPoller;

 protected:
  QString m_strOverflow;  // string table 57346
  QString m_strHostLost;  // string table 57347
};
