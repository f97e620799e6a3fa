/*
 * Maps COM numbers to lines and gives out integer handles for open ports. Two tables share one
 * mutex: setPortPath and setPortBus fill the targets, openPort turns a target into a Port under a
 * new handle, findPort looks it up and closePort takes it out. Opening a line and stopping an
 * upload run outside the mutex, so openPort checks twice that the COM number is free.
 */
#include "devicelib/PortMap.h"

#include <map>
#include <mutex>

#include "devicelib/AutoUpload.h"
#include "devicelib/Port.h"
#include "sim/Bus.h"

namespace qmr {
namespace {

struct Target {
  std::string path;
  std::shared_ptr<sim::Bus> bus;
  // The line's lock and the requests its modules have not answered, kept across opens.
  std::shared_ptr<LineState> state = std::make_shared<LineState>();
};

struct Tables {
  std::mutex mutex;
  std::map<int, Target> targets;
  std::map<int32_t, std::shared_ptr<Port>> open;
  int32_t nextHandle = 1;
};

Tables& tables() {
  static Tables t;
  return t;
}

}  // namespace

void setPortPath(int com, const std::string& path) {
  auto& t = tables();
  std::lock_guard lock(t.mutex);
  // Setting the same path again keeps the entry and its LineState; a new entry would bring a
  // second lock for a line that an open Port may still be using.
  if (path.empty()) t.targets.erase(com);
  else if (auto it = t.targets.find(com); it == t.targets.end() || it->second.path != path || it->second.bus)
    t.targets[com] = Target{path, nullptr};
}

void setPortBus(int com, std::shared_ptr<sim::Bus> bus) {
  auto& t = tables();
  std::lock_guard lock(t.mutex);
  if (!bus) t.targets.erase(com);
  else if (auto it = t.targets.find(com); it == t.targets.end() || it->second.bus != bus)
    t.targets[com] = Target{{}, std::move(bus)};
}

std::shared_ptr<sim::Bus> portBus(int com) {
  auto& t = tables();
  std::lock_guard lock(t.mutex);
  auto it = t.targets.find(com);
  return it == t.targets.end() ? nullptr : it->second.bus;
}

int32_t openPort(int com, Error* error) {
  auto& t = tables();
  Target target;
  {
    std::lock_guard lock(t.mutex);
    auto it = t.targets.find(com);
    if (it == t.targets.end()) {
      *error = Error::NoSuchPort;
      return -1;
    }
    for (auto& [h, p] : t.open)
      if (p->com == com) {
        *error = Error::PortInUse;
        return -1;
      }
    // The copy shares the bus and the state, so the entry may be replaced or erased once the mutex
    // is released.
    target = it->second;
  }
  std::unique_ptr<Line> line;
  if (target.bus) line = openSimLine(target.bus);
  else line = openTtyLine(target.path, error);
  if (!line) return -1;
  std::lock_guard lock(t.mutex);
  for (auto& [h, p] : t.open)  // opened meanwhile by another thread
    if (p->com == com) {
      *error = Error::PortInUse;
      return -1;
    }
  int32_t h = t.nextHandle++;
  if (t.nextHandle <= 0) t.nextHandle = 1;
  t.open[h] = std::make_shared<Port>(com, std::move(line), target.state);
  *error = Error::None;
  return h;
}

bool closePort(int32_t h) {
  std::shared_ptr<Port> p;
  {
    auto& t = tables();
    std::lock_guard lock(t.mutex);
    auto it = t.open.find(h);
    if (it == t.open.end()) return false;
    p = it->second;
    t.open.erase(it);
  }
  // Comes after the erase, so findPort no longer gives this port to new calls, and outside the
  // mutex, so other ports stay reachable meanwhile.
  stopAutoUpload(*p, false);
  p->packets.arm(-1);
  // Calls still running on other threads keep the port alive; the line closes after the last.
  return true;
}

std::shared_ptr<Port> findPort(int32_t h) {
  auto& t = tables();
  std::lock_guard lock(t.mutex);
  auto it = t.open.find(h);
  return it == t.open.end() ? nullptr : it->second;
}

}  // namespace qmr
