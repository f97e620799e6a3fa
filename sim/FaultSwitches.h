// The fault switches of a module by name, as bus files and qmr-sim's control lines give them:
//   Silent=0|1          no reply at all
//   SlowMs=0..60000     the reply this much later
//   BadCrc=0|1          the reply with a wrong CRC
//   Exception=0..255    nonzero: a Modbus exception reply with this code
//   Garbage=0|1         the reply's bytes replaced by noise
//   ShortBy=0..255      the reply cut by this many bytes at the end
//   ForeignAddress=-1..255  >= 0: the reply carries this address
//   BabbleBytes=0..4096 > 0: this many zero bytes instead of a reply
//   PauseAfter=0..255, PauseMs=0..60000  both > 0: the reply stops after that many bytes for that long
//   RefuseFunction=0..255, RefuseRegister=0..65535  function nonzero: that request alone (its function
//                       code and first register) gets an exception reply
//   IgnoreFunction=0..255, IgnoreRegister=0..65535  function nonzero: that request alone gets no reply
// Names are case-insensitive; values are whole numbers (decimal or 0x hex).
#pragma once

#include <string>

#include "sim/SimModule.h"

namespace sim {

class Bus;

bool isFaultSwitch(const std::string& name);
// Sets one switch; false with *error for an unknown name or a value outside its range.
bool setFaultSwitch(Faults& f, const std::string& name, const std::string& value, std::string* error);

// A control line "ADDRESS Name=value [Name=value ...]" sets those switches of the module at that
// address, all of them or (with *error) none.
bool applyControlLine(Bus& bus, const std::string& line, std::string* error);

}  // namespace sim
