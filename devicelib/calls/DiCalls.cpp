// Digital-input calls: older command set, newer range set and the single-input module.
#include <algorithm>
#include <vector>

#include "devicelib/CallerWait.h"
#include "devicelib/calls/CallMacros.h"

using qmrcalls::Fam;

// Digital inputs are read and configured mainly through per-channel values of the private block,
// which the macro calls name directly. The functions written out below them adapt those values to
// other buffer shapes: single flags of channel 0, byte records for the whole module, and the older
// pair of mode and edge. Modules without inputs can still answer the state calls, which then
// deliver the break flags of the analog channels. One call bypasses the block and reads input bits
// at a register address given by the caller.
QMR_RANGE_GET_W(DIGetMode, DI, bDiMode)
QMR_RANGE_SET_W(DISetMode, DI, bDiMode)
QMR_RANGE_GET(DIGetStat, DI, bDiState)
QMR_RANGE_GET(DIGetReverseStat, DI, bDiReverse)
QMR_RANGE_SET(DISetReverseStat, DI, bDiReverse)
QMR_RANGE_GET(DIGetFilterEn, DI, bDiFilter)
QMR_RANGE_SET(DISetFilterEn, DI, bDiFilter)
QMR_RANGE_GET_W(DIGetLvWidLow, DI, bDiWidthLow)
QMR_RANGE_SET_W(DISetLvWidLow, DI, bDiWidthLow)
QMR_RANGE_GET_W(DIGetLvWidHi, DI, bDiWidthHigh)
QMR_RANGE_SET_W(DISetLvWidHi, DI, bDiWidthHigh)
QMR_RANGE_FILL(DIClrCntVal, DI, bDiCountClear, 1)
QMR_RANGE_GET_W(DIGetCntInitVal, DI, bDiCountInit)
QMR_RANGE_SET_W(DISetCntInitVal, DI, bDiCountInit)
QMR_RANGE_SET(DISetCntEn, DI, bDiCountRun)
QMR_RANGE_GET(DIGetCntOverflow, DI, bDiOverflow)
QMR_RANGE_FILL(DIClrCntOverflow, DI, bDiOverflow, 0)
QMR_RANGE_GET(DIGetLatchStat, DI, bDiLatch)
QMR_RANGE_FILL(DIClrLatchStat, DI, bDiLatch, 0)
QMR_RANGE_GET(GetCNTDI_InitValue, DI, bDiCountInit)
QMR_CH_SET(SetCNTDI, DI, bDiCountInit)
QMR_CH_CMD(StartDeviceDI, DI, bDiCountRun, 1)
QMR_CH_CMD(StopDeviceDI, DI, bDiCountRun, 0)
QMR_CH_CMD(ClearCNTVal, DI, bDiCountClear, 1)
QMR_CH_CMD(ClearLatchStatus, DI, bDiLatch, 0)
QMR_CH_CMD(StartLatch, DI, bDiLatchRun, 1)
QMR_CH_CMD(StopLatch, DI, bDiLatchRun, 0)
QMR_SCALAR_SET(EnableCNT, sCntEnableMask)
QMR_SCALAR_GET(GetEnableCNT, sCntEnableMask)
QMR_SCALAR_SET(UpperLimitAlarmEnable, sUpperAlarmEnMask)
QMR_SCALAR_GET(GetUpperLimitAlarmEnable, sUpperAlarmEnMask)
QMR_SCALAR_SET(LowerLimitAlarmEnable, sLowerAlarmEnMask)
QMR_SCALAR_GET(GetLowerLimitAlarmEnable, sLowerAlarmEnMask)
QMR_SCALAR_SET(SetLimitAlarmMode, sLimitAlarmModeMask)
QMR_SCALAR_GET(GetLimitAlarmMode, sLimitAlarmModeMask)
// single-input module, channel 0
QMR_RANGE_GET(DI_GetMode, DI, bDiMode)
QMR_CH_SET(DI_SetMode, DI, bDiMode)
QMR_RANGE_GET(DI_GetValue, DI, bDiCount)
QMR_RANGE_SET(DI_SetValue, DI, bDiCount)
QMR_RANGE_GET(DI_GetLowLevelTime, DI, bDiWidthLow)
QMR_RANGE_SET(DI_SetLowLevelTime, DI, bDiWidthLow)
QMR_RANGE_GET(DI_GetHighLevelTime, DI, bDiWidthHigh)
QMR_RANGE_SET(DI_SetHighLevelTime, DI, bDiWidthHigh)

