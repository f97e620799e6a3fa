// Older analog-input calls: AD modules and averaging meters. Same private blocks as the AI calls.
#include <vector>

#include "devicelib/calls/CallMacros.h"

using qmrcalls::Fam;

// Exposes analog-input calls as extern "C" functions, nearly all of them thin wrappers that choose
// a block, a scalar or a function code and leave checks and transfer to qmrcalls. Calls without a
// register argument go through the private map; those ending in _Addr use the caller's register,
// and for them the channel number is added to reg. Channel ranges include both ends. Arrays are
// packed, element 0 belonging to channel f, unless a comment says they are channel-indexed.
QMR_RANGE_GET(ReadDeviceAD, AI, bAiValue)
QMR_RANGE_GET(AMM_AD_ReadWORD, AI, bAiValue)
QMR_CH_GET(GetModeAD, AI, bAiRange)
QMR_CH_SET(SetModeAD, AI, bAiRange)
QMR_RANGE_GET(GetModeAD_Multi, AI, bAiRange)
QMR_RANGE_SET(SetModeAD_Multi, AI, bAiRange)
QMR_RANGE_GET(GetInputRange_Multi, AI, bAiRange)
QMR_CH_GET(AMM_AD_GetInputRange, AI, bAiRange)
QMR_CH_SET(AMM_AD_SetInputRange, AI, bAiRange)
QMR_RANGE_GET(GetLowLimitVal, AI, bAiAlmValLow)
QMR_RANGE_GET(GetHighLimitVal, AI, bAiAlmValHi)
QMR_RANGE_SET(SetLowLimitVal, AI, bAiAlmValLow)
QMR_RANGE_SET(SetHighLimitVal, AI, bAiAlmValHi)
QMR_RANGE_SET(SetADAlarmSts, AI, bAiAlmClear)
QMR_SCALAR_GET(GetDevSampleRate, sSampleRate)
QMR_SCALAR_SET(SetDevSampleRate, sSampleRate)

extern "C" int32_t QMR8642K_ReadDeviceAD_WORD(int32_t h, int32_t a, uint16_t* codes, int32_t f, int32_t l) {
  // The null check has to stand here: getBlock is handed the local vector and so cannot notice a
  // null codes.
  if (!codes) return qmrcalls::bad(h);
  // The range is checked before the vector is sized. With f = 5 and l = 3 the size would be -1,
  // which turns into a huge unsigned length and makes the vector throw. The module's real channel
  // count is checked later, inside getBlock.
  if (f < 0 || l < f || l >= qmrmap::kMaxChannels) return qmrcalls::bad(h);
  std::vector<int32_t> v(l - f + 1);
  if (!qmrcalls::getBlock(h, a, Fam::AI, qmrmap::bAiValue, f, l, v.data())) return 0;
  // Only the low 16 bits are kept: 0x12345 becomes 0x2345, and -1 becomes 0xFFFF. A failed read
  // has returned before this, leaving codes untouched.
  for (size_t i = 0; i < v.size(); ++i) codes[i] = static_cast<uint16_t>(v[i]);
  return 1;
}

// Reads with function code 4, one 16-bit register per channel. With reg = 100, f = 2 and l = 4 it
// reads registers 102 to 104, and codes[0] gets channel 2.
extern "C" int32_t QMR8642K_ReadDeviceAD_WORD_Addr(int32_t h, int32_t a, int32_t reg, uint16_t* codes, int32_t f,
                                                   int32_t l) {
  if (!codes) return qmrcalls::bad(h);
  if (f < 0 || l < f || l >= qmrmap::kMaxChannels) return qmrcalls::bad(h);
  // A 32-bit buffer is needed in between because rawGetRange delivers int32_t elements, while the
  // caller's array has 16-bit ones.
  std::vector<int32_t> v(l - f + 1);
  if (!qmrcalls::rawGetRange(h, a, Fam::AI, 4, reg, f, l, false, false, v.data())) return 0;
  for (size_t i = 0; i < v.size(); ++i) codes[i] = static_cast<uint16_t>(v[i]);
  return 1;
}

// Uses function code 3, unlike the value read above, and passes ch as both ends of the range, so
// exactly one element is written to code.
extern "C" int32_t QMR8642K_GetModeAD_Addr(int32_t h, int32_t a, int32_t reg, int32_t* code, int32_t ch) {
  return qmrcalls::rawGetRange(h, a, Fam::AI, 3, reg, ch, ch, false, false, code);
}
// The by-value parameter serves as a one-element array; this works because rawSetRange is told not
// to index by channel and therefore reads element 0 whatever ch is.
extern "C" int32_t QMR8642K_SetModeAD_Addr(int32_t h, int32_t a, int32_t reg, int32_t code, int32_t ch) {
  return qmrcalls::rawSetRange(h, a, Fam::AI, reg, ch, ch, false, false, &code);
}
extern "C" int32_t QMR8642K_GetModeAD_Multi_Addr(int32_t h, int32_t a, int32_t reg, int32_t* codes, int32_t f,
                                                 int32_t l) {
  return qmrcalls::rawGetRange(h, a, Fam::AI, 3, reg, f, l, false, false, codes);
}
// Each code goes out as one 16-bit register, so higher bits are dropped: 70000 is sent as 4464.
extern "C" int32_t QMR8642K_SetModeAD_Multi_Addr(int32_t h, int32_t a, int32_t reg, const int32_t* codes,
                                                 int32_t f, int32_t l) {
  return qmrcalls::rawSetRange(h, a, Fam::AI, reg, f, l, false, false, codes);
}

