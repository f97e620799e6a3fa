#pragma once
// Register-level analog inputs: the module's own register block (ranges, enable word, conversion
// settings, limits, units, line resistance), read into the pages' SAnalogChannelParam records;
// the channel data decoded by data type and byte order; the CSV texts of converted data.
// Reads run on a page worker and return by value; storing into the records is on the UI thread.
#include "dialogs/analog/RegisterAIModel.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

struct SAnalogChannelParam;

namespace kiv::register_ai::reg {

// Registers (input unless noted).
constexpr int kData = 0;              // one word per channel, two for 32-bit data types
constexpr int kRange = 136;           // range code of channel k at 136 + k
constexpr int kStatus = 200;          // discrete input 200 + k: 1 = reading invalid
constexpr int kEnable = 220;          // enable word, bit k = channel k (the lists write holding 220)
constexpr int kWatchdog = 514;        // holding: watchdog time, 0.1 s
constexpr int kLineResistance = 5008; // holding: line-resistance compensation of channel k
constexpr int kConvertMode = 5100;    // holding: 0 off, 1 up/down limits, 2 K/B
constexpr int kDataType = 5101;       // holding: DataType
constexpr int kByteOrder = 5102;      // holding: 0..3
constexpr int kMultiplier = 5103;     // holding: float, two registers
constexpr int kHisMax = 225;         // history maximum, laid out as the data
constexpr int kHisMin = 292;         // history minimum
constexpr int kKB = 5200;             // holding: K and B floats of channel k at 5200 + 4k
constexpr int kLimits = 5457;         // holding: 4 floats per channel, channels 0..7
constexpr int kLimitsSecond = 5521;   // holding: channels 8..15
constexpr int kUnits = 7000;          // input: 4 bytes of unit text per channel
constexpr int kLimitChannelsPerBlock = 8;
constexpr int kLimitFloats = 4;       // code lower, code upper, data lower, data upper

enum DataType : uint16_t { kUInt16 = 0, kInt16 = 1, kUInt32 = 2, kInt32 = 3, kFloat = 4 };
inline bool Is32Bit(uint16_t type) { return type >= kUInt32 && type <= kFloat; }

// The 32-bit value (most significant byte first) of four wire bytes in byte order 0..3:
// 0 b0b1b2b3, 1 b3b2b1b0, 2 b1b0b3b2, 3 b2b3b0b1. Another order: nullopt.
std::optional<uint32_t> AssembleWord32(const uint8_t* bytes, int order);

// What a parameter pass reads besides the ranges and the data codes.
struct SParamPlan {
  int32_t handle = -1;
  int32_t address = 0;
  int channels = 16;
  bool watchdogTime = false;   // QMR8642K_WdgGetTime
  bool lineResistance = false; // 5008 + k
  bool enableMask = false;     // input 220
  bool conversion = false;     // 5100..5104 and the limit blocks
  bool units = false;          // input 7000
  int unitBytes = 4;           // bytes of unit text per channel
  bool codes = true;           // the data codes at input 0
  bool kb = false;             // K and B at 5200
  bool kbAfterLimits = false;  // K and B after the limit blocks
  bool unitsAfterRanges = false;  // the units right after the ranges
  int outputs = 0;             // analog outputs read first: ranges, codes, safe and power-on codes, rates
  bool outputRates = true;     // the outputs' rates too
  int rangeRegister = kRange;
  int watchdogRegister = kWatchdog;  // the start-up read of the watchdog word
  uint16_t firmwareGate = 0;   // nonzero: the identity first; conversion and units but before this firmware
  bool exactLimits = false;    // four floats per channel (else the whole block of eight)
  SAlarmRegisters alarms{};
  // The page's start-up read, before the rest (its first pass only).
  enum class Startup { None, NamedSafeTime, WatchdogSafeTime, WatchdogWord };
  Startup startup = Startup::None;
};

// The analog outputs' settings, one word per output; a failed read is empty.
struct SOutputBlock {
  std::optional<std::vector<uint16_t>> ranges, codes, safe, powerOn, rates;
};

// What it brought back; a read that failed (or was not made) is empty.
struct SParamBlock {
  bool stopped = false;  // ended at a stop check
  std::optional<int32_t> safeTime;
  std::optional<std::vector<uint16_t>> lineResistance, ranges, codes;
  std::optional<uint16_t> enableMask, convertMode, dataType, byteOrder;
  std::optional<float> multiplier;
  std::optional<std::vector<float>> kb;  // K, B per channel
  std::vector<std::optional<std::vector<float>>> limitBlocks;  // one per 8 channels
  std::optional<std::vector<QString>> units;
  std::optional<int32_t> startupSafeTime;  // the start-up read's value, when it was read
  std::optional<uint16_t> startupWatchdog;
  SOutputBlock outputs;
  std::optional<uint16_t> firmware;  // the identity's, when the gate asked for it
  bool gated = true;                 // conversion and units were asked for (no firmware before the gate)
  std::optional<std::vector<uint16_t>> alarmModes, alarmUpper, alarmLower;
  std::optional<std::vector<uint8_t>> alarmStates;
};

// The pass in the order of the module's block; each failure goes to fail(text) and the pass goes
// on; after the marked steps it ends when stopping() says so.
SParamBlock ReadParamBlock(const SParamPlan& plan, const std::function<void(const QString&)>& fail,
                           const std::function<bool()>& stopping);

// Into the records: ranges, enables (from the mask), conversion settings (the same in every
// record), limits, units, line resistance. A setting whose re-read failed keeps the value read
// before (the failure is the pass's row); one never read stays not read.
void StoreParamBlock(const SParamBlock& block, SAnalogChannelParam* records, int channels);

// The unit text of a channel: its bytes up to the first zero, from CP936, trimmed.
QString UnitText(const uint8_t* bytes, int count);

// One data reading in conversion mode, as the wire gave it.
struct SConvertedData {
  std::vector<uint16_t> words;   // 16-bit types: high byte first
  std::vector<std::optional<uint32_t>> raw32;  // 32-bit types: by byte order; empty for an unknown order
};
// Reads the channels' data by data type and byte order (a type above 4 reads nothing: nullopt
// without a failure); false in ok on a failed read.
std::optional<SConvertedData> ReadConvertedData(int32_t handle, int32_t address, int first, int channels,
                                                uint16_t type, uint16_t order, bool& ok);
// The channel data of wire bytes (two or four per channel by the type).
SConvertedData DecodeConvertedData(const uint8_t* bytes, int channels, uint16_t type, uint16_t order);
// Stores a reading into the records: words into wCode/sCode, 32-bit values into dwRaw/lRaw/fValue
// (set 0; sets 1 and 2 the history maximum and minimum fields); a channel without a value keeps
// its previous one.
void StoreConvertedData(const SConvertedData& data, SAnalogChannelParam* records, int channels, int set = 0);

// The CSV text of a converted channel by data type: "%u" / "%d" of the 16-bit code, "%u" / "%d"
// of the 32-bit value, the float with `decimals`; a type above 4: nullopt (the text stays).
std::optional<QString> ConvertedText(const SAnalogChannelParam& record, uint16_t type, int decimals = 3);

}  // namespace kiv::register_ai::reg
