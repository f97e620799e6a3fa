#pragma once
// What a page is given by whoever makes it (the page host, a test): the open ports, the operation
// log, the state pictures and the clock its waits run on. Pages look nothing up in globals.
namespace kiv {

class Clock;
class IOperationLog;
class PortRegistry;
class StatePictures;

struct PageContext {
  PortRegistry* ports = nullptr;
  IOperationLog* log = nullptr;
  StatePictures* pictures = nullptr;
  Clock* clock = nullptr;  // null: the steady clock
};

}  // namespace kiv
