#pragma once
// Page of the first-series QMR-3749D module: the recording input page of eight inputs, whose
// parameter pass also reads the three relays, their safe and power-on values and the watchdog;
// relays switched by their buttons, the software watchdog (heartbeat on timer 0, time-out sent as
// typed in 0.1 s, status polled by the read cycle) and a DO and a DI CSV file.

#include "pages/dio_older/CQMR3758.h"
#include "pages/dio_older/OlderOutputSide.h"
#include "platform/Timers.h"

class CQMR3749 : public CQMR3758, public kiv::TimerHost {
 public:
  static constexpr const kiv::dio::SThreadDIModel& kModel = kiv::dio::kThread3749;
  static constexpr int kDOKind = 8;
  static constexpr unsigned kHeartbeatTimer = 0;

  CQMR3749(const kiv::pages::PageRow& row, int nComPort, int nAddress);
  ~CQMR3749() override;

  void OnBnClickedRead() override;
  kiv::Acquisitions GetAcquisitions() override { return {m_Side.Watchdog().HeartbeatAcquisition()}; }
  void OnPageRefresh(const DiReading& reading) override;
  void OnTimer(unsigned id) override { m_Side.OnTimer(id); }
  void ToggleOutput(int ch) { m_Side.ToggleOutput(ch); }

  bool ReadingOn() const { return m_Switches.inputs; }
  bool StatusPolled() const { return m_Switches.watchdog; }
  uint8_t RelayState(int ch) const { return m_Side.Outputs().State(ch); }
  int32_t WatchdogStatus() const { return m_Side.Watchdog().Status(); }
  const QString& OverflowText() const { return m_Side.Watchdog().OverflowText(); }
  const QString& HostLostText() const { return m_Side.Watchdog().HostLostText(); }
  QString DOCsvHeader() const;

 protected:
  void AddBelowInputs(QWidget* outer, QVBoxLayout* layout) override;
  void OnParamsRead(const ParamReading& reading) override;
  OutputAsk MissingOutputParams() const override;
  // Ends the read thread, switches the module's watchdog off, then the window goes.
  bool DestroyWindow() override;

 private:
  static kiv::OlderWatchdog::Setup WatchdogSetup();
  // The read thread runs while reading is on or the watchdog runs, once the parameters are shown.
  void UpdateReader();
  // Every cycle, shown or not: the values kept, the watchdog status, the CSV rows while recording.
  void OnCycleRead(const DiReading& reading);
  void ShowOutputParams(const OutputParams& out);

  kiv::dio::OlderOutputSide m_Side;
  bool m_bOutputParamsShown = false;  // the first pass's relay parameters were shown
};
