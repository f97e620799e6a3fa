#pragma once
// One open serial port: device handle, line settings, modules found on it, display formats and the
// packet monitor that copies the port's raw frames into the packet list.
#include "core/DataUnit.h"
#include "core/LineSettings.h"
#include "devicelib/QMR8642K_32.h"
#include "platform/Event.h"

#include <QList>
#include <QString>
#include <atomic>
#include <cstdint>
#include <list>
#include <memory>

namespace kiv {
class WorkerThread;
class PortRegistry;
}
class CQMR8642K_RS485;

// A function group holds only a pointer to its port's handle, so it always uses the current one.
class CFunctionGroup {
 public:
  explicit CFunctionGroup(const int32_t* phDevice) : m_phDevice(phDevice) {}
  int32_t handle() const { return *m_phDevice; }

 protected:
  const int32_t* m_phDevice;
};

class CADFunctions : public CFunctionGroup {
 public:
  using CFunctionGroup::CFunctionGroup;
  int GetDeviceADStatus(int address, uint8_t* out, int count);
  int SetDeviceADEnable(int address, uint8_t* enables, int first, int last);
};

class CDIFunctions : public CFunctionGroup {
 public:
  using CFunctionGroup::CFunctionGroup;
  // flags[i] bit 0 -> bit i of the mask (channels 0..7)
  int EnableCNT(int address, const uint8_t flags[8]);
  int LowerLimitAlarmEnable(int address, const uint8_t flags[8]);
  int UpperLimitAlarmEnable(int address, const uint8_t flags[8]);
  int SetLimitAlarmMode(int address, const uint8_t flags[8]);
  // bit i of the low byte -> flags[i] (0 or 1)
  int GetEnableCNT(int address, uint8_t flags[8]);
  int GetLowerLimitAlarmEnable(int address, uint8_t flags[8]);
  int GetUpperLimitAlarmEnable(int address, uint8_t flags[8]);
  int GetLimitAlarmMode(int address, uint8_t flags[8]);
  int GetDeviceDI(int address, uint8_t* out, int count);                // count <= 32
  int GetLatchStatus(int address, int kind, uint8_t* out, int count);   // count <= 32
};

class CDOFunctions : public CFunctionGroup {
 public:
  using CFunctionGroup::CFunctionGroup;
  int GetDeviceDO(int address, uint8_t* out, int count);        // count <= 16
  int GetPowerOnValueDO(int address, uint8_t* out, int count);
  int GetSafeValueDO(int address, uint8_t* out, int count);
  int SetPowerOnValueDO(int address, const uint8_t* in, int count);
  int SetSafeValueDO(int address, const uint8_t* in, int count);
  int GetDeviceSafeOutENDO(int address, int* value);
};

// Groups without operations of their own: their users take the handle and call the library.
using CAIFunctions = CFunctionGroup;
using CDAFunctions = CFunctionGroup;
using CCounterFunctions = CFunctionGroup;
using CEnergyFunctions = CFunctionGroup;
using CWatchdogFunctions = CFunctionGroup;
using CDLedFunctions = CFunctionGroup;
using CSensorFunctions = CFunctionGroup;
using CModbusFunctions = CFunctionGroup;
using CDisplayFunctions = CFunctionGroup;

// Packet monitor: a thread woken by the port's auto-reset event that hands recorded frames to the
// packet list while the show flag is on.
struct SPacketMonitor {
  const int32_t* m_phDevice = nullptr;
  std::atomic<int> m_bShowPackets{0};
  std::unique_ptr<kiv::Event> m_pEvent;  // null when none
  std::atomic<int> m_bRunning{0};
  CQMR8642K_RS485* m_pOwner = nullptr;
  kiv::WorkerThread* m_pThread = nullptr;

  void Start(const int32_t* phDevice, CQMR8642K_RS485* owner);
  // Clears the flags, wakes the thread and waits for it while dispatching the UI thread's events.
  void Stop();
  int eventFd() const { return m_pEvent ? m_pEvent->fd() : -1; }
};

class CQMR8642K_RS485 : public kiv::LineSettings {
 public:
  CQMR8642K_RS485();
  // Stops the monitor if its owner did not (without dispatching events); closes nothing.
  ~CQMR8642K_RS485();
  CQMR8642K_RS485(const CQMR8642K_RS485&) = delete;
  CQMR8642K_RS485& operator=(const CQMR8642K_RS485&) = delete;

  // Disarms packet recording and releases the device; the handle becomes -1.
  void Close();
  // Arms (show != 0) or disarms the library's packet recording on the monitor's event.
  void ArmPacketEvent(int show);
  // Has the library's notes of late replies wake the monitor, which logs each as a row of the port.
  void ArmLateReplies();
  // Stops the packet monitor thread (UI thread; dispatches events while it waits).
  void StopMonitor();

  std::list<_QMR8642K_DEVICE_INFO> m_DeviceInfoList;
  std::list<_DATA_UNIT> m_DataUnitList;
  int m_bBusy = 0;
  int32_t m_hDevice = -1;

  CADFunctions m_AD{&m_hDevice};
  CAIFunctions m_AI{&m_hDevice};
  CFunctionGroup m_Reserved{&m_hDevice};
  CDAFunctions m_DA{&m_hDevice};
  CDIFunctions m_DI{&m_hDevice};
  CDOFunctions m_DO{&m_hDevice};
  CCounterFunctions m_Counter{&m_hDevice};
  CEnergyFunctions m_Energy{&m_hDevice};
  CWatchdogFunctions m_Watchdog{&m_hDevice};
  CDLedFunctions m_DLed{&m_hDevice};
  CSensorFunctions m_Sensor{&m_hDevice};
  CModbusFunctions m_Modbus{&m_hDevice};
  CDisplayFunctions m_Display{&m_hDevice};

  SPacketMonitor m_PacketMonitor;
  // The registry that lists the port (set when it is listed); its packet sink gets the monitor's rows.
  std::atomic<kiv::PortRegistry*> m_pRegistry{nullptr};
};

namespace kiv {
// The row a late reply of the module at `address` is: when it came, and the time-out it missed.
QString LateReplyText(int address, int afterMs, int timeoutMs);
// The row a write's late echo is: the module carried the write out after its call had failed.
QString LateWriteText(int address, int afterMs);
}

// Body of the monitor thread (exposed for tests).
unsigned PacketMonitorThreadProc(CQMR8642K_RS485* port);
