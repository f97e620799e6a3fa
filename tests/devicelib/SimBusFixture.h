// Test helpers: a simulated bus reached in-process, or served by qmr-sim on a pseudo-terminal.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "devicelib/PortMap.h"
#include "devicelib/QMR8642K_32.h"
#include "protocol/SystemRegisters.h"
#include "sim/Bus.h"
#include "sim/PtyServer.h"
#include "devicelib/Core.h"

namespace kivtest {

// The bus most core tests use: 115200 8N1, three modules of different kinds.
inline const char* kTestBus =
    "[Line]\nBaud=115200\nDataBits=8\nParity=N\nStopBits=1\n"
    "[AI]\nAddress=1\nModel=QMR-3874\nDeviceType=0x3874\nFirmware=0x614\nBaudIndex=7\nAI=8\n"
    "[DIO]\nAddress=2\nModel=QMR-3444AH\nDeviceType=0x3444\nSuffix=AH\nSeries=E\nFirmware=0x123\nBaudIndex=7\n"
    "CommFormat=255\nDI=16\nDO=16\n"
    "[Upload]\nAddress=3\nModel=QMR-3958\nDeviceType=0x3958\nBaudIndex=7\nDI=16\n"
    "UploadControl=4000\nUploadFirst=0\nUploadCount=1\nUploadPeriodMs=5\n";

// Where qmr-sim is: KIV_BIN_DIR, else the folder of this test program (they are built side by side).
inline std::string binDir() {
  if (const char* d = std::getenv("KIV_BIN_DIR")) return d;
  char exe[4096];
  ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return ".";
  std::string p(exe, size_t(n));
  return p.substr(0, p.rfind('/'));
}

inline std::string writeTempFile(const std::string& text) {
  char name[] = "/tmp/kiv-bus-XXXXXX";
  int fd = ::mkstemp(name);
  if (fd < 0) return {};
  (void)!::write(fd, text.data(), text.size());
  ::close(fd);
  return name;
}

// A simulated bus mapped to a COM number and opened through the library in this process.
struct InProcessBus {
  std::shared_ptr<sim::Bus> bus;
  int com;
  int32_t h = -1;

  explicit InProcessBus(const std::string& ini = kTestBus, int comNumber = 41, int timeoutMs = 100)
      : com(comNumber) {
    std::string err;
    bus = sim::Bus::parse(ini, &err);
    if (!bus) return;
    qmr::setPortBus(com, bus);
    h = QMR8642K_CreateDevice(com);
    if (h >= 0) QMR8642K_InitDevice(h, baudIndex(bus->line.baud), bus->line.dataBits, 0, 0, timeoutMs, 0);
  }
  ~InProcessBus() {
    if (h >= 0) QMR8642K_ReleaseDevice(h);
    qmr::setPortBus(com, nullptr);
  }
  sim::SimModule& module(int address) { return *bus->module(address); }
  static int baudIndex(int baud) {
    for (int i = 0; i < 17; ++i)
      if (qmr::kBaudRates[i] == baud) return i;
    return 3;
  }
};

// qmr-sim as a child process; path is the terminal it serves. Its standard input and output stay
// with the test, for control lines and their answers.
class SimProcess {
 public:
  explicit SimProcess(const std::string& iniText, std::vector<std::string> args = {}) {
    ini_ = writeTempFile(iniText);
    int out[2], in[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    if (::pipe2(in, O_CLOEXEC) != 0) {
      ::close(out[0]);
      ::close(out[1]);
      return;
    }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    std::string prog = binDir() + "/qmr-sim";
    std::vector<std::string> all{prog, ini_};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, prog.c_str(), &fa, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
    ::close(out[1]);
    ::close(in[0]);
    out_ = out[0];
    in_ = in[1];
    // The first line of its output is the terminal's path.
    if (pid_ > 0) readLine(path, std::chrono::seconds(5));
  }
  ~SimProcess() {
    for (int fd : {in_, out_})
      if (fd >= 0) ::close(fd);
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int st = 0;
      ::waitpid(pid_, &st, 0);
    }
    if (!ini_.empty()) ::unlink(ini_.c_str());
  }
  bool ok() const { return pid_ > 0 && !path.empty(); }
  // Sends one control line and returns its answer ("ok", "error: ..."; empty when none came).
  std::string control(const std::string& line) {
    static const bool noSigpipe = std::signal(SIGPIPE, SIG_IGN) != SIG_ERR;  // a dead child fails the write
    (void)noSigpipe;
    const std::string text = line + "\n";
    if (::write(in_, text.data(), text.size()) != ssize_t(text.size())) return {};
    std::string answer;
    readLine(answer, std::chrono::seconds(20));
    return answer;
  }
  std::string path;

 private:
  bool readLine(std::string& line, std::chrono::seconds bound) {
    line.clear();
    auto deadline = std::chrono::steady_clock::now() + bound;
    char c;
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd p{out_, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      if (::read(out_, &c, 1) != 1) return false;
      if (c == '\n') return true;
      line += c;
    }
    return false;
  }
  pid_t pid_ = -1;
  int out_ = -1, in_ = -1;
  std::string ini_;
};

// Opens a COM number mapped to a tty path; InitDevice at 115200 8N1. The reply time-out is generous
// for a loaded machine; tests of the time-out itself pass their own.
inline int32_t openTty(int com, const std::string& path, int baudIndex = 7, int timeoutMs = 1000) {
  QMR8642K_SetPortPath(com, path.c_str());
  int32_t h = QMR8642K_CreateDevice(com);
  if (h >= 0 && !QMR8642K_InitDevice(h, baudIndex, 8, 0, 0, timeoutMs, 0)) {
    QMR8642K_ReleaseDevice(h);
    return -1;
  }
  return h;
}

// The bus in this process or served on a pseudo-terminal (the real serial path), opened at its speed.
class ServedLine {
 public:
  ServedLine(const std::string& ini, bool overPty, int com, int timeoutMs = 200) : com_(com) {
    bus = std::shared_ptr<sim::Bus>(sim::Bus::parse(ini, nullptr));
    if (!bus) return;
    const int baudIndex = kivtest::InProcessBus::baudIndex(bus->line.baud);
    if (overPty) {
      server_ = std::make_unique<sim::PtyServer>(bus);
      if (!server_->open(nullptr)) return;
      server_->start();
      h = kivtest::openTty(com, server_->path(), baudIndex, timeoutMs);
    } else {
      qmr::setPortBus(com, bus);
      h = QMR8642K_CreateDevice(com);
      if (h >= 0) QMR8642K_InitDevice(h, baudIndex, 8, 0, 0, timeoutMs, 0);
    }
  }
  ~ServedLine() {
    if (h >= 0) QMR8642K_ReleaseDevice(h);
    QMR8642K_SetPortPath(com_, nullptr);
    qmr::setPortBus(com_, nullptr);
  }
  template <class F>
  void faults(int address, F set) {
    std::lock_guard lock(bus->mutex());
    set(bus->module(address)->faults);
  }
  std::shared_ptr<sim::Bus> bus;
  int32_t h = -1;

 private:
  int com_;
  std::unique_ptr<sim::PtyServer> server_;
};


}  // namespace kivtest
