#pragma once
// Base of the first-series combined DI/DO pages whose inputs a read thread refreshes: the
// thread-read inputs, and under them the output side (outputs, masks, software watchdog on timers
// 4 and 5). A model with the automatic read ("自动读取") also reads its outputs in the same
// thread: the thread runs while reading or the automatic read is on, and reads each part only
// while its switch is on.

#include "pages/dio_older/COlderThreadDIPage.h"
#include "pages/dio_older/OlderOutputSide.h"
#include "platform/Timers.h"

class COlderThreadDIDOPage : public COlderThreadDIPage, public kiv::TimerHost {
 public:
  static constexpr int kAutoReadId = 1406;

  COlderThreadDIDOPage(const kiv::dio::SThreadDIDOModel& model, const kiv::pages::PageRow& row, int nComPort, int nAddress);
  ~COlderThreadDIDOPage() override;

  void OnBnClickedRead() override;
  kiv::Acquisitions GetAcquisitions() override { return {m_Side.Watchdog().HeartbeatAcquisition()}; }
  void OnBnClickedAutoRead();
  void OnPageRefresh(const DiReading& reading) override;
  void OnTimer(unsigned id) override { m_Side.OnTimer(id); }
  void ToggleOutput(int ch) { m_Side.ToggleOutput(ch); }

  const kiv::dio::SThreadDIDOModel& Model() const { return m_Model; }
  bool ReadsInputs() const { return m_Switches.inputs; }
  bool ReadsOutputs() const { return m_Switches.outputs; }
  int32_t WatchdogStatus() const { return m_Side.Watchdog().Status(); }
  bool StatusPollPending() const { return m_Side.Watchdog().StatusPollPending(); }
  bool HeartbeatPending() const { return m_Side.Watchdog().HeartbeatPending(); }
  uint8_t OutputState(int ch) const { return m_Side.Outputs().State(ch); }

 protected:
  void AddBelowInputs(QWidget* outer, QVBoxLayout* layout) override;
  // The outputs' side (watchdog status, masks, outputs) once the inputs are read.
  MoreReads MoreFirstReads() override;
  bool MoreReadsMissing() const override { return m_Side.StartMissing(); }
  void AfterFirstPass() override;
  // Ends the read thread, switches the module's watchdog off, then the window goes.
  bool DestroyWindow() override;

 private:
  bool AutoReadTicked() const;
  ReadJob AutoReadJob() const;

  const kiv::dio::SThreadDIDOModel& m_Model;
  kiv::dio::OlderOutputSide m_Side;
};
