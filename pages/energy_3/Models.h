#pragma once
// What differs between the classic meter pages: one row per model (template, variants, block,
// scale, energy decoding, ratios, stop button, CSV titles, how refused settings are reported).
#include "pages/base/ReadValue.h"
#include "pages/family_bases/CEnergyMeterPage.h"

#include <array>

namespace kiv::energy_3 {

using kiv::energy::PhaseRows;
using kiv::energy::SPhaseRow;
using kiv::energy::SSuffixRow;
using kiv::energy::SValueRow;
using kiv::energy::Titles;

// How a model's energy register pairs are read.
enum class EnergyCoding {
  Float,              // the bits of a single-precision number, shown in the precision's format
  FullScaleOnFirmware,  // Float, but on `countsFirmware` counts - 2^31 of the full-scale power, "%.2f"
  FullScale,          // always counts - 2^31 of the full-scale power, "%.2f"
};

// A refused range command, on the classic pages that give no text of their own.
constexpr const char* kRangeRefused = "设置电流电压量程失败!";

struct SClassicModel {
  const char* title;                 // template caption of 1463
  const char* modelText;             // model text at construction (null: the module row's)
  std::span<const SSuffixRow> suffixes;
  bool readsIdentity;                // false: model text and caption stay
  bool captionOnly;                  // a suffix changes the caption, never the model text
  const kiv::energy::BlockLayout* block;
  std::span<const SPhaseRow> rows;   // three-phase grid (empty: single phase)
  std::span<const SValueRow> single; // single-phase values
  std::span<const SValueRow> totals;
  bool recordTotals;                 // totals are fields of the row (else shown only)
  std::span<const SValueRow> environment;
  double divisor;                    // 65535.0, or 65536 (x 1/65536)
  EnergyCoding energy;
  uint16_t countsFirmware;
  bool ctRatio, ptRatio;             // registers 259 and 260
  bool ratiosWithSuffix;             // ratios only on a matched suffix, hidden until read
  const char* ctLabel;
  int stopId;
  Titles phaseTitles;                // three-phase: per phase; single phase: the row's titles
  Titles totalTitles;
  Titles environmentTitles;
  const char* environmentModel;      // model text whose header has the environment titles
  bool precisionBeforeStart;         // combo enabled before the first start
  bool logsSettings;                 // refused settings go to the operation log, not a box
  const char* ctRefused;
  const char* ptRefused;
  const char* rangeRefused = kRangeRefused;  // null: a refused range command is a row without a box
  bool readsPrecision = true;        // false: no precision list on the page
  const char* lineTitle = kiv::energy::kLineGroupTitle;  // the line-voltage group's title
  int ptEdit = kiv::energy::ids::kPtRatio;  // the PT ratio's edit and label on the model's template
  int ptLabel = kiv::energy::ids::kPtLabel;
};

extern const SClassicModel kModel3275;
extern const SClassicModel kModel3885;
extern const SClassicModel kModel3808;
extern const SClassicModel kModel3808D;
extern const SClassicModel kModel3808E;
extern const SClassicModel kModel3828N;
extern const SClassicModel kModel3222N;

// Edits of the line voltages of the short-block meter (a read of their own, never recorded).
extern const int kLineVoltageIds[3];

}  // namespace kiv::energy_3

