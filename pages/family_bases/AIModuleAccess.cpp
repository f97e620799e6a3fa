/*
 * Gives the analog-input pages two interchangeable tables of function pointers: one reaches the
 * module through the library's named calls, the other through plain Modbus registers and coils.
 * Small templates bring both ways to the same signatures, so a page can work with either table
 * without knowing which it has. Each template takes its library function or start address as a
 * template argument, because a plain function pointer cannot carry such data. Channel ranges are
 * inclusive, and values travel as int32_t whatever the width in the module.
 */
#include "pages/family_bases/AIModuleAccess.h"

#include "devicelib/QMR8642K_32.h"
#include "pages/family_bases/HistoryAIModel.h"
#include "pages/base/SafeTimeSetting.h"

#include <algorithm>
#include <vector>

namespace kiv::history_ai {

namespace {
namespace ai_module_access {

constexpr int kWidth = 2;  // 16-bit values of the named calls
constexpr int kSafeTimeEditW = 36;  // dialog units

// ---- named calls ----

int NamedReadEnables(int32_t h, int32_t a, int n, int32_t* flags) {
  // The enable flags sit in two places, so the read is split at kEnableLowChannels; with n at or
  // below that limit the second call is skipped.
  const int low = std::min(n, kEnableLowChannels);
  // The result counts failed calls, 0 to 2, and not channels. A failure here does not stop the
  // second read, so the upper flags may be fresh while the lower ones are not.
  int failed = QMR8642K_AIGetChanEn(h, a, flags, 0, low - 1, kWidth) ? 0 : 1;
  if (n > low && !QMR8642K_AIGetChanEn_Addr(h, a, kHighEnableRegister, flags + low, n - low, kWidth)) ++failed;
  return failed;
}

// Returns how many channels were written, counted from channel 0: none, the low group, or all n.
// Unlike the read it stops at the first failure, so the result marks a prefix that did reach the
// module.
int NamedWriteEnables(int32_t h, int32_t a, int n, const int32_t* flags) {
  const int low = std::min(n, kEnableLowChannels);
  if (!QMR8642K_AISetChanEn(h, a, flags, 0, low - 1, kWidth)) return 0;
  if (n > low && !QMR8642K_AISetChanEn_Addr(h, a, kHighEnableRegister, flags + low, n - low, kWidth)) return low;
  return n;
}

// Supplies the fixed value width, so that a six-argument library call fits the five-argument slot
// of the table.
template <int32_t (*Call)(int32_t, int32_t, int32_t*, int32_t, int32_t, int32_t)>
int32_t Sized(int32_t h, int32_t a, int32_t* v, int32_t first, int32_t last) {
  return Call(h, a, v, first, last, kWidth);
}
template <int32_t (*Call)(int32_t, int32_t, const int32_t*, int32_t, int32_t, int32_t)>
int32_t SizedWrite(int32_t h, int32_t a, const int32_t* v, int32_t first, int32_t last) {
  return Call(h, a, v, first, last, kWidth);
}

// The average's one value through the named calls (16-bit, one element).
template <int32_t (*Call)(int32_t, int32_t, int32_t*, int32_t, int32_t)>
int32_t AvgGet(int32_t h, int32_t a, int32_t* v) {
  return Call(h, a, v, 1, kWidth);
}
// Takes the value itself and hands the library the address of this parameter, which is valid only
// until the call returns.
template <int32_t (*Call)(int32_t, int32_t, const int32_t*, int32_t, int32_t)>
int32_t AvgSet(int32_t h, int32_t a, int32_t v) {
  return Call(h, a, &v, 1, kWidth);
}
// Writes the flags of all n channels and ignores the channel argument. The caller must therefore
// pass the full current set, or the other channels change too.
int32_t NamedSetAvgEnableOf(int32_t h, int32_t a, const int32_t* flags, int32_t n, int32_t) {
  return QMR8642K_AISetAvgEn(h, a, flags, 0, n - 1);
}

// For average calls that take a count but no width, as the alarm states do.
template <int32_t (*Call)(int32_t, int32_t, int32_t*, int32_t)>
int32_t AvgGetState(int32_t h, int32_t a, int32_t* v) {
  return Call(h, a, v, 1);
}
// Serves the average's history resets as well as its alarm clears, since those calls have the same
// shape.
template <int32_t (*Call)(int32_t, int32_t, const int32_t*, int32_t)>
int32_t AvgSetState(int32_t h, int32_t a, int32_t v) {
  return Call(h, a, &v, 1);
}

constexpr SafeTimeRow kWatchdogTime{.call = SafeTimeCall::Watchdog, .editId = ids::kSafeTime,
                                    .buttonId = ids::kSetSafeTime, .editWidth = kSafeTimeEditW,
                                    .hint = "范围:5~65535\n禁用:0", .packed = true};

// ---- the eight-channel register map ----

namespace reg {
// These are start addresses for channel 0. The numbers do not say whether an address is a register
// or a coil; that follows from the template each one is given to below.
constexpr int kValues = 0, kRanges = 136, kEnables = 220, kHistMax = 225, kHistMin = 292;
constexpr int kHiValues = 359, kLoValues = 424, kSafeTime = 514, kHiModes = 522, kLoModes = 587;
constexpr int kHiStates = 915, kLoStates = 982, kResetMax = 1114, kResetMin = 1181;
// The average: 65 above each block's first channel; its alarm values and modes; the averaging flags.
constexpr int kAvgOffset = 65;
// These cannot be reached with kAvgOffset: 359 + 65 is 424, where the low alarm values start, and
// 522 + 65 is 587, where the low modes start.
constexpr int kAvgHiValue = 652, kAvgLoValue = 653, kAvgHiMode = 655, kAvgLoMode = 656, kAvgEnables = 1049;
}  // namespace reg

// Both ends are included: 0 to 7 is 8 channels, and 0 to 0 is the single element used by the
// average.
int32_t Count(int32_t first, int32_t last) { return last - first + 1; }

// Reads from kStart + first but stores from v[0]: channels 2 to 4 of kHistMax are registers 227 to
// 229 and land in v[0] to v[2]. On failure v is left as it was.
template <int kStart>
int32_t InputWords(int32_t h, int32_t a, int32_t* v, int32_t first, int32_t last) {
  // The library fills 16-bit words while the table works with int32_t, so the data goes through a
  // buffer and is widened without sign, to 0 to 65535.
  std::vector<uint16_t> words(size_t(Count(first, last)));
  if (!QMR8642K_ReadInputRegsUInt16(h, a, kStart + first, Count(first, last), words.data())) return 0;
  std::copy(words.begin(), words.end(), v);
  return 1;
}
template <int kStart>
int32_t HoldingWords(int32_t h, int32_t a, int32_t* v, int32_t first, int32_t last) {
  std::vector<uint16_t> words(size_t(Count(first, last)));
  if (!QMR8642K_ReadMultiRegsUInt16(h, a, kStart + first, Count(first, last), words.data())) return 0;
  std::copy(words.begin(), words.end(), v);
  return 1;
}
// A value past a register's width (a settings file's, say) is refused as a whole: nothing is cut.
template <int kStart>
int32_t WriteWords(int32_t h, int32_t a, const int32_t* v, int32_t first, int32_t last) {
  // Must come before the narrowing below, where 65536 would turn into 0 and -1 into 65535. The
  // caller gets the same 0 as for a failed transfer, and nothing has been sent.
  if (std::any_of(v, v + Count(first, last), [](int32_t x) { return x < 0 || x > 0xFFFF; })) return 0;
  std::vector<uint16_t> words(v, v + Count(first, last));
  return QMR8642K_WriteMultiRegsUInt16(h, a, kStart + first, Count(first, last), words.data());
}
// Uses one byte of buffer per coil, widened into v only after a successful read.
template <int kStart>
int32_t ReadBits(int32_t h, int32_t a, int32_t* v, int32_t first, int32_t last) {
  std::vector<uint8_t> bits(size_t(Count(first, last)));
  if (!QMR8642K_ReadCoils(h, a, kStart + first, Count(first, last), bits.data())) return 0;
  std::copy(bits.begin(), bits.end(), v);
  return 1;
}
template <int kStart>
int32_t ForceBits(int32_t h, int32_t a, const int32_t* v, int32_t first, int32_t last) {
  std::vector<uint8_t> bits(size_t(Count(first, last)));
  // Reduces any nonzero value to 1 before the cast; a direct cast to a byte would turn 256 into 0.
  std::transform(v, v + Count(first, last), bits.begin(), [](int32_t x) { return uint8_t(x ? 1 : 0); });
  return QMR8642K_ForceMultiCoils(h, a, kStart + first, Count(first, last), bits.data());
}

// The average's one register or coil.
template <int kAt>
int32_t InputWord(int32_t h, int32_t a, int32_t* v) {
  return InputWords<kAt>(h, a, v, 0, 0);
}
// Goes through WriteWords, so the single value gets the same 0 to 65535 check.
template <int kAt>
int32_t WriteWord(int32_t h, int32_t a, int32_t v) {
  return WriteWords<kAt>(h, a, &v, 0, 0);
}
template <int kAt>
int32_t ReadBit(int32_t h, int32_t a, int32_t* v) {
  return ReadBits<kAt>(h, a, v, 0, 0);
}
template <int kAt>
int32_t ForceBit(int32_t h, int32_t a, int32_t v) {
  return ForceBits<kAt>(h, a, &v, 0, 0);
}

// Forces just the coil of channel ch, for example 1049 + 3 = 1052. ForceBits reads from the start
// of its array, hence flags + ch. The count is ignored, the reverse of NamedSetAvgEnableOf.
int32_t RegisterSetAvgEnableOf(int32_t h, int32_t a, const int32_t* flags, int32_t, int32_t ch) {
  return ForceBits<reg::kAvgEnables>(h, a, flags + ch, ch, ch);
}

// All flags share one holding register, one bit per channel: mask 5 gives 1, 0, 1, 0 and so on.
// Like NamedReadEnables it returns the number of failed calls, here 0 or 1, and leaves flags alone
// on failure.
int RegisterReadEnables(int32_t h, int32_t a, int n, int32_t* flags) {
  uint16_t mask = 0;
  if (!QMR8642K_ReadMultiRegsUInt16(h, a, reg::kEnables, 1, &mask)) return 1;
  for (int ch = 0; ch < n; ++ch) flags[ch] = (mask >> ch) & 1;
  return 0;
}

// Builds the mask from zero without reading the register first, so bits from n upwards are written
// as 0. Flags 1, 0, 1, 1 give 1 + 4 + 8 = 13. One write covers all channels, so the result is n or
// 0, with no partial count.
int RegisterWriteEnables(int32_t h, int32_t a, int n, const int32_t* flags) {
  int32_t mask = 0;
  for (int ch = 0; ch < n; ++ch)
    if (flags[ch]) mask |= 1 << ch;
  return QMR8642K_WriteSingleReg(h, a, reg::kEnables, mask) ? n : 0;
}

// Offers the same edit, button and hint as kWatchdogTime but goes through holding register 514
// instead of the watchdog call.
constexpr SafeTimeRow kRegisterTime{.call = SafeTimeCall::HoldingWatchdog, .reg = reg::kSafeTime,
                                    .editId = ids::kSafeTime, .buttonId = ids::kSetSafeTime,
                                    .editWidth = kSafeTimeEditW, .hint = "范围:5~65535\n禁用:0", .packed = true};

}  // namespace ai_module_access
}  // namespace


// constinit has the table filled at compile time, so startup code in other files can use it
// whatever the order. Calls that already have the slot's signature, such as the alarm states and
// history resets, are entered without an adapter.
constinit const SAIModuleAccess kNamedAICalls = [] {
  using namespace ai_module_access;
  return SAIModuleAccess{
      .values = Sized<QMR8642K_AIGetVal>,
      .ranges = Sized<QMR8642K_AIGetRng>,
      .setRanges = SizedWrite<QMR8642K_AISetRng>,
      .readEnables = NamedReadEnables,
      .writeEnables = NamedWriteEnables,
      .histMax = Sized<QMR8642K_AIGetHistMax>,
      .histMin = Sized<QMR8642K_AIGetHistMin>,
      .resetHistMax = QMR8642K_AIResetHistMax,
      .resetHistMin = QMR8642K_AIResetHistMin,
      .hiStates = QMR8642K_AIGetAlmStatHi,
      .loStates = QMR8642K_AIGetAlmStatLow,
      .clearHi = QMR8642K_AIClrAlmStatHi,
      .clearLo = QMR8642K_AIClrAlmStatLow,
      .hiModes = Sized<QMR8642K_AIGetAlmModeHi>,
      .loModes = Sized<QMR8642K_AIGetAlmModeLow>,
      .setHiModes = SizedWrite<QMR8642K_AISetAlmModeHi>,
      .setLoModes = SizedWrite<QMR8642K_AISetAlmModeLow>,
      .hiValues = Sized<QMR8642K_AIGetAlmValHi>,
      .loValues = Sized<QMR8642K_AIGetAlmValLow>,
      .setHiValues = SizedWrite<QMR8642K_AISetAlmValHi>,
      .setLoValues = SizedWrite<QMR8642K_AISetAlmValLow>,
      .safeTime = &kWatchdogTime,
      .average = {.enables = QMR8642K_AIGetAvgEn,
                  .setEnables = QMR8642K_AISetAvgEn,
                  .setEnableOf = NamedSetAvgEnableOf,
                  .value = AvgGet<QMR8642K_AIGetAvg>,
                  .histMax = AvgGet<QMR8642K_AIGetHistAvgMax>,
                  .histMin = AvgGet<QMR8642K_AIGetHistAvgMin>,
                  .resetHistMax = AvgSetState<QMR8642K_AIResetHistAvgMax>,
                  .resetHistMin = AvgSetState<QMR8642K_AIResetHistAvgMin>,
                  .hiState = AvgGetState<QMR8642K_AIGetAvgAlmStatHi>,
                  .loState = AvgGetState<QMR8642K_AIGetAvgAlmStatLow>,
                  .clearHi = AvgSetState<QMR8642K_AIClrAvgAlmStatHi>,
                  .clearLo = AvgSetState<QMR8642K_AIClrAvgAlmStatLow>,
                  .hiMode = AvgGet<QMR8642K_AIGetAvgAlmModeHi>,
                  .loMode = AvgGet<QMR8642K_AIGetAvgAlmModeLow>,
                  .setHiMode = AvgSet<QMR8642K_AISetAvgAlmModeHi>,
                  .setLoMode = AvgSet<QMR8642K_AISetAvgAlmModeLow>,
                  .hiValue = AvgGet<QMR8642K_AIGetAvgAlmValHi>,
                  .loValue = AvgGet<QMR8642K_AIGetAvgAlmValLow>,
                  .setHiValue = AvgSet<QMR8642K_AISetAvgAlmValHi>,
                  .setLoValue = AvgSet<QMR8642K_AISetAvgAlmValLow>},
  };
}();

// Clearing an alarm forces the same coils that hiStates and loStates read, whereas the history
// resets have coils of their own. The average's slots mostly reuse a channel block's start plus
// 65, so its high state is coil 915 + 65 = 980.
constinit const SAIModuleAccess kEightChannelRegisters = [] {
  using namespace ai_module_access;
  return SAIModuleAccess{
      .values = InputWords<reg::kValues>,
      .ranges = HoldingWords<reg::kRanges>,
      .setRanges = WriteWords<reg::kRanges>,
      .readEnables = RegisterReadEnables,
      .writeEnables = RegisterWriteEnables,
      .histMax = InputWords<reg::kHistMax>,
      .histMin = InputWords<reg::kHistMin>,
      .resetHistMax = ForceBits<reg::kResetMax>,
      .resetHistMin = ForceBits<reg::kResetMin>,
      .hiStates = ReadBits<reg::kHiStates>,
      .loStates = ReadBits<reg::kLoStates>,
      .clearHi = ForceBits<reg::kHiStates>,
      .clearLo = ForceBits<reg::kLoStates>,
      .hiModes = InputWords<reg::kHiModes>,
      .loModes = InputWords<reg::kLoModes>,
      .setHiModes = WriteWords<reg::kHiModes>,
      .setLoModes = WriteWords<reg::kLoModes>,
      .hiValues = HoldingWords<reg::kHiValues>,
      .loValues = HoldingWords<reg::kLoValues>,
      .setHiValues = WriteWords<reg::kHiValues>,
      .setLoValues = WriteWords<reg::kLoValues>,
      .safeTime = &kRegisterTime,
      .average = {.enables = ReadBits<reg::kAvgEnables>,
                  .setEnables = ForceBits<reg::kAvgEnables>,
                  .setEnableOf = RegisterSetAvgEnableOf,
                  .value = InputWord<reg::kValues + reg::kAvgOffset>,
                  .histMax = InputWord<reg::kHistMax + reg::kAvgOffset>,
                  .histMin = InputWord<reg::kHistMin + reg::kAvgOffset>,
                  .resetHistMax = ForceBit<reg::kResetMax + reg::kAvgOffset>,
                  .resetHistMin = ForceBit<reg::kResetMin + reg::kAvgOffset>,
                  .hiState = ReadBit<reg::kHiStates + reg::kAvgOffset>,
                  .loState = ReadBit<reg::kLoStates + reg::kAvgOffset>,
                  .clearHi = ForceBit<reg::kHiStates + reg::kAvgOffset>,
                  .clearLo = ForceBit<reg::kLoStates + reg::kAvgOffset>,
                  .hiMode = InputWord<reg::kAvgHiMode>,
                  .loMode = InputWord<reg::kAvgLoMode>,
                  .setHiMode = WriteWord<reg::kAvgHiMode>,
                  .setLoMode = WriteWord<reg::kAvgLoMode>,
                  .hiValue = InputWord<reg::kAvgHiValue>,
                  .loValue = InputWord<reg::kAvgLoValue>,
                  .setHiValue = WriteWord<reg::kAvgHiValue>,
                  .setLoValue = WriteWord<reg::kAvgLoValue>},
  };
}();

}  // namespace kiv::history_ai
