/*
 * Keeps, for each module address, the requests whose replies are still open, so that a late reply
 * is not taken for the answer to a newer request. sent() appends a request, seen() matches a frame
 * against the list and strikes off what it proves done, and check() builds a read whose reply can
 * be told from those still owed. passedOver() feeds skipped bytes through seen(), and late replies
 * queue up for takeLate(). Apart from that, cutReply() and takeRest() remove the tail of a reply
 * that was cut. Nothing here locks, so calls must not overlap.
 */
#include "devicelib/LineStep.h"

#include <algorithm>

#include "protocol/Crc.h"

namespace qmr {

// Returns the whole length including the CRC, 0 when more bytes are needed to tell, or SIZE_MAX
// for a function it does not know. The bytes 01 03 04 give 5 + 4 = 9.
size_t frameLength(const uint8_t* b, size_t n) {
  if (n < 2) return 0;
  const uint8_t fc = b[1];
  if (fc & 0x80) return 5;
  if (fc >= 1 && fc <= 4) return n < 3 ? 0 : 5 + size_t(b[2]);
  if (fc == 5 || fc == 6 || fc == 15 || fc == 16) return 8;
  return SIZE_MAX;
}

// Reduces a request to what its reply must show. Six bytes are enough, so a request without its
// CRC works too.
LineStep::Shape LineStep::shapeOf(const uint8_t* r, size_t n) {
  Shape s;
  if (n < 2) return s;
  s.address = r[0];
  s.function = r[1];
  if (n < 6) return s;
  const unsigned quantity = unsigned(r[4]) << 8 | r[5];
  switch (r[1]) {
    case 1:
    case 2:
      // The reply's byte count is a single byte: 2040 bits fill 255 bytes, and 10 bits round up to
      // 2. For registers the limit is 127, or 254 bytes; 128 would wrap to 0.
      if (quantity >= 1 && quantity <= 2040) {
        s.kind = Shape::Count;
        s.count = uint8_t((quantity + 7) / 8);
      }
      break;
    case 3:
    case 4:
      if (quantity >= 1 && quantity <= 127) {
        s.kind = Shape::Count;
        s.count = uint8_t(2 * quantity);
      }
      break;
    case 5:
    case 6:
    case 15:
    case 16:
      // A write's reply repeats the four bytes after the function code.
      s.kind = Shape::Echo;
      std::copy(r + 2, r + 6, s.echo);
      break;
    default: break;
  }
  return s;
}

bool LineStep::gives(const Shape& s, const uint8_t* f, size_t len) {
  if (len < 2 || f[0] != s.address) return false;
  // An exception carries neither count nor echo, so it fits any request of that function.
  if (f[1] == (s.function | 0x80)) return true;
  if (f[1] != s.function) return false;
  switch (s.kind) {
    case Shape::Count: return len < 3 || f[2] == s.count;
    case Shape::Echo: return std::equal(f + 2, f + std::min<size_t>(len, 6), s.echo);
    case Shape::Any: return true;
  }
  return false;
}

LineStep::Kind LineStep::kindOf(const Shape& s) {
  return s.function == 5 || s.function == 6 || s.function == 15 || s.function == 16 ? Kind::Write : Kind::Read;
}

// A negative address means no upload, and frameBytes of 0 or less accepts any byte count.
bool LineStep::Upload::owns(const uint8_t* f, size_t len) const {
  return address >= 0 && len >= 3 && f[0] == address && f[1] >= 1 && f[1] <= 4 &&
         (frameBytes <= 0 || f[2] == frameBytes);
}

LineStep::Module* LineStep::module(uint8_t address) {
  for (Module& m : modules_)
    if (m.address == address) return &m;
  return nullptr;
}

const LineStep::Module* LineStep::module(uint8_t address) const {
  for (const Module& m : modules_)
    if (m.address == address) return &m;
  return nullptr;
}

bool LineStep::pending(uint8_t address) const {
  const Module* m = module(address);
  return m && !m->entries.empty();
}

bool LineStep::inStep(const Shape& s) const {
  const Module* m = module(s.address);
  if (!m) return true;
  return std::none_of(m->entries.begin(), m->entries.end(),
                      [&](const Entry& e) { return e.shape.function == s.function; });
}

// A check proves when no pending request can give its replies: of a function none of them has (any
// reply proves), or of one whose reads all count other bytes (only its data reply proves).
bool LineStep::canCheck(const Module& m, const Shape& c) {
  return std::all_of(m.entries.begin(), m.entries.end(), [&](const Entry& e) {
    return e.shape.function != c.function ||
           (e.shape.kind == Shape::Count && c.kind == Shape::Count && e.shape.count != c.count);
  });
}

namespace {
namespace line_step {
std::vector<uint8_t> checkFrame(uint8_t address, uint8_t function, uint16_t quantity) {
  return {address, function, uint8_t(LineStep::kCheckRegister >> 8), uint8_t(LineStep::kCheckRegister & 0xFF),
          uint8_t(quantity >> 8), uint8_t(quantity)};
}
}  // namespace line_step
}  // namespace

std::vector<uint8_t> LineStep::check(uint8_t address) const {
  using namespace line_step;
  const Module* m = module(address);
  if (!m || m->entries.empty()) return {};
  // Checks already waiting behind other requests: one more of theirs, so that the list does not grow
  // while a silent module is asked again; any of their replies strikes off what is before them.
  const Entry& newest = m->entries.back();
  if (newest.kind == Kind::Check && m->entries.size() > 1) {
    // The quantity is rebuilt from the byte count, 6 bytes giving 3 registers, so the shape comes
    // out equal and sent() raises times instead of adding an entry.
    const Shape& s = newest.shape;
    return checkFrame(address, s.function, s.function <= 2 ? uint16_t(s.count) * 8 : uint16_t(s.count / 2));
  }
  const struct {
    uint8_t function;
    uint16_t quantity;
  } whole[] = {{3, kCheckCount}, {4, kCheckCount}, {1, 8 * kCheckCount}, {2, 8 * kCheckCount}};
  for (const auto& c : whole) {
    std::vector<uint8_t> f = checkFrame(address, c.function, c.quantity);
    if (inStep(shapeOf(f))) return f;  // nothing pending has its function: any reply proves
  }
  // Every function is taken, so look for a register read whose byte count differs from all pending
  // ones of its function.
  for (uint8_t function : {3, 4})
    for (uint16_t q = kCheckCount - 1; q >= 1; --q) {
      std::vector<uint8_t> f = checkFrame(address, function, q);
      if (canCheck(*m, shapeOf(f))) return f;
    }
  // Empty also when nothing is pending; pending() tells the two apart.
  return {};
}

void LineStep::sent(const Shape& s, Kind kind, int64_t atNs) {
  Module* m = module(s.address);
  if (!m) {
    modules_.push_back(Module{s.address, {}, false});
    m = &modules_.back();
  }
  // Only the newest entry may absorb a repeat; merging into an older one would lose the sending
  // order that seen() relies on.
  if (!m->entries.empty() && m->entries.back().shape == s && m->entries.back().kind == kind) {
    ++m->entries.back().times;
    m->entries.back().lastSentNs = atNs;
    return;
  }
  m->entries.push_back({s, kind, 1, atNs});
  if (m->entries.size() > kMostPending) m->entries.pop_front();
}

// Late replies that changed nothing in the module give one notice per run, until an awaited reply
// settles the list; late writes are always noted. A full queue loses its oldest notice.
void LineStep::note(Module& m, LateReply late) {
  if (!late.acted) {
    if (m.lateRun) return;
    m.lateRun = true;
  }
  if (notices_.size() >= kNoticesKept) notices_.pop_front();
  notices_.push_back(late);
}

// Suppose a read of 4 bytes, a register write and a read of 8 bytes are pending. The write's echo
// fits only the second, so the first two are struck off, the last stays, and the result is
// Earlier.
LineStep::Proof LineStep::seen(const uint8_t* f, size_t len, int64_t atNs, bool awaited) {
  Module* m = len >= 2 ? module(f[0]) : nullptr;
  if (!m) return Proof::Nothing;
  auto& list = m->entries;
  size_t first = list.size();
  int candidates = 0;
  for (size_t i = 0; i < list.size(); ++i)
    if (gives(list[i].shape, f, len)) {
      if (first == list.size()) first = i;
      // Repeats count singly: one entry sent twice is already ambiguous.
      candidates += list[i].times;
    }
  if (first == list.size()) return Proof::Nothing;
  // Copied, because the erase below may remove the entry.
  const Entry proven = list[first];
  const bool unique = candidates == 1;
  // A module answers in turn: what was sent before the first request that can give the frame is done.
  list.erase(list.begin(), list.begin() + long(first) + (unique ? 1 : 0));
  if (unique && list.empty() && awaited) {
    m->lateRun = false;
    return Proof::Newest;
  }
  // Which of several alike it answers is not known: the newest, as likely as not (a module back
  // from a silence answers the check it is asked, not the ones it missed). No note.
  if (!unique) return Proof::Earlier;
  LateReply late{m->address, int(std::max<int64_t>(0, atNs - proven.lastSentNs) / 1000000), proven.shape.function};
  // An exception to a write means it was refused, so it does not count as acted.
  late.acted = proven.kind == Kind::Write && !(f[1] & 0x80) && len >= 6;
  note(*m, late);
  return list.empty() ? Proof::Newest : Proof::Earlier;
}

void LineStep::passedOver(const std::vector<uint8_t>& bytes, int64_t atNs, const Upload& upload, int awaited) {
  // The shortest frame has 5 bytes. A position that starts no valid frame advances by one byte; a
  // valid frame is skipped whole, with the loop adding the last step.
  for (size_t i = 0; i + 4 < bytes.size(); ++i) {
    const size_t len = frameLength(&bytes[i], bytes.size() - i);
    if (len == 0 || len == SIZE_MAX || i + len > bytes.size() || !crcOk(&bytes[i], len)) continue;
    if (!upload.owns(&bytes[i], len)) seen(&bytes[i], len, atNs, bytes[i] == awaited);
    i += len - 1;
  }
}

bool LineStep::takeLate(LateReply* out) {
  if (notices_.empty()) return false;
  *out = notices_.front();
  notices_.pop_front();
  return true;
}

void LineStep::cutReply(std::vector<uint8_t> cut, int64_t holdUntilNs, int64_t forgetNs) {
  cut_ = std::move(cut);
  cutHoldNs_ = holdUntilNs;
  cutForgetNs_ = forgetNs;
}

// Returns how many bytes at the front of b complete the cut reply: with 4 of 9 bytes kept, the
// answer is 5. The CRC over both parts must match. On 0 the kept part stays, so the caller can try
// again with more bytes.
size_t LineStep::takeRest(const std::vector<uint8_t>& b) {
  if (cut_.empty() || b.empty()) return 0;
  std::vector<uint8_t> whole = cut_;
  whole.insert(whole.end(), b.begin(), b.begin() + long(std::min<size_t>(b.size(), 256)));
  const size_t len = frameLength(whole.data(), whole.size());
  if (len == 0 || len == SIZE_MAX || len <= cut_.size() || len > whole.size() || !crcOk(whole.data(), len)) return 0;
  const size_t n = len - cut_.size();
  cut_.clear();
  return n;
}

}  // namespace qmr
