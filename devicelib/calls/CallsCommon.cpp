/*
 * Carries the checks and transfers behind the exported calls. A block call checks pointer, handle,
 * address and channel range, then moves 32-bit values at an address taken from the private map.
 * The range check needs the module's channel counts, which are read once and cached per handle and
 * address; a failed block or scalar transfer drops them. Raw calls use the caller's registers
 * instead and leave the cache alone when they fail.
 */
#include "devicelib/calls/CallsCommon.h"

#include <algorithm>
#include <array>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace qmrcalls {
namespace {

using Counts = std::array<uint16_t, qmrmap::kSystemWords>;

// Guards g_counts. It is held just for the map access and not while talking to a module, so a slow
// module does not hold up calls to others.
std::mutex g_mutex;
// Keyed by handle and module address. An entry is stored only after its map version has matched,
// and it stays until forget removes it.
std::map<std::pair<int32_t, int32_t>, Counts> g_counts;

// Passes the result through, but on failure drops the cached counts, so the next range check asks
// the module again.
bool track(int32_t h, int32_t a, bool ok) {
  if (!ok) forget(h, a);
  return ok;
}

int countIndex(Fam f) {
  switch (f) {
    case Fam::AI: return qmrmap::kCountAI;
    case Fam::AO: return qmrmap::kCountAO;
    case Fam::DI: return qmrmap::kCountDI;
    case Fam::DO: return qmrmap::kCountDO;
    case Fam::Counter: return qmrmap::kCountCounter;
    case Fam::Phase: return qmrmap::kCountPhase;
    case Fam::Sensor: return qmrmap::kCountSensor;
    // No single word holds this count; channelCount handles the case before calling here, because
    // -1 must not be used as an index.
    case Fam::DoOrAo: return -1;
  }
  return -1;
}

}  // namespace

// Returns 0 so that a caller can record the error and fail in one statement.
int32_t bad(int32_t h) {
  qmr::setError(h, qmr::Error::BadArgument);
  return 0;
}

// Needs no traffic on the line. The handle is tested first, so a wrong handle is reported as
// BadHandle even if the address is wrong too.
bool checkModule(int32_t h, int32_t a) {
  if (!qmr::validHandle(h)) {
    qmr::setError(h, qmr::Error::BadHandle);
    return false;
  }
  if (a < 0 || a > 255) {
    bad(h);
    return false;
  }
  return true;
}

// Takes g_mutex, which is not recursive, so it must not be called with the lock held. Erasing an
// absent entry does nothing.
void forget(int32_t h, int32_t a) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_counts.erase({h, a});
}

bool channelCount(int32_t h, int32_t a, Fam f, int& n) {
  if (!checkModule(h, a)) return false;
  Counts c{};
  bool known = false;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_counts.find({h, a});
    if (it != g_counts.end()) {
      // The counts are copied out so that they can be used after the lock is released.
      c = it->second;
      known = true;
    }
  }
  if (!known) {
    // Read without the lock. Two threads may both find no entry and both read; the later one
    // simply overwrites the entry.
    if (!qmr::readRegs(h, a, 3, qmrmap::kSystem, qmrmap::kSystemWords, c.data())) return false;
    // A module without the expected map version has no usable counts. Nothing is cached, so the
    // next call reads again.
    if (c[qmrmap::kMapVersion] != qmrmap::kMapVersionValue) {
      qmr::setError(h, qmr::Error::Garbled);
      return false;
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    g_counts[{h, a}] = c;
  }
  if (f == Fam::DoOrAo)
    n = std::max(c[qmrmap::kCountDO], c[qmrmap::kCountAO]);
  else
    n = c[countIndex(f)];
  return true;
}

bool checkRange(int32_t h, int32_t a, Fam f, int32_t first, int32_t last) {
  if (!checkModule(h, a)) return false;
  const int limit = f == Fam::Sensor ? qmrmap::kMaxSensors : qmrmap::kMaxChannels;
  // The fixed limit is tested first, so a hopeless range is refused without asking the module.
  if (first < 0 || last < first || last >= limit) {
    bad(h);
    return false;
  }
  int n = 0;
  if (!channelCount(h, a, f, n)) return false;
  // last is inclusive: a module with 8 channels accepts 0 to 7.
  if (last >= n) {
    bad(h);
    return false;
  }
  return true;
}

