/*
 * Answers host requests for a set of simulated modules. RequestFramer cuts the incoming byte
 * stream into frames, Bus::handle picks the module and applies its fault switches, and serve
 * decodes the function code and reads or writes that module's tables. The reply travels back with
 * its timing, which the caller has to play out. Requests, uploads and lookups share one recursive
 * mutex, because handle calls module() while already holding it. Module time moves on through
 * advance(), which runs before a Modbus request is served or an upload frame is built.
 */
#include "sim/Bus.h"

#include <algorithm>

#include "protocol/Crc.h"
#include "protocol/SystemRegisters.h"
#include "sim/ModuleBehaviour.h"

namespace sim {

double LineConfig::charSeconds() const {
  // At 8N1 this is 1 + 8 + 0 + 1 = 10 bits, so 9600 baud gives about 1.04 ms per character. A baud
  // of zero or less counts as 9600, which keeps the division defined.
  int bits = 1 + dataBits + (parity == 'N' ? 0 : 1) + stopBits;
  return double(bits) / double(baud > 0 ? baud : 9600);
}

double LineConfig::silenceSeconds() const { return baud > 19200 ? 0.00175 : 3.5 * charSeconds(); }

Bus::Bus(std::shared_ptr<Clock> clock) : clock_(std::move(clock)) {}
Bus::~Bus() = default;

SimModule& Bus::add(ModuleConfig c) {
  std::lock_guard lock(mutex_);
  auto m = std::make_unique<SimModule>(std::move(c));
  // The argument has been moved from, so the keys are read from the module's own copy.
  const auto& cfg = m->config();
  m->upload.controlReg = int(cfg.keyInt("UploadControl", -1));
  m->upload.firstReg = int(cfg.keyInt("UploadFirst", 0));
  m->upload.count = int(cfg.keyInt("UploadCount", 1));
  m->upload.firstFromReg = int(cfg.keyInt("UploadFirstFrom", -1));
  m->upload.countFromReg = int(cfg.keyInt("UploadCountFrom", -1));
  // At least 1 ms, so that a clock standing at 0 never yields a due time of 0, which dueUploads
  // reads as "not scheduled".
  m->upload.periodMs = std::max(1, int(cfg.keyInt("UploadPeriodMs", 100)));
  m->upload.function = uint8_t(cfg.keyInt("UploadFunction", 4));
  if (m->upload.controlReg > 65535) m->upload.controlReg = -1;
  // The module gets a raw pointer; the bus keeps the clock alive, and clock_ is declared before
  // modules_, so it is destroyed after them.
  m->setClock(clock_.get());
  attachBehaviours(*m);
  // Modules are held by unique_ptr, so references and pointers handed out stay valid when the
  // vector grows.
  modules_.push_back(std::move(m));
  return *modules_.back();
}

SimModule* Bus::module(int address) {
  std::lock_guard lock(mutex_);
  // Compares the current identity, so a module is found under its new address as soon as a write
  // has changed it. With duplicates the first one added wins.
  for (auto& m : modules_)
    if (m->identity.address == address) return m.get();
  return nullptr;
}

std::vector<SimModule*> Bus::modules() {
  std::lock_guard lock(mutex_);
  std::vector<SimModule*> r;
  for (auto& m : modules_) r.push_back(m.get());
  return r;
}

namespace {
namespace bus {

namespace reg = qmr::reg;

uint16_t be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
void put16(std::vector<uint8_t>& v, uint16_t x) {
  v.push_back(uint8_t(x >> 8));
  v.push_back(uint8_t(x & 0xFF));
}
std::vector<uint8_t> exception(uint8_t addr, uint8_t fc, uint8_t code) {
  return {addr, uint8_t(fc | 0x80), code};
}
bool touchesSystem(uint16_t start, uint16_t count) {
  // Half-open overlap test. The sum is computed as int, so a start near 65535 does not wrap round
  // to a small value.
  return start < reg::kSystemEnd && start + count > reg::kPrivateBase;
}

// The identity/system block as registers, overlaid on reads.
void syncSystem(SimModule& m) {
  // These fields live in the identity, not in the holding table, so serve copies them in just
  // before a function 3 read that overlaps the block.
  m.holding[reg::kInfoTypeHigh] = uint16_t(m.identity.deviceType >> 16);
  m.holding[reg::kInfoTypeLow] = uint16_t(m.identity.deviceType & 0xFFFF);
  m.holding[reg::kInfoSuffix] = m.identity.modelSuffix;
  m.holding[reg::kInfoSeriesTag] = m.identity.seriesTag;
  m.holding[reg::kInfoFirmware] = m.identity.firmware;
  m.holding[reg::kInfoAddress] = m.identity.address;
  m.holding[reg::kInfoBaudIndex] = m.identity.baudIndex;
  m.holding[reg::kInfoCommFormat] = m.identity.commFormat;
  m.holding[reg::kCommMode] = m.commMode;
}

// A field stays -1 when the request did not write it. writeSystem fills these in and serve copies
// them to the identity only on success, so a refused request leaves address, speed and format
// alone.
struct Pending {
  int address = -1, baud = -1, format = -1;
};

// Checks and applies writes to the system block; 0 or an exception code.
uint8_t writeSystem(SimModule& m, uint16_t start, uint16_t count, const uint16_t* v, Pending& p) {
  // First pass: checks the system registers without changing anything, so a bad value late in a
  // block is refused before an earlier one is applied.
  for (uint16_t i = 0; i < count; ++i) {
    uint16_t r = uint16_t(start + i), x = v[i];
    if (r < reg::kPrivateBase || r >= reg::kSystemEnd) continue;
    switch (r) {
      case reg::kInfoTypeHigh: case reg::kInfoTypeLow: case reg::kInfoSuffix:
      case reg::kInfoSeriesTag: case reg::kInfoFirmware:
        break;  // read-only; the record is written back whole, so equal values pass
      case reg::kInfoAddress: if (x < 1 || x > 255) return 3; break;
      case reg::kInfoBaudIndex: if (x > 16) return 3; break;
      case reg::kInfoCommFormat:
        // A module whose format is 255 accepts only 255 again; the others accept 0 to 2.
        if (m.identity.commFormat == 255 ? x != 255 : x > 2) return 3;
        break;
      case reg::kCommMode: if (x > 1) return 3; break;
      default: break;
    }
  }
  for (uint16_t i = 0; i < count; ++i) {
    uint16_t r = uint16_t(start + i), x = v[i];
    // A block may start before or run past the system registers; those outside go through the
    // normal write path one by one.
    if (r < reg::kPrivateBase || r >= reg::kSystemEnd) {
      uint8_t e = m.writeRegs(r, 1, &x);
      if (e) return e;
      continue;
    }
    switch (r) {
      case reg::kInfoAddress: p.address = x; break;
      case reg::kInfoBaudIndex: p.baud = x; break;
      case reg::kInfoCommFormat: p.format = x; break;
      case reg::kReboot:
        if (x == 1) {
          ++m.rebootCount;
          for (auto& b : m.behaviours()) b->onReboot(m);
        }
        break;
      case reg::kFactoryReset:
        if (x == 1) {
          ++m.resetCount;
          for (auto& b : m.behaviours()) b->onReset(m);
        }
        break;
      case reg::kCommMode: m.commMode = x; break;
      // Writes to these are accepted but dropped, so the values reported by syncSystem still come
      // from the identity.
      case reg::kInfoTypeHigh: case reg::kInfoTypeLow: case reg::kInfoSuffix:
      case reg::kInfoSeriesTag: case reg::kInfoFirmware: case reg::kHeartbeat:
        break;
      default: m.holding[r] = x; break;
    }
  }
  return 0;
}

}  // namespace bus
}  // namespace

// Expects the frame without its CRC and at least two bytes long, which handle ensures. An empty
// result means no reply. The caller appends the CRC.
std::vector<uint8_t> Bus::serve(SimModule& m, const uint8_t* f, size_t n, bool broadcast) {
  using namespace bus;
  const uint8_t addr = f[0], fc = f[1];
  std::vector<uint8_t> r{addr, fc};
  Pending pending;
  auto reboot = m.config().keyInt("RebootRegister", -1);
  switch (fc) {
    case 1: case 2: {
      if (n != 6 || broadcast) return {};
      uint16_t start = be16(f + 2), qty = be16(f + 4);
      if (qty < 1 || qty > 2000) return exception(addr, fc, 3);
      std::vector<uint8_t> bits(qty);
      if (uint8_t e = m.readBits(fc == 1 ? Table::Coil : Table::Discrete, start, qty, bits.data()))
        return exception(addr, fc, e);
      // Bits are packed lowest first, with unused high bits left 0: 10 bits take (10 + 7) / 8 = 2
      // bytes, and bit 9 lands in bit 1 of the second byte.
      std::vector<uint8_t> packed((qty + 7) / 8, 0);
      for (uint16_t i = 0; i < qty; ++i)
        if (bits[i]) packed[i / 8] |= uint8_t(1 << (i % 8));
      r.push_back(uint8_t(packed.size()));
      r.insert(r.end(), packed.begin(), packed.end());
      return r;
    }
    case 3: case 4: {
      if (n != 6 || broadcast) return {};
      uint16_t start = be16(f + 2), qty = be16(f + 4);
      // 125 registers make 250 data bytes, which still fits the one-byte count in the reply.
      if (qty < 1 || qty > 125) return exception(addr, fc, 3);
      if (fc == 3 && touchesSystem(start, qty)) syncSystem(m);
      std::vector<uint16_t> regs(qty);
      if (uint8_t e = m.readRegs(fc == 3 ? Table::Holding : Table::Input, start, qty, regs.data()))
        return exception(addr, fc, e);
      r.push_back(uint8_t(qty * 2));
      for (uint16_t x : regs) put16(r, x);
      return r;
    }
    case 5: {
      if (n != 6) return {};
      uint16_t coil = be16(f + 2), v = be16(f + 4);
      if (v != 0xFF00 && v != 0x0000) return exception(addr, fc, 3);
      uint8_t bit = v ? 1 : 0;
      if (uint8_t e = m.writeBits(coil, 1, &bit)) return exception(addr, fc, e);
      return std::vector<uint8_t>(f, f + 6);
    }
    case 6: {
      if (n != 6) return {};
      uint16_t rg = be16(f + 2), v = be16(f + 4);
      uint8_t e = touchesSystem(rg, 1) ? writeSystem(m, rg, 1, &v, pending) : m.writeRegs(rg, 1, &v);
      // RebootRegister defaults to -1, which switches this off. The reboot counts only when the
      // write succeeded.
      if (!e && reboot >= 0 && rg == reboot && v == 1) {
        ++m.rebootCount;
        for (auto& b : m.behaviours()) b->onReboot(m);
      }
      if (e) return exception(addr, fc, e);
      r.assign(f, f + 6);
      // Leaves the switch instead of returning, so that the pending identity changes below are
      // applied.
      break;
    }
    case 15: {
      if (n < 7) return exception(addr, fc, 3);  // no room for address, quantity and byte count
      uint16_t start = be16(f + 2), qty = be16(f + 4);
      uint8_t bc = f[6];
      // The byte count must agree with both the quantity and the frame length, so the loop below
      // cannot read past the frame: 10 coils need 2 data bytes and n = 9.
      if (qty < 1 || qty > 1968 || bc != (qty + 7) / 8 || n != size_t(7 + bc))
        return exception(addr, fc, 3);
      std::vector<uint8_t> bits(qty);
      for (uint16_t i = 0; i < qty; ++i) bits[i] = (f[7 + i / 8] >> (i % 8)) & 1;
      if (uint8_t e = m.writeBits(start, qty, bits.data())) return exception(addr, fc, e);
      r.assign(f, f + 6);
      return r;
    }
    case 16: {
      if (n < 7) return exception(addr, fc, 3);
      uint16_t start = be16(f + 2), qty = be16(f + 4);
      uint8_t bc = f[6];
      if (qty < 1 || qty > 123 || bc != qty * 2 || n != size_t(7 + bc)) return exception(addr, fc, 3);
      std::vector<uint16_t> v(qty);
      for (uint16_t i = 0; i < qty; ++i) v[i] = be16(f + 7 + 2 * i);
      uint8_t e = touchesSystem(start, qty) ? writeSystem(m, start, qty, v.data(), pending)
                                           : m.writeRegs(start, qty, v.data());
      if (e) return exception(addr, fc, e);
      r.assign(f, f + 6);
      break;
    }
    default:
      return exception(addr, fc, 1);
  }
  // Identity changes take effect once the reply (from the old address, at the old speed) is out.
  if (pending.address >= 0) m.identity.address = uint8_t(pending.address);
  if (pending.baud >= 0) m.identity.baudIndex = uint8_t(pending.baud);
  if (pending.format >= 0) m.identity.commFormat = uint8_t(pending.format);
  return r;
}

Bus::Reply Bus::handle(const uint8_t* f, size_t n) {
  using namespace bus;
  std::lock_guard lock(mutex_);
  ++framesSeen_;
  Reply out;
  const SimTime now = clock_->now();
  // Every module's behaviours see the raw frame before any check, including broken frames and
  // those for other addresses.
  for (auto& m : modules_)
    for (auto& b : m->behaviours()) b->onBusFrame(*m, now, f, n);
  // 0xA5 is also a valid Modbus address (165), so a frame with a good CRC is treated as Modbus
  // even if it has the private shape.
  if (n >= 4 && f[0] == 0xA5 && f[2] == n && f[n - 1] == 0x24 && !qmr::crcOk(f, n)) {
    if (SimModule* m = module(f[1])) {
      m->onHostFrame(now);
      // The first behaviour to return true ends the search. Its bytes go out as they are, with no
      // CRC added here and no delay.
      for (auto& b : m->behaviours())
        if (b->privateFrame(*m, f, n, out.bytes)) break;
    }
    return out;
  }
  if (n < 4 || !qmr::crcOk(f, n)) return out;
  const size_t body = n - 2;
  if (f[0] == 0) {
    for (auto& m : modules_) {
      m->onHostFrame(now);
      m->advance(now);
      // The result is discarded because a broadcast is never answered; the fault switches below
      // are not consulted either.
      serve(*m, f, body, true);
    }
    return out;
  }
  SimModule* m = module(f[0]);
  if (!m) return out;
  m->onHostFrame(now);
  m->advance(now);
  if (m->faults.silent) return out;
  // A scripted reply replaces serving: the request changes no registers, and the bytes are sent
  // unaltered, without CRC or line pacing.
  if (!m->faults.scripted.empty()) {
    out.bytes = std::move(m->faults.scripted.front());
    m->faults.scripted.pop_front();
    out.delay = std::chrono::milliseconds(std::max(0, m->faults.slowMs));
    return out;
  }
  // A copy taken before serving, so a behaviour that changes the faults during serve affects the
  // next request, not this reply.
  const Faults faults = m->faults;
  if (faults.ignoreFunction > 0 && f[1] == faults.ignoreFunction && n >= 6 && (f[2] << 8 | f[3]) == faults.ignoreRegister)
    return out;
  const bool refused = (faults.refuseFunction > 0 && f[1] == faults.refuseFunction && n >= 6 &&
                        (f[2] << 8 | f[3]) == faults.refuseRegister) ||
                       (faults.refuseWrites && (f[1] == 5 || f[1] == 6 || f[1] == 15 || f[1] == 16));
  // A forced exception goes before a refusal, and in both cases serve is not called, so the
  // request has no effect on the module.
  std::vector<uint8_t> r = faults.exception ? exception(f[0], f[1], faults.exception)
                           : refused        ? exception(f[0], f[1], 4)
                                            : serve(*m, f, body, false);
  if (r.empty()) return out;
  // Set before the CRC is appended, so the reply is well formed and only its address is wrong.
  if (faults.foreignAddress >= 0) r[0] = uint8_t(faults.foreignAddress);
  qmr::appendCrc(r);
  if (faults.garbage) {
    for (auto& b : r) {
      // An xorshift generator whose state carries over between replies; from its fixed seed the
      // same run gives the same noise.
      noise_ ^= noise_ << 13;
      noise_ ^= noise_ >> 17;
      noise_ ^= noise_ << 5;
      b = uint8_t(noise_);
    }
    // Random bytes can pass the CRC by chance, so one is changed to make sure the garbage is
    // rejected.
    if (qmr::crcOk(r.data(), r.size())) r.back() ^= 0x5A;
  }
  if (faults.badCrc) r.back() ^= 0xFF;
  // At least one byte is kept: an 8-byte reply shortened by 3 leaves 5, shortened by 10 leaves 1.
  if (faults.shortBy > 0) r.resize(r.size() > size_t(faults.shortBy) ? r.size() - faults.shortBy : 1);
  if (faults.babbleBytes > 0) r.assign(size_t(faults.babbleBytes), 0);
  out.bytes = std::move(r);
  out.delay = std::chrono::milliseconds(std::max(0, faults.slowMs));
  if (line.pacing) {
    const auto chars = [](double s) { return std::chrono::duration_cast<SimTime>(std::chrono::duration<double>(s)); };
    // The extra character is the reply's own first byte. For an 8-byte request at 9600 8N1 this
    // adds 9 × 1.04 + 3.65, about 13 ms.
    out.delay += chars((n + 1) * line.charSeconds() + line.silenceSeconds());
    out.perByte = chars(line.charSeconds());
  }
  if (faults.pauseAfter > 0 && faults.pauseMs > 0) {
    out.pauseAfter = size_t(faults.pauseAfter);
    out.pause = std::chrono::milliseconds(faults.pauseMs);
  }
  return out;
}

std::vector<std::vector<uint8_t>> Bus::dueUploads() {
  std::lock_guard lock(mutex_);
  std::vector<std::vector<uint8_t>> frames;
  const SimTime now = clock_->now();
  for (auto& m : modules_) {
    if (!m->uploadEnabled()) {
      // Clearing the due time makes a later enable start with a full period again.
      m->upload.next = SimTime(0);
      continue;
    }
    const SimTime period = std::chrono::milliseconds(m->upload.periodMs);
    if (m->upload.next == SimTime(0)) m->upload.next = now + period;
    if (now < m->upload.next) continue;
    // Counted from now, not from the missed due time, so a late poll yields one frame per module
    // instead of a burst.
    m->upload.next = now + period;
    m->advance(now);
    auto f = m->uploadFrame();
    qmr::appendCrc(f);
    frames.push_back(std::move(f));
  }
  return frames;
}

void RequestFramer::feed(const uint8_t* data, size_t n) { buf_.insert(buf_.end(), data, data + n); }

bool RequestFramer::next(std::vector<uint8_t>& frame) {
  if (buf_.size() < 2) return false;
  const uint8_t fc = buf_[1];
  size_t need = 0;
  // Functions 1 to 6 have fixed-size requests: address, function, four data bytes and two CRC
  // bytes.
  if (fc >= 1 && fc <= 6) need = 8;
  else if ((fc == 15 || fc == 16) && buf_.size() >= 7) need = 9 + size_t(buf_[6]);
  bool modbusComplete = need && buf_.size() >= need && qmr::crcOk(buf_.data(), need);
  // The same choice as in handle: a complete Modbus frame with a good CRC goes first, otherwise
  // the private length byte and end mark decide.
  if (buf_[0] == 0xA5 && buf_.size() >= 3 && !modbusComplete) {
    size_t plen = buf_[2];
    if (plen >= 4 && buf_.size() >= plen && buf_[plen - 1] == 0x24) need = plen;
  }
  if (!need || buf_.size() < need) return false;
  // The CRC is not required here; a damaged frame is still cut off by its length, and handle then
  // leaves it unanswered.
  frame.assign(buf_.begin(), buf_.begin() + need);
  buf_.erase(buf_.begin(), buf_.begin() + need);
  return true;
}

bool RequestFramer::takeRest(std::vector<uint8_t>& frame) {
  if (buf_.empty()) return false;
  frame.swap(buf_);
  // The swap put the caller's old frame contents into the buffer, so they must be cleared or they
  // would be read as new input.
  buf_.clear();
  return true;
}

}  // namespace sim
