#pragma once
// While a library call made on the UI thread waits on the line, the UI thread goes on serving its
// timers, paints, queued deliveries and the messages workers send it; keyboard and mouse input (and
// the port monitor's socket) wait until the call has ended, so no second command starts under the
// first one.

namespace kiv {

// On the UI thread, once the application object exists.
void InstallLineWaitPump();
void RemoveLineWaitPump();
// True while the UI thread serves events inside such a wait: what would destroy the caller's
// window (the frame's close) is put off until the wait has ended.
bool InLineWait();

}  // namespace kiv