namespace kiv::energy_3 {

// The energy of a register pair counted over the full-scale power (held as a single-precision
// number): (code - 2^31) x P / 3600 / 1000 kWh, "%.2f".
QString FullScaleEnergyText(uint32_t code, const kiv::energy::SScale& scale);

// ---- register-map meters: every setting a holding register, the measurements one input block ----

// What a setting does on the page.
enum class MapSetting {
  VoltageRange, CurrentRange, Precision, CtRatio, PtRatio, NeutralRange, NeutralRatio, LeakageRange, LeakageRatio, Count
};

// The residual-current channel a meter measures (none, the neutral current or the leakage current).
enum class Residual { None, Neutral, Leakage };

// One holding register read at page start (in table order) and, with an edit, written by "设置量程"
// (in table order too).
struct SMapSettingRow {
  MapSetting role;
  uint16_t reg;
  int editId;             // 0: not written by "设置量程"
  const char* readFailed;
  const char* writeFailed;
  const char* caption = nullptr;       // the edit's label
  Residual residual = Residual::None;  // read, written and enabled only on a page measuring it
};

// The residual current: its input register (read after the block), edit, texts and settings.
struct SResidualRow {
  Residual kind;
  uint16_t reg;
  int valueId;
  const char* caption;
  const char* format;     // of ratio x range / 65535 x code
  const char* title;      // CSV title
  const char* readFailed;
  MapSetting range, ratio;
};

// Temperature of the environment register: code x span / 65535 + offset.
struct STemperatureScale {
  double span;
  double offset;
};

// Where temperature and humidity come from: nowhere, registers 90 and 91 read after the block, or
// registers 52 and 53 of the block itself.
enum class MapEnvironment { None, Registers, InBlock };

// The values after the three-phase totals, in display and CSV order.
enum class MapExtra { Temperature, Humidity, Residual };

// The limit-alarm pop-up of a meter: its template, whether it has the alarm range lists, whether
// the lower limit is written first.
struct SAlarmDlgRow {
  unsigned templateId;
  bool ranges;
  bool lowerFirst;
};
extern const SAlarmDlgRow kAlarmDlg3275D, kAlarmDlg3275NT;

// The relay-output pop-up: its template, and whether it carries the safe-communication settings
// and the shown flag in 272.
struct SRelayDlgRow {
  unsigned templateId;
  bool safeComm;
};
extern const SRelayDlgRow kRelayDlg3275D, kRelayDlg3275NT;

struct SRegisterMapModel {
  const char* title;                        // caption of 1463
  std::span<const SMapSettingRow> settings;
  uint16_t blockCount;                      // input registers from 0 per cycle
  bool safeOnPage;                          // safe-communication time and mode on the page
  MapEnvironment environment;
  std::span<const SResidualRow> residuals;  // one per kind the meter can measure
  const char* residualGroup = "";           // the leakage value's group box title (a neutral value's box is untitled)
  uint16_t modeRegister;                    // nonzero: the kind is read there (0 neutral, else leakage)
  bool residualAfterFailedBlock;            // the residual register is read after a failed block too
  STemperatureScale temperature;
  int pauseAfterBlockMs, pauseAfterTemperatureMs, pauseAfterCycleMs;
  std::span<const MapExtra> extras;
  const SAlarmDlgRow* alarms;               // lamps, alarm coils and the two pop-ups; null: none
  const SRelayDlgRow* relays = nullptr;     // the relay-output pop-up (with alarms)
  bool sensors;                             // "传感器配置"
  bool calibrate = false;                   // "数据校准"
  bool harmonics = false;                   // "谐波含量显示"
  bool unbalance = false;                   // "不平衡度显示"
  bool settingsAsBytes = false;             // the common settings through the byte read (high byte first)
  bool residualsAsBytes = false;            // the residual settings and code too
};

extern const SRegisterMapModel kModel3275D, kModel3275NT, kModel3885N, kModel3885NT, kModel3783, kModel3783A,
    kModel3783T;

// A per-phase alarm value (signal, mode, range, limit code) of phase A, B, C as the module gave
// or took it.
using PhaseWords = std::array<kiv::ReadValue<uint16_t>, kiv::energy::kPhases>;
// Alarm modes of phase A, B, C: 0 "不报警", 1 "锁存报警", 2 "实时报警".
using AlarmModes = PhaseWords;
// Whether a phase's mode was read as this one.
inline bool ModeIs(const kiv::ReadValue<uint16_t>& mode, uint16_t value) { return mode.Optional() == value; }

// Holding registers and coils of the register-map meters.
namespace regmap {
constexpr uint16_t kClearEnergy[4] = {264, 265, 266, 267};  // phase A, B, C, all: write 1
constexpr uint16_t kTemperature = 90, kHumidity = 91, kNeutral = 55, kLeakage = 54;
constexpr uint16_t kBlockTemperature = 52, kBlockHumidity = 53;
constexpr uint16_t kResidualMode = 280;  // 0 neutral current, otherwise leakage current
constexpr uint16_t kSafeMode = 513, kSafeTime = 514;
constexpr uint16_t kRelayShown = 272;
constexpr uint16_t kHarmonicRequest = 268, kUnbalanceRequest = 269;
constexpr uint16_t kUpperLimit = 300, kLowerLimit = 364, kAlarmMode = 430, kAlarmSignal = 560, kAlarmRange = 600;
constexpr uint16_t kOutputCoil = 65, kPowerOnCoil = 655, kSafeCoil = 720, kAlarmCoil = 800;
}  // namespace regmap

// The phase a failure row of the pop-ups names: "A相", "B相", "C相".
inline QString PhaseName(int phase) { return QString(QChar(u'A' + phase)) + QStringLiteral("相"); }

}  // namespace kiv::energy_3
