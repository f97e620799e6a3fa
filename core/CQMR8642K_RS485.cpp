/*
 * Wraps one serial port's device handle for the device library and runs the thread that reports
 * its traffic. The function groups read the handle through a pointer and convert between callers'
 * arrays and the library's fixed records or bit masks. The monitor thread sleeps on one event,
 * which the library signals for recorded frames and late replies and which Stop signals to end it.
 * Rows go out through the port's registry, so a port not yet listed shows no packets. The thread
 * must have ended before the port's members are destroyed.
 */
#include "core/CQMR8642K_RS485.h"

#include "core/PortRegistry.h"
#include "platform/Messages.h"
#include "platform/TextUtil.h"
#include "platform/Thread.h"
#include "platform/WindowMessages.h"

#include <QString>
#include <cstring>
#include <vector>

namespace {

// A port without a registry, or a registry without the callback, counts as not closing.
bool programClosing(const CQMR8642K_RS485* port) {
  const kiv::PortRegistry* registry = port->m_pRegistry.load();
  return registry && registry->closing && registry->closing();
}

kiv::MessageTarget* packetSink(const CQMR8642K_RS485* port) {
  const kiv::PortRegistry* registry = port->m_pRegistry.load();
  return registry && registry->packetSink ? registry->packetSink() : nullptr;
}

// Each note of late replies is one row of the port's: the user learns to raise the time-out, or that
// a write whose call failed was carried out after all.
void reportLateReplies(const CQMR8642K_RS485* port, int32_t h) {
  int32_t address = 0, afterMs = 0, function = 0, acted = 0;
  // Reads until no note is left, because several signals of an auto-reset event can merge into one
  // wake.
  while (h != -1 && QMR8642K_GetLateReplyOf(h, &address, &afterMs, &function, &acted))
    kiv::LogThroughPort(port, QStringLiteral("串口"), port->m_nComPort,
                        acted ? kiv::LateWriteText(address, afterMs)
                              : kiv::LateReplyText(address, afterMs, port->m_nTimeout));
}

}  // namespace

namespace kiv {
QString LateReplyText(int address, int afterMs, int timeoutMs) {
  return QStringLiteral("地址%1的模块%2 ms后才应答（超时%3 ms），未采用；请加大串口的应答超时")
      .arg(address)
      .arg(afterMs)
      .arg(timeoutMs);
}

QString LateWriteText(int address, int afterMs) {
  return QStringLiteral("地址%1的模块%2 ms后才应答写入：写入已生效，请读回核对").arg(address).arg(afterMs);
}
}  // namespace kiv

unsigned PacketMonitorThreadProc(CQMR8642K_RS485* port) {
  SPacketMonitor& mon = port->m_PacketMonitor;
  std::vector<SPackageRecord> records(QMR8642K_PACKAGE_BATCH);
  // Checked after each wake and again before each row is sent. A wake while the handle is still -1
  // ends the thread for good, so the handle must be set before anything signals the event.
  auto mustEnd = [&] { return !mon.m_bRunning.load() || *mon.m_phDevice == -1 || programClosing(port); };
  while (mon.m_bRunning.load()) {
    const bool woken = mon.m_pEvent->wait(-1);
    if (mustEnd()) break;
    // Comes before the show flag is looked at, so late replies are logged even when no packets are
    // shown.
    if (woken) reportLateReplies(port, *mon.m_phDevice);
    if (!woken || !mon.m_bShowPackets.load()) continue;
    int32_t count = 0;
    QMR8642K_GetPackage(*mon.m_phDevice, &count, records.data());
    // The buffer holds one batch, so a larger count would read past its end; the length of each
    // record is limited below for the same reason.
    if (count > QMR8642K_PACKAGE_BATCH) count = QMR8642K_PACKAGE_BATCH;
    for (int i = 0; i < count; ++i) {
      const SPackageRecord& rec = records[static_cast<size_t>(i)];
      int length = rec.nLength;
      if (length < 0) length = 0;
      if (length > QMR8642K_PACKAGE_DATA_SIZE) length = QMR8642K_PACKAGE_DATA_SIZE;
      if (rec.nDirection == 3) continue;  // held back: it never went out
      const QString text = kiv::bytesToHexText(QByteArrayView(rec.data, length));
      // A stop in the middle of a batch drops the remaining rows instead of sending them to a list
      // that may be going away.
      if (mustEnd()) return 1;
      kiv::MessageTarget* list = packetSink(port);
      if (!list) continue;
      // 0 and 2 stay as they are and any other value becomes 1; 3 was skipped above.
      const int direction = rec.nDirection == 2 ? 2 : rec.nDirection != 0 ? 1 : 0;  // 2: a step check
      // Port number in the high byte, direction in the low one: port 3 with direction 1 gives 3 *
      // 256 + 1 = 769.
      const WPARAM w = static_cast<WPARAM>((rec.nPort & 0xFF) * 256 + direction);
      // The text is passed as the address of a local, so a receiver that wants to keep it has to
      // copy it during the call.
      kiv::sendMessage(list, WM_ADD_PACKET_ROW, w, reinterpret_cast<LPARAM>(&text));
    }
    // A full batch may leave records behind; look again without waiting for the next frame.
    if (count == QMR8642K_PACKAGE_BATCH) mon.m_pEvent->set();
  }
  return 1;
}

