#pragma once
// What a register-level input page's model row holds: its range table, how its codes become
// values, what its parameter pass reads, its safe-time controls and its CSV layout. The model text
// and template come from the factory row; the rows live with their families.
#include <cstdint>
#include <span>

namespace kiv::register_ai {

struct SRegisterRange {
  const char* caption;
  int32_t code;
  float min;
  float max;
  const char* unit;
};

// How a channel in display format 0 becomes a value and a text.
enum class RangeFormat {
  Range12,    // FormatRangeValue12 (value and text)
  SpanTable,  // (code / 65535) x span - span / 2, "%.3f"; other ranges "错误的模式"
  RangeFixed, // FormatRangeValue, then the value with the row's rangeDecimals
  Range,      // FormatRangeValue (value and text)
};

// The safe-communication time: holding register 514 (edit 1005, button 1013), or the library's
// safe-time calls (edit 1283, button 1351): the device safe time or the watchdog time.
enum class SafeTime { Watchdog514, NamedCalls, WatchdogCalls };

// The alarm block of a register-level module: holding registers of the alarm modes and of the
// upper and lower alarm values, discrete inputs of the alarm states, one per channel; 0: none.
struct SAlarmRegisters {
  int mode = 0, upper = 0, lower = 0, states = 0;
};

// Initial values of every channel record (a field not named is 0).
struct SRecordDefaults {
  bool convert = false, upDownLimit = false, enableToDevice = false, directScale = false;
  bool unit = false, lineResistance = false, enabled = false, status = false;
  float fullScale = 65535;
  uint16_t convertMode = 0, dataType = 0;
  int unitBytes = 0;
};

struct SRegisterAIModel {
  const char* caption;           // outer group box
  std::span<const SRegisterRange> ranges;
  int listRanges;                // rows the AI list gets (the window and the header get all)
  SRecordDefaults records;
  RangeFormat format;
  int customFullScale;           // full scale of display format 2
  const char* dateHeader;        // first of two time columns ("Date"), or null: one "Time" column
  bool checkBox;                 // acquisition by check box 2576 "AI" (else the start button)
  bool conversion;               // conversion registers 5100.. and limits
  bool units;                    // custom units at input 7000
  bool statusInputs;             // discrete 200 + k; 1 shows and records 8888.8
  std::span<const std::span<const SRegisterRange>> families;  // non-empty: the window offers a channel's family only
  bool rangeCaptionInHeader;     // CSV titles name the range's caption
  uint16_t fixedMask;            // nonzero: the enable word, never read
  SafeTime safeTime;
  bool startupWatchdogRead;      // 514 into edit 1005 at initialisation
  bool paramWatchdogTime;        // every parameter pass reads QMR8642K_WdgGetTime first (no start-up read then)
  bool refreshShowsSafeTime;     // WM_PAGE_REFRESH puts that time into the safe-time edit
  bool paramRefresh;             // the parameter pass ends with WM_PAGE_REFRESH
  bool keepParamCodes;           // the parameter pass's codes become the first values
  const char* safeTimeCaption;   // "安全通信时间" or "超时时间"
  bool history = false;          // history maximum and minimum at input 225 and 292
  bool kb = false;               // K and B at holding 5200
  bool kbAfterLimits = false;    // K and B read after the limit blocks (else before them)
  bool unitsAfterRanges = false; // the units read right after the ranges (else after the limits)
  bool paramCodes = true;        // the parameter pass reads the data codes too
  bool readAllButton = false;    // 1761 "获取所有参数"
  bool lockFirstPass = false;    // start, window and 1761 wait for the first parameter pass
  bool unitInConvertedHeader = false;  // with the module converting, CSV titles carry the custom unit
  bool unknownOrderAsLittle = false;   // a byte order above 3 reads as 1 (else it gives no value)
  int floatDecimals = 3;         // CSV text of float data
  int rangeDecimals = 3;         // RangeFixed text
  int customDecimals = 3;        // text of display format 2
  bool upload = false;           // check box 1398: the module's active upload
  int aoChannels = 0;            // analog outputs at 791.., read with the parameters and by the page's AO switch
  int recorderKinds = 1;         // kinds the recorder files (1 AI, 2 AO)
  bool keepHeaderOnStop = false; // stopping leaves the recorder's AI header as it was
  bool skipFailedReading = false;  // a failed data read gives no row
  int rangeRegister = 136;       // input registers of the range codes
  int channelLimit = 0;          // nonzero: the page handles only this many of the module's inputs
  int safeTimeRegister = 514;    // holding register of the safe time (SafeTime::Watchdog514)
  uint16_t firmwareGate = 0;     // nonzero: conversion, units and limits only from this firmware on (asked while it is unknown)
  bool exactLimits = false;      // the limit block holds four floats per channel only
  SAlarmRegisters alarms{};      // read with the parameters; the states also with each reading
  bool outputRates = true;       // the outputs' rates at 1051 are read with their settings
  bool recordRangeFlag = false;  // Range12: the record's range flag (bDirectScale) selects the range's span (else 0)
  bool customNameInHeader = false;  // a CSV title of display format 2 names the channel by its record's name
  int captionId = 0;             // number of the outer group box (0: none)
  bool windowLocksParamButton = true;  // "参数配置" stays grey while its window is open
};

constexpr int kMaxRegisterChannels = 16;

namespace regids {
constexpr int kTab = 2540, kRecorderFrame = 1726, kInterval = 1282, kWatchdog = 1005, kSetWatchdog = 1013;
constexpr int kSafeTime = 1283, kSetSafeTime = 1351, kParamConfig = 2196, kStart = 2576;
constexpr int kReadAll = 1761, kUpload = 1398;
}  // namespace regids

constexpr int kRegisterIntervalMs = 1000;  // the interval edit's first text

}  // namespace kiv::register_ai
