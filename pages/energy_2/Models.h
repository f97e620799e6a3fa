#pragma once
// The AC current input pages and the later three-phase meters: one row per model.
// The current page base (CACCurrentPage.h) reads the module's parameters once, polls the current
// codes paced by the read interval and converts them by the current range and the transform mode;
// the meter base (CLaterMeterPage.h) reads the meter's variant, ranges and ratios at start and its
// values on timer 1 or a reader; the rows say where each model keeps what.
#include "pages/family_bases/CEnergyMeterPage.h"
#include "pages/base/PageWorker.h"
#include "pages/base/ReadValue.h"
#include "pages/base/SafeTimeSetting.h"

#include <QString>

#include <cstdint>
#include <span>

namespace kiv::energy_2 {

constexpr int kMaxChannels = 16;
constexpr int kDefaultReadIntervalMs = 1000;  // the interval edit's first text
constexpr int kDisplayThrottleMs = 100;       // at most one display update per 100 ms
constexpr int kMinRange = 1, kMaxRange = 65535;
constexpr int kDirectMode = 2;                // transform mode written for "数据直传"; 0 linear
constexpr float kDirectWaveMax = 655.36f;     // highest value a direct code can carry
constexpr double kFrequencyFullScale = 500;   // Hz of frequency code 65535
constexpr int kSafeCommPauseMs = 50;          // between the safe mode and the safe time

// Numbered controls shared by every template of the family.
namespace ids {
constexpr int kFirstCurrent = 1133;  // edits of channels 0..n-1
constexpr int kCurrentUnits[kMaxChannels] = {1355, 1356, 1357, 1358, 1367, 1368, 1369, 1370,
                                             1359, 1363, 1364, 1365, 1366, 1372, 1383, 1385};
constexpr int kFrequencies[kMaxChannels] = {2741, 2742, 1149, 1150, 1151, 1152, 1153, 2743,
                                            2744, 1154, 1155, 1156, 1157, 1158, 1159, 1160};
constexpr int kFrequencyUnits[kMaxChannels] = {1360, 1361, 1362, 1371, 1373, 1374, 1375, 1376,
                                               1377, 1378, 1379, 1380, 1381, 1382, 1384, 1386};
constexpr int kInterval = 1282;
constexpr int kStart = 1215;
constexpr int kStop = 1216;
constexpr int kSafeTime = 1283;
constexpr int kSetSafeTime = 1351;
constexpr int kRange = 1349;
constexpr int kSetRange = 2196;
constexpr int kDisplayFormat = 1345;
constexpr int kTransform = 1344;
constexpr int kOption = 1346;
constexpr int kRecorderFrame = 1726;
constexpr int kWaveFrame = 2203;
// Outputs and alarms.
constexpr int kLamps[8] = {2735, 2736, 2274, 2275, 2280, 2281, 2282, 2283};
constexpr int kOutputs[2] = {57349, 57352};
constexpr int kSafeMode = 2449;
constexpr int kParamConfig = 2392;
}  // namespace ids

// Display formats (combo 1345).
constexpr int kEngineering = 0, kRaw = 1;

// How the current codes are read: QMR8642K_ReadDeviceAD_WORD_Addr at `currentReg`, or input
// registers from `currentReg`.
enum class CurrentRead { WordAt, InputRegs };
// Where the current range lives: QMR8642K_Get/SetModeAD_Multi (channel 0), the _Addr form at
// `rangeReg`, or the holding register `rangeReg`.
enum class RangeCall { Named, NamedAt, Holding };
// The transform mode: one 16-bit holding register, or its two bytes (high byte first).
enum class TransformCall { Word, Bytes };
// Linear mapping: code / 65535.0 x range, or code x range / 65536.
enum class LinearScale { Over65535, Times65536 };

// One AC current model; its channel count and code (also the waveform record's) come from the
// factory row the page is made with.
struct SCurrentModel {
  const char* caption = "";
  CurrentRead read = CurrentRead::WordAt;
  int currentReg = 0;
  LinearScale linear = LinearScale::Times65536;
  RangeCall range = RangeCall::Named;
  int rangeReg = 0;
  TransformCall transform = TransformCall::Bytes;
  int transformReg = 135;
  kiv::SafeTimeCall safeTime = kiv::SafeTimeCall::Named;
  int safeTimeReg = 514;
  const char* unit = "A";
  bool frequencies = false;  // 16 frequencies at input 600.. (and the acquisition option at 550)
  const char* safeTimeHint = "范围:5~65535\n禁用:0";
  bool rangeEditKeepsTyped = false;  // a failed range write leaves the typed text (else the range again)
  bool outputs = false;              // two alarm-linked outputs with their lamps and the parameter window
  const char* valuesTitle = "";  // the group of the channels' values (untitled: a frame)
  uint32_t waveRecordCode = 0;   // the waveform range record's code (0: the page's type code)
};

constexpr int kFrequencyReg = 600;
constexpr int kOptionReg = 550;  // 0 "电流和频率", 1 "电流"

extern const SCurrentModel kCurrent3407, kCurrent3107, kCurrent3107C, kCurrent3107N, kCurrent3735, kCurrent3650N;

// Registers of the alarm-linked outputs (DO c = 0, 1).
namespace outreg {
constexpr int kAlarmMode = 430, kUpper = 300, kLower = 364, kChannel = 580, kScope = 600;
constexpr int kAlarmCoils = 800;  // alarm states of input channels 0..7
constexpr int kOutputCoils = 65;  // DO0, DO1
constexpr int kAlarmSources = 8;  // input channels an output can watch
}  // namespace outreg

// One conversion of a code by the page's settings: the range and transform mode as the module gave
// them (a read, or a write it took).
struct SConversion {
  kiv::ReadValue<int> range;
  kiv::ReadValue<int> transform;
  int format = kEngineering;  // -1: none selected
  // Engineering values need both settings from the module; raw codes need neither.
  bool Scales() const { return format == kRaw || (format == kEngineering && range && transform); }
};
// The direct-mode scale of a range: 0.001 A per code up to 10, else 0.01.
float DirectScale(int range);
// Value and text of a current code ("%0.3f" at scale 0.001, else "%0.2f"; "%d" raw). Not read (and a
// value of 0) with no format or, in engineering format, while the range or transform mode is not read.
void ConvertCurrent(const SCurrentModel& m, const SConversion& c, uint16_t code, float& value, kiv::ReadText& text);
void ConvertFrequency(const SConversion& c, uint16_t code, float& value, kiv::ReadText& text);
// Top of the waveform's engineering axis; not read while a setting is not.
kiv::ReadValue<float> WaveMaximum(const SConversion& c);

// ---- later three-phase meters ----

using kiv::energy::EnergyForm;
using kiv::energy::PhaseRows;
using kiv::energy::SPhaseRow;
using kiv::energy::SSuffixRow;
using kiv::energy::SValueRow;
using kiv::energy::Titles;

// How a meter's readings come.
enum class MeterRead {
  Library,     // the ten GetEnergyVal calls, the environment calls after each phase
  ShortBlock,  // input registers 0..38, 0..40 with the environment
  LongBlock,   // input registers 0..51, 0..53 with the environment
  LineBlock,   // input registers 61..86: line voltages first, signed powers over 10000
};
// Texts of the three powers: "%.2f W" and so on, or the kilo rule (once, or with its second step).
enum class PowerText { Plain, Kilo, KiloTwice };
// When a transformer ratio is read at start: always, on the row's firmware, on its first variant.
enum class RatioRead { Always, OnFirmware, OnVariant };

struct SRatioControls {
  int edit;
  int label;
};

struct SMeterModel {
  const char* title;                    // template caption of 1463
  std::span<const SSuffixRow> variants; // suffixes that name a variant
  const SSuffixRow* otherVariant;       // any other suffix (null: names stay as the template's)
  bool environmentWithoutVariant;       // the environment flag when no variant matched
  const char* identityFailedBox;        // shown when the identity read fails (null: silent)
  const char* mismatchBox;              // shown when no variant matched (null: none)
  MeterRead read;
  int stopId;
  RatioRead ctRead, ptRead;
  uint16_t firmware;                    // OnFirmware ratios and full-scale energies (0: none)
  SRatioControls ct, pt;
  bool ctShown;                         // the CT edit is always shown (a failed read shows 1)
  EnergyForm energy;                    // the form on other firmware than `firmware`
  bool kwhUnit;                         // full-scale energies as "%.2fKwh"
  PowerText power;
  bool recorder;                        // the CSV panel and its rows
  bool precisionAtStart;                // combo 1344 enabled before the first start
  const char* rangeRefused;             // null: the page writes no ranges
  const char* ctRefused;                // null: a refused ratio is a row without a box
  const char* ptRefused;
  std::span<const SPhaseRow> rows;
  std::span<const SValueRow> totals;    // in the block's order, which the rows record
  std::span<const SValueRow> environment;
  bool clearAll;                        // 1357
  Titles phaseTitles;
  Titles totalTitles;                   // after phase A's fields
  std::span<const SValueRow> totalsShown{};  // the totals group's order and captions (empty: `totals`)
  bool precisionFirst = false;          // page start reads the precision before the ratios
};

extern const SMeterModel kModel3210, kModel3210A, kModel3210CT, kModel3210LC, kModel3210TS, kModel3210N;

// The line block of the QMR-3210LC: its first register, its length and what it holds.
namespace lineblock {
constexpr uint16_t kFirst = 61, kCount = 26;
constexpr int kLineVoltage = 61, kPhaseVoltage = 64, kCurrent = 67;
constexpr int kTotalActive = 70, kTotalReactive = 71, kTotalApparent = 72, kTotalPowerFactor = 73, kFrequency = 74;
constexpr int kPowerFactor = 75, kActive = 78, kReactive = 81, kApparent = 84;
constexpr double kDivisor = 10000.0;
constexpr double kHzPerCode = 0.0625;
constexpr int kFrequencyId = 2184;
}  // namespace lineblock

// ---- three-phase meters polled by a reader ----

// Where a reader meter's codes come from: the library quantities, or the short block from input 0.
enum class ReaderSource { Library, ShortBlock };
// When a transformer ratio is read at page start.
enum class RatioAt { Never, Always, OnFirmware };

constexpr int kMaxDisplayEntries = 40;  // a cycle needs at most 35
using kiv::energy::kReaderYieldMs;      // read interval 0: the pause between two cycles

// Controls of the reader meter templates besides the meter base's.
namespace readerids {
constexpr int kInterval = 1357;   // read interval, whole seconds
constexpr int kClearData = 1353;  // empties the value edits
constexpr SRatioControls kCt{1576, 1574}, kPt{1583, 1582};
}  // namespace readerids

// One entry of a cycle's display list: an edit and its new text.
struct SDisplayEntry {
  int id = 0;
  kiv::ReadText value;  // not read: the edit shows nothing
};
// One field of a cycle's CSV row: its edit's value of this cycle (not read: an empty field).
struct SRowField {
  int id = 0;
  kiv::ReadText value;
};

struct SReaderJob;
struct SReaderCycle;
// A row's reads after the phases (worker thread): display entries only, never recorded.
using ReaderExtraStep = void (*)(const SReaderJob& job, const kiv::energy::SRules& rules, SReaderCycle& c,
                                 kiv::WorkerCycle& cycle);

struct SReaderMeterModel {
  const char* title;                     // template caption of 1463
  std::span<const SSuffixRow> variants;  // suffixes that name a variant; any other keeps the template's names
  ReaderSource source;
  uint16_t fullScaleFirmware;            // energies in the full-scale form on this firmware only
  RatioAt ctRead, ptRead;
  const char* ctRefused;
  const char* ptRefused;
  std::span<const SPhaseRow> rows;       // the phase grid, top to bottom
  std::span<const int> order;            // quantities in the order they are read, shown and recorded
  Titles phaseTitles;                    // header titles in the same order ("%s" = phase letter)
  std::span<const SValueRow> environment;  // temperature first, then humidity (edits per template)
  std::span<const int> extraEdits;       // emptied by "清空数据" besides the phase values
  ReaderExtraStep extra;                 // null: none
};

extern const SReaderMeterModel kModel3828, kModel3828A, kModel3828CX;

// The demand and unbalance meter: input registers 41..43 (active, reactive, apparent demand) and 44..45
// (current, voltage unbalance), holding 260 the demand period in minutes.
namespace demand {
constexpr uint16_t kSuffix = 0x4358;  // letters C, X: the demand and unbalance values exist
constexpr uint16_t kDemandReg = 41, kDemandCount = 3, kUnbalanceReg = 44, kUnbalanceCount = 2;
constexpr uint16_t kPeriodReg = 260;
constexpr int kPeriodMin = 1, kPeriodMax = 30;
constexpr int kDemands[3] = {1575, 1577, 1578};
constexpr int kUnbalances[2] = {1579, 1580};
constexpr int kEdits[5] = {1575, 1577, 1578, 1579, 1580};
constexpr int kPeriod = 1581;
constexpr int kSetPeriod = 1352;
}  // namespace demand
// Worker thread: the demand and unbalance values of a cycle.
void ReadDemandAndUnbalance(const SReaderJob& job, const kiv::energy::SRules& rules, SReaderCycle& c,
                            kiv::WorkerCycle& cycle);

// ---- three-phase meters with active upload ----

// Controls of the upload meter templates besides the meter base's.
namespace uploadids {
constexpr int kInterval = 1573;      // manual acquisition's read interval, ms
constexpr int kUpload = 1398;        // "主动上传使能"
constexpr int kFramePower = 1240;   // the latest frame's total active power
constexpr int kSamplePeriod = 2021;  // "采样周期"
constexpr int kRecorderFrame = 1726;
constexpr SRatioControls kPt{2113, 2112};
}  // namespace uploadids

namespace upload {
constexpr uint16_t kSamplePeriodReg = 262;  // item index + 4
constexpr int kSamplePeriodOffset = 4;
constexpr int kSamplePeriodItems = 97;      // 40 ms .. 1000 ms in steps of 10
constexpr int kSilenceMs = 10000;           // the upload's arguments: silence, frame bytes, control register
constexpr int kFrameBytes = 0;
constexpr int kControlReg = 577;
constexpr int kFrameWaitMs = 100;           // the reader wakes at least this often
constexpr int kDisplayMs = 100;             // at most one display per 100 ms
constexpr int kDefaultIntervalMs = 1000;
}  // namespace upload

struct SUploadMeterModel {
  const char* title;
  bool variantCheck;             // the identity tells the H and HT variants apart
  bool environmentAlways;        // temperature and humidity always (else only on the HT variant)
  const char* humidityFormat;    // "%.2f %%R" or "%.2f%%RH"
  const char* environmentTitles; // manual header's environment columns (null: only on the HT variant, the H's)
  bool dashedTime;               // manual rows' time "%d-%02d-%02d:%02d-%02d-%02d" (else 14 digits)
  bool precisionShown;           // list 1344 and its label
  std::span<const SPhaseRow> rows;  // the long block's phase quantities
  std::span<const SValueRow> totals;
  std::span<const SValueRow> environment;
};

extern const SUploadMeterModel kModel3210H, kModel3210HR, kModel3210HT;

// From a product of the ranges (ratios not included) of 10000 on, powers are shown in kilo units.
constexpr int64_t kKiloRanges = 10000;

// The text of a power by the kilo rule. ranges = voltage range x current range. From kKiloRanges
// on the value is divided by 1000 and its unit takes a "K"; the second step divides a value of
// 1000 or more once again and gives its unit a "K" of its own, so a large value can read
// "2.00 KKW". Negative values never take the second step's "K".
QString KiloPowerText(int quantity, double value, int64_t ranges, bool secondStep);
constexpr bool KiloRanges(int64_t ranges) { return ranges >= kKiloRanges; }

}  // namespace kiv::energy_2
