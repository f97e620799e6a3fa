/*
 * Reads, shows and writes a module's safe time together with its mode, the time through the
 * SafeTimeSetting functions and the mode through the watchdog calls. A read fills optional values,
 * which ShowSafeComm then copies to the controls and to the caller's variables. SetSafeComm goes
 * the other way, time first, and updates those variables only with what the module is known to
 * hold. Errors go to the log callback that the caller passes in.
 */
#include "pages/base/SafeCommSetting.h"

#include "devicelib/QMR8642K_32.h"
#include "pages/base/PageWorker.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>

namespace kiv {

QComboBox* safeModeCombo(int id, QWidget* parent) {
  auto* mode = kiv::makeControl<QComboBox>(id, parent);
  kiv::addComboItem(mode, QStringLiteral("超时后复位"));
  kiv::addComboItem(mode, QStringLiteral("超时后输出安全状态"));
  // The selection number is used as the mode value without translation, so the order of the two
  // items above matters; -1 shows neither until a mode is known.
  kiv::setComboSelection(mode, -1);
  return mode;
}

std::optional<int32_t> ReadSafeMode(int32_t hDevice, int address, const std::function<void(const QString&)>& log,
                                    const char* failure) {
  int32_t value = 0;
  if (QMR8642K_WdgGetMode(hDevice, address, &value, 1, 2)) return value;
  log(QString::fromUtf8(failure ? failure : "读取安全通信模式失败"));
  return std::nullopt;
}

bool WriteSafeMode(int32_t hDevice, int address, int32_t mode, const std::function<void(const QString&)>& log,
                   const char* failure) {
  if (QMR8642K_WdgSetMode(hDevice, address, &mode, 1, 2)) return true;
  log(QString::fromUtf8(failure ? failure : "设置安全通信模式失败"));
  return false;
}

std::optional<int32_t> WriteSafeModeShown(QWidget* page, int modeId, int32_t mode, const std::function<bool(int32_t)>& write,
                                          const std::function<std::optional<int32_t>()>& read) {
  // A write that was taken is trusted without reading back; only a refusal costs a second call to
  // the module.
  if (write(mode)) return mode;
  const std::optional<int32_t> held = read();
  // When the read fails as well, -1 clears the combo, so it does not go on showing a mode the
  // module refused.
  kiv::setComboSelection(kiv::comboItem(page, modeId), held.value_or(-1));
  return held;
}

std::optional<int32_t> WriteSafeModeShown(QWidget* page, int modeId, int32_t hDevice, int address, int32_t mode,
                                          const std::function<void(const QString&)>& log) {
  return WriteSafeModeShown(
      page, modeId, mode, [&](int32_t m) { return WriteSafeMode(hDevice, address, m, log); },
      [&] { return ReadSafeMode(hDevice, address, log); });
}

QGroupBox* safeCommGroup(QWidget* parent, const SafeCommRow& r) {
  auto* group = new QGroupBox(QStringLiteral("安全通信参数"), parent);
  auto* grid = new QGridLayout(group);
  auto* mode = safeModeCombo(r.modeId, group);
  if (!r.modeUsed) kiv::setComboSelection(mode, 0);  // a mode the module holds shows none until read
  mode->setEnabled(r.modeUsed);
  form::labelledRow(grid, 0, QStringLiteral("安全通信模式"), {mode});
  kiv::safeTimeRow(grid, 1, group, r.time);
  return group;
}

SafeCommValues ReadSafeComm(int32_t hDevice, int address, const SafeCommRow& r,
                            const std::function<void(const QString&)>& log) {
  SafeCommValues v;
  int32_t value = 0;
  // The two reads are independent: a failed time is logged and the mode is still tried, so the
  // result can hold either value alone.
  if (ReadSafeTime(hDevice, address, r.time, &value))
    v.time = value;
  else
    log(QStringLiteral("读取安全通信时间失败"));
  if (r.modeUsed) v.mode = ReadSafeMode(hDevice, address, log);
  return v;
}

SafeCommValues ReadSafeCommThenAnnounce(int32_t hDevice, int address, const SafeCommRow& r, WorkerCycle& cycle) {
  // The read comes first so that its failures stand in the log before the row that announces the
  // next step.
  SafeCommValues v = ReadSafeComm(hDevice, address, r, [&cycle](const QString& text) { cycle.fail(text); });
  cycle.log(QStringLiteral("读取界面参数......"));
  return v;
}

void ShowSafeComm(QWidget* page, const SafeCommRow& r, const SafeCommValues& read, int32_t& time, int32_t& mode) {
  if (read.time) {
    time = *read.time;
    ShowSafeTime(page, r.time, time);
  }
  if (read.mode) {
    mode = *read.mode;
    kiv::setComboSelection(kiv::comboItem(page, r.modeId), mode);
  }
}

void SetSafeComm(QWidget* page, int32_t hDevice, int address, const SafeCommRow& r,
                 const std::function<void(const QString&)>& log, int32_t& time, int32_t& mode) {
  const SafeTimeWrite w = SetSafeTime(page, hDevice, address, r.time, log);
  // Only a refused text ends the handler here. A time write that failed has outcome Failed and
  // goes on to the mode.
  if (w.outcome == SafeTimeWrite::Refused) return;  // nothing written
  // No earlier time is passed to SetSafeTime, so after a failed write and a failed read again
  // `held` is empty and `time` keeps its old value.
  if (w.held) time = w.held.Value();  // written, or what the module holds after a refusal
  if (!r.modeUsed) return;
  const int32_t chosen = kiv::comboSelection(kiv::comboItem(page, r.modeId));
  if (chosen < 0) return;  // no mode written while none is shown
  // An empty result means the mode was neither written nor read back; `mode` then stays as it was
  // although the combo shows none.
  if (const std::optional<int32_t> held = WriteSafeModeShown(page, r.modeId, hDevice, address, chosen, log)) mode = *held;
}

}  // namespace kiv