// out is packed from first on and is written only after the whole read has succeeded.
int32_t getBlock(int32_t h, int32_t a, Fam f, int b, int32_t first, int32_t last, int32_t* out) {
  if (!out) return bad(h);
  if (!checkRange(h, a, f, first, last)) return 0;
  const int n = last - first + 1;
  std::vector<uint32_t> v(n);
  if (!track(h, a, qmr::readU32(h, a, 3, qmrmap::blockAddr(b, first), n, v.data()))) return 0;
  for (int i = 0; i < n; ++i) out[i] = static_cast<int32_t>(v[i]);
  return 1;
}

int32_t setBlock(int32_t h, int32_t a, Fam f, int b, int32_t first, int32_t last, const int32_t* in) {
  if (!in) return bad(h);
  if (!checkRange(h, a, f, first, last)) return 0;
  const int n = last - first + 1;
  // Conversion to unsigned keeps the bit pattern, so -1 travels as 0xFFFFFFFF and getBlock turns
  // it back into -1.
  std::vector<uint32_t> v(in, in + n);
  return done(track(h, a, qmr::writeU32(h, a, qmrmap::blockAddr(b, first), n, v.data())));
}

int32_t fillBlock(int32_t h, int32_t a, Fam f, int b, int32_t first, int32_t last, int32_t value) {
  // setBlock checks the range again, but the vector is sized before that and needs a positive
  // length.
  if (first < 0 || last < first || last >= qmrmap::kMaxChannels) return bad(h);
  std::vector<int32_t> v(last - first + 1, value);
  return setBlock(h, a, f, b, first, last, v.data());
}

int32_t getOne(int32_t h, int32_t a, Fam f, int b, int32_t ch, int32_t* out) {
  return getBlock(h, a, f, b, ch, ch, out);
}

int32_t setOne(int32_t h, int32_t a, Fam f, int b, int32_t ch, int32_t value) {
  return setBlock(h, a, f, b, ch, ch, &value);
}

int32_t getBlockBytes(int32_t h, int32_t a, Fam f, int b, int32_t first, int32_t last, uint8_t* out) {
  if (!out) return bad(h);
  if (first < 0 || last < first || last >= qmrmap::kMaxChannels) return bad(h);
  std::vector<int32_t> v(last - first + 1);
  if (!getBlock(h, a, f, b, first, last, v.data())) return 0;
  // Keeps the low byte only, so a value of 256 would come out as 0.
  for (size_t i = 0; i < v.size(); ++i) out[i] = static_cast<uint8_t>(v[i]);
  return 1;
}

int32_t setBlockBytes(int32_t h, int32_t a, Fam f, int b, int32_t first, int32_t last, const uint8_t* in) {
  if (!in) return bad(h);
  if (first < 0 || last < first || last >= qmrmap::kMaxChannels) return bad(h);
  std::vector<int32_t> v(last - first + 1);
  // Bytes are treated as flags: 2 or 255 is written as 1.
  for (size_t i = 0; i < v.size(); ++i) v[i] = in[i] ? 1 : 0;
  return setBlock(h, a, f, b, first, last, v.data());
}

// Fills exactly size bytes, whatever the module has. Callers must make sure size is at least 1, as
// it sets the buffer length.
int32_t getRecordBytes(int32_t h, int32_t a, Fam f, int b, int32_t size, uint8_t* out) {
  if (!out) return bad(h);
  int n = 0;
  if (!channelCount(h, a, f, n)) return 0;
  // With no channels the last one would be -1, and there is nothing to read.
  if (n < 1) return bad(h);
  // Only channels the module has are requested; the rest of the buffer keeps its zeros. With 8
  // channels and size 16, bytes 8 to 15 are 0.
  n = std::min(n, size);
  std::vector<uint8_t> v(size, 0);
  if (!getBlockBytes(h, a, f, b, 0, n - 1, v.data())) return 0;
  std::copy(v.begin(), v.end(), out);
  return 1;
}

// Scalars belong to the module as a whole, so the channel counts are not consulted; n consecutive
// values are read from scalar s on.
int32_t getScalars(int32_t h, int32_t a, int s, int n, int32_t* out) {
  if (!out) return bad(h);
  if (!checkModule(h, a)) return 0;
  std::vector<uint32_t> v(n);
  if (!track(h, a, qmr::readU32(h, a, 3, qmrmap::scalarAddr(s), n, v.data()))) return 0;
  for (int i = 0; i < n; ++i) out[i] = static_cast<int32_t>(v[i]);
  return 1;
}