// The event and the running flag must be in place before the thread is resumed, since it reads
// both at once. Auto-delete is off because Stop and the port's destructor still use the thread
// object after the thread has ended.
void SPacketMonitor::Start(const int32_t* phDevice, CQMR8642K_RS485* owner) {
  m_phDevice = phDevice;
  m_pOwner = owner;
  m_bShowPackets = 0;
  m_pEvent = std::make_unique<kiv::Event>(false, false);
  m_bRunning = 1;
  m_pThread = kiv::WorkerThread::AfxBeginThread([owner] { return PacketMonitorThreadProc(owner); }, true);
  m_pThread->m_bAutoDelete = false;
  m_pThread->ResumeThread();
}

// The flag is cleared before the event is set, so the woken thread sees it and leaves. The event
// is freed last because the thread waits on it until then.
void SPacketMonitor::Stop() {
  m_bRunning = 0;
  m_bShowPackets = 0;
  if (m_pEvent) m_pEvent->set();
  if (m_pThread) m_pThread = kiv::WaitAndDeleteThread(m_pThread);
  m_pEvent.reset();
}

// Started in the body, when all members, m_pRegistry included, have their initial values; the
// thread reads them.
CQMR8642K_RS485::CQMR8642K_RS485() { m_PacketMonitor.Start(&m_hDevice, this); }

CQMR8642K_RS485::~CQMR8642K_RS485() {
  SPacketMonitor& mon = m_PacketMonitor;
  if (mon.m_pThread) {
    // Owners stop the monitor with StopMonitor(); this only keeps the thread from outliving us.
    mon.m_bRunning = 0;
    mon.m_bShowPackets = 0;
    mon.m_pEvent->set();
    // The thread uses this port's members until it returns, so their destruction has to wait for
    // it.
    mon.m_pThread->doneEvent().wait(-1);
    delete mon.m_pThread;
    mon.m_pThread = nullptr;
  }
  m_DataUnitList.clear();
  m_DeviceInfoList.clear();
}

// Both events are disarmed while the handle is still valid, and only then is the device released.
// A second call finds -1 and does nothing.
void CQMR8642K_RS485::Close() {
  if (m_hDevice == -1) return;
  QMR8642K_InitPackageEvent(m_hDevice, -1);
  QMR8642K_InitLateReplyEvent(m_hDevice, -1);
  QMR8642K_ReleaseDevice(m_hDevice);
  m_hDevice = -1;
}

// Does not touch m_bShowPackets, which must be set as well before the thread passes frames on.
// Once the monitor is stopped eventFd() is -1, so arming then has the effect of disarming.
void CQMR8642K_RS485::ArmPacketEvent(int show) {
  QMR8642K_InitPackageEvent(m_hDevice, show ? m_PacketMonitor.eventFd() : -1);
}

void CQMR8642K_RS485::ArmLateReplies() { QMR8642K_InitLateReplyEvent(m_hDevice, m_PacketMonitor.eventFd()); }

void CQMR8642K_RS485::StopMonitor() { m_PacketMonitor.Stop(); }

// ---- Function groups ----

namespace {

// A caller's count limited to the record the library fills.
int clampCount(int count, int recordSize) { return count < 0 ? 0 : (count > recordSize ? recordSize : count); }

// Only bit 0 of each flag counts: flags 1,0,1,0,0,0,0,0 give mask 5, and a flag of 2 reads as off.
int32_t flagsToMask(const uint8_t flags[8]) {
  int32_t mask = 0;
  for (int i = 0; i < 8; ++i)
    if (flags[i] & 1) mask |= 1 << i;
  return mask;
}

// The reverse of flagsToMask: mask 0x0A sets flags[1] and flags[3] and clears the rest. Bits above
// 7 are ignored.
void maskToFlags(int32_t mask, uint8_t flags[8]) {
  for (int i = 0; i < 8; ++i) flags[i] = static_cast<uint8_t>((mask >> i) & 1);
}

// The caller's flags stay unchanged when the library call returns 0.
template <typename Get>
int readMask(Get get, int32_t h, int address, uint8_t flags[8]) {
  int32_t mask = 0;
  const int result = get(h, address, &mask);
  if (result) maskToFlags(mask, flags);
  return result;
}

// The library fills a local record, so a caller's shorter buffer is not overrun. With a recordSize
// of 16, a count of 4 copies 4 bytes and a count of 20 copies 16, leaving the caller's last 4
// untouched.
template <typename Get>
int readRecord(Get get, int32_t h, int address, uint8_t* out, int count, int recordSize) {
  uint8_t record[32] = {};
  const int result = get(h, address, record);
  if (result && out) std::memcpy(out, record, static_cast<size_t>(clampCount(count, recordSize)));
  return result;
}

// The library is handed a full 16-byte record: with a count of 8 the last eight bytes go as zeros,
// not as the module's present values. A null input gives all zeros.
template <typename Set>
int writeRecord(Set set, int32_t h, int address, const uint8_t* in, int count) {
  uint8_t record[16] = {};
  if (in) std::memcpy(record, in, static_cast<size_t>(clampCount(count, 16)));
  return set(h, address, record);
}

}  // namespace

