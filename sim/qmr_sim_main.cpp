// qmr-sim BUS.ini [--pace | --no-pace]: serves the bus on a pseudo-terminal and prints its path.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "sim/PtyServer.h"

namespace {
sim::PtyServer* g_server = nullptr;
void onSignal(int) {
  if (g_server) g_server->stop();
}
}  // namespace

int main(int argc, char** argv) {
  const char* file = nullptr;
  int pace = -1;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--pace")) pace = 1;
    else if (!std::strcmp(argv[i], "--no-pace")) pace = 0;
    else if (argv[i][0] != '-' && !file) file = argv[i];
    else {
      std::fprintf(stderr, "usage: qmr-sim BUS.ini [--pace | --no-pace]\n");
      return 2;
    }
  }
  if (!file) {
    std::fprintf(stderr, "usage: qmr-sim BUS.ini [--pace | --no-pace]\n");
    return 2;
  }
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
  std::printf("%s\n", server.path().c_str());
  std::fflush(stdout);
  server.run();
  return 0;
}
