#pragma once
// Starting the data-file viewer: one launcher thread per started viewer waits on the process and on
// the application's exit event; at exit it ends its viewer and removes its record.
#include "platform/Event.h"

#include <QList>
#include <QString>
#include <mutex>
#include <sys/types.h>

// One viewer process still watched by a launcher thread.
struct _CREATEPROCESSINFO {
  QString strPath;  // full path of the program started
  pid_t pid = -1;   // -1 until started (or when it could not be started)
};

extern QList<_CREATEPROCESSINFO*> g_ProcessList;
extern std::mutex g_ProcessListLock;
// Manual-reset; signalled once by the application's exit.
kiv::Event& ExitEvent();

// Thread body: lists the record, starts the program (no arguments), waits for the process or the
// exit event (then the process is killed), reaps it and removes and frees the record.
unsigned ViewerLauncherThreadProc(_CREATEPROCESSINFO* record);

// Starts a launcher thread (auto-delete) for the record, which it takes over.
void StartViewerLauncher(_CREATEPROCESSINFO* record);

// Number of records in g_ProcessList (taken under the lock).
int ViewerProcessCount();
// Number of launcher threads started since the program began.
int ViewerLaunchCount();
