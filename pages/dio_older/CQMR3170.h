#pragma once
// Page of the first-series QMR-3170 module: eight input states read on window timer 1 while
// reading is on, and the software watchdog whose heartbeat (timer 2) is the value 0x55AA written
// to the module's register 0x203; the status poll is timer 3 and shows "0" for every status but 1.

#include "pages/base/CBaseDlgClass.h"
#include "pages/base/FirstReads.h"
#include "pages/base/PageWorker.h"
#include "pages/family_bases/OlderWatchdog.h"
#include "pages/dio_older/OlderDOModels.h"
#include "platform/Timers.h"

#include <array>
#include <cstdint>

class CDIFunctions;

class CQMR3170 : public CBaseDlgClass, public kiv::TimerHost {
 public:
  static constexpr int kInputs = 8;
  static constexpr std::array<int, kInputs> kLabelIds = {1586, 1587, 1588, 1589, 1590, 1591, 1592, 1593};
  static constexpr std::array<int, kInputs> kStateIds = {1594, 1595, 1596, 1597, 1598, 1599, 1600, 1601};
  static constexpr std::array<int, kInputs> kLampIds = {2310, 2311, 2312, 2313, 2314, 2315, 2316, 2317};
  static constexpr int kReadButtonId = 1106;
  static constexpr unsigned kInputTimer = 1;
  static constexpr unsigned kHeartbeatTimer = 2;
  static constexpr unsigned kStatusTimer = 3;
  static constexpr unsigned kInputPeriodMs = 500;
  static constexpr int kHeartbeatRegister = 0x203;
  static constexpr uint8_t kHeartbeatBytes[2] = {0x55, 0xAA};  // wire order: the register gets 0x55AA

  using InputReading = kiv::ReadValue<std::array<uint8_t, kInputs>>;

  CQMR3170(const kiv::pages::PageRow& row, int nComPort, int nAddress);
  ~CQMR3170() override;

  void OnBnClickedRead();
  void OnTimer(unsigned id) override;
  kiv::Acquisitions GetAcquisitions() override { return {m_Watchdog.HeartbeatAcquisition()}; }
  bool InputReadPending() const { return !m_bInputGuard; }
  bool StatusPollPending() const { return m_Watchdog.StatusPollPending(); }
  bool HeartbeatPending() const { return m_Watchdog.HeartbeatPending(); }
  int32_t WatchdogStatus() const { return m_Watchdog.Status(); }

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;
  // Switches the module's watchdog off, then the window goes.
  bool DestroyWindow() override;

 private:
  struct ReadJob {
    CDIFunctions* di;
    int address;
  };
  static InputReading ReadInputs(const ReadJob& job, kiv::WorkerCycle& cycle);
  void OnInputsRead(const InputReading& reading);
  void ReadStatusAgain();
  bool m_bStatusPending = false;  // a status read again and not yet shown
  void ShowInputs();

  InputReading m_InputStates;  // the last read of the inputs
  int32_t m_bReading = 0;
  int m_bInputGuard = 1;
  kiv::OlderWatchdog m_Watchdog;
  kiv::PageWorker<ReadJob, InputReading> m_Reader;
  kiv::FirstReads m_FirstReads;
};
