#pragma once
// The configurable multi-channel input pages as data: what differs between their models (channel
// count, range table, which calls reach the module, the safe time, who owns the channel enables,
// the conversion, the waveform axis rule, control ids and texts). The families hold the rows; the
// model text and template come from the module's factory row.
#include "pages/base/ReadInterval.h"
#include "pages/base/SafeTimeSetting.h"

#include <QString>

#include <cstdint>
#include <span>

class CBaseDlgClass;

namespace kiv::eight_channel {

constexpr int kEightChannels = 8;  // the most channels a row has

// One entry of a range box: caption, range code, and the limits of the page's own conversion.
struct SRangeName {
  const char* caption;
  int32_t code;
  float min = 0;
  float max = 0;
};

enum class Conversion {
  Divide65536,  // the page's three voltage ranges over raw / 65536
  TableScale,   // min + (max - min) * raw / full scale over the page's table
  RangeFormat,  // the shared range formatter, the row's valueFormat
  Temperature,  // RTD codes: the shared range formatter, or signed 0.1 degree in direct mode; break flags
  CurrentCodes, // the current and 35 V codes 0x72..0x75 over raw / 65536 with each code's format; others 8888.8
};

// The named calls that read and write module-owned enables and ranges.
enum class ChannelCalls {
  ModeAD,      // GetDeviceADStatus, GetModeAD_Multi, SetDeviceADEanble, SetModeAD(_Multi)
  InputRange,  // GetChanEnableSts, Get/SetInputRange_Multi, SetChanEnableSts
  AIRanges,    // AIGetChanEn / AISetChanEn, AIGetRng / AISetRng over channels first..last
  AMMRanges,   // AIGetChanEn / AISetChanEn, AMM_AD_Get/SetInputRange one channel at a time
};

enum class SafeTime { None, Register, Named, Holding };
// Page: the enables only select what is shown; Module: read by the start-up read and written on
// change; ReadAtOpen: as Module, but unreadable enables leave every channel enabled and locked.
enum class EnableOwner { Page, Module, ReadAtOpen };
// When the waveform axis takes a channel's range: the enabled channels share one range code, and
// the enabled channels (EnabledTypes) or all eight (AllTypes) share channel 0's display type.
enum class AxisRule { EnabledTypes, AllTypes };
// How the axis follows in direct temperature mode: only the Y range is set, or the record goes to
// the waveform's mode change (Wide: one tenth more on the raw axis, 11 degrees more on the value axis).
enum class DirectAxis { YRange, ModeChange, ModeChangeWide };

struct SEightChannelIds {
  int start;
  int stop;
  int copyRange;   // 0: none
  int copyEnable;  // 0: none
  int enableAll;   // 0: none
  int recorderFrame;
  std::span<const int> valueIds;
  std::span<const int> unitIds;
  // The configuration buttons (0: the shared ids 1357, 1354, 1356).
  int restoreDisplay = 0;
  int exportConfig = 0;
  int importConfig = 0;
  int waveFrame = 0;     // the waveform panel's frame (0: 2203)
  int channelFrame = 0;  // number of the box round the channels (0: none)
  bool copyEnableIdle = false;  // the copy-enable button is shown without an action
};

struct SVariant;
struct SSamplingRow;

// A model whose own registers hold the channel settings: the enables as one word of bits, one
// range code a register, the break flags as coils. A failed start-up read gives every channel
// the defaults.
struct SChannelRegisters {
  int enableMask;         // holding register, bit i = channel i
  int firstRange;         // holding registers, one per channel
  int breakCoils;         // coils, one per channel, 1 = open sensor
  int32_t defaultRange;   // every channel's code when the ranges are not read
  const char* safeTimeFailure;
  const char* enablesFailure;
  const char* rangesFailure;
};

// The environment temperature and the cold-junction calibration of the thermocouple modules:
// through the named calls (the module reports the temperature + 40; the calibration goes as 8
// bits of tenths, -12.8..12.7) or through an input and a holding register (signed tenths).
enum class AmbientCalls { Named, Registers };
struct SAmbientRow {
  AmbientCalls calls;
  int readButton;
  int display;
  int calibEdit;
  int calibButton;
  int inputRegister = 0;  // Registers
  int calibRegister = 0;  // Registers
  bool atStart = false;   // read with the start-up read
};

struct SEightChannelModel {
  const char* caption;        // outer group box
  int captionId;              // 1463, or 0 when the frame has no number
  std::span<const SRangeName> ranges;
  int rangeRegister;          // holding register of the ranges' _Addr calls; -1: the named calls
  SafeTime safeTime;
  bool readWords;             // 16-bit codes from input register 0 (else the 32-bit named read)
  bool readIdentity;          // the suffix selects a variant (SVariant)
  EnableOwner enableOwner;
  Conversion conversion;
  uint32_t customDeviceType;  // device type handed to RawToValue for custom limits
  AxisRule axisRule;
  int defaultInterval;        // ms shown at start-up
  bool stopEnabledWhenReady;  // Stop is usable before the first start
  bool tooltips;              // the copy buttons carry tooltips and the copy bitmap
  SEightChannelIds ids;
  const char* copyRangeCaption;
  const char* dataFormatCaption;
  const char* setRangeFailure;
  const char* copyRangeFailure;
  const char* importDone;
  // Rows of the seven-channel RTD design set these; the others keep the defaults.
  ChannelCalls channelCalls = ChannelCalls::ModeAD;
  ChannelCalls importCalls = ChannelCalls::ModeAD;
  int convertModeRegister = -1;         // holding register of the code conversion mode; -1: none
  const char* valueFormat = "%0.3f";    // Temperature, RangeFormat: the engineering value's text; CurrentCodes: code 0x73's
  std::span<const SVariant> variants = {};
  bool rangesLocked = false;            // the range boxes are never enabled
  int rangeWritePauseMs = 0;            // after a single range write, before the axis follows
  uint32_t waveDeviceType = 0;          // device type in the waveform's range record
  const char* copyEnableTip = "采样使能向下复制";
  const char* intervalLabel = "采集间隔";
  bool dataFormatNamesModel = false;    // the data-format dialog gets the model text
  bool importLogsRefusal = false;       // a refused import write logs its text instead of importDone
  DirectAxis directAxis = DirectAxis::YRange;
  bool rangeTextHeader = false;         // CSV header fields "AI<n>(<unit>)(<range caption>)"
  bool thermocoupleMark = false;        // TableScale: a thermocouple code with raw 0 shows 8888.8
  const char* exportDone = "导出配置文件成功";
  int importPauseMs = 0;                // between the import's enable and range writes
  // ReadAtOpen: a refused enable write, "%d" the channel / first and last channel.
  const char* enableFailure = "AI%d修改使能状态失败";
  const char* copyEnableFailure = "AI%d~AI%d修改使能状态失败";
  // The display-format dialog over the page's channels (the family's own; null: the button does
  // nothing); the model text when the row names it.
  void (*dataFormat)(CBaseDlgClass* page, int channels, const QString& model) = nullptr;
  bool namedWordRead = false;           // readWords through the named word call, not input register 0
  // Thermocouple rows.
  const SChannelRegisters* registers = nullptr;  // the channel settings through these registers
  int rangeReadRegister = -1;           // the start-up read takes the ranges at this register (-1: as written)
  bool averagingRead = false;           // 32-bit codes and the enables through the averaging-meter reads
  bool breakFailureDrops = false;       // a failed break-flag read leaves the reading untaken (else: flags cleared)
  const char* directModeCaption = "温度直传(*0.1℃）";
  const char* openText = "8888.88";     // Temperature: the text of an open sensor
  const char* customFormat = "%0.3f";   // the text of a custom-limits value
  // Temperature: the engineering value and text of a code (null: the shared range formatter).
  float (*engineering)(int32_t range, int32_t raw, QString& text) = nullptr;
  const SAmbientRow* ambient = nullptr;
  bool importWrites = true;             // false: an import sets the page's enables and ranges only
  bool convertModeLocked = false;       // the conversion-mode combo locks with the settings
  bool displayLockedWhileAcquiring = false;  // data-format and restore buttons lock while acquiring
  // The unit statics follow the enables: the start-up and a change of every channel empty a disabled
  // channel's unit, and the page's own notice after a range or enable change empties a raw-code unit.
  bool enabledUnits = false;
  const char* readFailure = "AI数据读取失败!";  // a failed reading's row
  // Fixed-range and four-channel voltage and current rows.
  const kiv::SafeTimeRow* safeTimeRow = nullptr;  // the row's own safe-time row (null: by safeTime)
  bool rangesOneByOne = false;          // the start-up read takes each channel's range by itself
  bool enableAllOnlySets = false;       // "enable all" writes when checked; unchecking changes nothing
  bool enablesWhileAcquiring = false;   // the channel boxes stay usable while acquiring
  bool rawColumnBare = false;           // CSV header field of a raw-code channel "AI<n>"
  int snapshot = 0;                     // the waveform snapshot button (0: none)
  const SSamplingRow* sampling = nullptr;  // the sampling modules' reads, conversion and settings
  const char* valueHeading = "数值";     // heading of the value column
  const char* unitPlaceholder = "";      // unit texts until the start-up empties them
  const char* enableHeading = "通道";    // heading of the enable column
  const char* rangeHeading = "量程";     // heading of the range column
  bool unitStatics = false;             // the units are statics whoever owns the enables
  const char* intervalUnit = "ms";      // beside the interval edit
  const char* intervalNote = nullptr;   // a note under the interval row (null: none)
  const char* channelFrame = nullptr;   // group box round the channels and settings (null: none)
  bool noPortBox = false;               // no port: "未找到设备信息，操作无效。"
  bool watchdogTooltips = false;        // the page base's watchdog explanation on its controls
  bool axisAtStart = true;              // the start-up sets the waveform's curves and axis
  // How Start takes edit 1282: the box for a text that is no integer, and the interval in force stays
  // (at first the row's firstMs, else defaultInterval).
  kiv::SIntervalRule interval = {kiv::IntervalText::BoxKeeps};
  bool enableWritesAll = false;         // a channel box writes every channel's enable, not its own alone
  bool identityFirst = false;           // the identity is read before the settings (else after them)
  bool rangesBeforeEnables = false;     // the start-up reads the ranges, then the enables
  // Recorder and waveform panels made before the start-up reads (a row that reads its identity
  // makes them after it, so that they carry the variant's model text).
  bool panelsAtStart = false;
};

// A module variant the identity's suffix selects.
struct SVariant {
  uint16_t suffix;
  const char* model;  // null: the factory row's
  const char* caption;
  int fullScale;  // 65535 or 4095
};


// Control ids the three pages share.
namespace eight_ids {
constexpr int kCaption = 1463;
constexpr int kInterval = 1282;
constexpr int kSafeTime = 1283;
constexpr int kSetSafeTime = 1351;
constexpr int kFirstEnable = 1262;
constexpr int kFirstRange = 1334;
constexpr int kDataFormat = 2196;
constexpr int kRestoreDisplay = 1357;
constexpr int kExport = 1354;
constexpr int kImport = 1356;
constexpr int kWaveFrame = 2203;
constexpr int kConvertMode = 1344;
}  // namespace eight_ids

// The configuration buttons of a row: its own ids, else the shared ones.
inline int RestoreDisplayId(const SEightChannelIds& id) {
  return id.restoreDisplay ? id.restoreDisplay : eight_ids::kRestoreDisplay;
}
inline int ExportId(const SEightChannelIds& id) { return id.exportConfig ? id.exportConfig : eight_ids::kExport; }
inline int ImportId(const SEightChannelIds& id) { return id.importConfig ? id.importConfig : eight_ids::kImport; }
inline int WaveFrameId(const SEightChannelIds& id) { return id.waveFrame ? id.waveFrame : eight_ids::kWaveFrame; }

// The safe-time row of a model's safe time (not used with SafeTime::None).
const kiv::SafeTimeRow& SafeTimeRowOf(SafeTime safeTime);
// The row's own safe-time row when it has one, else that of its SafeTime.
const kiv::SafeTimeRow& SafeTimeRowOf(const SEightChannelModel& model);

// Code conversion modes of the RTD modules.
constexpr int kLinearMapping = 0, kDirectTemperature = 1;
// The text of a channel whose sensor is open.
constexpr const char* kOpenSensorText = "8888.88";

// Display types of a channel.
constexpr int kShowEngineering = 0, kShowRaw = 1, kShowCustom = 2;

// One channel's display settings, as the conversion reads them (the page converts only with
// settings the module gave).
struct SChannelShow {
  int32_t range = 0;
  int showType = kShowEngineering;
  float max = 0;
  float min = 0;
  int convertMode = kLinearMapping;
  bool open = false;  // the channel's break flag
};

// The value and text of one raw code by the row's conversion and the channel's display type;
// false (value and text untouched) for a display type the pages do not know. fullScale: 65535 or
// 4095 (TableScale). An engineering value of a code outside the table is 0 with an empty text; on
// TableScale a thermocouple code 16..24 with raw 0 gives 8888.8 and "8888.8 ℃". On Temperature an
// open channel gives "8888.88" with its value untouched. CurrentCodes: 0x72..0x75 over raw / 65536
// with each code's format (0x73 the row's valueFormat), any other code 8888.8 and "8888.8 ℃".
bool ConvertSample(const SEightChannelModel& model, int fullScale, const SChannelShow& show, int32_t raw,
                   float& value, QString& text);

// The index of the entry with this code, or -1.
int RangeNameIndex(std::span<const SRangeName> table, int32_t code);

}  // namespace kiv::eight_channel