// Channel-indexed: element ch belongs to channel ch.
extern "C" int32_t QMR8642K_SetInputRange_Multi(int32_t h, int32_t a, const int32_t* codes, int32_t f, int32_t l) {
  // A negative f must be refused before codes + f is formed, as that would point in front of the
  // array. The upper end is left to setBlock.
  if (!codes || f < 0) return qmrcalls::bad(h);
  // With f = 2 and l = 3 this sends codes[2] and codes[3], so the caller's array must reach
  // element l.
  return qmrcalls::setBlock(h, a, Fam::AI, qmrmap::bAiRange, f, l, codes + f);
}
extern "C" int32_t QMR8642K_SetDeviceADEanble(int32_t h, int32_t a, const uint8_t* enables, int32_t f, int32_t l) {
  if (!enables || f < 0) return qmrcalls::bad(h);
  // Channel-indexed like the call above. Any nonzero byte is sent as 1.
  return qmrcalls::setBlockBytes(h, a, Fam::AI, qmrmap::bAiEnable, f, l, enables + f);
}

// Enables as a record of `count` bytes: one per channel, bytes past the module's channels 0.
extern "C" int32_t QMR8642K_GetDeviceADStatus(int32_t h, int32_t a, int32_t count, uint8_t* enables) {
  // The bound matters because getRecordBytes sizes its buffer by count and fills that many bytes
  // of enables. On a module with 8 channels, count = 16 gives 8 flags and then 8 zeros.
  if (count < 1 || count > qmrmap::kMaxChannels) return qmrcalls::bad(h);
  return qmrcalls::getRecordBytes(h, a, Fam::AI, qmrmap::bAiEnable, count, enables);
}
// Same record as the call above, with enables and count in the opposite order.
extern "C" int32_t QMR8642K_GetChanEnableSts(int32_t h, int32_t a, uint8_t* enables, int32_t count) {
  if (count < 1 || count > qmrmap::kMaxChannels) return qmrcalls::bad(h);
  return qmrcalls::getRecordBytes(h, a, Fam::AI, qmrmap::bAiEnable, count, enables);
}
// Always starts at channel 0, so count = 8 writes channels 0 to 7. Unlike the matching read, a
// count above the module's channels is refused, not padded.
extern "C" int32_t QMR8642K_SetChanEnableSts(int32_t h, int32_t a, const uint8_t* enables, int32_t count) {
  if (count < 1) return qmrcalls::bad(h);
  return qmrcalls::setBlockBytes(h, a, Fam::AI, qmrmap::bAiEnable, 0, count - 1, enables);
}
// Takes a channel range, not a count, and is packed: enables[0] is channel f. The matching write
// below takes a count from channel 0.
extern "C" int32_t QMR8642K_AMM_AD_GetChanEnableSts(int32_t h, int32_t a, uint8_t* enables, int32_t f, int32_t l) {
  return qmrcalls::getBlockBytes(h, a, Fam::AI, qmrmap::bAiEnable, f, l, enables);
}
extern "C" int32_t QMR8642K_AMM_AD_SetChanEnableSts(int32_t h, int32_t a, const uint8_t* enables, int32_t count) {
  // A count of 0 would give a last channel of -1; it is turned away here before the subtraction.
  if (count < 1) return qmrcalls::bad(h);
  return qmrcalls::setBlockBytes(h, a, Fam::AI, qmrmap::bAiEnable, 0, count - 1, enables);
}

extern "C" int32_t QMR8642K_AMM_AD_ReadHistoryData(int32_t h, int32_t a, int32_t* codes, int32_t kind, int32_t f,
                                                   int32_t l) {
  // Only kinds 1 (maximum) and 2 (minimum) exist; the check lets the conditional below treat
  // everything but 1 as minimum.
  if (kind != 1 && kind != 2) return qmrcalls::bad(h);
  return qmrcalls::getBlock(h, a, Fam::AI, kind == 1 ? qmrmap::bAiHistMax : qmrmap::bAiHistMin, f, l, codes);
}
extern "C" int32_t QMR8642K_AMM_AD_ReadAverageData(int32_t h, int32_t a, int32_t* code) {
  return qmrcalls::getScalar(h, a, qmrmap::sAiAvg, code);
}
// Resets by writing 1 to the reset block for each channel f to l; the history blocks that the read
// call uses are not written here.
extern "C" int32_t QMR8642K_AMM_AD_ResetHistoryData(int32_t h, int32_t a, int32_t kind, int32_t f, int32_t l) {
  if (kind != 1 && kind != 2) return qmrcalls::bad(h);
  return qmrcalls::fillBlock(h, a, Fam::AI, kind == 1 ? qmrmap::bAiResetHistMax : qmrmap::bAiResetHistMin, f, l, 1);
}

