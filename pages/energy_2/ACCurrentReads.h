#pragma once
// What the AC current pages' workers read: the parameter pass and one acquisition cycle, each a
// step on a snapshot that returns its result by value (PageWorker.h).
#include "pages/base/ReadValue.h"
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

// Alarm states of the eight inputs and the two output states (alarm-linked outputs only), each
// read or not by its own call.
struct SAlarmStates {
  kiv::ReadValue<std::array<uint8_t, 8>> alarms;
  kiv::ReadValue<std::array<uint8_t, 2>> outputs;
};

// The alarm settings of both outputs, in the order of kOutputSettings.
constexpr int kOutputSettingCount = 5;
struct SOutputParams {
  kiv::ReadValue<int32_t> safeMode;
  kiv::ReadValue<std::array<int32_t, 2>> powerOn, safe;
  std::array<kiv::ReadValue<std::array<uint16_t, 2>>, kOutputSettingCount> settings{};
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
  kiv::ReadValue<uint16_t> option;  // models with frequencies only
  kiv::ReadValue<int32_t> safeTime;
  kiv::ReadValue<int> range, transform;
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
// One cycle's currents (and frequencies), converted by the settings the cycle ran under.
struct SCurrents {
  SConversion conversion;
  std::array<uint16_t, kMaxChannels> codes{}, fcodes{};
  std::array<float, kMaxChannels> values{}, fvalues{};
  std::array<kiv::ReadText, kMaxChannels> texts, ftexts;  // not read where nothing converts
};
struct SReading {
  kiv::ReadValue<SCurrents> currents;  // not read when a code read failed
  SAlarmStates states;
};
SReading ReadCurrents(const SReadSnapshot& s, kiv::WorkerCycle& cycle);

// Device calls of the settings the user writes (UI thread).
bool WriteRange(int32_t h, int32_t a, const SCurrentModel& m, int range);
bool WriteTransform(int32_t h, int32_t a, const SCurrentModel& m, int mode);

}  // namespace kiv::energy_2
