// The standard function codes over a port, on which every call of the library is written.
#include <algorithm>

#include "devicelib/Core.h"
#include "devicelib/CallerWait.h"
#include "devicelib/Port.h"
#include "devicelib/PortMap.h"

namespace qmr {
namespace {

// The read limits fill at most 250 data bytes (2000 / 8 and 125 * 2) and the write limits 246
// (1968 / 8 and 123 * 2), so a block's byte count always fits the single byte the frame has for
// it.
constexpr uint16_t kMaxReadBits = 2000, kMaxReadRegs = 125, kMaxWriteBits = 1968, kMaxWriteRegs = 123;

void put16(std::vector<uint8_t>& v, uint16_t x) {
  v.push_back(uint8_t(x >> 8));
  v.push_back(uint8_t(x & 0xFF));
}
uint16_t be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

// Port of a usable request, or null with the reason recorded (nothing is sent then).
std::shared_ptr<Port> prepare(int32_t h, int addr, uint32_t start, uint32_t count, const void* buffer) {
  auto p = findPort(h);
  if (!p) return nullptr;
  // The sum is taken in 32 bits, so a range may end exactly at the last item: start 65535 with
  // count 1 gives 65536 and passes, with count 2 it is refused. Address 0 passes here because
  // writes may be broadcast; the reads refuse it themselves.
  if (addr < 0 || addr > 255 || count == 0 || start + count > 65536 || !buffer) {
    p->setError(Error::BadArgument);
    return nullptr;
  }
  return p;
}

// Success is recorded too, so an error left by an earlier call does not outlive a later good one.
bool finish(Port& p, Error e) {
  p.setError(e);
  return e == Error::None;
}

Error readBitsChunk(Port& p, int addr, uint8_t fc, uint16_t start, uint16_t count, uint8_t* out) {
  std::vector<uint8_t> req{uint8_t(addr), fc}, rep;
  put16(req, start);
  put16(req, count);
  Error e = p.exchange(req, rep);
  if (e != Error::None) return e;
  size_t bytes = (count + 7) / 8;
  // exchange() has already taken the CRC off, so what remains is address, function, byte count and
  // data. Ten bits need (10 + 7) / 8 = 2 data bytes, which makes a reply of 5.
  if (rep.size() != 3 + bytes || rep[2] != bytes) return Error::Garbled;
  // Bits come lowest first within each byte: item 9 is bit 1 of rep[4]. Each lands in out as a
  // byte of 0 or 1.
  for (uint16_t i = 0; i < count; ++i) out[i] = (rep[3 + i / 8] >> (i % 8)) & 1;
  return Error::None;
}

Error readRegsChunk(Port& p, int addr, uint8_t fc, uint16_t start, uint16_t count, uint16_t* out) {
  std::vector<uint8_t> req{uint8_t(addr), fc}, rep;
  put16(req, start);
  put16(req, count);
  Error e = p.exchange(req, rep);
  if (e != Error::None) return e;
  if (rep.size() != 3 + 2u * count || rep[2] != 2 * count) return Error::Garbled;
  for (uint16_t i = 0; i < count; ++i) out[i] = be16(&rep[3 + 2 * i]);
  return Error::None;
}

// Replies of the write codes echo address and quantity (or value).
Error checkEcho(const std::vector<uint8_t>& req, const std::vector<uint8_t>& rep) {
  // The first six bytes of a write request are address, function and the two 16-bit fields; the
  // reply must repeat all of them. Data behind them in a multiple write is not echoed.
  if (rep.size() != 6 || !std::equal(req.begin(), req.begin() + 6, rep.begin())) return Error::Garbled;
  return Error::None;
}

// A read of more items than one request carries, in requests of at most `most` items under one
// lock; out is written only when every request succeeded.
template <class T, class Chunk>
bool readInChunks(Port& p, uint16_t start, uint16_t count, uint32_t most, T* out, Chunk chunk) {
  return underLock(p, [&] {
    std::vector<T> tmp(count);
    for (uint32_t done = 0; done < count;) {
      // 300 registers at 125 a request go out as 125, 125 and 50.
      const uint16_t n = uint16_t(std::min<uint32_t>(most, count - done));
      const Error e = chunk(uint16_t(start + done), n, tmp.data() + done);
      if (e != Error::None) return finish(p, e);
      done += n;
    }
    std::copy(tmp.begin(), tmp.end(), out);
    return finish(p, Error::None);
  });
}

}  // namespace

bool validHandle(int32_t h) { return findPort(h) != nullptr; }

bool readBits(int32_t h, int addr, uint8_t fc, uint16_t start, uint16_t count, uint8_t* out) {
  auto p = prepare(h, addr, start, count, out);
  if (!p) return false;
  // Nobody answers a broadcast, so a read from address 0 could never return data.
  if ((fc != 1 && fc != 2) || addr == 0) return finish(*p, Error::BadArgument);
  return readInChunks(*p, start, count, kMaxReadBits, out, [&](uint16_t first, uint16_t n, uint8_t* to) {
    return readBitsChunk(*p, addr, fc, first, n, to);
  });
}

bool readRegs(int32_t h, int addr, uint8_t fc, uint16_t start, uint16_t count, uint16_t* out) {
  auto p = prepare(h, addr, start, count, out);
  if (!p) return false;
  if ((fc != 3 && fc != 4) || addr == 0) return finish(*p, Error::BadArgument);
  return readInChunks(*p, start, count, kMaxReadRegs, out, [&](uint16_t first, uint16_t n, uint16_t* to) {
    return readRegsChunk(*p, addr, fc, first, n, to);
  });
}

// Unlike readRegs, this goes on after a failed block and reports per item in came. If the second
// block of 300 registers fails, came is 1 for items 0 to 124, 0 for 125 to 249 and 1 for 250 to
// 299; out keeps its old contents where came is 0. The call then returns false with the error of
// the last block that failed.
bool readRegsEach(int32_t h, int addr, uint8_t fc, uint16_t start, uint16_t count, uint16_t* out, uint8_t* came) {
  auto p = prepare(h, addr, start, count, out);
  if (!p) return false;
  if (!came || (fc != 3 && fc != 4) || addr == 0) return finish(*p, Error::BadArgument);
  return underLock(*p, [&] {
    Error last = Error::None;
    std::vector<uint16_t> tmp(kMaxReadRegs);
    for (uint32_t done = 0; done < count;) {
      const uint16_t n = uint16_t(std::min<uint32_t>(kMaxReadRegs, count - done));
      const Error e = readRegsChunk(*p, addr, fc, uint16_t(start + done), n, tmp.data());
      if (e == Error::None) std::copy_n(tmp.begin(), n, out + done);
      else last = e;
      std::fill_n(came + done, n, uint8_t(e == Error::None ? 1 : 0));
      done += n;
    }
    return finish(*p, last);
  });
}

bool writeCoil(int32_t h, int addr, uint16_t coil, bool on) {
  // prepare() refuses a null buffer, and a single write has none to give.
  uint8_t dummy = 0;
  auto p = prepare(h, addr, coil, 1, &dummy);
  if (!p) return false;
  return underLock(*p, [&] {
    std::vector<uint8_t> req{uint8_t(addr), 5}, rep;
    put16(req, coil);
    put16(req, on ? 0xFF00 : 0x0000);
    Error e = p->exchange(req, rep);
    // A broadcast leaves rep empty, so checking its echo would turn every successful one into
    // Garbled.
    if (e == Error::None && addr != 0) e = checkEcho(req, rep);
    return finish(*p, e);
  });
}

// Blocks go out in order and the first failure ends the call. Coils of the blocks before it stay
// written, so false does not mean that nothing changed.
bool writeCoils(int32_t h, int addr, uint16_t start, uint16_t count, const uint8_t* v) {
  auto p = prepare(h, addr, start, count, v);
  if (!p) return false;
  return underLock(*p, [&] {
    for (uint32_t done = 0; done < count;) {
      uint16_t n = uint16_t(std::min<uint32_t>(kMaxWriteBits, count - done));
      std::vector<uint8_t> req{uint8_t(addr), 15}, rep;
      put16(req, uint16_t(start + done));
      put16(req, n);
      req.push_back(uint8_t((n + 7) / 8));
      size_t base = req.size();
      // The zero fill matters: only set coils are or-ed in below, and the unused high bits of the
      // last byte stay 0.
      req.resize(base + (n + 7) / 8, 0);
      for (uint16_t i = 0; i < n; ++i)
        if (v[done + i]) req[base + i / 8] |= uint8_t(1 << (i % 8));
      Error e = p->exchange(req, rep);
      if (e == Error::None && addr != 0) e = checkEcho(req, rep);
      if (e != Error::None) return finish(*p, e);
      done += n;
    }
    return finish(*p, Error::None);
  });
}

bool writeReg(int32_t h, int addr, uint16_t reg, uint16_t v) {
  auto p = prepare(h, addr, reg, 1, &v);
  if (!p) return false;
  return underLock(*p, [&] {
    std::vector<uint8_t> req{uint8_t(addr), 6}, rep;
    put16(req, reg);
    put16(req, v);
    Error e = p->exchange(req, rep);
    if (e == Error::None && addr != 0) e = checkEcho(req, rep);
    return finish(*p, e);
  });
}

// Stops at the first failed block, as writeCoils does: 200 registers go out as 123 and 77, and if
// the second fails the first 123 are already written.
bool writeRegs(int32_t h, int addr, uint16_t start, uint16_t count, const uint16_t* v) {
  auto p = prepare(h, addr, start, count, v);
  if (!p) return false;
  return underLock(*p, [&] {
    for (uint32_t done = 0; done < count;) {
      uint16_t n = uint16_t(std::min<uint32_t>(kMaxWriteRegs, count - done));
      std::vector<uint8_t> req{uint8_t(addr), 16}, rep;
      put16(req, uint16_t(start + done));
      put16(req, n);
      req.push_back(uint8_t(2 * n));
      for (uint16_t i = 0; i < n; ++i) put16(req, v[done + i]);
      Error e = p->exchange(req, rep);
      if (e == Error::None && addr != 0) {
        e = rep.size() == 6 && std::equal(req.begin(), req.begin() + 6, rep.begin()) ? Error::None : Error::Garbled;
      }
      if (e != Error::None) return finish(*p, e);
      done += n;
    }
    return finish(*p, Error::None);
  });
}

bool readU32(int32_t h, int addr, uint8_t fc, uint16_t start, uint16_t count, uint32_t* out, bool highFirst) {
  // Twice the count must fit 16 bits: 32768 values would make 65536 registers, which wraps to 0.
  if (count > 32767) {
    setError(h, Error::BadArgument);
    return false;
  }
  std::vector<uint16_t> regs(size_t(count) * 2);
  if (!out || !readRegs(h, addr, fc, start, uint16_t(count * 2), regs.data())) {
    if (!out) setError(h, Error::BadArgument);
    return false;
  }
  for (uint16_t i = 0; i < count; ++i) {
    uint32_t a = regs[2 * i], b = regs[2 * i + 1];
    // Registers 0x1234, 0x5678 give 0x12345678 with highFirst and 0x56781234 without.
    out[i] = highFirst ? (a << 16 | b) : (b << 16 | a);
  }
  return true;
}

bool writeU32(int32_t h, int addr, uint16_t start, uint16_t count, const uint32_t* v, bool highFirst) {
  if (!v || count > 32767) {
    setError(h, Error::BadArgument);
    return false;
  }
  std::vector<uint16_t> regs(size_t(count) * 2);
  for (uint16_t i = 0; i < count; ++i) {
    uint16_t hi = uint16_t(v[i] >> 16), lo = uint16_t(v[i] & 0xFFFF);
    regs[2 * i] = highFirst ? hi : lo;
    regs[2 * i + 1] = highFirst ? lo : hi;
  }
  return writeRegs(h, addr, start, uint16_t(count * 2), regs.data());
}

// True means only that the frame was sent, since no module confirms it.
bool broadcastReg(int32_t h, uint16_t reg, uint16_t v) { return writeReg(h, 0, reg, v); }

void setError(int32_t h, Error e) {
  if (auto p = findPort(h)) p->setError(e);
}

// The port prefers the error the calling thread recorded last on it, and falls back to the one
// shared by all threads.
Error lastError(int32_t h) {
  auto p = findPort(h);
  return p ? p->lastError() : Error::BadHandle;
}

// Keeps the line's mutex for the object's lifetime, so several calls run with no other thread's
// exchange between them. An unknown handle locks nothing, and the destructor tests the same
// pointer. Holding port_ keeps the port alive until the unlock.
Transaction::Transaction(int32_t h) : port_(findPort(h)) {
  if (!port_) return;
  port_->exchangeMutex.lock();
  holdTransaction(true);
}

Transaction::~Transaction() {
  if (!port_) return;
  // Undone in reverse order, so the hold is marked only while the mutex is owned.
  holdTransaction(false);
  port_->exchangeMutex.unlock();
}

}  // namespace qmr