// The setting is one scalar for the whole module, so the unnamed last argument is accepted and
// ignored.
extern "C" int32_t QMR8642K_GetGroundingAD(int32_t h, int32_t a, int32_t* mode, int32_t) {
  return qmrcalls::getScalar(h, a, qmrmap::sGrounding, mode);
}
extern "C" int32_t QMR8642K_SetGroundingAD(int32_t h, int32_t a, int32_t mode, int32_t) {
  return qmrcalls::setScalar(h, a, qmrmap::sGrounding, mode);
}
extern "C" int32_t QMR8642K_GetAlarmPulse(int32_t h, int32_t a, int32_t* level, int32_t) {
  return qmrcalls::getScalar(h, a, qmrmap::sAlarmPulse, level);
}
// Here too the last argument has no effect; level is written to the module's single scalar.
extern "C" int32_t QMR8642K_SetAlarmPulse(int32_t h, int32_t a, int32_t level, int32_t) {
  return qmrcalls::setScalar(h, a, qmrmap::sAlarmPulse, level);
}

// The record travels as six registers, bytes 2k and 2k+1 in the low and high byte of register k.
extern "C" int32_t QMR8642K_GetTestPara(int32_t h, int32_t a, STestParams* p) {
  if (!p) return qmrcalls::bad(h);
  int32_t w[qmrmap::kTestParaRegs];
  // The registers land in a local array first, so a failed read leaves the caller's record as it
  // was.
  if (!qmrcalls::rawGet(h, a, 3, qmrmap::kTestPara, qmrmap::kTestParaRegs, false, w)) return 0;
  for (int k = 0; k < qmrmap::kTestParaRegs; ++k) {
    // A register holding 0x1234 gives b[2k] = 0x34 and b[2k + 1] = 0x12.
    p->b[2 * k] = static_cast<uint8_t>(w[k]);
    p->b[2 * k + 1] = static_cast<uint8_t>(w[k] >> 8);
  }
  return 1;
}
extern "C" int32_t QMR8642K_SetTestPara(int32_t h, int32_t a, const STestParams* p) {
  if (!p) return qmrcalls::bad(h);
  int32_t w[qmrmap::kTestParaRegs];
  // The exact reverse of the read: bytes 0x34 and 0x12 make 0x1234. Both loops must keep the same
  // byte order or a read followed by a write would change the record.
  for (int k = 0; k < qmrmap::kTestParaRegs; ++k) w[k] = p->b[2 * k] | (p->b[2 * k + 1] << 8);
  return qmrcalls::rawSet(h, a, qmrmap::kTestPara, qmrmap::kTestParaRegs, false, w);
}

// Fully addressed alarm blocks of the model: holding reg+first.., one register per channel.
extern "C" int32_t QMR8642K_GetADLowLimitVal_Addr(int32_t h, int32_t a, int32_t reg, int32_t* v, int32_t f, int32_t l) {
  return qmrcalls::rawGetRange(h, a, Fam::AI, 3, reg, f, l, false, false, v);
}
extern "C" int32_t QMR8642K_GetADHighLimitVal_Addr(int32_t h, int32_t a, int32_t reg, int32_t* v, int32_t f, int32_t l) {
  // Does the same as the low-limit read; which limit is returned depends solely on the reg passed
  // in.
  return qmrcalls::rawGetRange(h, a, Fam::AI, 3, reg, f, l, false, false, v);
}
extern "C" int32_t QMR8642K_SetADLowLimitVal_Addr(int32_t h, int32_t a, int32_t reg, const int32_t* v, int32_t f,
                                                  int32_t l) {
  // A negative limit is sent as its low 16 bits, so -1 goes out as 0xFFFF. The read calls do not
  // extend the sign and would return it as 65535.
  return qmrcalls::rawSetRange(h, a, Fam::AI, reg, f, l, false, false, v);
}
extern "C" int32_t QMR8642K_GetADAlarmMode_Addr(int32_t h, int32_t a, int32_t reg, int32_t* v, int32_t f, int32_t l) {
  return qmrcalls::rawGetRange(h, a, Fam::AI, 3, reg, f, l, false, false, v);
}
extern "C" int32_t QMR8642K_SetADAlarmMode_Addr(int32_t h, int32_t a, int32_t reg, const int32_t* v, int32_t f,
                                                int32_t l) {
  return qmrcalls::rawSetRange(h, a, Fam::AI, reg, f, l, false, false, v);
}
extern "C" int32_t QMR8642K_GetAlarmSts_Addr(int32_t h, int32_t a, int32_t reg, int32_t* v, int32_t f, int32_t l) {
  // Read with function code 3, one whole register per channel; v receives the plain register
  // value, not single bits.
  return qmrcalls::rawGetRange(h, a, Fam::AI, 3, reg, f, l, false, false, v);
}
extern "C" int32_t QMR8642K_SetAlarmSts_Addr(int32_t h, int32_t a, int32_t reg, const int32_t* v, int32_t f,
                                             int32_t l) {
  return qmrcalls::rawSetRange(h, a, Fam::AI, reg, f, l, false, false, v);
}
