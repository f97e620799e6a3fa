#include "core/LineWait.h"

#include <QCoreApplication>
#include <QEventLoop>

#include "devicelib/QMR8642K_32.h"
#include "platform/Dialogs.h"

namespace {
namespace line_wait {

int g_depth = 0;  // UI thread only

void Pump(void*) {
  const kiv::BoxScope nobodys(nullptr);  // the events served are not the waiting page's
  ++g_depth;
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
  --g_depth;
}

}  // namespace line_wait
}  // namespace

namespace kiv {

void InstallLineWaitPump() { QMR8642K_SetCallerPump(&line_wait::Pump, nullptr); }

void RemoveLineWaitPump() { QMR8642K_SetCallerPump(nullptr, nullptr); }

bool InLineWait() { return line_wait::g_depth > 0; }

}  // namespace kiv
