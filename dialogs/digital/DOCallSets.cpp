// The two ways the per-channel DO pages reach their module: the per-function calls with channel
// ranges, and the register-addressed calls of the sixteen-output boards.
#include "dialogs/digital/NewerDOPageModel.h"

#include "devicelib/QMR8642K_32.h"

namespace kiv::digital {

namespace {
namespace do_call_sets {

// ---- per-function calls: the buffer starts at the range's first channel ----

constexpr int32_t kTimeWidth = 4, kModeWidth = 2;

using RangeRead = int32_t (*)(int32_t, int32_t, int32_t*, int32_t, int32_t, int32_t);
using RangeWrite = int32_t (*)(int32_t, int32_t, const int32_t*, int32_t, int32_t, int32_t);

// One parameter's pair of calls. Both take handle, address, buffer, first channel, last channel
// and value width, so readParam and writeParam each need a single lambda for all six parameters.
struct RangeParam {
  RangeRead read;
  RangeWrite write;
};
// The numeric value of DOParam is the index, unchecked, so the entries must stay in the enum's
// order and a new DOParam needs an entry here and in kAddrParams: delay low to high, delay high to
// low, low width, high width, pulse count, append count.
const RangeParam kRangeParams[] = {
    {&QMR8642K_DOGetDelayLowToHi, &QMR8642K_DOSetDelayLowToHi}, {&QMR8642K_DOGetDelayHiToLow, &QMR8642K_DOSetDelayHiToLow},
    {&QMR8642K_DOGetPulseWidLow, &QMR8642K_DOSetPulseWidLow},   {&QMR8642K_DOGetPulseWidHi, &QMR8642K_DOSetPulseWidHi},
    {&QMR8642K_DOGetPulseCount, &QMR8642K_DOSetPulseCount},     {&QMR8642K_DOGetPulseAddCount, &QMR8642K_DOSetPulseAddCount},
};

}  // namespace do_call_sets
}  // namespace

// Channel ranges include both ends: n states are asked for as 0..n-1 and a single state is written
// as ch..ch. In writeState, s points at the one value for ch, not at a channel-indexed array, so
// it goes through without an offset.
const SDOCalls kRangeCalls{
    .readStates = [](int32_t h, int32_t a, int32_t* v, int32_t n) { return QMR8642K_DOGetStat(h, a, v, 0, n - 1); },
    .writeState = [](int32_t h, int32_t a, int32_t ch, const int32_t* s) { return QMR8642K_DOSetStat(h, a, s, ch, ch); },
    .readModes = [](int32_t h, int32_t a, int32_t* v, int32_t n) { return QMR8642K_DOGetMode(h, a, v, 0, n - 1, do_call_sets::kModeWidth); },
    .writeModes = [](int32_t h, int32_t a, const int32_t* v, int32_t first, int32_t last) {
  using namespace do_call_sets;
      // v is indexed by channel but the call's buffer starts at the range's first channel, hence
      // the offset. For first 4 and last 7 the call gets v + 4, so channel 4 takes its mode from
      // v[4].
      return QMR8642K_DOSetMode(h, a, v + first, first, last, kModeWidth);
    },
    .readParam = [](DOParam p, int32_t h, int32_t a, int32_t* v, int32_t first, int32_t last) {
  using namespace do_call_sets;
      // The same offset on a read puts channel first's value into v[first], so the caller's array
      // stays channel-indexed even for a partial range.
      return kRangeParams[size_t(p)].read(h, a, v + first, first, last, kTimeWidth);
    },
    .writeParam = [](DOParam p, int32_t h, int32_t a, const int32_t* v, int32_t first, int32_t last) {
  using namespace do_call_sets;
      return kRangeParams[size_t(p)].write(h, a, v + first, first, last, kTimeWidth);
    },
    .readSafeMode = [](int32_t h, int32_t a, int32_t* m) { return QMR8642K_WdgGetMode(h, a, m, 1, do_call_sets::kModeWidth); },
    .writeSafeMode = [](int32_t h, int32_t a, const int32_t* m) { return QMR8642K_WdgSetMode(h, a, m, 1, do_call_sets::kModeWidth); },
    .safeTimeAt = false,
    .safeTimeReg = 0,
    .pulsePollFailure = "获取DO脉冲输出个数失败!",
};

namespace {
namespace do_call_sets {

// ---- register-addressed calls: the whole channel-indexed array, elements first..last ----

constexpr int32_t kStatesAt = 0, kSafeModeAt = 513, kSafeTimeAt = 576, kModesAt = 1000;

using AddrRead = int32_t (*)(int32_t, int32_t, int32_t, int32_t*, int32_t, int32_t);
using AddrWrite = int32_t (*)(int32_t, int32_t, int32_t, const int32_t*, int32_t, int32_t);

// reg is passed unchanged whatever the range; the channels wanted travel separately as first and
// last.
struct AddrParam {
  int32_t reg;
  AddrRead read;
  AddrWrite write;
};
// Indexed by DOParam in the same order as kRangeParams. The registers do not rise with the index
// (1256 and 1320 come before 1128 and 1064), so sorting the entries by register would give
// parameters the wrong calls.
const AddrParam kAddrParams[] = {
    {1256, &QMR8642K_DO_GetLToHDelayTime_Addr, &QMR8642K_DO_SetLToHDelayTime_Addr},
    {1320, &QMR8642K_DO_GetHToLDelayTime_Addr, &QMR8642K_DO_SetHToLDelayTime_Addr},
    {1128, &QMR8642K_DO_GetLowLevelTime_Addr, &QMR8642K_DO_SetLowLevelTime_Addr},
    {1064, &QMR8642K_DO_GetHighLevelTime_Addr, &QMR8642K_DO_SetHighLevelTime_Addr},
    {1192, &QMR8642K_DO_GetPulseCount_Addr, &QMR8642K_DO_SetPulseCount_Addr},
    {1384, &QMR8642K_DO_GetPulseAddCount_Addr, &QMR8642K_DO_SetPulseAddCount_Addr},
};

}  // namespace do_call_sets
}  // namespace

// States start at register 0 (kStatesAt), so writeState can use the channel itself as the
// register; a different base would have to be added there too. The final 1 is a number of values,
// not a last channel as in kRangeCalls.
const SDOCalls kAddressedCalls{
    .readStates = [](int32_t h, int32_t a, int32_t* v, int32_t n) { return QMR8642K_DOGetStat_Addr(h, a, do_call_sets::kStatesAt, v, n); },
    .writeState = [](int32_t h, int32_t a, int32_t ch, const int32_t* s) { return QMR8642K_DOSetStat_Addr(h, a, ch, s, 1); },
    .readModes = [](int32_t h, int32_t a, int32_t* v, int32_t n) {
  using namespace do_call_sets;
      return QMR8642K_DOGetMode_Addr(h, a, kModesAt, v, n, kModeWidth);
    },
    .writeModes = [](int32_t h, int32_t a, const int32_t* v, int32_t first, int32_t last) {
  using namespace do_call_sets;
      // This call takes a start register and a number of values, so the register and the buffer
      // both move by first. For first 2 and last 5 it gets register 1002, v + 2 and 4 values.
      return QMR8642K_DOSetMode_Addr(h, a, kModesAt + first, v + first, last - first + 1, kModeWidth);
    },
    .readParam = [](DOParam p, int32_t h, int32_t a, int32_t* v, int32_t first, int32_t last) {
  using namespace do_call_sets;
      const AddrParam& r = kAddrParams[size_t(p)];
      // Unlike writeModes, neither the register nor v is moved: the call gets the whole array and
      // picks elements first..last, so adding first here would apply it twice.
      return r.read(h, a, r.reg, v, first, last);
    },
    .writeParam = [](DOParam p, int32_t h, int32_t a, const int32_t* v, int32_t first, int32_t last) {
  using namespace do_call_sets;
      const AddrParam& r = kAddrParams[size_t(p)];
      return r.write(h, a, r.reg, v, first, last);
    },
    .readSafeMode = [](int32_t h, int32_t a, int32_t* m) { return QMR8642K_WdgGetMode_Addr(h, a, do_call_sets::kSafeModeAt, m, 1, do_call_sets::kModeWidth); },
    .writeSafeMode = [](int32_t h, int32_t a, const int32_t* m) {
  using namespace do_call_sets;
      return QMR8642K_WdgSetMode_Addr(h, a, kSafeModeAt, m, 1, kModeWidth);
    },
    .safeTimeAt = true,
    .safeTimeReg = do_call_sets::kSafeTimeAt,
    .pulsePollFailure = "获取DO输出脉冲个数失败!",
};

}  // namespace kiv::digital
