/*
 * Runs one monitor thread per port object, which turns the device's packet records into rows of
 * the packet list, and keeps the application's list of ports. The constructor starts the thread
 * with packets hidden; ArmPacketEvent gives the device library the event that wakes it. Each
 * record goes to the list by kiv::sendMessage. A port is taken down by Close, which disarms and
 * releases the device, then StopMonitor, then delete.
 */
#include "app/CQMR8642K_RS485.h"

#include "app/CKivApp.h"
#include "app/CPackageList.h"
#include "app/CRS485Doc.h"
#include "platform/Messages.h"
#include "platform/TextUtil.h"
#include "platform/Thread.h"
#include "platform/WindowMessages.h"

#include <QString>
#include <vector>

namespace {

bool documentClosing() {
  return theApp.m_pDoc && theApp.m_pDoc->m_bClosing.load();
}

}  // namespace

unsigned PacketMonitorThreadProc(CQMR8642K_RS485* port) {
  SPacketMonitor& mon = port->m_PacketMonitor;
  std::vector<SPackageRecord> records(QMR8642K_PACKAGE_BATCH);
  auto mustEnd = [&] { return !mon.m_bRunning.load() || *mon.m_phDevice == -1 || documentClosing(); };
  while (mon.m_bRunning.load()) {
    // The wait has no timeout, so whoever ends the thread must set the event after changing a flag
    // that mustEnd tests.
    const bool woken = mon.m_pEvent->wait(-1);
    if (mustEnd()) break;
    if (!woken || !mon.m_bShowPackets.load()) continue;
    int32_t count = 0;
    QMR8642K_GetPackage(*mon.m_phDevice, &count, records.data());
    if (count > QMR8642K_PACKAGE_BATCH) count = QMR8642K_PACKAGE_BATCH;
    for (int i = 0; i < count; ++i) {
      const SPackageRecord& rec = records[static_cast<size_t>(i)];
      int length = rec.nLength;
      if (length < 0) length = 0;
      if (length > QMR8642K_PACKAGE_DATA_SIZE) length = QMR8642K_PACKAGE_DATA_SIZE;
      const QString text = kiv::bytesToHexText(QByteArrayView(rec.data, length));
      if (mustEnd()) return 1;
      CRS485Doc* doc = theApp.m_pDoc;
      CPackageList* list = doc ? doc->m_pPackageList : nullptr;
      if (!list) continue;
      // COM12 received gives 12 * 256 + 1 = 3073, which OnAddPacketRow splits again.
      const WPARAM w = static_cast<WPARAM>((rec.nPort & 0xFF) * 256 + (rec.nDirection != 0 ? 1 : 0));
      kiv::sendMessage(list, WM_ADD_PACKET_ROW, w, reinterpret_cast<LPARAM>(&text));
    }
    // A full batch may leave records behind; look again without waiting for the next frame.
    if (count == QMR8642K_PACKAGE_BATCH) mon.m_pEvent->set();
  }
  return 1;
}

void SPacketMonitor::Start(const int32_t* phDevice, CQMR8642K_RS485* owner) {
  m_phDevice = phDevice;
  m_pOwner = owner;
  m_bShowPackets = 0;
  m_pEvent = std::make_unique<kiv::Event>(false, false);
  m_bRunning = 1;
  // Created suspended, so that auto-delete is off before the thread can run; Stop() and the
  // destructor still need the object to wait on and delete.
  m_pThread = kiv::WorkerThread::AfxBeginThread([owner] { return PacketMonitorThreadProc(owner); }, true);
  m_pThread->m_bAutoDelete = false;
  m_pThread->ResumeThread();
}

// The event may go only after the thread has ended, as the thread waits on it and sets it.
void SPacketMonitor::Stop() {
  m_bRunning = 0;
  m_bShowPackets = 0;
  if (m_pEvent) m_pEvent->set();
  if (m_pThread) m_pThread = kiv::WaitAndDeleteThread(m_pThread);
  m_pEvent.reset();
}

// The handle is passed by address, so the thread sees the -1 that Close() writes.
CQMR8642K_RS485::CQMR8642K_RS485() { m_PacketMonitor.Start(&m_hDevice, this); }

CQMR8642K_RS485::~CQMR8642K_RS485() {
  SPacketMonitor& mon = m_PacketMonitor;
  if (mon.m_pThread) {
    // Owners stop the monitor with StopMonitor(); this only keeps the thread from outliving us.
    mon.m_bRunning = 0;
    mon.m_bShowPackets = 0;
    mon.m_pEvent->set();
    mon.m_pThread->doneEvent().wait(-1);
    delete mon.m_pThread;
    mon.m_pThread = nullptr;
  }
  m_DataUnitList.clear();
  m_DeviceInfoList.clear();
}

void CQMR8642K_RS485::Close() {
  if (m_hDevice == -1) return;
  QMR8642K_InitPackageEvent(m_hDevice, -1);
  QMR8642K_ReleaseDevice(m_hDevice);
  m_hDevice = -1;
}

void CQMR8642K_RS485::ArmPacketEvent(int show) {
  QMR8642K_InitPackageEvent(m_hDevice, show ? m_PacketMonitor.eventFd() : -1);
}

void CQMR8642K_RS485::StopMonitor() { m_PacketMonitor.Stop(); }

CQMR8642K_RS485* FindPortByCom(int com) {
  for (CQMR8642K_RS485* port : theApp.m_PortList)
    if (port->m_nComPort == com) return port;
  return nullptr;
}

// A false return leaves the object with the caller; a COM number already listed is refused.
bool AppendPortObject(CQMR8642K_RS485* port) {
  if (!port || FindPortByCom(port->m_nComPort)) return false;
  theApp.m_PortList.append(port);
  return true;
}

void ClosePortObject(CQMR8642K_RS485* port) {
  if (!port) return;
  port->Close();
  theApp.m_PortList.removeAll(port);
  port->StopMonitor();
  delete port;
}
