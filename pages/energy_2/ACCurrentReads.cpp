#include "pages/energy_2/ACCurrentReads.h"

#include "devicelib/QMR8642K_32.h"
#include "pages/base/PageWorker.h"
#include "pages/base/SafeCommSetting.h"

#include <optional>

namespace kiv::energy_2 {

namespace {

bool ReadRange(int32_t h, int32_t a, const SCurrentModel& m, int& range) {
  int32_t r = 0;
  uint16_t w = 0;
  bool ok = false;
  switch (m.range) {
    case RangeCall::Named: ok = QMR8642K_GetModeAD_Multi(h, a, &r, 0, 0); break;
    case RangeCall::NamedAt: ok = QMR8642K_GetModeAD_Multi_Addr(h, a, m.rangeReg, &r, 0, 0); break;
    case RangeCall::Holding:
      ok = QMR8642K_ReadMultiRegsUInt16(h, a, m.rangeReg, 1, &w);
      r = w;
      break;
  }
  if (ok) range = r;
  return ok;
}

bool ReadTransform(int32_t h, int32_t a, const SCurrentModel& m, int& mode) {
  if (m.transform == TransformCall::Bytes) {
    uint8_t bytes[2] = {};
    if (!QMR8642K_ReadMultiRegs(h, a, m.transformReg, 1, bytes)) return false;
    mode = bytes[0] * 256 + bytes[1];
    return true;
  }
  uint16_t w = 0;
  if (!QMR8642K_ReadMultiRegsUInt16(h, a, m.transformReg, 1, &w)) return false;
  mode = w;
  return true;
}

void ReadAlarmStates(const SParamSnapshot& s, SAlarmStates& st, kiv::WorkerCycle& cycle) {
  st.alarmsOk = QMR8642K_ReadCoils(s.handle, s.address, outreg::kAlarmCoils, 8, st.alarms.data());
  if (!st.alarmsOk) cycle.fail(QStringLiteral("获取报警状态失败"));
  st.outputsOk = QMR8642K_ReadCoils(s.handle, s.address, outreg::kOutputCoils, 2, st.outputs.data());
  if (!st.outputsOk) cycle.fail(QStringLiteral("获取DO状态失败"));
}

// The outputs' safe mode, power-on and safe states and alarm settings.
void ReadOutputParams(const SParamSnapshot& s, SOutputParams& o, kiv::WorkerCycle& cycle) {
  const int32_t h = s.handle, a = s.address;
  const std::optional<int32_t> mode = kiv::ReadSafeMode(h, a, [&cycle](const QString& text) { cycle.fail(text); });
  o.safeModeOk = mode.has_value();
  if (mode) o.safeMode = *mode;
  o.powerOnOk = QMR8642K_DOGetPowerOnStat(h, a, o.powerOn.data(), 0, 1);
  if (!o.powerOnOk) cycle.fail(QStringLiteral("获取上电值失败!"));
  o.safeOk = QMR8642K_DOGetSafeStat(h, a, o.safe.data(), 0, 1);
  if (!o.safeOk) cycle.fail(QStringLiteral("获取安全值失败!"));
  static const char* const failures[kOutputSettingCount] = {"获取报警模式失败", "获取上限报警值失败", "获取下限报警值失败",
                                                            "获取报警通道失败", "获取报警范围失败"};
  for (int k = 0; k < kOutputSettingCount; ++k) {
    o.settingOk[size_t(k)] = QMR8642K_ReadMultiRegsUInt16(h, a, kOutputSettingRegs[k], 2, o.settings[size_t(k)].data());
    if (!o.settingOk[size_t(k)]) cycle.fail(QString::fromUtf8(failures[k]));
  }
}

}  // namespace

SParams ReadParams(const SParamSnapshot& s, kiv::WorkerCycle& cycle) {
  const SCurrentModel& m = *s.model;
  SParams p;
  // The acquisition option is read at set-up, before the parameter pass begins.
  if (m.frequencies) {
    p.optionOk = QMR8642K_ReadMultiRegsUInt16(s.handle, s.address, kOptionReg, 1, &p.option);
    if (!p.optionOk) cycle.fail(QStringLiteral("获取采集功能选项失败"));
  }
  cycle.log(QStringLiteral("进行界面参数初始化......"));
  p.safeTimeOk = kiv::ReadSafeTime(s.handle, s.address, s.safeTime, &p.safeTime);
  if (!p.safeTimeOk) cycle.fail(QString::fromUtf8(m.outputs ? "读取安全通信时间失败" : "获取安全通信时间失败"));
  if (cycle.stopping()) return p;
  p.rangeOk = ReadRange(s.handle, s.address, m, p.range);
  if (!p.rangeOk) cycle.fail(QStringLiteral("获取电流量程失败"));
  if (cycle.stopping()) return p;
  p.transformOk = ReadTransform(s.handle, s.address, m, p.transform);
  if (!p.transformOk) cycle.fail(QStringLiteral("获取数据转换方式失败"));
  if (m.outputs && !cycle.stopping()) {
    ReadOutputParams(s, p.out, cycle);
    ReadAlarmStates(s, p.states, cycle);
  }
  // The end row comes with the result, after the pass's failure rows.
  p.complete = !cycle.stopping();
  return p;
}

SReading ReadCurrents(const SReadSnapshot& s, kiv::WorkerCycle& cycle) {
  const SCurrentModel& m = *s.model;
  SReading r;
  const int n = s.channels;
  bool ok = m.read == CurrentRead::InputRegs
                ? QMR8642K_ReadInputRegsUInt16(s.handle, s.address, m.currentReg, n, r.codes.data())
                : QMR8642K_ReadDeviceAD_WORD_Addr(s.handle, s.address, m.currentReg, r.codes.data(), 0, n - 1);
  if (ok && m.frequencies) ok = QMR8642K_ReadInputRegsUInt16(s.handle, s.address, kFrequencyReg, n, r.fcodes.data());
  if (!ok) {
    cycle.fail(QStringLiteral("数据读取失败!"));
    return r;
  }
  r.ok = true;
  r.conversion = s.feed->Current();
  for (size_t i = 0; i < size_t(n); ++i) {
    ConvertCurrent(m, r.conversion, r.codes[i], r.values[i], r.texts[i]);
    if (m.frequencies) ConvertFrequency(r.conversion, r.fcodes[i], r.fvalues[i], r.ftexts[i]);
  }
  if (m.outputs) {
    const SParamSnapshot coils{.handle = s.handle, .address = s.address, .model = s.model, .safeTime = {}};
    ReadAlarmStates(coils, r.states, cycle);
  }
  return r;
}

bool WriteRange(int32_t h, int32_t a, const SCurrentModel& m, int range) {
  const int32_t r = range;
  const uint16_t w = uint16_t(range);
  switch (m.range) {
    case RangeCall::Named: return QMR8642K_SetModeAD_Multi(h, a, &r, 0, 0);
    case RangeCall::NamedAt: return QMR8642K_SetModeAD_Multi_Addr(h, a, m.rangeReg, &r, 0, 0);
    case RangeCall::Holding: return QMR8642K_WriteMultiRegsUInt16(h, a, m.rangeReg, 1, &w);
  }
  return false;
}

bool WriteTransform(int32_t h, int32_t a, const SCurrentModel& m, int mode) {
  if (m.transform == TransformCall::Bytes) {
    const uint8_t bytes[2] = {uint8_t(mode >> 8), uint8_t(mode)};
    return QMR8642K_WriteMultiRegs(h, a, m.transformReg, 1, bytes);
  }
  const uint16_t w = uint16_t(mode);
  return QMR8642K_WriteMultiRegsUInt16(h, a, m.transformReg, 1, &w);
}

}  // namespace kiv::energy_2
