// One vocabulary for every failure inside the device library.
#pragma once

#include <cstdint>

namespace qmr {

enum class Error : int32_t {
  None = 0,
  BadHandle,        // -1 or a handle that is not open
  BadArgument,      // address, count, range or buffer not usable; nothing sent
  NoSuchPort,       // the COM number has no line
  PortInUse,        // opened already, here or by another program
  NoPermission,     // the device node cannot be opened for lack of rights
  OpenFailed,       // any other failure to open the line
  BadSettings,      // line settings the line or the driver refuse
  WriteFailed,      // the request could not be sent whole
  Timeout,          // no reply within the reply time-out
  ShortReply,       // the reply stopped before its end (within the time-out plus a longest frame's wire time)
  BadCrc,           // the reply's CRC does not match
  WrongAddress,     // the reply came from another module address
  WrongFunction,    // the reply's function code does not belong to the request
  Exception,        // the module answered with an exception code
  Garbled,          // the reply's contents do not fit the request (count, echo)
  ReplyTooLong,     // raw frames: the reply is larger than the caller's buffer; it was cut
  NotBuilt,         // the call is declared but not built
  UploadState,      // active upload not started, or started already
  LineError,        // the line failed while reading
  Overlong,         // a register or bit call's reply has no frame end the request allows
  OutOfStep,        // no reply proven the request's own: what came may answer an earlier request
};

const char* errorText(Error e);

}  // namespace qmr
