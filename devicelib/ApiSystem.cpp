// C API: module information, reboot/reset, communication mode, heartbeat and active upload.
#include <algorithm>
#include <cstring>

#include "devicelib/AutoUpload.h"
#include "devicelib/Core.h"
#include "devicelib/Port.h"
#include "devicelib/PortMap.h"
#include "devicelib/QMR8642K_32.h"
#include "protocol/SystemRegisters.h"

namespace {
namespace api_system {

using namespace qmr;

// The false becomes 0 in the calls that return it, so refusing an argument and recording why take
// one statement.
bool badArgument(int32_t h) {
  setError(h, Error::BadArgument);
  return false;
}

// The handle is checked first because an error can only be recorded on an open port. Address 0,
// the broadcast address, is refused, and value is checked before it is narrowed: 65536 would
// otherwise be written as 0.
int32_t writeSystem(int32_t h, int32_t a, uint16_t reg, int32_t value) {
  if (!validHandle(h)) return 0;
  if (a < 1 || a > 255 || value < 0 || value > 65535) return badArgument(h);
  return writeReg(h, a, reg, uint16_t(value));
}

}  // namespace api_system
}  // namespace

extern "C" {

int32_t QMR8642K_GetDeviceInfo(int32_t h, int32_t a, _QMR8642K_DEVICE_INFO* info) {
  using namespace api_system;
  if (!validHandle(h)) return 0;
  if (!info || a < 1 || a > 255) return badArgument(h);
  uint16_t r[reg::kInfoCount];
  // All registers are read into r before info is touched, so a failed read leaves the caller's
  // structure unchanged.
  if (!readRegs(h, a, 3, reg::kInfoTypeHigh, reg::kInfoCount, r)) return 0;
  // The high-order word comes first: r[0] = 1 and r[1] = 2 give 65538. The shift is done unsigned
  // so that a set top bit does not overflow.
  info->nDeviceType = int32_t(uint32_t(r[0]) << 16 | r[1]);
  info->nModelSuffix = r[2];
  info->nSeriesTag = r[3];
  info->nFirmwareVersion = r[4];
  info->nAddress = r[5];
  info->nBaudIndex = r[6];
  info->nCommFormat = r[7];
  return 1;
}

int32_t QMR8642K_SetDeviceInfo(int32_t h, int32_t a, const _QMR8642K_DEVICE_INFO* info) {
  using namespace api_system;
  if (!validHandle(h)) return 0;
  if (!info || a < 1 || a > 255 || info->nAddress < 1 || info->nAddress > 255 || info->nBaudIndex < 0 ||
      info->nBaudIndex >= kBaudCount || !(info->nCommFormat == 255 || (info->nCommFormat >= 0 && info->nCommFormat <= 2)))
    return badArgument(h);
  // Only these three fields are written, as consecutive registers starting at kInfoAddress; the
  // type, suffix, tag and version in info are ignored.
  const uint16_t v[3] = {uint16_t(info->nAddress), uint16_t(info->nBaudIndex), uint16_t(info->nCommFormat)};
  return writeRegs(h, a, reg::kInfoAddress, 3, v);
}

int32_t QMR8642K_RebootDevice(int32_t h, int32_t a, int32_t value) {
  return api_system::writeSystem(h, a, qmr::reg::kReboot, value);
}

int32_t QMR8642K_RebootDevice_Addr(int32_t h, int32_t a, int32_t r, int32_t value) {
  using namespace api_system;
  // The register is checked before the cast, which would turn 65536 into register 0.
  if (r < 0 || r > 65535) return validHandle(h) ? badArgument(h) : 0;
  return writeSystem(h, a, uint16_t(r), value);
}

int32_t QMR8642K_ResetDevice(int32_t h, int32_t a, int32_t value) {
  using namespace api_system;
  return writeSystem(h, a, reg::kFactoryReset, value);
}

int32_t QMR8642K_GetCommunicationMode(int32_t h, int32_t a, int32_t* mode) {
  using namespace api_system;
  if (!validHandle(h)) return 0;
  if (!mode || a < 1 || a > 255) return badArgument(h);
  uint16_t v = 0;
  if (!readRegs(h, a, 3, reg::kCommMode, 1, &v)) return 0;
  *mode = v;
  return 1;
}

int32_t QMR8642K_SetCommunicationMode(int32_t h, int32_t a, int32_t mode) {
  using namespace api_system;
  if (mode != 0 && mode != 1) return validHandle(h) ? badArgument(h) : 0;
  return writeSystem(h, a, reg::kCommMode, mode);
}

// A broadcast gets no reply, so success does not show that a module heard it.
int32_t QMR8642K_HostIsOK(int32_t h) {
  return qmr::broadcastReg(h, qmr::reg::kHeartbeat, qmr::reg::kHeartbeatValue);
}

int32_t QMR8642K_InitAutoUpload(int32_t h, int32_t a, int32_t silenceMs, int32_t* eventFd, int32_t frameBytes,
                                int32_t controlReg) {
  using namespace api_system;
  auto p = findPort(h);
  if (!p) return 0;
  if (a < 1 || a > 255 || silenceMs <= 0 || !eventFd || frameBytes < 0 || frameBytes > 250 || controlReg < 0 ||
      controlReg > 65535)
    return badArgument(h);
  // Held from the check to the creation, so two threads starting at once cannot both find no
  // upload.
  std::lock_guard lock(p->uploadMutex);
  // An upload whose reader ended through silence still counts here; it must be released before a
  // new one can start.
  if (p->upload) {
    p->setError(Error::UploadState);
    return 0;
  }
  // The module is told first: if the write fails, no reader thread is started and *eventFd stays
  // untouched. The exchange lock must not be held here, since the AutoUpload constructor takes it.
  if (!writeReg(h, a, uint16_t(controlReg), 1)) return 0;
  p->upload = std::make_unique<AutoUpload>(*p, a, silenceMs, frameBytes, controlReg);
  *eventFd = p->upload->eventFd();
  return 1;
}

int32_t QMR8642K_GetAutoUploadPacket(int32_t h, uint8_t* frame, int32_t* pending, int32_t* active) {
  using namespace api_system;
  auto p = findPort(h);
  if (!p) return 0;
  if (!frame) return badArgument(h);
  std::lock_guard lock(p->uploadMutex);
  if (!p->upload) {
    if (pending) *pending = 0;
    if (active) *active = 0;
    p->setError(Error::UploadState);
    return 0;
  }
  std::vector<uint8_t> f;
  // With no frame waiting, pending and active are still filled in, so the caller can tell a quiet
  // upload from one that has ended. No error is recorded.
  if (!p->upload->take(f, pending, active)) return 0;
  // A longer frame is cut to the fixed size, and a shorter one leaves the rest of the buffer as it
  // was. The length is not returned; it follows from the frame's third byte, where 10 means 15
  // bytes in all.
  std::memcpy(frame, f.data(), std::min<size_t>(f.size(), QMR8642K_UPLOAD_FRAME_SIZE));
  return 1;
}

int32_t QMR8642K_ReleaseAutoUpload(int32_t h) {
  using namespace api_system;
  auto p = findPort(h);
  if (!p) return 0;
  // 0 may mean the upload still runs and can be released again, or that it was dropped although
  // the module did not confirm. With no upload started the result is 1.
  return stopAutoUpload(*p, true) ? 1 : 0;
}

}  // extern "C"