namespace {

int32_t getFlag0(int32_t h, int32_t a, int b, uint8_t* flag) {
  return qmrcalls::getBlockBytes(h, a, Fam::DI, b, 0, 0, flag);
}
int32_t setFlag0(int32_t h, int32_t a, int b, const uint8_t* flag) {
  // The flag is dereferenced here to turn it into 0 or 1, so null has to be caught before the
  // helper is called.
  if (!flag) return qmrcalls::bad(h);
  return qmrcalls::setOne(h, a, Fam::DI, b, 0, *flag ? 1 : 0);
}

// Input states into a record of `count` bytes; without inputs, the analog channels' break flags.
int32_t stateRecord(int32_t h, int32_t a, int diBlock, int aiBlock, uint8_t* out, int32_t count) {
  if (!out || count < 1 || count > qmrmap::kMaxChannels) return qmrcalls::bad(h);
  int n = 0;
  if (!qmrcalls::channelCount(h, a, Fam::DI, n)) return 0;
  // Inputs take precedence: the analog count is asked for just when the module reports no inputs.
  // With 8 inputs and a count of 16, bytes 0..7 carry states and 8..15 are 0.
  if (n > 0) return qmrcalls::getRecordBytes(h, a, Fam::DI, diBlock, count, out);
  if (aiBlock < 0 || !qmrcalls::channelCount(h, a, Fam::AI, n)) return n ? 0 : qmrcalls::bad(h);
  return qmrcalls::getRecordBytes(h, a, Fam::AI, aiBlock, count, out);
}

}  // namespace

extern "C" int32_t QMR8642K_DI_GetReverseValue(int32_t h, int32_t a, uint8_t* f) { return getFlag0(h, a, qmrmap::bDiReverse, f); }
extern "C" int32_t QMR8642K_DI_SetReverseValue(int32_t h, int32_t a, const uint8_t* f) { return setFlag0(h, a, qmrmap::bDiReverse, f); }
extern "C" int32_t QMR8642K_DI_GetFilterEnable(int32_t h, int32_t a, uint8_t* f) { return getFlag0(h, a, qmrmap::bDiFilter, f); }
extern "C" int32_t QMR8642K_DI_SetFilterEnable(int32_t h, int32_t a, const uint8_t* f) { return setFlag0(h, a, qmrmap::bDiFilter, f); }
extern "C" int32_t QMR8642K_DI_GetLatchStatus(int32_t h, int32_t a, uint8_t* f) { return getFlag0(h, a, qmrmap::bDiLatch, f); }
extern "C" int32_t QMR8642K_DI_GetOverflowStatus(int32_t h, int32_t a, uint8_t* f) { return getFlag0(h, a, qmrmap::bDiOverflow, f); }
extern "C" int32_t QMR8642K_DI_SetLatchStatus(int32_t h, int32_t a, int32_t v) {
  // The value goes to the module as given, not reduced to 0 or 1 as setFlag0 does with its flags.
  return qmrcalls::setOne(h, a, Fam::DI, qmrmap::bDiLatch, 0, v);
}
extern "C" int32_t QMR8642K_DI_SetOverflowStatus(int32_t h, int32_t a, int32_t v) {
  return qmrcalls::setOne(h, a, Fam::DI, qmrmap::bDiOverflow, 0, v);
}

extern "C" int32_t QMR8642K_GetDeviceDI(int32_t h, int32_t a, uint8_t* states, int32_t count) {
  return stateRecord(h, a, qmrmap::bDiState, qmrmap::bAiBurnout, states, count);
}

// Latches of the inputs latching on the given edge (1 rising: mode 2, 0 falling: mode 3); others read 0.
extern "C" int32_t QMR8642K_GetLatchStatus(int32_t h, int32_t a, int32_t kind, uint8_t* states, int32_t count) {
  if (!states || count < 1 || count > qmrmap::kMaxChannels || (kind != 0 && kind != 1)) return qmrcalls::bad(h);
  int n = 0;
  if (!qmrcalls::channelCount(h, a, Fam::DI, n)) return 0;
  if (n < 1) return qmrcalls::bad(h);
  // The reads must stay within the module's inputs even if the caller's buffer is longer, and
  // within the buffer if it is shorter.
  n = std::min(n, count);
  std::vector<int32_t> latch(n), mode(n);
  if (!qmrcalls::getBlock(h, a, Fam::DI, qmrmap::bDiLatch, 0, n - 1, latch.data())) return 0;
  if (!qmrcalls::getBlock(h, a, Fam::DI, qmrmap::bDiMode, 0, n - 1, mode.data())) return 0;
  // Clearing waits until both reads have succeeded, so a failure leaves the buffer unchanged. It
  // covers all count bytes, since the loop below fills just the first n.
  std::fill(states, states + count, 0);
  // A set latch counts for one kind at most: with mode 3 it gives 1 for kind 0 and 0 for kind 1,
  // and an input in a counting mode gives 0 for both.
  for (int i = 0; i < n; ++i) states[i] = (latch[i] && mode[i] == (kind == 1 ? 2 : 3)) ? 1 : 0;
  return 1;
}

