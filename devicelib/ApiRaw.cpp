// C API: CRC and raw frames.
#include <cstring>

#include "protocol/Crc.h"
#include "devicelib/CallerWait.h"
#include "devicelib/Port.h"
#include "devicelib/PortMap.h"
#include "devicelib/QMR8642K_32.h"

namespace {
namespace api_raw {

using namespace qmr;

// ReadDeviceChar applies this same limit to its buffer capacity, so it bounds reads as well as
// requests.
constexpr int32_t kMaxRawRequest = 2048;
constexpr int32_t kDefaultReplyCapacity = 256;  // the largest RTU frame
}  // namespace api_raw
}  // namespace

extern "C" {

int32_t QMR8642K_CRCVerify(const uint8_t* bytes, int32_t count) {
  using namespace api_raw;
  if (!bytes || count <= 0) return 0xFFFF;  // CRC of nothing is the start value
  return crcWireOrder(bytes, size_t(count));
}

// replyLength works both ways: on entry the room in reply, on return the bytes copied. Passing 0
// means 256, so the buffer must really hold that many. A refused argument or a failed send leaves
// it as it was.
int32_t QMR8642K_WriteReadChar(int32_t h, const uint8_t* request, int32_t length, uint8_t* reply,
                               int32_t* replyLength, int32_t timeoutMs) {
  using namespace api_raw;
  auto p = findPort(h);
  if (!p) return 0;
  if (!request || length <= 0 || length > kMaxRawRequest || !reply || !replyLength || *replyLength < 0) {
    p->setError(Error::BadArgument);
    return 0;
  }
  size_t cap = *replyLength > 0 ? size_t(*replyLength) : size_t(kDefaultReplyCapacity);
  return underLock(*p, [&] {
    Error e = p->sendRaw(request, size_t(length));
    if (e != Error::None) {
      p->setError(e);
      return 0;
    }
    std::vector<uint8_t> got;
    // The copy below has no bound of its own; it relies on got staying within cap.
    e = p->receive(got, cap, timeoutMs > 0 ? timeoutMs : p->timeoutMs(), nullptr);
    p->setError(e);
    if (!got.empty()) std::memcpy(reply, got.data(), got.size());  // no reply: got.data() may be null
    *replyLength = int32_t(got.size());
    // After these errors the call returns 0, yet reply and *replyLength already hold whatever
    // came. Other errors, a wrong CRC for example, still return the byte count, so a caller must
    // look at the recorded error too.
    if (e == Error::Timeout || e == Error::LineError || e == Error::ReplyTooLong || e == Error::Overlong) return 0;
    return int32_t(got.size());
  });
}

// Failure is -1 here, while the two reading calls return 0.
int32_t QMR8642K_WriteDeviceChar(int32_t h, const uint8_t* bytes, int32_t length, int32_t timeoutMs) {
  using namespace api_raw;
  auto p = findPort(h);
  if (!p) return -1;
  if (!bytes || length <= 0 || length > kMaxRawRequest) {
    p->setError(Error::BadArgument);
    return -1;
  }
  return underLock(*p, [&] {
    Error e = p->sendRaw(bytes, size_t(length));
    p->setError(e);
    return e == Error::None ? length : -1;
  });
}

int32_t QMR8642K_ReadDeviceChar(int32_t h, uint8_t* buffer, int32_t capacity, int32_t timeoutMs) {
  using namespace api_raw;
  auto p = findPort(h);
  if (!p) return 0;
  if (!buffer || capacity <= 0 || capacity > kMaxRawRequest) {
    p->setError(Error::BadArgument);
    return 0;
  }
  return underLock(*p, [&] {
    std::vector<uint8_t> got;
    Error e = p->receiveRaw(got, size_t(capacity), timeoutMs > 0 ? timeoutMs : p->timeoutMs());
    p->setError(e);
    if (!got.empty()) std::memcpy(buffer, got.data(), got.size());
    // Bytes that came before an error are still delivered and counted; only the recorded error
    // tells a complete read from a broken one.
    return int32_t(got.size());
  });
}

}  // extern "C"
