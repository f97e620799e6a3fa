/*
 * Queues copies of frames while an event descriptor is set, and signals it for each one so that
 * the fetching side wakes. One mutex guards queue, descriptor and loss count. A full queue gives
 * up its oldest frame and counts it as dropped. Disarming empties the queue but leaves that count
 * as it was.
 */
#include "devicelib/PacketLog.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace qmr {

void PacketLog::arm(int eventFd) {
  std::lock_guard lock(mutex_);
  eventFd_ = eventFd < 0 ? -1 : eventFd;
  if (eventFd_ < 0) frames_.clear();
}

bool PacketLog::armed() const {
  std::lock_guard lock(mutex_);
  return eventFd_ >= 0;
}

void PacketLog::record(int direction, const uint8_t* p, size_t n) {
  std::lock_guard lock(mutex_);
  if (eventFd_ < 0 || n == 0) return;
  if (frames_.size() >= kCapacity) {
    frames_.pop_front();
    ++dropped_;
  }
  // A longer frame keeps only its first bytes, and take() later reports the shortened length in
  // nLength.
  n = std::min<size_t>(n, QMR8642K_PACKAGE_DATA_SIZE);
  frames_.push_back({direction, std::vector<uint8_t>(p, p + n)});
  // Signalled under the lock, so once disarmed the caller's event is never touched again.
  uint64_t one = 1;
  (void)!::write(eventFd_, &one, sizeof one);
}

int PacketLog::take(SPackageRecord* out, int max) {
  std::lock_guard lock(mutex_);
  int k = 0;
  while (k < max && !frames_.empty()) {
    Frame& f = frames_.front();
    SPackageRecord& r = out[k++];
    std::memset(&r, 0, sizeof r);
    r.nPort = com_ & 0xFF;
    r.nDirection = f.direction;
    std::memcpy(r.data, f.bytes.data(), f.bytes.size());
    r.nLength = int32_t(f.bytes.size());
    frames_.pop_front();
  }
  // More waiting: keep the monitor's event signalled so it comes back for them.
  if (!frames_.empty() && eventFd_ >= 0) {
    uint64_t one = 1;
    (void)!::write(eventFd_, &one, sizeof one);
  }
  return k;
}

uint64_t PacketLog::dropped() const {
  std::lock_guard lock(mutex_);
  return dropped_;
}

size_t PacketLog::waiting() const {
  std::lock_guard lock(mutex_);
  return frames_.size();
}

}  // namespace qmr