extern "C" int32_t QMR8642K_GetDeviceDI_Addr(int32_t h, int32_t a, int32_t reg, uint8_t* states, int32_t f,
                                             int32_t l) {
  if (!states) return qmrcalls::bad(h);
  if (!qmrcalls::checkModule(h, a)) return 0;
  // The last address, reg + l, has to fit in 16 bits because the start address is cast to uint16_t
  // below.
  if (f < 0 || l < f || l >= qmrmap::kMaxChannels || reg < 0 || reg + l >= 65536) return qmrcalls::bad(h);
  int n = 0;
  // Inputs, or break flags of the analog channels on a module without inputs.
  if (!qmrcalls::channelCount(h, a, Fam::DI, n)) return 0;
  if (n == 0 && !qmrcalls::channelCount(h, a, Fam::AI, n)) return 0;
  // The limit comes from whichever family supplied n, so l is held to the analog channel count on
  // a module without inputs.
  if (l >= n) return qmrcalls::bad(h);
  // Function 2 reads discrete inputs. The buffer starts at the first channel: reg 100 with f = 2,
  // l = 5 reads 4 bits from address 102, and input 2 lands in states[0].
  return qmrcalls::done(qmr::readBits(h, a, 2, static_cast<uint16_t>(reg + f), l - f + 1, states));
}

// Older mode coding: (0, -) input, (1, edge) counter, (2, edge) latch; the module keeps the newer
// code (0 input, 1 counter, 2 rising latch, 3 falling latch, 4 frequency) and the counting edge.
extern "C" int32_t QMR8642K_GetModeDI(int32_t h, int32_t a, int32_t* modes, int32_t* edges, int32_t f, int32_t l) {
  if (!modes || !edges) return qmrcalls::bad(h);
  // The range is checked before the block helper sees it because n sizes the two vectors; a
  // reversed range would give a negative size.
  if (f < 0 || l < f || l >= qmrmap::kMaxChannels) return qmrcalls::bad(h);
  const int n = l - f + 1;
  std::vector<int32_t> m(n), e(n);
  // Both blocks are fetched before the caller's arrays are written, so a failed second read does
  // not leave modes without matching edges.
  if (!qmrcalls::getBlock(h, a, Fam::DI, qmrmap::bDiMode, f, l, m.data())) return 0;
  if (!qmrcalls::getBlock(h, a, Fam::DI, qmrmap::bDiEdge, f, l, e.data())) return 0;
  for (int i = 0; i < n; ++i) {
    // For latching inputs the edge comes from the mode code itself and the stored counting edge is
    // ignored: code 3 gives (2, 0) even if the stored edge is 1. The older coding has no frequency
    // mode, so code 4 is reported as a counter.
    switch (m[i]) {
      case 2: modes[i] = 2; edges[i] = 1; break;
      case 3: modes[i] = 2; edges[i] = 0; break;
      case 1: case 4: modes[i] = 1; edges[i] = e[i] ? 1 : 0; break;
      case 0: modes[i] = 0; edges[i] = e[i] ? 1 : 0; break;
      default: modes[i] = m[i]; edges[i] = e[i]; break;  // not a mode: passed on for the caller to report
    }
  }
  return 1;
}

extern "C" int32_t QMR8642K_SetModeDI(int32_t h, int32_t a, int32_t mode, int32_t edge, int32_t ch) {
  if (mode < 0 || mode > 2 || edge < 0 || edge > 1) return qmrcalls::bad(h);
  // Only latching folds the edge into the code: (2, 1) becomes 2 and (2, 0) becomes 3, while modes
  // 0 and 1 pass unchanged. This is the inverse of the latch cases in GetModeDI.
  const int32_t code = mode == 2 ? (edge ? 2 : 3) : mode;
  if (!qmr::validHandle(h)) return qmrcalls::bad(h);
  // Edge and mode are two separate writes, and the transaction keeps another caller from getting
  // between them. The edge goes first; if it fails, the mode is not written.
  return qmr::inTransaction(h, [&]() -> int32_t {
    if (!qmrcalls::setOne(h, a, Fam::DI, qmrmap::bDiEdge, ch, edge)) return 0;
    return qmrcalls::setOne(h, a, Fam::DI, qmrmap::bDiMode, ch, code);
  });
}

extern "C" int32_t QMR8642K_GetCNTDI(int32_t h, int32_t a, uint32_t* counts, int32_t f, int32_t l) {
  return qmrcalls::getBlock(h, a, Fam::DI, qmrmap::bDiCount, f, l, reinterpret_cast<int32_t*>(counts));
}
extern "C" int32_t QMR8642K_DIGetCntVal(int32_t h, int32_t a, uint32_t* counts, int32_t f, int32_t l, int32_t) {
  // The unnamed last argument has no effect: counts are read as 32-bit values whatever width is
  // passed, exactly as in GetCNTDI.
  return qmrcalls::getBlock(h, a, Fam::DI, qmrmap::bDiCount, f, l, reinterpret_cast<int32_t*>(counts));
}
