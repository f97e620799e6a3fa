// The history-data command: missing viewer, viewers ended at exit, a viewer closed by the user.
#include "app/CKivApp.h"
#include "app/ViewerLauncher.h"
#include "tests/support/DialogHook.h"
#include "tests/support/EventLoop.h"

#include <QFile>
#include <cerrno>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/types.h>

namespace {

// Runs the history-data command with a shell script in the viewer's place and checks which
// processes are left. Pids are copied out of the shared list under its lock, then probed with
// signal 0, which delivers nothing. ESRCH means that no process has that pid, and a zombie still
// has one, so a viewer counts as gone only once it has been reaped. Tests take the pids while the
// viewers are still listed.
bool processGone(pid_t pid) { return kill(pid, 0) == -1 && errno == ESRCH; }

QList<pid_t> viewerPids() {
  std::lock_guard<std::mutex> lock(g_ProcessListLock);
  QList<pid_t> pids;
  for (const _CREATEPROCESSINFO* r : g_ProcessList) pids << r->pid;
  return pids;
}

class ViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kiv::test::app();
    ExitEvent().reset();
    theApp.m_strAppDirOverride = dir.path();
  }
  void TearDown() override {
    ExitEvent().set();
    kiv::test::waitUntil([] { return ViewerProcessCount() == 0; }, 10000);
    ExitEvent().reset();
    theApp.m_strAppDirOverride.clear();
  }
  // A stand-in viewer that runs until it is ended.
  void writeStandIn() {
    QFile file(dir.file(QStringLiteral("Tabulist")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // exec puts sleep into the shell's own process, so the listed pid is the sleep itself and
    // ending it leaves no child behind.
    file.write("#!/bin/sh\nexec sleep 300\n");
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  // A pid of -1 counts as not started yet. It has to be waited out, because the pids go to kill
  // later and kill(-1, SIGTERM) would signal every process the user may reach.
  bool viewersRunning(int n) {
    return kiv::test::waitUntil([n] {
      const QList<pid_t> pids = viewerPids();
      return pids.size() == n && !pids.contains(-1);
    });
  }
  kiv::test::TempDir dir;
  kiv::DialogHook hook;
};

TEST_F(ViewerTest, MissingViewerShowsItsBoxAndStartsNoThread) {
  const int launches = ViewerLaunchCount();
  theApp.OnHistoryData();
  EXPECT_EQ(hook.messages(), QStringList({"该功能暂未开放"}));
  EXPECT_EQ(ViewerLaunchCount(), launches);
  EXPECT_EQ(ViewerProcessCount(), 0);
}

TEST_F(ViewerTest, ExitEndsBothViewersAndWaitsForTheirLaunchers) {
  writeStandIn();
  theApp.OnHistoryData();
  theApp.OnHistoryData();
  EXPECT_EQ(hook.count(), 0);
  ASSERT_TRUE(viewersRunning(2));
  const QList<pid_t> pids = viewerPids();
  for (pid_t pid : pids) EXPECT_FALSE(processGone(pid));

  theApp.ExitInstance();
  // The exit returned only after both launchers had ended and reaped their viewers.
  EXPECT_EQ(ViewerProcessCount(), 0);
  for (pid_t pid : pids) EXPECT_TRUE(processGone(pid)) << pid;
}

TEST_F(ViewerTest, ViewerClosedByTheUserLeavesTheListAtOnce) {
  writeStandIn();
  theApp.OnHistoryData();
  ASSERT_TRUE(viewersRunning(1));
  const pid_t pid = viewerPids().first();
  kill(pid, SIGTERM);
  EXPECT_TRUE(kiv::test::waitUntil([] { return ViewerProcessCount() == 0; }));
  EXPECT_TRUE(processGone(pid));
}

}  // namespace
