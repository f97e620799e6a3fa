/*
 * Keeps one process-wide table of named behaviours, each with a match test and a factory, and
 * equips simulated modules from it. Registration fills the table; attachBehaviours then walks it
 * in name order and makes what the module's configuration asks for. A behaviour registered later
 * does not reach modules already equipped. One mutex guards the table in all three functions.
 */
#include <algorithm>
#include <map>
#include <mutex>

#include "sim/ModuleBehaviour.h"

namespace sim {
namespace {
namespace behaviours {

struct Entry {
  BehaviourMatcher matches;
  BehaviourFactory make;
};

// Function-local so that registrars in any translation unit find it constructed.
std::map<std::string, Entry>& registry() {
  static std::map<std::string, Entry> r;
  return r;
}
std::mutex& registryMutex() {
  static std::mutex m;
  return m;
}

}  // namespace behaviours
}  // namespace

void registerBehaviour(const std::string& name, BehaviourMatcher matches, BehaviourFactory make) {
  using namespace behaviours;
  std::lock_guard lock(registryMutex());
  // Registering a name again replaces its earlier entry.
  registry()[name] = Entry{std::move(matches), std::move(make)};
}

std::vector<std::string> registeredBehaviours() {
  using namespace behaviours;
  std::lock_guard lock(registryMutex());
  std::vector<std::string> names;
  for (auto& [n, e] : registry()) names.push_back(n);
  return names;
}

void attachBehaviours(SimModule& m) {
  using namespace behaviours;
  // Held while tests and factories run, so these must not call back into the registry: the mutex
  // is not recursive.
  std::lock_guard lock(registryMutex());
  const auto& listed = m.config().behaviours;
  for (auto& [name, e] : registry()) {
    bool named = std::find(listed.begin(), listed.end(), name) != listed.end();
    // An entry with an empty test attaches only when listed by name. A factory may return null to
    // attach nothing.
    if (named || (e.matches && e.matches(m.config())))
      if (auto b = e.make(m.config())) m.attach(std::move(b));
  }
}

}  // namespace sim
