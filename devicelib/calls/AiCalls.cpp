// Analog-input calls (register-width form).
#include "devicelib/calls/CallMacros.h"

using qmrcalls::Fam;

// Exposes analog-input calls in a form that carries a register-width argument. For the private
// blocks and scalars that argument is ignored, since those values are always moved as 32-bit ones.
// The _Addr calls start at the caller's register and work by count, so they check the address span
// but not the module's channel count. Enable flags are the exception among them: they are packed
// sixteen to a register.
QMR_RANGE_GET_W(AIGetVal, AI, bAiValue)
QMR_ONE_GET_W(AIGetAvg, sAiAvg)
QMR_RANGE_GET(AIGetAvgEn, AI, bAiAvgEnable)
QMR_RANGE_SET(AISetAvgEn, AI, bAiAvgEnable)
QMR_RANGE_GET_W(AIGetChanEn, AI, bAiEnable)
QMR_RANGE_SET_W(AISetChanEn, AI, bAiEnable)
QMR_RANGE_GET_W(AIGetRng, AI, bAiRange)
QMR_RANGE_SET_W(AISetRng, AI, bAiRange)
QMR_ONE_GET_W(AIGetTransformMode, sAiTransformMode)
QMR_ONE_SET_W(AISetTransformMode, sAiTransformMode)
QMR_RANGE_GET_W(AIGetHistMax, AI, bAiHistMax)
QMR_RANGE_GET_W(AIGetHistMin, AI, bAiHistMin)
QMR_ONE_GET_W(AIGetHistAvgMax, sAiHistAvgMax)
QMR_ONE_GET_W(AIGetHistAvgMin, sAiHistAvgMin)
QMR_RANGE_SET(AIResetHistMax, AI, bAiResetHistMax)
QMR_RANGE_SET(AIResetHistMin, AI, bAiResetHistMin)
QMR_ONE_SET(AIResetHistAvgMax, sAiResetHistAvgMax)
QMR_ONE_SET(AIResetHistAvgMin, sAiResetHistAvgMin)
QMR_RANGE_GET_W(AIGetAlmModeHi, AI, bAiAlmModeHi)
QMR_RANGE_GET_W(AIGetAlmModeLow, AI, bAiAlmModeLow)
QMR_RANGE_SET_W(AISetAlmModeHi, AI, bAiAlmModeHi)
QMR_RANGE_SET_W(AISetAlmModeLow, AI, bAiAlmModeLow)
QMR_ONE_GET_W(AIGetAvgAlmModeHi, sAiAvgAlmModeHi)
QMR_ONE_GET_W(AIGetAvgAlmModeLow, sAiAvgAlmModeLow)
QMR_ONE_SET_W(AISetAvgAlmModeHi, sAiAvgAlmModeHi)
QMR_ONE_SET_W(AISetAvgAlmModeLow, sAiAvgAlmModeLow)
QMR_RANGE_GET_W(AIGetAlmValHi, AI, bAiAlmValHi)
QMR_RANGE_GET_W(AIGetAlmValLow, AI, bAiAlmValLow)
QMR_RANGE_SET_W(AISetAlmValHi, AI, bAiAlmValHi)
QMR_RANGE_SET_W(AISetAlmValLow, AI, bAiAlmValLow)
QMR_ONE_GET_W(AIGetAvgAlmValHi, sAiAvgAlmValHi)
QMR_ONE_GET_W(AIGetAvgAlmValLow, sAiAvgAlmValLow)
QMR_ONE_SET_W(AISetAvgAlmValHi, sAiAvgAlmValHi)
QMR_ONE_SET_W(AISetAvgAlmValLow, sAiAvgAlmValLow)
QMR_RANGE_GET(AIGetAlmStatHi, AI, bAiAlmStatHi)
QMR_RANGE_GET(AIGetAlmStatLow, AI, bAiAlmStatLow)
QMR_ONE_GET(AIGetAvgAlmStatHi, sAiAvgAlmStatHi)
QMR_ONE_GET(AIGetAvgAlmStatLow, sAiAvgAlmStatLow)
QMR_RANGE_SET(AIClrAlmStatHi, AI, bAiAlmStatHi)
QMR_RANGE_SET(AIClrAlmStatLow, AI, bAiAlmStatLow)
QMR_ONE_SET(AIClrAvgAlmStatHi, sAiAvgAlmStatHi)
QMR_ONE_SET(AIClrAvgAlmStatLow, sAiAvgAlmStatLow)
QMR_RANGE_GET(DIGetBurnoutStat, AI, bAiBurnout)

// The model's own registers.
extern "C" int32_t QMR8642K_AIGetVal_Addr(int32_t h, int32_t a, int32_t reg, int32_t* v, int32_t count, int32_t w) {
  // Function code 4 reads the values. When wideWidth(w) yields true each value takes two
  // registers, so count = 4 covers eight registers from reg on.
  return qmrcalls::rawGet(h, a, 4, reg, count, qmrcalls::wideWidth(w), v);
}
extern "C" int32_t QMR8642K_AIGetRng_Addr(int32_t h, int32_t a, int32_t reg, int32_t* v, int32_t count, int32_t w) {
  // Ranges are read with function code 3, not the 4 used for values.
  return qmrcalls::rawGet(h, a, 3, reg, count, qmrcalls::wideWidth(w), v);
}
extern "C" int32_t QMR8642K_AISetRng_Addr(int32_t h, int32_t a, int32_t reg, const int32_t* v, int32_t count,
                                          int32_t w) {
  // In the narrow form only the low 16 bits of each element are sent; the wide form sends all 32.
  return qmrcalls::rawSet(h, a, reg, count, qmrcalls::wideWidth(w), v);
}

// Enable flags as bits of holding registers from reg on (bit i of word k = flag 16k + i).
extern "C" int32_t QMR8642K_AIGetChanEn_Addr(int32_t h, int32_t a, int32_t reg, int32_t* flags, int32_t count,
                                             int32_t) {
  // Besides guarding flags, the limit on count keeps the word index inside w, which has room for
  // 32 flags. Raising kMaxChannels beyond that needs a larger w here and in the set call.
  if (!flags || count < 1 || count > qmrmap::kMaxChannels) return qmrcalls::bad(h);
  // Rounds up to whole registers: 1 to 16 flags take one, 17 take two.
  const int words = (count + 15) / 16;
  int32_t w[2] = {0, 0};
  if (!qmrcalls::rawGet(h, a, 3, reg, words, false, w)) return 0;
  // Flag 17, for example, is bit 1 of w[1]. Each result is exactly 0 or 1.
  for (int i = 0; i < count; ++i) flags[i] = (w[i / 16] >> (i % 16)) & 1;
  return 1;
}
extern "C" int32_t QMR8642K_AISetChanEn_Addr(int32_t h, int32_t a, int32_t reg, const int32_t* flags,
                                             int32_t count, int32_t) {
  if (!flags || count < 1 || count > qmrmap::kMaxChannels) return qmrcalls::bad(h);
  const int words = (count + 15) / 16;
  int32_t w[2] = {0, 0};
  // Any nonzero flag sets its bit. The words start at zero and the registers are not read first,
  // so bits past count in the last word are cleared: count = 10 writes bits 10 to 15 as 0.
  for (int i = 0; i < count; ++i)
    if (flags[i]) w[i / 16] |= 1 << (i % 16);
  return qmrcalls::rawSet(h, a, reg, words, false, w);
}
