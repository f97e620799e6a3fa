// The library's reply reading, driven with any bytes as the module's answers: each request a call
// makes takes the next scripted reply of the simulated module on the in-process line, so framing,
// the checks of every function code, the named calls and the raw calls' buffers meet short, long,
// garbled and foreign frames. Input: call kind, parameter, then the replies (two-byte length, bytes).
#include <sys/eventfd.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "devicelib/PortMap.h"
#include "devicelib/QMR8642K_32.h"
#include "devicelib/calls/CallsCommon.h"
#include "sim/Bus.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

using kivfuzz::FuzzInput;

constexpr int kCom = 90;
constexpr int kAddress = 1;
constexpr int kBaudIndex115200 = 7;
constexpr int kTimeoutMs = 1;  // the scripted replies are there at once; silence ends at once too
const char* const kBus =
    "[Line]\nBaud=115200\n"
    "[M]\nAddress=1\nModel=QMR-3874\nDeviceType=0x3874\nBaudIndex=7\nAI=8\nAO=4\nDI=8\nDO=8\nCounters=4\n";

// The raw calls with a small buffer: *replyLength in is the capacity, never exceeded.
void writeReadChar(int32_t h, int param) {
  const uint8_t request[] = {1, 3, 0, 0, 0, 10, 0xC5, 0xCD};
  const int32_t capacity = param % 40;  // 0 = unknown length, the library's default room
  std::vector<uint8_t> reply(capacity > 0 ? size_t(capacity) : 256);
  int32_t length = capacity;
  const int32_t got = QMR8642K_WriteReadChar(h, request, int32_t(sizeof request), reply.data(), &length, 0);
  KIV_FUZZ_CHECK(length >= 0 && size_t(length) <= reply.size());
  KIV_FUZZ_CHECK(got <= 0 || got == length);
}

void readDeviceChar(int32_t h, int param) {
  const uint8_t request[] = {1, 4, 0, 0, 0, 2, 0x71, 0xCB};
  KIV_FUZZ_CHECK(QMR8642K_WriteDeviceChar(h, request, int32_t(sizeof request), 0) == int32_t(sizeof request));
  std::vector<uint8_t> buffer(size_t(1 + param % 64));
  const int32_t got = QMR8642K_ReadDeviceChar(h, buffer.data(), int32_t(buffer.size()), 0);
  KIV_FUZZ_CHECK(got >= 0 && size_t(got) <= buffer.size());
}

