#pragma once
// The history-value input pages as data: one row per model with its range table (each range's
// linear scale and text precision), which commands it has and the control ids of its channel
// table. The model text, template, device type and channel count come from the module's factory
// row; the families hold the rows.
#include "pages/base/ReadInterval.h"

#include <QString>

#include <cstdint>
#include <span>

class CBaseDlgClass;

namespace kiv {
struct SafeTimeRow;
}

namespace kiv::history_ai {

// One range of a page's table: the combo caption, the module's code, the scale the raw code
// 0..65535 maps onto, the unit the calibration dialog is told (null: the page's limits table has
// no row for it, a channel keeps its unit and limits), the decimals of its value text; the list it
// belongs to (models whose combos offer the list of the channel's code), the decimals of its
// alarm values.
struct SHistoryRange {
  const char* caption;
  int32_t code;
  float min;
  float max;
  const char* unit;
  int decimals;
  int group = 0;
  int alarmDecimals = 2;
};

struct SAIModuleAccess;

// Log texts that differ between the models (a %d takes the channel, or the first and last one).
struct SHistoryTexts {
  const char* enablesReadFailure = "获取AI通道使能状态失败";
  const char* setRangeFailure = "修改量程失败";
  const char* copyRangeFailure = "AI%d~AI%d修改AI量程失败";
  const char* copyEnableFailure = "AI%d~AI%d修改使能状态失败";
  const char* resetMaxFailure = "复位第%d通道的历史最大值失败";
  const char* resetMinFailure = "复位第%d通道的历史最小值失败";
  const char* rangesReadFailure = "获取AI量程状态失败";
};

// Control ids of one channel table; entry ch belongs to channel ch.
struct SHistoryIds {
  std::span<const int> enable, range, value, unit, histMax, histMin, resetMax, resetMin;
};

struct SHistoryAIModel {
  std::span<const SHistoryRange> ranges;
  bool snapshot;           // waveform snapshot command 2240
  bool calibration;        // data calibration command 1358
  bool fourDecimalCodes;   // codes 13 and 130 show "%.4f" even when the table lacks them
  const SHistoryIds* ids;
  // By-range value and text of a code through a function of the model's own (null: the table).
  float (*byRange)(int32_t range, int32_t code, QString& text) = nullptr;
  bool snapshotShown = false;      // the template shows the snapshot button
  bool headerWithRange = false;    // value columns "AI%d(unit)(range caption)"
  bool allFormatResets = false;    // an all-channel format notice without a record resets custom formats
  bool enableTakesRangeLimits = false;  // enabling a channel in custom display gives it its range's unit and limits
  bool splitEnableCopy = false;    // enable copy-down writes channels 0..15, then the high register
  bool startWaitsForParams = false;  // one thread slot: Start waits for the parameter pass
  int blockRows = 0;               // channel rows per block side by side (0: one block)
  bool recordingOffFirst = false;  // closing ends recording before it waits for the parameter pass
  bool controlsAtTop = false;      // read boxes over their columns, copy-down buttons beside channel 0 (else below)
  bool readBoxesAtTop = false;     // read boxes over their columns, copy-down buttons below
  // The display-format dialog over the page's channels (the family's own; null: the button does nothing).
  void (*dataFormat)(CBaseDlgClass* page, int channels) = nullptr;
  int displayThrottleMs = 500;     // results shown at most this often
  int customDecimals = 2;          // custom-unit value texts
  bool alarms = false;             // the module keeps an average and alarm states (CAlarmAIPage)
  bool settingsBelow = false;      // the settings below the table, beside the recorder
  bool unknownRangeMark = false;   // a code outside the table: no value text (also without this flag)
  const SAIModuleAccess* access = nullptr;  // how the page reaches the module (null: the named calls)
  const SafeTimeRow* safeTime = nullptr;    // the safe-time setting (null: the access's)
  bool rangeLists = false;         // a channel's combo offers the rows of its code's group, in order
  bool tableLimits = false;        // units and limits from the table (else the shared range table)
  bool zeroRangeStops = false;     // the parameters' fill stops at a channel of range 0 (the page stays unusable)
  bool enablesOnWhenUnread = false;  // unused: enables that cannot be read stay unread
  SHistoryTexts texts{};
  bool failedRereadKeeps = false;  // unused: a failed read after a history reset empties its edits
  // Start: the data exchange's box for a text that is not an integer; the interval in force stays.
  kiv::SIntervalRule interval{kiv::IntervalText::BoxKeeps};
};

// The control ids of the eight-channel templates.
extern const SHistoryIds kEightChannelIds;


constexpr int kFullScale = 65535;
constexpr int kMaxChannels = 32;
// Channels 0..15 take the named enable call; channels from 16 on the bits of this holding register.
constexpr int kEnableLowChannels = 16;
constexpr int kHighEnableRegister = 221;

// Display formats of a channel.
enum ShowType { kShowByRange = 0, kShowRaw = 1, kShowCustom = 2 };

// What converting a channel's code needs besides the model.
struct SChannelScale {
  int32_t range = 0;
  int showType = kShowByRange;
  float max = 0;
  float min = 0;
  bool known = true;  // the range was read: without it only raw codes have a text
};

// The row of the table with this code, or -1.
int RangeRow(std::span<const SHistoryRange> ranges, int32_t code);

// minimum + (maximum - minimum) * code / 65535, in double precision, rounded to single.
float ScaleCodeToRange(int32_t code, float min, float max);

// How the page reaches its module.
const SAIModuleAccess& AccessOf(const SHistoryAIModel& model);
// The page's safe-time setting: its own row, else its access's.
const SafeTimeRow& SafeTimeOf(const SHistoryAIModel& model);

// Value and text of one raw code: by range (the row's scale rounded to single precision, its
// decimals; a code outside the table gives 0 and no text), raw ("%d") or custom (the row's decimals).
float ConvertCode(const SHistoryAIModel& model, uint32_t deviceType, const SChannelScale& scale, int32_t code,
                  QString& text);

// Control ids shared by the templates.
namespace ids {
constexpr int kStart = 1125, kStop = 1127, kInterval = 1282, kSafeTime = 1283, kSetSafeTime = 1351;
constexpr int kEnableCopy = 2289, kRangeCopy = 2288, kResetAllMax = 2572, kResetAllMin = 2573;
constexpr int kReadValues = 2576, kReadHistMax = 2577, kReadHistMin = 1400, kReadAll = 2575;
constexpr int kDataFormat = 2196, kRestore = 1357, kSnapshot = 2240, kCalibrate = 1358;
constexpr int kCaption = 1463, kRecorderFrame = 1749, kWaveFrame = 2203;
}  // namespace ids

constexpr int kDefaultIntervalMs = 1000;

}  // namespace kiv::history_ai
