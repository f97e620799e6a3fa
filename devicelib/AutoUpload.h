// Active upload: frames a module sends of its own, collected by a reader thread per port.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace qmr {

class Port;

class AutoUpload {
 public:
  static constexpr size_t kMaxWaiting = 256;  // frames kept while the page does not fetch

  AutoUpload(Port& port, int address, int silenceMs, int frameBytes, int controlReg);
  ~AutoUpload();  // stops the reader and closes the event
  int eventFd() const { return eventFd_; }
  // The oldest frame; false when none waits. pending = frames left, active = still receiving.
  bool take(std::vector<uint8_t>& frame, int* pending, int* active);
  void stop();
  // Bytes a request took off the line before sending; scanned with the reader's own.
  void feed(const uint8_t* p, size_t n);
  // A whole frame of our module that came where a request waited for its reply.
  void feedFrame(const std::vector<uint8_t>& frame);
  int controlReg() const { return controlReg_; }
  // The reader still takes frames (it has not ended by the silence limit or a stop).
  bool receiving() const { return active_; }
  int address() const { return address_; }
  int frameBytes() const { return frameBytes_; }

 private:
  void run();
  void scan(std::vector<uint8_t>& buf);
  void keep(std::vector<uint8_t> frame);
  Port& port_;
  const int address_, silenceMs_, frameBytes_, controlReg_;
  int eventFd_ = -1;
  std::mutex mutex_;
  std::deque<std::vector<uint8_t>> frames_;
  std::vector<uint8_t> inbox_;  // guarded by mutex_
  std::atomic<bool> stop_{false}, active_{true};
  std::atomic<uint64_t> kept_{0};  // frames taken in so far, for the silence timer
  std::thread thread_;
};

// Stops and forgets the port's upload; writes 0 to the control register first when tellModule is
// set. False when the module did not take that write: while its frames still come, the upload is
// kept as it was (the reader goes on); once reception has ended it is forgotten all the same.
bool stopAutoUpload(Port& port, bool tellModule);

}  // namespace qmr
