/*
 * Picks the device calls an analog input panel must use and then makes them. A type code and model
 * text are looked up in constant tables to fill an AIFamily, whose fields the caller hands back to
 * the range and enable functions below. Those switch on the chosen call kind and pass on the
 * device library's result. What the range tables do not list keeps the AIFamily defaults, the
 * plain ModeAD calls. The channel panel and the averaging-meter panel have separate tables, so one
 * type code can get different calls in each.
 */
#include "dialogs/analog/AIFamily.h"

#include "devicelib/QMR8642K_32.h"
#include "pages/base/AnalogRange.h"

#include <algorithm>
#include <initializer_list>
#include <span>

namespace kiv::analog {
namespace {
namespace ai_family {

// Range calls of the channel panel by device type; every other type uses GetModeAD / SetModeAD.
struct RangeRow {
  // One type code with its range calls. The register matters only to the ModeADAddr calls, and
  // shared marks modules with one range for all channels.
  uint32_t code;
  RangeCall read, write;
  int reg = 0;
  bool shared = false;
};
// Read and write are separate columns because they can differ: 0x35960381 reads with the plain
// call but writes at register 200.
constexpr RangeRow kPanelRanges[] = {
    {0x3577, RangeCall::ModeADAddr, RangeCall::ModeADAddr, 200},
    {0x1908, RangeCall::ModeADAddr, RangeCall::ModeADAddr, 200},
    {0x35960381, RangeCall::ModeAD, RangeCall::ModeADAddr, 200},
    {0xB937E4F6, RangeCall::ModeADAddr, RangeCall::ModeADAddr, 136},
    {0x22244C65, RangeCall::ModeADAddr, RangeCall::ModeADAddr, 136},
    {0x2104, RangeCall::Averaging, RangeCall::Averaging},
    {0x2908, RangeCall::Averaging, RangeCall::Averaging},
    {0x2575, RangeCall::Averaging, RangeCall::Averaging},
    {0x3721, RangeCall::Averaging, RangeCall::Averaging},
    {0x3977, RangeCall::Averaging, RangeCall::Averaging},
    {0x3342, RangeCall::Averaging, RangeCall::Averaging},
    {0x3437, RangeCall::Averaging, RangeCall::Averaging},
    {0x38F5, RangeCall::Averaging, RangeCall::Averaging},
    {0x339D, RangeCall::Averaging, RangeCall::Averaging},
    {0xC7BCBCBD, RangeCall::Averaging, RangeCall::Averaging},
    {0x3481, RangeCall::Averaging, RangeCall::Averaging, 0, true},
    {0x3341, RangeCall::Averaging, RangeCall::Averaging, 0, true},
};
// The averaging-meter panel's own range table.
constexpr RangeRow kAveragingRanges[] = {
    {0x1908, RangeCall::Averaging, RangeCall::Averaging},
    {0x2362, RangeCall::Averaging, RangeCall::Averaging},
    {0x3769, RangeCall::Averaging, RangeCall::Averaging},
    {0x3577, RangeCall::Averaging, RangeCall::Averaging},
    {0x359600BD, RangeCall::Averaging, RangeCall::Averaging},
    {0x35960381, RangeCall::Averaging, RangeCall::Averaging},
    {0x3481, RangeCall::ModeAD, RangeCall::Averaging, 0, true},
    {0x3341, RangeCall::ModeAD, RangeCall::Averaging, 0, true},
};

// Enables of the channel panel: fixed on, software only, then the averaging calls (initial read and
// one channel by model text, all channels by type code), else the AD calls.
constexpr uint32_t kFixedOn[] = {0x2575, 0x3449, 0x3977, 0x3342, 0x3437, 0x3577, 0x38F5, 0x38743, 0x36E8CD79, 0xC7BCBCBD};
// Consulted only for codes already found in kFixedOn: the enables are still not read, but a
// single-channel change goes through the AD call.
constexpr uint32_t kFixedOnClickAsAD[] = {0x38743};
constexpr uint32_t kSoftwareOnly[] = {0xB937E4F6, 0x22244C65};
// Matched against the whole model text, suffix included, so QMR-3769 without its Y is not in the
// list.
constexpr const char* kAveragingEnableModels[] = {"QMR-3104N", "QMR-3341",   "QMR-3481",   "QMR-3721N", "QMR-3769Y",
                                                  "QMR-3908HA", "QMR-3908HB", "QMR-339D", "QMR-3362N"};
// Concerns only writing all channels at once; reading and single changes go by the model list
// above.
constexpr uint32_t kAveragingEnableAllCodes[] = {0x2104, 0x2908, 0x2575, 0x3721, 0x3341, 0x3481, 0x38F5, 0x339D};
// The averaging-meter panel writes all enables with the averaging call for these.
constexpr uint32_t kMeterEnableAllCodes[] = {0x2908, 0x3769, 0x3577, 0x1908, 0x359600BD, 0x35960381};
// An addition by model to the code list above; a match in either is enough.
constexpr const char* kMeterEnableAllModels[] = {"QMR-3362N"};

constexpr uint32_t kWideCombos[] = {0x3481, 0x3721, 0x3341};  // thermocouple range names
constexpr const char* kAltUnitModels[] = {"QMR-3908HA", "QMR-3908HB"};
// Differs from kAltUnitModels by the QMR-3769Y, which on the channel panel takes its units from
// the main table and its wave limits from the alternative one.
constexpr const char* kAltWaveModels[] = {"QMR-3769Y", "QMR-3908HA", "QMR-3908HB"};

template <class T>
bool listed(std::span<const T> list, const T& v) {
  return std::find(list.begin(), list.end(), v) != list.end();
}
bool listedCode(std::span<const uint32_t> list, uint32_t code) { return listed(list, code); }
// Compares the text itself; the generic listed would compare the addresses of the strings.
bool listedModel(std::span<const char* const> list, const QString& model) {
  return std::any_of(list.begin(), list.end(), [&](const char* m) { return model == QLatin1String(m); });
}

// A code without a row leaves the family's defaults in place. The loop does not stop at a match,
// so with two rows for one code the later would win; keep codes unique within a table.
void applyRanges(AIFamily& f, std::span<const RangeRow> rows, uint32_t code) {
  for (const RangeRow& r : rows)
    if (r.code == code) {
      f.rangeRead = r.read;
      f.rangeWrite = r.write;
      f.rangeRegister = r.reg;
      f.sharedRange = r.shared;
    }
}

}  // namespace ai_family
}  // namespace

AIFamily AIFamilyOf(uint32_t code, const QString& model) {
  using namespace ai_family;
  AIFamily f;
  applyRanges(f, kPanelRanges, code);
  // Derived from the register just set, so it must stay after applyRanges.
  f.pauseBetweenChannels = f.rangeRegister == 136;
  f.wideCombos = listedCode(kWideCombos, code);
  // The order of the branches is a precedence: a fixed-on code never reaches the software-only or
  // averaging lists.
  if (listedCode(kFixedOn, code)) {
    f.fixedOn = true;
    f.enableRead = EnableCall::None;
    f.enableOne = listedCode(kFixedOnClickAsAD, code) ? EnableCall::AD : EnableCall::None;
    f.enableAll = EnableCall::None;
  } else if (listedCode(kSoftwareOnly, code)) {
    f.enableRead = f.enableOne = f.enableAll = EnableCall::SoftwareOnly;
  } else {
    // Model and code are looked up independently, so calls may mix. A 0x2104 whose model is not
    // listed reads and sets single channels with the AD calls but writes all of them with the
    // averaging call.
    const EnableCall byModel = listedModel(kAveragingEnableModels, model) ? EnableCall::Averaging : EnableCall::AD;
    f.enableRead = f.enableOne = byModel;
    f.enableAll = listedCode(kAveragingEnableAllCodes, code) ? EnableCall::Averaging : EnableCall::AD;
  }
  f.unitLimits = listedModel(kAltUnitModels, model) ? LimitTable::Alt : LimitTable::Main;
  f.waveLimits = listedModel(kAltWaveModels, model) ? LimitTable::Alt : LimitTable::Main;
  return f;
}

AIFamily AveragingFamilyOf(uint32_t code, const QString& model, bool history) {
  using namespace ai_family;
  AIFamily f;
  applyRanges(f, kAveragingRanges, code);
  // With a shared range the read always uses the plain call, whatever the row says.
  if (f.sharedRange) f.rangeRead = RangeCall::ModeAD;
  // Uses the row's write call, so it too must follow applyRanges. 0x2362 pauses, 0x3481 does not
  // because its range is shared, and a code without a row does not because its write stays ModeAD.
  f.pauseBetweenChannels = f.rangeWrite == RangeCall::Averaging && !f.sharedRange;
  f.enableRead = f.enableOne = EnableCall::Averaging;
  f.enableAll = listedCode(kMeterEnableAllCodes, code) || listedModel(kMeterEnableAllModels, model)
                    ? EnableCall::Averaging
                    : EnableCall::AD;
  // History columns take precedence over the code: 0x359600BD uses the main table with history and
  // the current table without it.
  if (history) f.unitLimits = LimitTable::Main;
  else f.unitLimits = code == 0x359600BD ? LimitTable::Current : LimitTable::Alt;
  // The QMR-3908C1's current ranges are only in the current table, also for the first read.
  f.waveLimits = listedModel(kAltWaveModels, model) || model == QLatin1String("QMR-3908HF") ? LimitTable::Alt
                 : model == QLatin1String("QMR-3908C1")                                     ? LimitTable::Current
                                                                                            : LimitTable::Main;
  return f;
}

bool RangeLimits(LimitTable table, uint32_t code, float& min, float& max, QString& unit) {
  switch (table) {
    case LimitTable::Alt: return GetRangeLimitsAlt(code, min, max, unit);
    case LimitTable::Current: return GetCurrentRangeLimits(code, min, max, unit);
    // Main leaves the switch for the shared return below, which also catches a value outside the
    // enum. The other switches here are built the same way.
    case LimitTable::Main: break;
  }
  return GetRangeLimits(code, min, max, unit);
}

int ReadRange(const AIFamily& f, int32_t h, int address, int ch, int32_t& code) {
  switch (f.rangeRead) {
    // The argument order differs between the calls: the addressed form takes the register before
    // the code. The register is used in this case alone.
    case RangeCall::ModeADAddr: return QMR8642K_GetModeAD_Addr(h, address, f.rangeRegister, &code, ch);
    case RangeCall::Averaging: return QMR8642K_AMM_AD_GetInputRange(h, address, &code, ch);
    case RangeCall::ModeAD: break;
  }
  return QMR8642K_GetModeAD(h, address, &code, ch);
}

// Takes the call and register rather than the family, so the caller must pass rangeWrite together
// with its rangeRegister.
int WriteRange(RangeCall call, int reg, int32_t h, int address, int ch, int32_t code) {
  switch (call) {
    case RangeCall::ModeADAddr: return QMR8642K_SetModeAD_Addr(h, address, reg, code, ch);
    case RangeCall::Averaging: return QMR8642K_AMM_AD_SetInputRange(h, address, code, ch);
    case RangeCall::ModeAD: break;
  }
  return QMR8642K_SetModeAD(h, address, code, ch);
}

int ReadEnables(EnableCall call, int32_t h, int address, int count, uint8_t* flags) {
  switch (call) {
    // The library call takes first and last channel, both included: a count of 8 asks for 0 to 7.
    case EnableCall::Averaging: return QMR8642K_AMM_AD_GetChanEnableSts(h, address, flags, 0, count - 1);
    case EnableCall::AD: {
      // The status lands in a local record of 16 bytes first, so a failed read leaves flags
      // unchanged. A count above 16 is cut to 16, and the flags beyond are not written.
      uint8_t record[16] = {};
      const int n = std::clamp(count, 0, 16);
      if (!QMR8642K_GetDeviceADStatus(h, address, n, record)) return 0;
      std::copy(record, record + n, flags);
      return 1;
    }
    case EnableCall::None:
    // No device state exists to read here, so the result is 0 and flags stay untouched;
    // WriteEnables, by contrast, reports success for SoftwareOnly.
    case EnableCall::SoftwareOnly: break;
  }
  return 0;
}

int WriteEnables(EnableCall call, int32_t h, int address, const uint8_t* states, int count, int first, int last) {
  switch (call) {
    // Sends the whole array and ignores first and last, so states must be right for all count
    // channels even when one box changed.
    case EnableCall::Averaging: return QMR8642K_AMM_AD_SetChanEnableSts(h, address, states, count);
    // Here only first to last decide what is written, and count is ignored. The states stay
    // indexed by channel, so the array is passed from its start and not from first.
    case EnableCall::AD: return QMR8642K_SetDeviceADEanble(h, address, states, first, last);
    // Success without a device call lets the panel accept the change.
    case EnableCall::SoftwareOnly: return 1;
    case EnableCall::None: break;
  }
  return 0;
}

}  // namespace kiv::analog