int32_t setScalars(int32_t h, int32_t a, int s, int n, const int32_t* in) {
  if (!in) return bad(h);
  if (!checkModule(h, a)) return 0;
  std::vector<uint32_t> v(in, in + n);
  return done(track(h, a, qmr::writeU32(h, a, qmrmap::scalarAddr(s), n, v.data())));
}

int32_t getScalarCount1(int32_t h, int32_t a, int s, int32_t* out, int32_t count) {
  // The exported calls carry a count for the sake of their shape, but a scalar has one value, so
  // anything else is an error.
  if (count != 1) return bad(h);
  return getScalars(h, a, s, 1, out);
}

int32_t setScalarCount1(int32_t h, int32_t a, int s, const int32_t* in, int32_t count) {
  if (count != 1) return bad(h);
  return setScalars(h, a, s, 1, in);
}

int32_t rawGet(int32_t h, int32_t a, uint8_t fc, int32_t reg, int32_t count, bool wide, int32_t* out) {
  if (!out) return bad(h);
  if (!checkModule(h, a)) return 0;
  const int32_t regs = wide ? 2 * count : count;
  // The span may end exactly at the last register: reg = 65535 passes for one narrow value, while
  // a wide one would need register 65536 and is refused.
  if (count < 1 || reg < 0 || reg + regs > 65536) return bad(h);
  if (wide) {
    std::vector<uint32_t> v(count);
    if (!qmr::readU32(h, a, fc, static_cast<uint16_t>(reg), count, v.data())) return 0;
    for (int i = 0; i < count; ++i) out[i] = static_cast<int32_t>(v[i]);
  } else {
    std::vector<uint16_t> v(count);
    if (!qmr::readRegs(h, a, fc, static_cast<uint16_t>(reg), count, v.data())) return 0;
    // Registers are taken as unsigned: 0xFFFF becomes 65535, not -1.
    for (int i = 0; i < count; ++i) out[i] = v[i];
  }
  return 1;
}

int32_t rawSet(int32_t h, int32_t a, int32_t reg, int32_t count, bool wide, const int32_t* in) {
  if (!in) return bad(h);
  if (!checkModule(h, a)) return 0;
  const int32_t regs = wide ? 2 * count : count;
  if (count < 1 || reg < 0 || reg + regs > 65536) return bad(h);
  if (wide) {
    std::vector<uint32_t> v(in, in + count);
    return done(qmr::writeU32(h, a, static_cast<uint16_t>(reg), count, v.data()));
  }
  std::vector<uint16_t> v(count);
  // Narrow values lose their upper 16 bits without an error.
  for (int i = 0; i < count; ++i) v[i] = static_cast<uint16_t>(in[i]);
  return done(qmr::writeRegs(h, a, static_cast<uint16_t>(reg), count, v.data()));
}

int32_t rawGetRange(int32_t h, int32_t a, Fam f, uint8_t fc, int32_t reg, int32_t first, int32_t last,
                    bool wide, bool channelIndexed, int32_t* out) {
  // Must come before out + first below: a null pointer with an offset would no longer look null to
  // rawGet.
  if (!out) return bad(h);
  if (!checkRange(h, a, f, first, last)) return 0;
  const int step = wide ? 2 : 1;
  // Each channel takes step registers. With reg = 100 and first = 2 the transfer starts at 102, or
  // at 104 when wide. A channel-indexed array is entered at element first, a packed one at element
  // 0.
  return rawGet(h, a, fc, reg + step * first, last - first + 1, wide, channelIndexed ? out + first : out);
}

int32_t rawSetRange(int32_t h, int32_t a, Fam f, int32_t reg, int32_t first, int32_t last, bool wide,
                    bool channelIndexed, const int32_t* in) {
  if (!in) return bad(h);
  if (!checkRange(h, a, f, first, last)) return 0;
  const int step = wide ? 2 : 1;
  // Same register and array arithmetic as rawGetRange, so a value written with given arguments is
  // read back from the same registers.
  return rawSet(h, a, reg + step * first, last - first + 1, wide, channelIndexed ? in + first : in);
}

}  // namespace qmrcalls
