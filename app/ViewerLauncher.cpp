/*
 * Runs each viewer program under a launcher thread of its own that outlasts it.
 * StartViewerLauncher lists the record and resumes the thread, which spawns the program, waits,
 * reaps it, then unlists and frees the record. g_ProcessListLock guards both the list and the pid
 * written into a listed record.
 */
#include "app/ViewerLauncher.h"

#include "platform/Thread.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

QList<_CREATEPROCESSINFO*> g_ProcessList;
std::mutex g_ProcessListLock;

namespace {
std::atomic<int> g_nLaunches{0};

int openProcessFd(pid_t pid) {
#ifdef SYS_pidfd_open
  return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
  return -1;
#endif
}

// Waits until the process ends (true) or the exit event is signalled (false).
bool waitProcessOrExit(pid_t pid) {
  const int pfd = openProcessFd(pid);
  for (;;) {
    if (pfd >= 0) {
      pollfd fds[2] = {{pfd, POLLIN, 0}, {ExitEvent().fd(), POLLIN, 0}};
      const int n = poll(fds, 2, -1);
      if (n < 0 && errno == EINTR) continue;
      // The process is looked at first, so one that has ended by the time of the exit is not
      // killed.
      if (fds[0].revents) {
        close(pfd);
        return true;
      }
      if (fds[1].revents || n < 0) {
        close(pfd);
        return false;
      }
    } else {
      // No process descriptor: look at the child between short waits on the exit event.
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) return true;
      if (ExitEvent().wait(50)) return false;
    }
  }
}
}  // namespace

kiv::Event& ExitEvent() {
  // Manual reset lets one signal end the waits of all launcher threads.
  static kiv::Event event(true, false);
  return event;
}

unsigned ViewerLauncherThreadProc(_CREATEPROCESSINFO* record) {
  {
    // Listed before the thread runs (see StartViewerLauncher), so an exit never misses it.
    std::lock_guard<std::mutex> lock(g_ProcessListLock);
    if (!g_ProcessList.contains(record)) g_ProcessList.append(record);
  }
  const QByteArray path = record->strPath.toLocal8Bit();
  char* argv[] = {const_cast<char*>(path.constData()), nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, path.constData(), nullptr, nullptr, argv, environ) == 0) {
    {
      std::lock_guard<std::mutex> lock(g_ProcessListLock);
      record->pid = pid;
    }
    // The child is not yet reaped here, so its pid cannot have passed to another process.
    if (!waitProcessOrExit(pid)) kill(pid, SIGKILL);
    int status = 0;
    // After the polling wait the child is already reaped; waitpid then fails with ECHILD and the
    // loop ends.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  {
    std::lock_guard<std::mutex> lock(g_ProcessListLock);
    // Unlisted before the delete, so nobody holding the lock finds a freed record.
    g_ProcessList.removeOne(record);
  }
  delete record;
  return 0;
}

void StartViewerLauncher(_CREATEPROCESSINFO* record) {
  ++g_nLaunches;
  {
    std::lock_guard<std::mutex> lock(g_ProcessListLock);
    g_ProcessList.append(record);
  }
  kiv::WorkerThread* thread =
      kiv::WorkerThread::AfxBeginThread([record] { return ViewerLauncherThreadProc(record); }, true);
  // Set before the thread is resumed, while it cannot have finished yet.
  thread->m_bAutoDelete = true;
  thread->ResumeThread();
}

int ViewerProcessCount() {
  std::lock_guard<std::mutex> lock(g_ProcessListLock);
  return static_cast<int>(g_ProcessList.size());
}

int ViewerLaunchCount() { return g_nLaunches.load(); }
