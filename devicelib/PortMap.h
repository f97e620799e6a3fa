// The COM-number-to-line map and the table of open ports (C++ side, for the library and tests).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "devicelib/Errors.h"

namespace sim {
class Bus;
}

namespace qmr {

class Port;

void setPortPath(int com, const std::string& ttyPath);        // "" removes
void setPortBus(int com, std::shared_ptr<sim::Bus> bus);       // null removes
std::shared_ptr<sim::Bus> portBus(int com);                    // the simulated bus of a COM number

int32_t openPort(int com, Error* error);                       // handle or -1
bool closePort(int32_t h);
std::shared_ptr<Port> findPort(int32_t h);

}  // namespace qmr
