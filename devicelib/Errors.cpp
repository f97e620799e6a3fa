/*
 * Maps each error code to a fixed English phrase through one switch, with a fallback for values
 * outside the enumeration.
 */
#include "devicelib/Errors.h"

namespace qmr {

// The result points to a string literal: it stays valid for the life of the program, may be shared
// between threads and must not be freed.
const char* errorText(Error e) {
  // There is no default label, so a compiler that warns about unhandled enumerators can point out
  // a new code that has no text.
  switch (e) {
    case Error::None: return "no error";
    case Error::BadHandle: return "no open port has this handle";
    case Error::BadArgument: return "bad argument, nothing sent";
    case Error::NoSuchPort: return "no line is known for this COM number";
    case Error::PortInUse: return "the port is in use";
    case Error::NoPermission: return "no permission to open the port";
    case Error::OpenFailed: return "the port could not be opened";
    case Error::BadSettings: return "the line refuses these settings";
    case Error::WriteFailed: return "the request could not be sent";
    case Error::Timeout: return "no reply within the time-out";
    case Error::ShortReply: return "the reply stopped before its end";
    case Error::BadCrc: return "the reply has a wrong CRC";
    case Error::WrongAddress: return "the reply came from another address";
    case Error::WrongFunction: return "the reply has another function code";
    case Error::Exception: return "the module answered with an exception";
    case Error::Garbled: return "the reply does not fit the request";
    case Error::ReplyTooLong: return "the reply is larger than the buffer and was cut";
    case Error::NotBuilt: return "this call is not built";
    case Error::UploadState: return "active upload not started or already running";
    case Error::LineError: return "the line failed";
    case Error::Overlong: return "the reply is malformed or too long for the request";
    case Error::OutOfStep: return "out of step: what the module sent may answer an earlier request";
  }
  // Reached only by a number cast to Error that matches no enumerator, such as 99.
  return "unknown error";
}

}  // namespace qmr
