/*
 * Queries the module one library call at a time and gathers the answers into plain structs,
 * keeping no state between calls. A failed read does not stop the ones after it, so a result may
 * be partly filled. Input reads are picked by the caller's bit mask, while output reads follow
 * from the mode's row in DOModeRow. ReadSides joins both for a worker, and the failure callback
 * runs synchronously on whichever thread makes the reads.
 */
#include "pages/output_counter/DIO3437Reads.h"

#include "core/CQMR8642K_RS485.h"
#include "devicelib/QMR8642K_32.h"
#include "pages/output_counter/Models.h"

namespace kiv::output_counter::dio3437 {
namespace {
namespace dio3437_reads {

// One flag or number read: the value, or nothing and the failure text.
template <class T, class Call>
std::optional<T> Read(const Fail& fail, const char* failure, Call call) {
  // The value starts at zero but is returned only when the call gives a nonzero result, so callers
  // can tell a real 0 from a failed read.
  T v{};
  if (call(&v)) return v;
  fail(QString::fromUtf8(failure));
  return std::nullopt;
}

}  // namespace dio3437_reads
}  // namespace

SInputSide ReadInputSide(int32_t h, int32_t a, int mode, unsigned reads, bool reverse, const Fail& fail) {
  using namespace dio3437_reads;
  SInputSide in;
  in.mode = mode;
  // The call is given 16 as its last argument and the buffer holds 32 bytes; only the first byte
  // is kept as the state.
  uint8_t buffer[32] = {};
  if (QMR8642K_GetDeviceDI(h, a, buffer, 16)) in.state = buffer[0];
  else fail(QStringLiteral("获取DI状态失败!"));
  if (reverse)
    in.reverse = Read<uint8_t>(fail, "获取DI反向信号状态失败!", [&](uint8_t* f) { return QMR8642K_DI_GetReverseValue(h, a, f); });
  if (reads & kReadFilter)
    in.filter = Read<uint8_t>(fail, "获取DI过滤使能状态失败!", [&](uint8_t* f) { return QMR8642K_DI_GetFilterEnable(h, a, f); });
  // One mask bit covers both widths, yet each is read separately, so one may be present while the
  // other is empty.
  if (reads & kReadWidths) {
    in.lowWidth = Read<int32_t>(fail, "获取DI低电平最小宽度失败!",
                                [&](int32_t* v) { return QMR8642K_DI_GetLowLevelTime(h, a, v, 0, 0); });
    in.highWidth = Read<int32_t>(fail, "获取DI高电平最小宽度失败!",
                                 [&](int32_t* v) { return QMR8642K_DI_GetHighLevelTime(h, a, v, 0, 0); });
  }
  if (reads & kReadLatch)
    in.latch = Read<uint8_t>(fail, "获取DI锁存状态失败!", [&](uint8_t* f) { return QMR8642K_DI_GetLatchStatus(h, a, f); });
  // Counter and frequency come from the same library call and share the value item, so a mask
  // should carry only one of the two bits. With both set, a single read is made and a failure is
  // reported with the counter text.
  if (reads & (kReadCounter | kReadFrequency)) {
    const char* failure = (reads & kReadCounter) ? "获取DI计数值失败!" : "获取频率值失败!";
    in.value = Read<uint32_t>(fail, failure, [&](uint32_t* v) {
      // The library fills a signed number; the cast keeps its bits, so a raw -1 becomes
      // 4294967295. The cast also runs after a failed call, but Read then discards the result.
      int32_t raw = 0;
      const int32_t ok = QMR8642K_DI_GetValue(h, a, &raw, 0, 0);
      *v = uint32_t(raw);
      return ok;
    });
  }
  if (reads & kReadOverflow)
    in.overflow = Read<uint8_t>(fail, "获取DI是否溢出状态失败!",
                                [&](uint8_t* f) { return QMR8642K_DI_GetOverflowStatus(h, a, f); });
  return in;
}

SOutputSide ReadOutputSide(int32_t h, int32_t a, int mode, const Fail& fail) {
  using namespace dio3437_reads;
  SOutputSide out;
  out.mode = mode;
  CDOFunctions outputs(&h);
  out.state = Read<uint8_t>(fail, "获取DO输出状态失败!", [&](uint8_t* s) { return outputs.GetDeviceDO(a, s, 1); });
  out.powerOn = Read<uint8_t>(fail, "获取DO上电输出状态失败!", [&](uint8_t* s) { return QMR8642K_DO_GetPowerOnStatus(h, a, s); });
  out.safe = Read<uint8_t>(fail, "获取DO安全输出状态失败!", [&](uint8_t* s) { return QMR8642K_DO_GetSafeStatus(h, a, s); });
  // A mode without a row gives an empty mask, so only the three states above are read.
  const SDOModeRow* row = DOModeRow(mode);
  const unsigned reads = row ? row->reads : 0;
  // Both delay directions land in the same item. If a mask held both bits, the second read would
  // replace the first, even with an empty result.
  if (reads & kReadDelayLH)
    out.delay = Read<int32_t>(fail, "获取DO低到高延时时间失败!",
                              [&](int32_t* v) { return QMR8642K_DO_GetLToHDelayTime(h, a, v, 0, 0); });
  if (reads & kReadDelayHL)
    out.delay = Read<int32_t>(fail, "获取DO高到低延时时间失败!",
                              [&](int32_t* v) { return QMR8642K_DO_GetHToLDelayTime(h, a, v, 0, 0); });
  if (reads & kReadPulses) {
    out.highWidth = Read<int32_t>(fail, "获取DO输出高电平宽度失败!",
                                  [&](int32_t* v) { return QMR8642K_DO_GetHighLevelTime(h, a, v, 0, 0); });
    out.lowWidth = Read<int32_t>(fail, "获取DO输出低电平宽度失败!",
                                 [&](int32_t* v) { return QMR8642K_DO_GetLowLevelTime(h, a, v, 0, 0); });
    out.pulseCount = Read<int32_t>(fail, "获取DO输出脉冲个数失败!",
                                   [&](int32_t* v) { return QMR8642K_DO_GetPulseCount(h, a, v, 0, 0); });
    out.pulseAdd = Read<int32_t>(fail, "获取DO输出脉冲增加个数失败!",
                                 [&](int32_t* v) { return QMR8642K_DO_GetPulseAddCount(h, a, v, 0, 0); });
  }
  return out;
}

SSides ReadSides(const SSideRead& s, const Fail& fail) {
  SSides sides;
  // A zero mode leaves that side's optional empty, which differs from a side that was asked and
  // failed: that one is present with empty items.
  if (s.diMode) sides.in = ReadInputSide(s.handle, s.address, s.diMode, s.diReads, s.reverse, fail);
  if (s.doMode) sides.out = ReadOutputSide(s.handle, s.address, s.doMode, fail);
  return sides;
}

ReadValue<int> ReadDIMode(int32_t h, int32_t a, const Fail& fail) {
  int32_t mode = 0;
  const int32_t result = QMR8642K_DI_GetMode(h, a, &mode, 0, 0);
  // Success is judged from the call's result rather than from the number, so the initial 0 in mode
  // is not mistaken for a mode that was read.
  const ReadValue<int> read = FromCall(result, int(mode));
  if (!read) fail(QStringLiteral("获取DI输入模式失败!"));
  return read;
}

ReadValue<int> ReadDOMode(int32_t h, int32_t a, const Fail& fail) {
  int32_t mode = 0;
  const int32_t result = QMR8642K_DO_GetMode(h, a, &mode, 0, 0);
  const ReadValue<int> read = FromCall(result, int(mode));
  if (!read) fail(QStringLiteral("获取DO输出模式失败!"));
  return read;
}

}  // namespace kiv::output_counter::dio3437
