/*
 * Turns Name=value text into fields of a module's Faults. A table gives each switch its inclusive
 * range and a setter, and both the single-switch call and the control line go through it, so the
 * same limits hold for both. A control line edits a copy of the module's faults under the bus
 * mutex and stores it back only once every word has been accepted.
 */
#include "sim/FaultSwitches.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <iterator>
#include <mutex>
#include <sstream>

#include "sim/Bus.h"

namespace sim {
namespace {
namespace fault_switches {

struct Switch {
  const char* name;
  long lo, hi;
  void (*set)(Faults&, long);
};

// Setters get values already checked against lo and hi, so a narrowing cast loses nothing:
// Exception stops at 255, the most a uint8_t holds. Widen a range only together with its field.
const Switch kSwitches[] = {
    {"Silent", 0, 1, [](Faults& f, long v) { f.silent = v != 0; }},
    {"SlowMs", 0, 60000, [](Faults& f, long v) { f.slowMs = int(v); }},
    {"BadCrc", 0, 1, [](Faults& f, long v) { f.badCrc = v != 0; }},
    {"Exception", 0, 255, [](Faults& f, long v) { f.exception = uint8_t(v); }},
    {"Garbage", 0, 1, [](Faults& f, long v) { f.garbage = v != 0; }},
    {"ShortBy", 0, 255, [](Faults& f, long v) { f.shortBy = int(v); }},
    {"ForeignAddress", -1, 255, [](Faults& f, long v) { f.foreignAddress = int(v); }},
    {"BabbleBytes", 0, 4096, [](Faults& f, long v) { f.babbleBytes = int(v); }},
    {"PauseAfter", 0, 255, [](Faults& f, long v) { f.pauseAfter = int(v); }},
    {"PauseMs", 0, 60000, [](Faults& f, long v) { f.pauseMs = int(v); }},
    {"RefuseFunction", 0, 255, [](Faults& f, long v) { f.refuseFunction = int(v); }},
    {"RefuseRegister", 0, 65535, [](Faults& f, long v) { f.refuseRegister = int(v); }},
    {"IgnoreFunction", 0, 255, [](Faults& f, long v) { f.ignoreFunction = int(v); }},
    {"IgnoreRegister", 0, 65535, [](Faults& f, long v) { f.ignoreRegister = int(v); }},
    {"RefuseWrites", 0, 1, [](Faults& f, long v) { f.refuseWrites = v != 0; }},
};

// The unsigned char parameter matters: std::tolower is undefined for negative values other than
// EOF, which a plain char may yield.
std::string switchKey(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

const Switch* find(const std::string& name) {
  const std::string k = switchKey(name);
  auto it = std::find_if(std::begin(kSwitches), std::end(kSwitches), [&](const Switch& s) { return k == switchKey(s.name); });
  return it == std::end(kSwitches) ? nullptr : it;
}

// Base 0 lets the prefix pick the radix, so "0x10" gives 16. Trailing text as in "5ms" leaves end
// short of the terminator and is refused. Overflow shows only in errno, hence the reset before the
// call.
bool switchNumber(const std::string& v, long& out) {
  if (v.empty()) return false;
  char* end = nullptr;
  errno = 0;
  out = std::strtol(v.c_str(), &end, 0);
  return errno == 0 && end && *end == 0;
}

bool fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

}  // namespace fault_switches
}  // namespace

bool isFaultSwitch(const std::string& name) { return fault_switches::find(name) != nullptr; }

bool setFaultSwitch(Faults& f, const std::string& name, const std::string& value, std::string* error) {
  using namespace fault_switches;
  const Switch* s = find(name);
  if (!s) return fail(error, "no fault switch " + name);
  long v = 0;
  if (!switchNumber(value, v) || v < s->lo || v > s->hi)
    return fail(error, std::string(s->name) + " must be " + std::to_string(s->lo) + ".." + std::to_string(s->hi));
  s->set(f, v);
  return true;
}

bool applyControlLine(Bus& bus, const std::string& line, std::string* error) {
  using namespace fault_switches;
  std::istringstream in(line);
  std::string at, word;
  long address = 0;
  if (!(in >> at) || !switchNumber(at, address)) return fail(error, "a line is ADDRESS Name=value ...");
  // Held until return, because the lookup, the copy of the faults and the store back must act as
  // one step for other holders of this mutex.
  std::lock_guard lock(bus.mutex());
  // The range is tested on the long, before the cast, so a huge address cannot shrink into a valid
  // one.
  SimModule* m = address >= 1 && address <= 255 ? bus.module(int(address)) : nullptr;
  if (!m) return fail(error, "no module at address " + at);
  Faults f = m->faults;
  int set = 0;
  // A repeated switch takes its last value: "3 SlowMs=50 SlowMs=80" leaves 80.
  for (; in >> word; ++set) {
    const size_t eq = word.find('=');
    if (eq == std::string::npos) return fail(error, "expected Name=value, got " + word);
    if (!setFaultSwitch(f, word.substr(0, eq), word.substr(eq + 1), error)) return false;
  }
  if (!set) return fail(error, "nothing to switch at address " + at);
  // The copy includes the scripted replies, so a change made to that queue since the copy would be
  // undone here.
  m->faults = std::move(f);
  return true;
}

}  // namespace sim
