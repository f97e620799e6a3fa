// Serves a simulated bus on a pseudo-terminal: the library reaches it through its real tty code.
// A paced bus sends each reply byte when it would have arrived on a real line; frames the client
// sends at another speed than the bus's are noise to the modules and get no reply.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "sim/Bus.h"

namespace sim {

class PtyServer {
 public:
  explicit PtyServer(std::shared_ptr<Bus> bus);
  ~PtyServer();  // stops and closes

  bool open(std::string* error);          // creates the terminal; path() is then valid
  const std::string& path() const { return path_; }
  void run();                             // serves until stop()
  void start();                           // run() on a thread of its own
  void stop();

 private:
  bool clientAtBusSpeed() const;
  bool waitUntil(std::chrono::steady_clock::time_point until);  // false when stopped meanwhile
  // Writes the reply's bytes at their times from start; false when stopped meanwhile.
  bool stream(const Bus::Reply& reply, std::chrono::steady_clock::time_point start);
  void writeAll(const uint8_t* p, size_t n);
  std::shared_ptr<Bus> bus_;
  int master_ = -1, slave_ = -1, wake_ = -1;
  std::string path_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace sim
