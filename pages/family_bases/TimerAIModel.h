#pragma once
// The timer-polled analog input pages as data: what differs between the models of the families
// that use the timer page (channel counts, control ids, range tables, the interval rule, what the
// display block holds, the suffix variants). The rows live in the families; the model text,
// template and channel count come from the module's factory row.
#include "pages/base/ReadInterval.h"

#include <QString>

#include <cstdint>
#include <span>

namespace kiv::timer_ai {


constexpr int kMaxChannels = 16;

// One entry of a range combo: the text shown and the range code the library and the range
// functions understand. A combo's item index is the table index.
struct SInputRangeItem {
  const char* text;
  int32_t code;
};

// A page's own linear conversion over 65536 steps (min + (max - min) * raw / 65536).
struct SScaleRow {
  int32_t code;
  float min;
  float max;
  const char* unit;
};

// One LED display mode of a display module: the combo text, the mode sent, and whether the mode
// hands the display to the host (the value edit and its button are usable).
struct SLedMode {
  const char* text;
  int32_t mode;
  bool hostControl;
};

enum class RangeKind {
  Common,      // one input-type combo sets every channel
  PerChannel,  // one range combo per channel, every channel the same table
  EvenOdd,     // one range combo per channel, even and odd channels their own tables
};

enum class LedValue {
  Never,    // the value controls are never enabled
  AsTyped,  // the text as typed, with its own length
  Five,     // exactly five characters
};

// Control ids of a page.
struct STimerIds {
  int inputType = 0;    // common input-type combo (0: none)
  int displayType = 0;  // "工程单位" / "原码值"
  int interval = 0;
  int start = 0;
  int stop = 0;
  int value = 0;        // single-channel value edit (0: channel grid)
  int follow = 0;       // "跟随通道0量程" (0: none)
  int grounding = 0;    // "接地方式" combo (0: none)
  int waveFrame = 0;    // waveform panel frame (0: none)
  int saveInterval = 0;  // data-save interval edit, read at Start and locked while acquiring (0: none)
  int setGrounding = 0;  // "设置" beside the grounding combo (0: none)
};

// What a tick reads.
enum class TickRead {
  DeviceAD,        // the channels' codes
  ValuesBurnouts,  // the channels' values (width 2), then their burn-out flags
  WordsBreaks,     // the channels' codes through the averaging-meter read, then, when the page asks,
                   // the inputs' break states
};

// How a variant's per-channel ranges are found at initialisation.
enum class VariantRanges {
  ReadEach,   // each channel's code read, its combo filled and selected
  Channel0,   // channel 0's code read and given to every channel; the combos stay empty
  Fixed,      // the variant's current code for channels 0..7; the combos stay empty
};

// One suffix variant of a page: what the identity's suffix changes. A page's first variant also
// serves a suffix that none of its rows names.
struct STimerVariant {
  uint16_t suffix;          // two letters, the first in bits 8..15
  const char* caption;      // outer group 1463 (null: the row's caption)
  const char* model;        // the page's model text (null: the factory row's)
  int channels;             // 0: the factory row's channel count
  bool di;                  // four DI lamps, read on every tick
  VariantRanges ranges;
  int32_t currentCode;      // Fixed: the code of channels 0..7 (common pages: the input type)
  bool writeCurrentCode;    // Fixed: the code is written to channel 0 at initialisation
  int32_t voltageCode;      // the code of channels 8 and up (0: their channel's own)
  std::span<const SInputRangeItem> table;  // the input-type list (empty: the row's)
  bool hideInputType;       // the input-type combo and its label are hidden
  const char* upperFrame;   // caption of frame 1520 (null: the frame is not drawn)
  const char* lowerFrame;   // caption of frame 1521 (null: the frame is not drawn)
  double fullScale;         // raw steps over a range (0: 65536)
};

// The display block of a single-channel display module.
struct SDisplayBlock {
  std::span<const SLedMode> ledModes;
  bool readLedMode;   // read at initialisation (else item 0, value controls disabled)
  int ledOtherIndex;  // selection for a read mode not in ledModes (-1: none)
  LedValue ledValue;
  int ledGroupId;     // numbered LED group (0: none)
  bool alarms;        // limits, output level and alarm lamp
  bool shortLimits;   // limits shown through the short formatter
  bool rereadLimits;  // limits read again shortly after an input-type change
  bool ambient;       // ambient temperature and correction
};

struct STimerAIModel {
  const char* caption;                    // outer group
  int captionId;                          // 1463 when the page numbers it, else 0
  const char* shownCaption;               // caption set at initialisation (null: kept)
  const char* inputGroup;                 // group around the channels
  STimerIds ids;
  std::span<const int> checkIds;          // channel check boxes (empty: none, always shown)
  const char* checkText;                  // "%1" = channel
  std::span<const int> valueIds;
  std::span<const int> rangeIds;          // per-channel range combos
  RangeKind rangeKind;
  std::span<const SInputRangeItem> table;      // common, per-channel or even-channel table
  std::span<const SInputRangeItem> oddTable;   // odd channels (EvenOdd)
  const char* inputTypeLabel;
  const char* displayTypeLabel;
  const char* intervalLabel;
  kiv::IntervalText intervalRule;  // how Start takes the interval (BoxKeeps: a refused text keeps the one in force)
  bool intervalLockedWhileAcquiring;
  const char* headerField;                // CSV field of a channel, "%1" = channel
  const char* setRangeFailure;
  bool readIdentity;                      // the identity is read once at initialisation
  const SDisplayBlock* display;           // display modules only
  // Pages with suffix variants, frames and more than one channel block.
  std::span<const STimerVariant> variants = {};  // read from the identity at initialisation
  int blockChannels = 0;                  // channels per block of the grid, blocks side by side (0: one)
  std::span<const int> frameIds = {};     // numbered frame of each block
  int inputTypeWrites = 0;                // channels an input-type change writes (0: every channel)
  const char* readFailure = nullptr;      // text of a failed read (null: the common text)
  bool checksFreeWhileAcquiring = false;  // the channel boxes stay usable while acquiring
  bool followFreeWhileAcquiring = false;  // the follow button stays usable while acquiring
  bool keepHeaderAtStop = false;          // Stop leaves the recorder's pending header
  TickRead tickRead = TickRead::DeviceAD;
  int defaultInterval = 0;                // ms shown at initialisation (0: kDefaultIntervalMs)
  const char* followCaption = nullptr;    // the follow button's caption (null: "跟随通道0量程")
  int recorderFrame = 0;                  // the recorder panel's frame (0: ids::kRecorderFrame)
  const char* rowTime = nullptr;          // the CSV row's time field (null: CsvRowTime's)
  // Numbered labels before the range combos, one per channel (empty: a "量程" heading instead).
  std::span<const int> rangeLabelIds = {};
  const char* rangeLabel = "";
  bool identityAfterRanges = false;       // the variant's identity is read after the ranges (not before)
  bool panelsAtStart = false;             // waveform panel and recorder made before the start-up reads
  int rangeWritePauseMs = 0;              // a channel's range write: the module's next request waits this long
};

// Value and text of a raw code by a page's own conversion: the row's value rounded to single
// precision, "%.3f" and, when withUnit, a blank and the unit. The thermocouple codes 16..24 with a
// raw code of 0 give 8888.8 and "8888.8 ℃"; any other code 0 and an empty text.
float ScaleRawCode(std::span<const SScaleRow> rows, int32_t code, int32_t raw, bool withUnit, QString& text,
                   double fullScale = 65536.0);

// The index of the first entry with this code, or -1.
int RangeIndex(std::span<const SInputRangeItem> table, int32_t code);

// Control ids shared by the display modules.
namespace ids {
constexpr int kCaption = 1463;
constexpr int kRecorderFrame = 1749;
constexpr int kLedMode = 1395;
constexpr int kSetLedValue = 1125;
constexpr int kLedValue = 1157;
constexpr int kHighLimit = 1205;
constexpr int kLowLimit = 1206;
constexpr int kSetLimits = 1207;
constexpr int kOutputLevel = 1203;
constexpr int kSetOutputLevel = 1204;
constexpr int kAlarmLamp = 2310;
constexpr int kReadAmbient = 1208;
constexpr int kAmbient = 1210;
constexpr int kCalibrate = 1209;
constexpr int kCorrection = 1211;
}  // namespace ids

constexpr unsigned kAcquireTimer = 1;
constexpr int kDefaultIntervalMs = 500;
constexpr int kDefaultSaveIntervalMs = 10000;
constexpr int kLimitRereadMs = 100;  // after an input-type change, before the limits are read again

// The DI lamp block of the variants with digital inputs.
constexpr int kDiCount = 4;
namespace ids {
constexpr int kUpperFrame = 1520;
constexpr int kLowerFrame = 1521;
constexpr int kInputTypeLabel = 1519;
constexpr int kDiLabels[kDiCount] = {1572, 1573, 1574, 1575};
constexpr int kDiTexts[kDiCount] = {1568, 1569, 1570, 1571};
constexpr int kDiLamps[kDiCount] = {2315, 2324, 2325, 2326};
}  // namespace ids

constexpr int kFirstVoltageChannel = 8;  // channels 8 and up take a variant's voltage code

}  // namespace kiv::timer_ai