int CADFunctions::GetDeviceADStatus(int address, uint8_t* out, int count) {
  uint8_t record[16] = {};
  // Limited before the call, not just for the copy, because the library is given this count too.
  const int n = clampCount(count, 16);
  const int result = QMR8642K_GetDeviceADStatus(handle(), address, n, record);
  if (result && out) std::memcpy(out, record, static_cast<size_t>(n));
  return result;
}

int CADFunctions::SetDeviceADEnable(int address, uint8_t* enables, int first, int last) {
  return QMR8642K_SetDeviceADEanble(handle(), address, enables, first, last);
}

// The mask covers all eight channels, so a caller that wants to change one fills in the other
// flags too, for example from GetEnableCNT.
int CDIFunctions::EnableCNT(int address, const uint8_t flags[8]) {
  return QMR8642K_EnableCNT(handle(), address, flagsToMask(flags));
}
int CDIFunctions::LowerLimitAlarmEnable(int address, const uint8_t flags[8]) {
  return QMR8642K_LowerLimitAlarmEnable(handle(), address, flagsToMask(flags));
}
int CDIFunctions::UpperLimitAlarmEnable(int address, const uint8_t flags[8]) {
  return QMR8642K_UpperLimitAlarmEnable(handle(), address, flagsToMask(flags));
}
int CDIFunctions::SetLimitAlarmMode(int address, const uint8_t flags[8]) {
  return QMR8642K_SetLimitAlarmMode(handle(), address, flagsToMask(flags));
}
int CDIFunctions::GetEnableCNT(int address, uint8_t flags[8]) {
  return readMask(QMR8642K_GetEnableCNT, handle(), address, flags);
}
int CDIFunctions::GetLowerLimitAlarmEnable(int address, uint8_t flags[8]) {
  return readMask(QMR8642K_GetLowerLimitAlarmEnable, handle(), address, flags);
}
int CDIFunctions::GetUpperLimitAlarmEnable(int address, uint8_t flags[8]) {
  return readMask(QMR8642K_GetUpperLimitAlarmEnable, handle(), address, flags);
}
int CDIFunctions::GetLimitAlarmMode(int address, uint8_t flags[8]) {
  return readMask(QMR8642K_GetLimitAlarmMode, handle(), address, flags);
}

// Not done through readRecord, because this library call also takes the record's size.
int CDIFunctions::GetDeviceDI(int address, uint8_t* out, int count) {
  uint8_t record[32] = {};
  const int result = QMR8642K_GetDeviceDI(handle(), address, record, 32);
  if (result && out) std::memcpy(out, record, static_cast<size_t>(clampCount(count, 32)));
  return result;
}

int CDIFunctions::GetLatchStatus(int address, int kind, uint8_t* out, int count) {
  uint8_t record[32] = {};
  const int result = QMR8642K_GetLatchStatus(handle(), address, kind, record, 32);
  if (result && out) std::memcpy(out, record, static_cast<size_t>(clampCount(count, 32)));
  return result;
}

int CDOFunctions::GetDeviceDO(int address, uint8_t* out, int count) {
  return readRecord(QMR8642K_GetDeviceDO, handle(), address, out, count, 16);
}
int CDOFunctions::GetPowerOnValueDO(int address, uint8_t* out, int count) {
  return readRecord(QMR8642K_GetPowerOnValueDO, handle(), address, out, count, 16);
}
int CDOFunctions::GetSafeValueDO(int address, uint8_t* out, int count) {
  return readRecord(QMR8642K_GetSafeValueDO, handle(), address, out, count, 16);
}
int CDOFunctions::SetPowerOnValueDO(int address, const uint8_t* in, int count) {
  return writeRecord(QMR8642K_SetPowerOnValueDO, handle(), address, in, count);
}
int CDOFunctions::SetSafeValueDO(int address, const uint8_t* in, int count) {
  return writeRecord(QMR8642K_SetSafeValueDO, handle(), address, in, count);
}
// Takes the first four bytes of the record as one integer in the host's byte order: 1,2,0,0 is 513
// on a little-endian machine. On failure the caller's value stays as it was.
int CDOFunctions::GetDeviceSafeOutENDO(int address, int* value) {
  uint8_t record[16] = {};
  const int result = QMR8642K_GetDeviceSafeOutENDO(handle(), address, record);
  if (result && value) {
    int32_t word = 0;
    std::memcpy(&word, record, sizeof word);
    *value = word;
  }
  return result;
}
