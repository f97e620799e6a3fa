// C API: version, the COM map, errors, opening and closing ports, packet recording.
#include <fcntl.h>

#include <algorithm>
#include <iterator>
#include <memory>

#include "devicelib/CallerWait.h"
#include "devicelib/Port.h"
#include "devicelib/PortMap.h"
#include "devicelib/QMR8642K_32.h"
#include "protocol/SystemRegisters.h"
#include "sim/Bus.h"

namespace {
namespace api_port {

using namespace qmr;

constexpr int32_t kDllVersion = 42;
// Ten minutes, the longest timeout QMR8642K_InitDevice accepts.
constexpr int kMaxTimeoutMs = 600000;

// An event argument: -1 (none) or an open descriptor; arm(port, fd) takes it.
template <class Arm>
int32_t armEvent(int32_t h, int32_t eventFd, Arm arm) {
  auto p = findPort(h);
  if (!p) return 0;
  // F_GETFD fails for a number that isn't an open descriptor, so such a number is refused before
  // it is armed. Negative values skip the test and reach arm as they are.
  if (eventFd >= 0 && ::fcntl(eventFd, F_GETFD) < 0) {
    p->setError(Error::BadArgument);
    return 0;
  }
  arm(*p, eventFd);
  return 1;
}
}  // namespace api_port
}  // namespace

