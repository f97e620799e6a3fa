/*
 * Keeps the list of open ports and takes a port from device creation through line setup to
 * listing. A listed port points back at its registry, and log rows sent through a port find their
 * log by that pointer. Failed opens and unused ports both end in Close, which deletes the object,
 * so a caller must drop its pointer afterwards.
 */
#include "core/PortRegistry.h"

#include "core/CQMR8642K_RS485.h"
#include "core/OperationLog.h"

namespace kiv {

IOperationLog* LogOf(const CQMR8642K_RS485* port) {
  const PortRegistry* registry = port ? port->m_pRegistry.load() : nullptr;
  return registry ? registry->log : nullptr;
}

void LogThroughPort(const CQMR8642K_RS485* port, const QString& model, int address, const QString& text) {
  if (IOperationLog* log = LogOf(port)) log->Add(model, address, text);
}

CQMR8642K_RS485* PortRegistry::Find(int com) const {
  for (CQMR8642K_RS485* port : m_PortList)
    if (port->m_nComPort == com) return port;
  return nullptr;
}

bool PortRegistry::Append(CQMR8642K_RS485* port) {
  if (!port || Find(port->m_nComPort)) return false;
  port->m_pRegistry = this;
  m_PortList.append(port);
  return true;
}

void PortRegistry::Close(CQMR8642K_RS485* port) {
  if (!port) return;
  port->Close();
  // Does nothing for an unlisted port, which lets failed opens come through here as well.
  m_PortList.removeAll(port);
  port->StopMonitor();
  delete port;
}

bool PortRegistry::CloseIfUnused(CQMR8642K_RS485* port) {
  if (!port || !port->m_DeviceInfoList.empty()) return false;
  Close(port);
  return true;
}

PortRegistry::Opened PortRegistry::OpenOrTakeOver(const LineSettings& line, Reconfigure reconfigure,
                                                  bool keepOnInitFailure) {
  Opened r;
  CQMR8642K_RS485* port = Find(line.m_nComPort);
  r.wasListed = port != nullptr;
  if (!port) {
    port = new CQMR8642K_RS485;
    port->m_nComPort = line.m_nComPort;
    port->m_hDevice = QMR8642K_CreateDevice(line.m_nComPort);
    if (port->m_hDevice == -1) {
      Close(port);  // not listed: only released and freed
      r.error = OpenError::CreateFailed;
      return r;
    }
    port->ArmLateReplies();
  } else if (reconfigure == Reconfigure::Never || !port->m_DeviceInfoList.empty()) {
    // The line argument is ignored on this path and configured stays false.
    r.port = port;
    return r;
  }
  port->line() = line;
  r.configured = true;
  // The data bits index counts from 5, so index 3 asks for 8 data bits.
  const bool initialised = QMR8642K_InitDevice(port->m_hDevice, line.m_nBaudIndex, line.m_nDataBitsIndex + 5,
                                               line.m_nStopBitsIndex, line.m_nParityIndex, line.m_nTimeout,
                                               line.m_nFlowControlIndex) != 0;
  if (!initialised) {
    r.error = OpenError::InitFailed;
    // A taken-over port that fails here is unlisted and freed too; r.port stays null, so no freed
    // pointer is handed out.
    if (!keepOnInitFailure) {
      Close(port);
      return r;
    }
  }
  QMR8642K_EnablePacketsGap(port->m_hDevice, line.m_nPacketGap != 0, line.m_nPacketGap);
  if (!r.wasListed) Append(port);  // its COM number was looked up above: it is not listed
  r.port = port;
  return r;
}

}  // namespace kiv
