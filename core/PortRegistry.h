#pragma once
// The open ports, keyed by COM number. The search, the tester and the factory dialog open ports
// through it, so a COM number listed once is never opened a second time, and a port is closed only
// when no module found on it still uses it. UI thread, except the two hooks the monitors read.
#include "core/LineSettings.h"

#include <QList>
#include <QString>
#include <functional>

class CQMR8642K_RS485;

namespace kiv {

class IOperationLog;
class MessageTarget;

class PortRegistry {
 public:
  PortRegistry() = default;
  PortRegistry(const PortRegistry&) = delete;
  PortRegistry& operator=(const PortRegistry&) = delete;

  // The open port with this COM number, or null.
  CQMR8642K_RS485* Find(int com) const;
  // Lists an opened port. A COM number already listed is refused (false; the caller still owns it).
  bool Append(CQMR8642K_RS485* port);
  // Closes the port, unlists it when listed and frees it (UI thread).
  void Close(CQMR8642K_RS485* port);
  // Closes it only when no module of it is listed; true when closed.
  bool CloseIfUnused(CQMR8642K_RS485* port);

  enum class Reconfigure {
    Never,        // a listed port keeps the settings it was opened with
    IfNoModules,  // a listed port takes the new settings while no module relies on them
  };
  enum class OpenError { None, CreateFailed, InitFailed };
  struct Opened {
    CQMR8642K_RS485* port = nullptr;  // null on failure, except an InitFailed port that was kept
    bool wasListed = false;           // taken over, not opened
    bool configured = false;          // the line settings were applied (InitDevice called)
    OpenError error = OpenError::None;
  };
  // Takes over the listed port of line.m_nComPort or opens and lists a new one with the line
  // settings (packet gap included: on when m_nPacketGap != 0). keepOnInitFailure: a port whose
  // InitDevice fails stays open and listed (error InitFailed, port set); otherwise it is closed.
  Opened OpenOrTakeOver(const LineSettings& line, Reconfigure reconfigure, bool keepOnInitFailure);

  // The log of the program the ports belong to; dialogs handed a port report through it.
  IOperationLog* log = nullptr;
  // Where the packet monitors deliver rows (WM_ADD_PACKET_ROW); null: nowhere. Read by monitor threads.
  std::function<MessageTarget*()> packetSink;
  // True while the program is closing: monitors stop delivering. Read by monitor threads.
  std::function<bool()> closing;

  QList<CQMR8642K_RS485*> m_PortList;
};

// The operation log of the registry that lists the port, or null.
IOperationLog* LogOf(const CQMR8642K_RS485* port);
// One row to that log (model, address, text); nothing without one. Any thread.
void LogThroughPort(const CQMR8642K_RS485* port, const QString& model, int address, const QString& text);

}  // namespace kiv
