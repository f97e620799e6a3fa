// qmr-sim BUS.ini [--pace | --no-pace]: serves the bus on a pseudo-terminal and prints its path.
// While it serves, each line on standard input, "ADDRESS Name=value ...", switches faults of the
// module at that address (sim/FaultSwitches.h) and is answered on standard output by "ok" or
// "error: " and the reason. The end of the input leaves the bus as it is.
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "sim/FaultSwitches.h"
#include "sim/PtyServer.h"

namespace {
sim::PtyServer* g_server = nullptr;
void onSignal(int) {
  if (g_server) g_server->stop();
}

// Reads control lines from standard input until its end or until quit is signalled.
void serveControl(sim::Bus& bus, int quit) {
  std::string pending;
  char buf[512];
  for (;;) {
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {quit, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents) return;
    ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return;
    pending.append(buf, size_t(n));
    for (size_t eol; (eol = pending.find('\n')) != std::string::npos;) {
      const std::string line = pending.substr(0, eol);
      pending.erase(0, eol + 1);
      std::string error;
      if (sim::applyControlLine(bus, line, &error)) std::printf("ok\n");
      else std::printf("error: %s\n", error.c_str());
      std::fflush(stdout);
    }
    // A line too long to be a control line is dropped.
    if (pending.size() > 4096) pending.clear();
  }
}

int usage() {
  std::fprintf(stderr, "usage: qmr-sim BUS.ini [--pace | --no-pace]\n");
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  const char* file = nullptr;
  int pace = -1;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--pace")) pace = 1;
    else if (!std::strcmp(argv[i], "--no-pace")) pace = 0;
    else if (argv[i][0] != '-' && !file) file = argv[i];
    else return usage();
  }
  if (!file) return usage();
  std::string error;
  std::shared_ptr<sim::Bus> bus = sim::Bus::load(file, &error);
  if (!bus) {
    std::fprintf(stderr, "qmr-sim: %s\n", error.c_str());
    return 1;
  }
  if (pace >= 0) bus->line.pacing = pace == 1;
  sim::PtyServer server(bus);
  if (!server.open(&error)) {
    std::fprintf(stderr, "qmr-sim: %s\n", error.c_str());
    return 1;
  }
  g_server = &server;
  struct sigaction sa {};
  sa.sa_handler = onSignal;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  std::signal(SIGPIPE, SIG_IGN);  // nobody reading the answers must not end the server
  std::printf("%s\n", server.path().c_str());
  std::fflush(stdout);
  const int quit = ::eventfd(0, EFD_CLOEXEC);
  std::thread control;
  if (quit >= 0) control = std::thread(serveControl, std::ref(*bus), quit);
  server.run();
  if (control.joinable()) {
    const uint64_t one = 1;
    (void)!::write(quit, &one, sizeof one);
    control.join();
  }
  if (quit >= 0) ::close(quit);
  return 0;
}
