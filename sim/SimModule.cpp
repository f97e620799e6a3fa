/*
 * Answers register and coil requests for one module and builds its upload frames. The four read
 * and write methods check the range, then pass the whole request to the first attached behaviour
 * that claims it, or else use the plain arrays. Attach order therefore decides which behaviour
 * wins. Upload frames start from the plain input registers, which a behaviour may replace.
 */
#include "sim/SimModule.h"

#include <algorithm>
#include <cstdlib>

#include "sim/ModuleBehaviour.h"

namespace sim {

// Only the requested name is folded, since the map already holds lower-case keys.
std::string ModuleConfig::key(const std::string& name, const std::string& def) const {
  std::string k = name;
  std::transform(k.begin(), k.end(), k.begin(), [](unsigned char c) { return std::tolower(c); });
  auto it = keys.find(k);
  return it == keys.end() ? def : it->second;
}

// A missing, empty or non-numeric value gives def, but a numeric start is enough: "20mA" reads as
// 20.
long ModuleConfig::keyInt(const std::string& name, long def) const {
  std::string v = key(name);
  if (v.empty()) return def;
  char* end = nullptr;
  long r = std::strtol(v.c_str(), &end, 0);
  return end == v.c_str() ? def : r;
}

// identity is declared before config_, so it is copied before config is moved from.
SimModule::SimModule(ModuleConfig config) : identity(config.identity), config_(std::move(config)) {}
// Defined here because destroying the unique_ptrs needs the complete ModuleBehaviour, which the
// header only declares.
SimModule::~SimModule() = default;

void SimModule::attach(std::unique_ptr<ModuleBehaviour> b) { behaviours_.push_back(std::move(b)); }

ModuleBehaviour* SimModule::claimer(Table t, uint16_t start, uint16_t count) const {
  for (auto& b : behaviours_)
    if (b->claims(t, start, count)) return b.get();
  return nullptr;
}

// The sum is computed as int and cannot wrap: 65535 + 1 passes, 65535 + 2 is refused.
static bool inRange(uint16_t start, uint16_t count) { return count > 0 && start + count <= 65536; }

uint8_t SimModule::readBits(Table t, uint16_t start, uint16_t count, uint8_t* out) {
  if (!inRange(start, count)) return 2;
  if (auto* b = claimer(t, start, count)) return b->readBits(*this, t, start, count, out);
  const auto& src = t == Table::Coil ? coils : discretes;
  std::copy_n(src.begin() + start, count, out);
  return 0;
}

// For an unclaimed input read at 10 of 4 registers, an upload setting kept in register 12 puts
// holding[12] into out[2].
uint8_t SimModule::readRegs(Table t, uint16_t start, uint16_t count, uint16_t* out) {
  if (!inRange(start, count)) return 2;
  if (auto* b = claimer(t, start, count)) return b->readRegs(*this, t, start, count, out);
  const auto& src = t == Table::Holding ? holding : input;
  std::copy_n(src.begin() + start, count, out);
  // The upload's first-register and count settings read back as input registers too.
  if (t == Table::Input)
    for (int reg : {upload.firstFromReg, upload.countFromReg})
      if (reg >= start && reg < start + count) out[reg - start] = holding[size_t(reg)];
  return 0;
}

uint8_t SimModule::writeBits(uint16_t start, uint16_t count, const uint8_t* v) {
  if (!inRange(start, count)) return 2;
  if (auto* b = claimer(Table::Coil, start, count)) return b->writeBits(*this, start, count, v);
  for (uint16_t i = 0; i < count; ++i) coils[start + i] = v[i] ? 1 : 0;
  return 0;
}

uint8_t SimModule::writeRegs(uint16_t start, uint16_t count, const uint16_t* v) {
  if (!inRange(start, count)) return 2;
  if (auto* b = claimer(Table::Holding, start, count)) return b->writeRegs(*this, start, count, v);
  std::copy_n(v, count, holding.begin() + start);
  return 0;
}

void SimModule::advance(SimTime now) {
  // Repeated calls at one instant move the behaviours once. lastAdvance_ starts at -1, so time 0
  // still counts as new.
  if (now == lastAdvance_) return;
  lastAdvance_ = now;
  for (auto& b : behaviours_) b->advance(*this, now);
}

void SimModule::onHostFrame(SimTime now) {
  lastHostFrame = now;
  for (auto& b : behaviours_) b->onHostFrame(*this, now);
}

bool SimModule::uploadEnabled() const {
  return upload.controlReg >= 0 && holding[upload.controlReg] != 0;
}

std::vector<uint8_t> SimModule::uploadFrame() {
  int first = upload.firstFromReg >= 0 ? holding[upload.firstFromReg] : upload.firstReg;
  int count = upload.countFromReg >= 0 ? holding[upload.countFromReg] : upload.count;
  // The count is clamped first because the limit on first depends on it: with count 4, a first of
  // 65535 becomes 65532.
  count = std::clamp(count, 1, 125);
  first = std::clamp(first, 0, 65536 - count);
  std::vector<uint16_t> regs(input.begin() + first, input.begin() + first + count);
  for (auto& b : behaviours_)
    if (b->uploadData(*this, regs)) break;
  // A behaviour may have resized regs; 125 registers make 250 bytes, which still fits the one-byte
  // length.
  if (regs.size() > 125) regs.resize(125);
  std::vector<uint8_t> f{identity.address, upload.function, uint8_t(regs.size() * 2)};
  for (uint16_t r : regs) {
    f.push_back(uint8_t(r >> 8));
    f.push_back(uint8_t(r & 0xFF));
  }
  return f;
}

}  // namespace sim
