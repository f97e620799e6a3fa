// Reads a fuzz input front to back. Past its end everything reads as zero or empty, so every input
// is a valid one and a mutation never makes the rest unreadable.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kivfuzz {

class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}

  uint8_t byte() { return p_ < end_ ? *p_++ : 0; }
  uint16_t u16() {
    const uint16_t high = byte();
    return uint16_t(high << 8 | byte());
  }
  // The next n bytes, fewer at the end.
  std::vector<uint8_t> take(size_t n) {
    n = std::min(n, size_t(end_ - p_));
    std::vector<uint8_t> v(p_, p_ + n);
    p_ += n;
    return v;
  }
  // A piece: two-byte length (high byte first), then that many bytes.
  std::vector<uint8_t> piece() { return take(u16()); }
  std::vector<uint8_t> rest() { return take(size_t(end_ - p_)); }
  bool empty() const { return p_ == end_; }

 private:
  const uint8_t* p_;
  const uint8_t* end_;
};

// A broken promise of the code under test: reported as a crash, with the input kept.
#define KIV_FUZZ_CHECK(cond) \
  do {                       \
    if (!(cond)) __builtin_trap(); \
  } while (0)

}  // namespace kivfuzz