extern "C" {

int32_t QMR8642K_GetDllVersion(int32_t* version) {
  using namespace api_port;
  if (!version) return 0;
  *version = kDllVersion;
  return 1;
}

int32_t QMR8642K_SetPortPath(int32_t com, const char* path) {
  using namespace api_port;
  if (com < 0) return 0;
  setPortPath(com, path ? path : "");
  return 1;
}

int32_t QMR8642K_SetPortSimulator(int32_t com, const char* busIniPath) {
  using namespace api_port;
  if (com < 0) return 0;
  // A null or empty path takes the simulated bus off this COM number and counts as success.
  if (!busIniPath || !*busIniPath) {
    setPortBus(com, nullptr);
    return 1;
  }
  std::string error;
  std::shared_ptr<sim::Bus> bus = sim::Bus::load(busIniPath, &error);
  // A bus file that fails to load leaves the COM number's present setting alone; the error text
  // isn't passed on.
  if (!bus) return 0;
  setPortBus(com, std::move(bus));
  return 1;
}

// Gives the bus's line settings in the form QMR8642K_InitDevice takes: indexes for rate, stop bits
// and parity, but the plain number for data bits. A line of 8 data bits, parity 'E' and 2 stop
// bits yields 8, 1 and 2. The outputs are written only when all checks have passed.
int32_t QMR8642K_GetPortSimulatorLine(int32_t com, int32_t* baudIndex, int32_t* dataBits, int32_t* stopBitsIndex,
                                      int32_t* parityIndex) {
  using namespace api_port;
  const std::shared_ptr<sim::Bus> bus = portBus(com);
  if (!bus || !baudIndex || !dataBits || !stopBitsIndex || !parityIndex) return 0;
  const sim::LineConfig& line = bus->line;
  const int* rate = std::find(std::begin(kBaudRates), std::end(kBaudRates), line.baud);
  // A rate missing from kBaudRates has no index to report, so the call fails.
  if (rate == std::end(kBaudRates)) return 0;
  *baudIndex = int32_t(rate - std::begin(kBaudRates));
  *dataBits = line.dataBits;
  *stopBitsIndex = line.stopBits == 2 ? 2 : 0;
  *parityIndex = line.parity == 'E' ? 1 : line.parity == 'O' ? 2 : 0;
  return 1;
}

int32_t QMR8642K_GetLastError(int32_t h) {
  using namespace api_port;
  auto p = findPort(h);
  // An unknown handle has no port to hold an error, so BadHandle is reported directly.
  return int32_t(p ? p->lastError() : Error::BadHandle);
}

const char* QMR8642K_ErrorText(int32_t code) { return qmr::errorText(qmr::Error(code)); }

// Callers see only the returned handle, not the error in e; PortRegistry tests the handle against
// -1.
int32_t QMR8642K_CreateDevice(int32_t com) {
  using namespace api_port;
  Error e = Error::None;
  return openPort(com, &e);
}

int32_t QMR8642K_InitDevice(int32_t h, int32_t baudIndex, int32_t dataBits, int32_t stopBitsIndex,
                            int32_t parityIndex, int32_t timeoutMs, int32_t flowIndex) {
  using namespace api_port;
  auto p = findPort(h);
  if (!p) return 0;
  // dataBits is the real number, 5 to 8, while the others are indexes. The bound on baudIndex
  // protects the table lookup below.
  if (baudIndex < 0 || baudIndex >= kBaudCount || dataBits < 5 || dataBits > 8 || stopBitsIndex < 0 ||
      stopBitsIndex > 2 || parityIndex < 0 || parityIndex > 2 || timeoutMs <= 0 || timeoutMs > kMaxTimeoutMs ||
      flowIndex < 0 || flowIndex > 3) {
    p->setError(Error::BadArgument);
    return 0;
  }
  LineSettings s;
  s.baud = kBaudRates[baudIndex];
  s.dataBits = dataBits;
  s.stopBitsIndex = stopBitsIndex;
  s.parityIndex = parityIndex;
  s.flowIndex = flowIndex;
  // Configuring the port and storing its outcome happen in one underLock call; success also sets
  // the error, to None, which replaces an earlier one.
  return underLock(*p, [&] {
    Error e = p->configure(s, timeoutMs);
    p->setError(e);
    return e == Error::None;
  });
}

int32_t QMR8642K_EnablePacketsGap(int32_t h, int32_t enable, int32_t gapMs) {
  using namespace api_port;
  auto p = findPort(h);
  if (!p) return 0;
  return underLock(*p, [&] {
    p->setGap(enable != 0, gapMs);
    return 1;
  });
}

int32_t QMR8642K_ReleaseDevice(int32_t h) { return qmr::closePort(h) ? 1 : 0; }

int32_t QMR8642K_InitPackageEvent(int32_t h, int32_t eventFd) {
  using namespace api_port;
  return armEvent(h, eventFd, [](Port& p, int fd) { p.packets.arm(fd); });
}

// records must have room for QMR8642K_PACKAGE_BATCH entries, as no size is passed in. A result of
// 0 means either that nothing was taken or that an argument was refused; in the second case *count
// isn't written.
int32_t QMR8642K_GetPackage(int32_t h, int32_t* count, SPackageRecord* records) {
  using namespace api_port;
  auto p = findPort(h);
  if (!p || !count || !records) return 0;
  *count = p->packets.take(records, QMR8642K_PACKAGE_BATCH);
  return *count;
}

int32_t QMR8642K_InitLateReplyEvent(int32_t h, int32_t eventFd) {
  using namespace api_port;
  return armEvent(h, eventFd, [](Port& p, int fd) { p.armLate(fd); });
}

// The longer form refuses null pointers, so the two values not wanted here go to locals.
int32_t QMR8642K_GetLateReply(int32_t h, int32_t* address, int32_t* afterMs) {
  int32_t function = 0, acted = 0;
  return QMR8642K_GetLateReplyOf(h, address, afterMs, &function, &acted);
}

// takeLate stands last in the condition, so a null argument returns 0 before a reply is taken. The
// outputs are written only when there was one.
int32_t QMR8642K_GetLateReplyOf(int32_t h, int32_t* address, int32_t* afterMs, int32_t* function, int32_t* acted) {
  using namespace api_port;
  auto p = findPort(h);
  LineStep::LateReply late;
  if (!p || !address || !afterMs || !function || !acted || !p->takeLate(&late)) return 0;
  *address = late.address;
  *afterMs = late.afterMs;
  *function = late.function;
  *acted = late.acted ? 1 : 0;
  return 1;
}

// The 64-bit counter is capped at INT32_MAX, so a large count can't turn negative. An unknown
// handle also gives 0.
int32_t QMR8642K_GetPackageDropCount(int32_t h) {
  using namespace api_port;
  auto p = findPort(h);
  return p ? int32_t(std::min<uint64_t>(p->packets.dropped(), INT32_MAX)) : 0;
}

}  // extern "C"
