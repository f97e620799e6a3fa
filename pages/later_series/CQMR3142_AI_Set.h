#pragma once
// The modeless "AI参数配置" window of the QMR-3142 AI tab: per channel the sampling enable, the
// on-board range, the alarm mode and the upper and lower alarm limits (12-bit codes over the
// channel's scale), alarm clears, and the display formats that live only in the program. It reads
// the module's settings on a worker pass at start and on "获取配置参数"; writes run on the UI
// thread. Every change is reported to the AI tab by settingsChanged / formatChanged; the tab
// copies what it needs from Settings(). Created hidden, shown by the tab, hidden by "退出".
#include "pages/base/CBaseDlgClass.h"
#include "pages/base/PageWorker.h"
#include "pages/base/ReadValue.h"
#include "pages/later_series/CQMR3142Model.h"

#include <array>
#include <optional>

namespace kiv::later_series::mixed {

// The dialog's settings as read or written (range, enable, limits, modes; a failed re-read keeps
// what was read before) and as set for the display (format, unit, custom scale).
struct SAISettings {
  kiv::ReadValue<Codes> range;
  kiv::ReadValue<Bytes> enable;
  Codes format{};
  std::array<QString, kChannels> unit;
  std::array<float, kChannels> customMin{}, customMax{};
  kiv::ReadValue<Codes> upper, lower;
  kiv::ReadValue<AlarmModes> alarmModes;
};

namespace setids {
constexpr std::array<int, 4> kEnable = {1262, 1263, 1264, 1265};
constexpr std::array<int, 4> kRange = {1334, 1335, 1336, 1337};
constexpr std::array<int, 4> kAlarmMode = {2335, 2336, 2346, 2347};
constexpr std::array<int, 4> kUpper = {1349, 1350, 1351, 1352};
constexpr std::array<int, 4> kLower = {2226, 2227, 2228, 2229};
constexpr std::array<int, 4> kClear = {2231, 2232, 2233, 2234};
constexpr std::array<int, 4> kCustomShown = {1358, 1359, 1360, 1361};
constexpr std::array<int, 4> kFormat = {1345, 1346, 1347, 1348};
constexpr std::array<int, 4> kUnit = {1364, 1375, 1376, 1377};
constexpr std::array<int, 4> kCustomUpper = {1378, 1379, 1380, 1381};
constexpr std::array<int, 4> kCustomLower = {1382, 1383, 1384, 1385};
constexpr int kSetEnables = 1374, kAllChannels = 1398, kSetRanges = 1366, kFollowRange = 2217;
constexpr int kSetAlarmModes = 1370, kFollowAlarmMode = 2220, kSetLimits = 1372, kFollowUpper = 2222;
constexpr int kSetLowLimits = 1371, kFollowLower = 2221, kClearAll = 2364;
constexpr int kSetDisplay = 2196, kClearDisplay = 2427, kFollowFormat = 2224, kFollowUnit = 2225;
constexpr int kFollowCustomUpper = 2230, kFollowCustomLower = 2235;
constexpr int kGetParams = 2396, kApplyAll = 2397, kExit = 2, kConversion = 1344, kSetConversion = 1373;
}  // namespace setids

}  // namespace kiv::later_series::mixed

class CQMR3142_AI_Set : public CBaseDlgClass {
  Q_OBJECT

 public:
  using Settings = kiv::later_series::mixed::SAISettings;

  CQMR3142_AI_Set(const kiv::pages::PageRow& row, int nComPort, int nAddress);
  ~CQMR3142_AI_Set() override;

  const Settings& CurrentSettings() const { return m_Set; }
  bool IsReading() const { return m_Reader.isRunning() && !m_Reader.isStopping(); }
  int ReadsShown() const { return m_nReadsShown; }

  void OnBnClickedGetParams();
  // The read again while a setting is not known and no read runs.
  void ReadUnread();
  void OnBnClickedApplyAll();
  void OnBnClickedSetEnables();
  void OnBnClickedSetRanges();
  void OnBnClickedSetAlarmModes();
  void OnBnClickedSetLowLimits();
  void OnBnClickedSetLimits();
  void OnBnClickedClearAllAlarms();
  void OnBnClickedClearAlarm(int ch);
  void OnBnClickedAllChannels();
  void OnBnClickedSetDisplay();
  void OnBnClickedClearDisplay();
  void OnBnClickedExit();
  void OnCbnSelchangeAlarmMode(int ch);
  void OnCbnSelchangeFormat(int ch);

 signals:
  // What changed (CQMR3142_AI::Change) and 0, or the channel + 1 of a cleared alarm.
  void settingsChanged(int what, int channel);
  void formatChanged();

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;

 private:
  struct Job {
    int32_t handle = -1;
    int address = 0;
  };
  struct Reading {
    kiv::ReadValue<kiv::later_series::mixed::Codes> range, lower, upper, modes;
    kiv::ReadValue<kiv::later_series::mixed::Bytes> enable;
    bool complete = false;  // not ended by a stop
  };
  static Reading ReadParams(const Job& job, kiv::WorkerCycle& cycle);
  void OnParamsRead(const Reading& r);
  void ShowEnable(int ch);
  void ConnectControls();
  void StartRead();
  void FillChannel(int ch);
  void ShowLimits(int ch);
  void ShowLimit(int ch, bool upper);
  void ShowAlarmMode(int ch);
  void FollowModeEdits(int ch);
  void FollowFormatEdits(int ch);
  void TakeRangeLimits(int ch);
  // The custom scale, or that of a range read or written.
  kiv::ReadValue<kiv::later_series::mixed::LimitScale> ScaleOf(int ch) const;
  // The codes of a limit row: typed, or stored for a channel without an alarm mode; nothing
  // (after the box naming the channel, the limit and its scale) when a typed one is refused, or
  // (after a box naming the channels) when a stored one was never read.
  std::optional<kiv::later_series::mixed::Codes> TypedLimits(const std::array<int, 4>& ids,
                                                             const kiv::ReadValue<kiv::later_series::mixed::Codes>& stored,
                                                             const char* limitName);
  // The codes the module holds after the writes: none when it refused the reset (it keeps its
  // own), the zeros when it took the reset and refused the codes.
  std::optional<kiv::later_series::mixed::Codes> WriteLimits(int reg, const kiv::later_series::mixed::Codes& codes,
                                                             const char* resetFailure, const char* failure);
  void StoreLimits(const std::optional<kiv::later_series::mixed::Codes>& held, bool upper);
  bool WriteEnables();
  bool WriteRanges();
  bool ReadBusy();
  void CopyFromFirst(const std::array<int, 4>& ids);
  void CopyComboFromFirst(const std::array<int, 4>& ids);

  Settings m_Set;
  int m_nConvertMode = 0;  // always 0: the disabled conversion combo's entry
  int m_nReadsShown = 0;
  kiv::PageWorker<Job, Reading> m_Reader;
};
