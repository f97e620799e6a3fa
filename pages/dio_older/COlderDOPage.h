#pragma once
// Base of the first-series output pages: one row of switchable outputs per channel, the safe and
// power-on value editor, and the host side of the module's software watchdog (heartbeat timer 1,
// status poll timer 2, start/stop, reset, status). Each model page is a row of OlderDOModels plus
// the few overrides its module needs.

#include "pages/base/CBaseDlgClass.h"
#include "pages/base/FirstReads.h"
#include "pages/family_bases/OlderOutputs.h"
#include "pages/family_bases/OlderWatchdog.h"
#include "pages/dio_older/OlderDOModels.h"
#include "platform/Timers.h"

#include <cstdint>


class COlderDOPage : public CBaseDlgClass, public kiv::TimerHost {
 public:
  COlderDOPage(const kiv::dio::SOlderDOModel& model, const kiv::pages::PageRow& row, int nComPort, int nAddress);
  ~COlderDOPage() override;

  // Switches the module's watchdog off (whether or not the page switched it on), then the window goes.
  bool DestroyWindow() override;

  void OnTimer(unsigned id) override;
  kiv::Acquisitions GetAcquisitions() override { return {m_Watchdog.HeartbeatAcquisition()}; }
  void OnBnClickedSetSafeTime();
  void OnClose();
  void ToggleChannel(int ch);
  // Shows outputs read by the status poll (states, masks).
  void RefreshDOStates(const uint8_t* states);
  // A status poll handed to the worker and not yet shown.
  bool StatusPollPending() const { return m_Watchdog.StatusPollPending(); }
  bool HeartbeatPending() const { return m_Watchdog.HeartbeatPending(); }

  const kiv::dio::SOlderDOModel& Model() const { return m_Model; }
  int Channels() const { return m_nChannels; }
  int32_t WatchdogStatus() const { return m_Watchdog.Status(); }
  uint8_t ChannelState(int ch) const { return m_Outputs.State(ch); }

  static QString StatusText(int32_t status) { return kiv::OlderWatchdog::StatusText(status); }
  QString MaskText(const uint8_t* bytes) const { return m_Masks.MaskText(bytes); }
  bool ExpandMask(const QString& text, uint8_t* bytes) const { return m_Masks.ExpandMask(text, bytes); }

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;
  void closeEvent(QCloseEvent* event) override;

  // Model differences.
  // Variants by the module's identity: with ReadsIdentity the first reads begin with it;
  // ChooseVariant runs on the worker before the outputs are read (it may set only what those
  // reads use), ShowVariant on the UI thread after the reads.
  virtual bool ReadsIdentity() const { return false; }
  virtual void ChooseVariant(bool read, int32_t suffix) {}
  virtual void ShowVariant() {}
  // Nonzero = done. Also called by the status poll's worker: reads only what OnInitDialog fixed.
  virtual int ReadOutputs(uint8_t* states);
  virtual int WriteOutputs(const uint8_t* states);     // all outputs at once
  virtual void AfterWatchdogStopped() {}

  using CBaseDlgClass::Log;
  void Log(const QString& moduleType, const QString& text) const;
  bool ResetWatchdog() { return m_Watchdog.ResetWatchdog(); }

  const kiv::dio::SOlderDOModel& m_Model;
  const int m_nChannels;  // the row's outputs
  kiv::ReadValue<int32_t> m_SafeTime;  // as the first reads gave it

 private:
  kiv::dio::OutputRows m_Rows;
  kiv::dio::OutputMasks m_Masks;
  kiv::dio::OlderOutputs m_Outputs;
  kiv::OlderWatchdog m_Watchdog;
  kiv::FirstReads m_FirstReads;
  kiv::ReadValue<int32_t> m_Suffix;  // the module's identity the variant was chosen by

  void ShowStart(const kiv::dio::OutputStart& start);
  bool IdentityKnown();
};
