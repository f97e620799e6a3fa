#pragma once
// What the AC current pages' workers read: the parameter pass and one acquisition cycle, each a
// step on a snapshot that returns its result by value (PageWorker.h).
#include "pages/base/SafeTimeSetting.h"
#include "pages/energy_2/Models.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>

namespace kiv {
class WorkerCycle;
}

namespace kiv::energy_2 {

// The conversion settings a running acquisition follows: the UI thread sets them when the module
// took a new range, the worker takes them at each cycle.
class ConversionFeed {
 public:
  SConversion Current() const {
    std::lock_guard lock(m_mutex);
    return m_conversion;
  }
  void Set(const SConversion& c) {
    std::lock_guard lock(m_mutex);
    m_conversion = c;
  }

 private:
  mutable std::mutex m_mutex;
  SConversion m_conversion;
};

// Alarm states of the eight inputs and the two output states (alarm-linked outputs only).
struct SAlarmStates {
  bool alarmsOk = false;
  std::array<uint8_t, 8> alarms{};
  bool outputsOk = false;
  std::array<uint8_t, 2> outputs{};
};

// The alarm settings of both outputs, in the order of kOutputSettings.
constexpr int kOutputSettingCount = 5;
struct SOutputParams {
  bool safeModeOk = false;
  int32_t safeMode = 0;
  bool powerOnOk = false, safeOk = false;
  std::array<int32_t, 2> powerOn{}, safe{};
  std::array<bool, kOutputSettingCount> settingOk{};
  std::array<std::array<uint16_t, 2>, kOutputSettingCount> settings{};
};
// Holding register of each alarm setting (mode, upper, lower, channel, scope).
constexpr size_t kChannelSetting = 3;  // the alarm channel's place in kOutputSettingRegs
constexpr int kOutputSettingRegs[kOutputSettingCount] = {outreg::kAlarmMode, outreg::kUpper, outreg::kLower,
                                                         outreg::kChannel, outreg::kScope};

struct SParamSnapshot {
  int32_t handle = -1;
  int32_t address = 0;
  const SCurrentModel* model = nullptr;
  kiv::SafeTimeRow safeTime;
};
struct SParams {
  bool optionOk = false;
  uint16_t option = 0;
  bool safeTimeOk = false;
  int32_t safeTime = 0;
  bool rangeOk = false;
  int range = 0;
  bool transformOk = false;
  int transform = 0;
  SOutputParams out;
  SAlarmStates states;
  bool complete = false;  // the pass was not cut short by a stop
};
SParams ReadParams(const SParamSnapshot& s, kiv::WorkerCycle& cycle);

struct SReadSnapshot {
  int32_t handle = -1;
  int32_t address = 0;
  const SCurrentModel* model = nullptr;
  int channels = 0;
  std::shared_ptr<const ConversionFeed> feed;
};
struct SReading {
  bool ok = false;
  SConversion conversion;
  std::array<uint16_t, kMaxChannels> codes{}, fcodes{};
  std::array<float, kMaxChannels> values{}, fvalues{};
  std::array<QString, kMaxChannels> texts, ftexts;
  SAlarmStates states;
};
SReading ReadCurrents(const SReadSnapshot& s, kiv::WorkerCycle& cycle);

// Device calls of the settings the user writes (UI thread).
bool WriteRange(int32_t h, int32_t a, const SCurrentModel& m, int range);
bool WriteTransform(int32_t h, int32_t a, const SCurrentModel& m, int mode);

}  // namespace kiv::energy_2
