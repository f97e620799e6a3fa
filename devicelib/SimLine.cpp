// The line onto a simulated bus in this process: requests go straight to the bus, replies come
// back after the bus's delay (slow-reply fault), on a paced bus byte by byte at the line's speed.
#include <algorithm>
#include <chrono>
#include <deque>
#include <thread>

#include "devicelib/Line.h"
#include "protocol/SystemRegisters.h"
#include "sim/Bus.h"

namespace qmr {
namespace {

using Clock = std::chrono::steady_clock;

class SimLine : public Line {
 public:
  explicit SimLine(std::shared_ptr<sim::Bus> bus) : bus_(std::move(bus)) {}

  Error configure(const LineSettings& s) override {
    if (s.dataBits < 5 || s.dataBits > 8 || s.parityIndex < 0 || s.parityIndex > 2 ||
        s.stopBitsIndex < 0 || s.stopBitsIndex > 2 || s.flowIndex < 0 || s.flowIndex > 3)
      return Error::BadArgument;
    settings_ = s;
    return Error::None;
  }

  // A new request: replies still on their way belong to requests given up on; drop them too, so a
  // late reply is never taken for the next one.
  void flushInput() override {
    rx_.clear();
    pending_.clear();
  }

  Error write(const uint8_t* p, size_t n) override {
    // Modules understand only frames at the bus's own speed and format.
    const sim::LineConfig& l = bus_->line;
    char parity = "NEO"[settings_.parityIndex];
    if (settings_.baud != l.baud || settings_.dataBits != l.dataBits || parity != l.parity) return Error::None;
    framer_.feed(p, n);
    std::vector<uint8_t> frame;
    // One write is one request: what no frame length claims is taken whole at the end.
    while (framer_.next(frame) || framer_.takeRest(frame)) {
      sim::Bus::Reply r = bus_->handle(frame.data(), frame.size());
      if (!r.bytes.empty()) pending_.push_back({Clock::now(), std::move(r)});
    }
    return Error::None;
  }

  int read(uint8_t* p, size_t n, int timeoutMs) override {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
      const auto now = Clock::now();
      arrive(now);
      bool uploading = false;
      // An uploading module waits for the reply on the line to end; its frames come whole.
      if (pending_.empty() || pending_.front().sent == 0)
        for (auto& f : bus_->dueUploads()) rx_.insert(rx_.end(), f.begin(), f.end());
      for (auto* m : bus_->modules()) uploading |= m->uploadEnabled();
      if (!rx_.empty()) {
        size_t k = std::min(n, rx_.size());
        std::copy_n(rx_.begin(), k, p);
        rx_.erase(rx_.begin(), rx_.begin() + long(k));
        return int(k);
      }
      if (now >= deadline) return 0;
      auto until = deadline;
      if (!pending_.empty()) until = std::min(until, pending_.front().nextAt());
      if (uploading) until = std::min(until, now + std::chrono::milliseconds(1));
      std::this_thread::sleep_until(until);
    }
  }

  // A paced bus has the line's timing: the host then keeps the silence before its requests too.
  bool timed() const override { return bus_->line.pacing; }

 private:
  // A reply on its way: byte i arrives at reply.byteAt(i) after `start`.
  struct Pending {
    Clock::time_point start;
    sim::Bus::Reply reply;
    size_t sent = 0;  // bytes already arrived
    Clock::time_point at(size_t i) const { return start + std::chrono::duration_cast<Clock::duration>(reply.byteAt(i)); }
    Clock::time_point nextAt() const { return at(sent); }
  };

  // Moves the bytes that have arrived by now into the input.
  void arrive(Clock::time_point now) {
    while (!pending_.empty() && pending_.front().nextAt() <= now) {
      Pending& r = pending_.front();
      const std::vector<uint8_t>& bytes = r.reply.bytes;
      size_t due = r.sent + 1;
      while (due < bytes.size() && r.at(due) <= now) ++due;
      rx_.insert(rx_.end(), bytes.begin() + long(r.sent), bytes.begin() + long(due));
      r.sent = due;
      if (r.sent < bytes.size()) break;
      pending_.pop_front();
    }
  }

  std::shared_ptr<sim::Bus> bus_;
  LineSettings settings_;
  sim::RequestFramer framer_;
  std::deque<uint8_t> rx_;
  std::deque<Pending> pending_;
};

}  // namespace

std::unique_ptr<Line> openSimLine(std::shared_ptr<sim::Bus> bus) { return std::make_unique<SimLine>(std::move(bus)); }

}  // namespace qmr