// One call per kind; `n` is a count or value from the input. Counts past one frame's limit make
// calls of several requests.
using Call = std::function<void(int32_t h, int n)>;
const std::vector<Call>& calls() {
  static const std::vector<Call> table = {
      [](int32_t h, int n) { std::vector<uint8_t> v(1 + n * 9); QMR8642K_ReadCoils(h, kAddress, 0, int32_t(v.size()), v.data()); },
      [](int32_t h, int n) { std::vector<uint8_t> v(1 + n); QMR8642K_ReadDiscretes(h, kAddress, 7, int32_t(v.size()), v.data()); },
      [](int32_t h, int n) { std::vector<uint16_t> v(1 + n); QMR8642K_ReadInputRegsUInt16(h, kAddress, 0, int32_t(v.size()), v.data()); },
      [](int32_t h, int n) { std::vector<uint8_t> v(2 * (1 + n)); QMR8642K_ReadMultiRegs(h, kAddress, 0, 1 + n, v.data()); },
      [](int32_t h, int n) { std::vector<uint32_t> v(1 + n / 2); QMR8642K_ReadMultiRegsUInt32(h, kAddress, 9000, int32_t(v.size()), v.data()); },
      [](int32_t h, int n) { std::vector<float> v(1 + n / 2); QMR8642K_ReadMultiRegsFloat32(h, kAddress, 0, int32_t(v.size()), v.data()); },
      [](int32_t h, int n) { QMR8642K_WriteCoil(h, kAddress, n, n & 1); },
      [](int32_t h, int n) { QMR8642K_WriteSingleReg(h, kAddress, 40, n); },
      [](int32_t h, int n) { std::vector<uint8_t> v(1 + n * 9, 1); QMR8642K_ForceMultiCoils(h, kAddress, 0, int32_t(v.size()), v.data()); },
      [](int32_t h, int n) { std::vector<uint16_t> v(1 + n, 7); QMR8642K_WriteMultiRegsUInt16(h, kAddress, 0, int32_t(v.size()), v.data()); },
      [](int32_t h, int n) { std::vector<uint32_t> v(1 + n / 2, 7); QMR8642K_WriteMultiRegsUInt32_BigEndian(h, kAddress, 0, int32_t(v.size()), v.data()); },
      [](int32_t h, int) { _QMR8642K_DEVICE_INFO info{}; QMR8642K_GetDeviceInfo(h, kAddress, &info); },
      [](int32_t h, int n) { _QMR8642K_DEVICE_INFO info{}; info.nAddress = 1 + n % 255; info.nBaudIndex = n % 17; info.nCommFormat = 0; QMR8642K_SetDeviceInfo(h, kAddress, &info); },
      [](int32_t h, int) { int32_t mode = 0; QMR8642K_GetCommunicationMode(h, kAddress, &mode); },
      [](int32_t h, int n) { QMR8642K_RebootDevice(h, kAddress, n); },
      [](int32_t h, int) { QMR8642K_HostIsOK(h); },
      [](int32_t h, int n) { int32_t v[16] = {}; QMR8642K_AIGetVal(h, kAddress, v, n % 4, n % 4 + n / 64, 0); },
      [](int32_t h, int n) { int32_t v[16] = {}; QMR8642K_AIGetVal_Addr(h, kAddress, 256, v, 1 + n % 16, n & 4); },
      [](int32_t h, int) { int32_t v = 0; QMR8642K_AIGetAvg(h, kAddress, &v, 1, 0); },
      [](int32_t h, int n) { int32_t v[16] = {1, 2, 3}; QMR8642K_AISetRng(h, kAddress, v, 0, n % 8, 0); },
      [](int32_t h, int) { uint8_t r[16] = {}; QMR8642K_GetDeviceDO(h, kAddress, r); },
      [](int32_t h, int n) { uint8_t r[32] = {}; QMR8642K_GetDeviceADStatus(h, kAddress, 1 + n % 32, r); },
      writeReadChar,
      readDeviceChar,
  };
  return table;
}

// Every record the packet list gets fits its record.
void drainPackets(int32_t h) {
  static SPackageRecord records[QMR8642K_PACKAGE_BATCH];
  int32_t count = 0;
  while (QMR8642K_GetPackage(h, &count, records) > 0) {
    KIV_FUZZ_CHECK(count <= QMR8642K_PACKAGE_BATCH);
    for (int i = 0; i < count; ++i)
      KIV_FUZZ_CHECK(records[i].nLength > 0 && records[i].nLength <= QMR8642K_PACKAGE_DATA_SIZE);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  const Call& call = calls()[in.byte() % calls().size()];
  const int param = in.byte();
  // A fresh module and port per input, so no input depends on what an earlier one left.
  std::string error;
  std::shared_ptr<sim::Bus> bus = sim::Bus::parse(kBus, &error);
  KIV_FUZZ_CHECK(bus);
  while (!in.empty()) bus->module(kAddress)->faults.scripted.push_back(in.piece());
  qmr::setPortBus(kCom, bus);
  const int32_t h = QMR8642K_CreateDevice(kCom);
  KIV_FUZZ_CHECK(h >= 0);
  KIV_FUZZ_CHECK(QMR8642K_InitDevice(h, kBaudIndex115200, 8, 0, 0, kTimeoutMs, 0));
  static const int events = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  QMR8642K_InitPackageEvent(h, events);
  call(h, param);
  drainPackets(h);
  qmrcalls::forget(h, kAddress);
  QMR8642K_ReleaseDevice(h);
  qmr::setPortBus(kCom, nullptr);
  return 0;
}
