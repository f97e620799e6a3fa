/*
 * Makes the device calls for the AC current pages: a parameter pass, an acquisition cycle and the
 * writes of range and transform mode. The model row picks the call and the register, and the write
 * functions choose by the same fields as the reads, so the two sides have to be changed together.
 * In the passes a failed call is reported through the cycle and leaves its result unread, while
 * the parameter pass goes on to its next setting.
 */
#include "pages/energy_2/ACCurrentReads.h"

#include "devicelib/QMR8642K_32.h"
#include "pages/base/PageWorker.h"
#include "pages/base/SafeCommSetting.h"

#include <optional>
#include <utility>

namespace kiv::energy_2 {

namespace {

kiv::ReadValue<int> ReadRange(int32_t h, int32_t a, const SCurrentModel& m) {
  int32_t r = 0;
  uint16_t w = 0;
  bool ok = false;
  // If no case matches, ok stays false and the range counts as not read.
  switch (m.range) {
    case RangeCall::Named: ok = QMR8642K_GetModeAD_Multi(h, a, &r, 0, 0); break;
    case RangeCall::NamedAt: ok = QMR8642K_GetModeAD_Multi_Addr(h, a, m.rangeReg, &r, 0, 0); break;
    case RangeCall::Holding:
      ok = QMR8642K_ReadMultiRegsUInt16(h, a, m.rangeReg, 1, &w);
      r = w;
      break;
  }
  return kiv::FromCall(ok, int(r));
}

kiv::ReadValue<int> ReadTransform(int32_t h, int32_t a, const SCurrentModel& m) {
  if (m.transform == TransformCall::Bytes) {
    uint8_t bytes[2] = {};
    const bool ok = QMR8642K_ReadMultiRegs(h, a, m.transformReg, 1, bytes);
    // High byte first, the order WriteTransform sends: bytes 1 and 2 give 258.
    return kiv::FromCall(ok, bytes[0] * 256 + bytes[1]);
  }
  uint16_t w = 0;
  const bool ok = QMR8642K_ReadMultiRegsUInt16(h, a, m.transformReg, 1, &w);
  return kiv::FromCall(ok, int(w));
}

// The two coil reads are independent: the outputs are still asked for when the alarms fail. Both
// the parameter pass and the acquisition cycle use this.
SAlarmStates ReadAlarmStates(int32_t h, int32_t a, kiv::WorkerCycle& cycle) {
  SAlarmStates st;
  std::array<uint8_t, 8> alarms{};
  const bool alarmsRead = QMR8642K_ReadCoils(h, a, outreg::kAlarmCoils, 8, alarms.data());
  st.alarms = kiv::FromCall(alarmsRead, alarms);
  if (!st.alarms) cycle.fail(QStringLiteral("获取报警状态失败"));
  std::array<uint8_t, 2> outputs{};
  const bool outputsRead = QMR8642K_ReadCoils(h, a, outreg::kOutputCoils, 2, outputs.data());
  st.outputs = kiv::FromCall(outputsRead, outputs);
  if (!st.outputs) cycle.fail(QStringLiteral("获取DO状态失败"));
  return st;
}

// The outputs' safe mode, power-on and safe states and alarm settings.
SOutputParams ReadOutputParams(const SParamSnapshot& s, kiv::WorkerCycle& cycle) {
  const int32_t h = s.handle, a = s.address;
  SOutputParams o;
  // The lambda passes failure texts straight to the cycle, so no separate failure row is added
  // here.
  o.safeMode = kiv::ReadValue<int32_t>::FromOptional(kiv::ReadSafeMode(h, a, [&cycle](const QString& text) { cycle.fail(text); }));
  std::array<int32_t, 2> states{};
  const bool powerOnRead = QMR8642K_DOGetPowerOnStat(h, a, states.data(), 0, 1);
  // Stored before the next call, because the safe states are read into the same buffer.
  o.powerOn = kiv::FromCall(powerOnRead, states);
  if (!o.powerOn) cycle.fail(QStringLiteral("获取上电值失败!"));
  const bool safeRead = QMR8642K_DOGetSafeStat(h, a, states.data(), 0, 1);
  o.safe = kiv::FromCall(safeRead, states);
  if (!o.safe) cycle.fail(QStringLiteral("获取安全值失败!"));
  // The texts are matched by index to kOutputSettingRegs; reordering one list without the other
  // would report the wrong setting.
  static const char* const failures[kOutputSettingCount] = {"获取报警模式失败", "获取上限报警值失败", "获取下限报警值失败",
                                                            "获取报警通道失败", "获取报警范围失败"};
  for (int k = 0; k < kOutputSettingCount; ++k) {
    std::array<uint16_t, 2> words{};
    // Two consecutive registers from the setting's address, one word for each output. The buffer
    // is new on each turn, so no words carry over from the previous setting.
    const bool read = QMR8642K_ReadMultiRegsUInt16(h, a, kOutputSettingRegs[k], 2, words.data());
    o.settings[size_t(k)] = kiv::FromCall(read, words);
    if (!read) cycle.fail(QString::fromUtf8(failures[k]));
  }
  return o;
}

}  // namespace

// The snapshot must carry a model, as it is dereferenced at once. Stops are looked for between
// steps, and a return on one leaves the later settings unread and complete false.
SParams ReadParams(const SParamSnapshot& s, kiv::WorkerCycle& cycle) {
  const SCurrentModel& m = *s.model;
  SParams p;
  // The acquisition option is read at set-up, before the parameter pass begins.
  if (m.frequencies) {
    uint16_t option = 0;
    const bool read = QMR8642K_ReadMultiRegsUInt16(s.handle, s.address, kOptionReg, 1, &option);
    p.option = kiv::FromCall(read, option);
    if (!read) cycle.fail(QStringLiteral("获取采集功能选项失败"));
  }
  cycle.log(QStringLiteral("进行界面参数初始化......"));
  int32_t time = 0;
  const bool timeRead = kiv::ReadSafeTime(s.handle, s.address, s.safeTime, &time);
  p.safeTime = kiv::FromCall(timeRead, time);
  if (!timeRead) cycle.fail(QString::fromUtf8(m.outputs ? "读取安全通信时间失败" : "获取安全通信时间失败"));
  if (cycle.stopping()) return p;
  p.range = ReadRange(s.handle, s.address, m);
  if (!p.range) cycle.fail(QStringLiteral("获取电流量程失败"));
  if (cycle.stopping()) return p;
  p.transform = ReadTransform(s.handle, s.address, m);
  if (!p.transform) cycle.fail(QStringLiteral("获取数据转换方式失败"));
  // A stop is checked only before this block; once begun, both the output settings and the alarm
  // states are asked for to the end.
  if (m.outputs && !cycle.stopping()) {
    p.out = ReadOutputParams(s, cycle);
    p.states = ReadAlarmStates(s.handle, s.address, cycle);
  }
  // The end row comes with the result, after the pass's failure rows.
  p.complete = !cycle.stopping();
  return p;
}

SReading ReadCurrents(const SReadSnapshot& s, kiv::WorkerCycle& cycle) {
  const SCurrentModel& m = *s.model;
  SReading r;
  SCurrents c;
  // The code, value and text arrays have kMaxChannels places, so the snapshot's channel count must
  // not exceed that.
  const int n = s.channels;
  // The first call takes a channel count, the second a first and last index: 8 channels are 8 in
  // one and 0 to 7 in the other.
  bool ok = m.read == CurrentRead::InputRegs
                ? QMR8642K_ReadInputRegsUInt16(s.handle, s.address, m.currentReg, n, c.codes.data())
                : QMR8642K_ReadDeviceAD_WORD_Addr(s.handle, s.address, m.currentReg, c.codes.data(), 0, n - 1);
  // Asked only after the currents were read. If it fails, the whole cycle is given up, including
  // the current codes already held.
  if (ok && m.frequencies) ok = QMR8642K_ReadInputRegsUInt16(s.handle, s.address, kFrequencyReg, n, c.fcodes.data());
  if (!ok) {
    cycle.fail(QStringLiteral("数据读取失败!"));
    return r;
  }
  // Taken once for the cycle, so a range set by the UI thread during the loop cannot leave
  // channels converted by different settings. The result keeps this copy beside its values.
  c.conversion = s.feed->Current();
  for (size_t i = 0; i < size_t(n); ++i) {
    ConvertCurrent(m, c.conversion, c.codes[i], c.values[i], c.texts[i]);
    if (m.frequencies) ConvertFrequency(c.conversion, c.fcodes[i], c.fvalues[i], c.ftexts[i]);
  }
  r.currents = kiv::ReadOf(std::move(c));
  // Comes after the currents are stored, so a failed coil read leaves them standing; a cycle whose
  // codes failed never gets here.
  if (m.outputs) r.states = ReadAlarmStates(s.handle, s.address, cycle);
  return r;
}

bool WriteRange(int32_t h, int32_t a, const SCurrentModel& m, int range) {
  const int32_t r = range;
  // Holds the low 16 bits, for the holding register call; the named calls take the 32-bit r.
  const uint16_t w = uint16_t(range);
  switch (m.range) {
    case RangeCall::Named: return QMR8642K_SetModeAD_Multi(h, a, &r, 0, 0);
    case RangeCall::NamedAt: return QMR8642K_SetModeAD_Multi_Addr(h, a, m.rangeReg, &r, 0, 0);
    case RangeCall::Holding: return QMR8642K_WriteMultiRegsUInt16(h, a, m.rangeReg, 1, &w);
  }
  // Reached only when the model's range matches none of the cases; nothing was written then.
  return false;
}

bool WriteTransform(int32_t h, int32_t a, const SCurrentModel& m, int mode) {
  if (m.transform == TransformCall::Bytes) {
    // Mode 258 is sent as bytes 1 and 2, which ReadTransform joins to 258 again.
    const uint8_t bytes[2] = {uint8_t(mode >> 8), uint8_t(mode)};
    return QMR8642K_WriteMultiRegs(h, a, m.transformReg, 1, bytes);
  }
  const uint16_t w = uint16_t(mode);
  return QMR8642K_WriteMultiRegsUInt16(h, a, m.transformReg, 1, &w);
}

}  // namespace kiv::energy_2
