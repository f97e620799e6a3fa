// Every named call through the simulator: what is set reads back the same, by the named calls and
// through the model's own registers; and every call of the catalogue is exported and reaches the line.
#include <dlfcn.h>

#include <cstring>
#include <vector>

#include "tests/devicelib/calls_Fixture.h"
#include "tests/devicelib/calls_Names.h"

using namespace callstest;

namespace {

// The values come in through the variadic part because a braced list holds commas that the
// preprocessor would split into several arguments. Element 0 belongs to channel F, so the list
// needs L - F + 1 values: channels 2 to 5 take four. The result buffer starts at -7, so a get that
// succeeds without writing anything still fails the comparison.
#define TRIP_W(SET, GET, A, F, L, W, ...)                          \
  do {                                                             \
    std::vector<int32_t> in = __VA_ARGS__, out(in.size(), -7);     \
    CALL(b, SET, b.h, A, in.data(), F, L, W);                      \
    CALL(b, GET, b.h, A, out.data(), F, L, W);                     \
    EXPECT_EQ(out, in) << #SET " / " #GET;                         \
  } while (0)
// Same scheme as TRIP_W for the calls that take no width argument. The caller needs a CallsBus
// named b in scope.
#define TRIP(SET, GET, A, F, L, ...)                               \
  do {                                                             \
    std::vector<int32_t> in = __VA_ARGS__, out(in.size(), -7);     \
    CALL(b, SET, b.h, A, in.data(), F, L);                         \
    CALL(b, GET, b.h, A, out.data(), F, L);                        \
    EXPECT_EQ(out, in) << #SET " / " #GET;                         \
  } while (0)
// For settings a module has once, such as the average alarm: one value goes through a pointer,
// with the fixed trailing arguments 1 and 2. V is copied into a variable first, because the set
// call needs an address.
#define TRIP1(SET, GET, A, V)                                      \
  do {                                                             \
    int32_t in = V, out = -7;                                      \
    CALL(b, SET, b.h, A, &in, 1, 2);                               \
    CALL(b, GET, b.h, A, &out, 1, 2);                              \
    EXPECT_EQ(out, in) << #SET " / " #GET;                         \
  } while (0)
// For calls that take the value itself and then one channel number. V is pasted in twice, for the
// call and for the comparison, so pass a plain constant and not an expression with side effects.
#define TRIP_CH(SET, GET, A, CH, V)                                \
  do {                                                             \
    int32_t out = -7;                                              \
    CALL(b, SET, b.h, A, V, CH);                                   \
    CALL(b, GET, b.h, A, &out, CH);                                \
    EXPECT_EQ(out, V) << #SET " / " #GET;                          \
  } while (0)
// For settings without a channel, passed by value and read back through a pointer. V is expanded
// twice here as well.
#define TRIP_S(SET, GET, A, V)                                     \
  do {                                                             \
    int32_t out = -7;                                              \
    CALL(b, SET, b.h, A, V);                                       \
    CALL(b, GET, b.h, A, &out);                                    \
    EXPECT_EQ(out, V) << #SET " / " #GET;                          \
  } while (0)

// The steps share one module and build on each other: settings left by an earlier line are still
// there for a later one, and the enable check further down relies on that.
void analogInputs(CallsBus& b) {
  TRIP(AISetAvgEn, AIGetAvgEn, kAi, 0, 7, {1, 0, 1, 1, 0, 0, 1, 0});
  TRIP_W(AISetChanEn, AIGetChanEn, kAi, 2, 5, 2, {0, 1, 0, 1});
  // Eight different codes, so a value that lands one channel off, or in reversed order, shows up
  // in the comparison.
  TRIP_W(AISetRng, AIGetRng, kAi, 0, 7, 2, {8, 9, 10, 11, 12, 13, 14, 15});
  TRIP_W(AISetAlmModeHi, AIGetAlmModeHi, kAi, 0, 3, 2, {0, 1, 2, 1});
  TRIP_W(AISetAlmModeLow, AIGetAlmModeLow, kAi, 4, 7, 2, {2, 1, 0, 2});
  // 65000 does not fit a signed 16-bit number. Read back with sign extension it would be 65000 -
  // 65536 = -536, so this also checks that limits on this module return as unsigned codes.
  TRIP_W(AISetAlmValHi, AIGetAlmValHi, kAi, 7, 7, 2, {65000});
  TRIP_W(AISetAlmValLow, AIGetAlmValLow, kAi, 0, 1, 2, {100, 200});
  TRIP1(AISetTransformMode, AIGetTransformMode, kAi, 1);
  TRIP1(AISetAvgAlmModeHi, AIGetAvgAlmModeHi, kAi, 2);
  TRIP1(AISetAvgAlmModeLow, AIGetAvgAlmModeLow, kAi, 1);
  TRIP1(AISetAvgAlmValHi, AIGetAvgAlmValHi, kAi, 60000);
  TRIP1(AISetAvgAlmValLow, AIGetAvgAlmValLow, kAi, 1000);
  // Older calls over the same ranges and enables.
  TRIP_CH(SetModeAD, GetModeAD, kAi, 3, 21);
  // Another older pair over the same kind of setting; a different channel and code from the line
  // before keep the two checks apart.
  TRIP_CH(AMM_AD_SetInputRange, AMM_AD_GetInputRange, kAi, 5, 22);
  TRIP(SetModeAD_Multi, GetModeAD_Multi, kAi, 1, 2, {23, 24});
  {
    // The set call indexes its buffer by channel, so 31 and 32 stand at places 6 and 7. The get
    // call packs its result from the first channel asked for, so a buffer of two is enough and
    // out[0] is channel 6.
    const int32_t byChannel[8] = {0, 0, 0, 0, 0, 0, 31, 32};  // channel-indexed
    int32_t out[2] = {};
    CALL(b, SetInputRange_Multi, b.h, kAi, byChannel, 6, 7);
    CALL(b, GetInputRange_Multi, b.h, kAi, out, 6, 7);
    EXPECT_EQ(out[0], 31);
    EXPECT_EQ(out[1], 32);
    int32_t codes[2] = {};
    // Reads the same ranges through the newer call, which shows that both generations of calls
    // work on one setting. Here codes[1] is channel 7.
    CALL(b, AIGetRng, b.h, kAi, codes, 6, 7, 2);
    EXPECT_EQ(codes[1], 32);
  }
  {
    // Only channel 3 may change. Taken as packed from the first channel, the buffer would give
    // en[0] = 1 to channel 3, and the check for 0 would fail.
    uint8_t en[16] = {1, 1, 1, 1, 1, 1, 1, 1};
    en[3] = 0;  // channel-indexed, one channel written with (3, 3)
    uint8_t st[16] = {};
    CALL(b, SetDeviceADEanble, b.h, kAi, en, 3, 3);
    // The filler makes the zero expected at place 15 prove something: the call has to write the
    // whole record, not only the part with channels.
    std::memset(st, 0xEE, sizeof st);
    CALL(b, GetDeviceADStatus, b.h, kAi, 16, st);  // a 16-byte record: past the 8 channels, 0
    EXPECT_EQ(st[3], 0);
    // Channel 5 is still on from the enables {0, 1, 0, 1} given to channels 2 to 5 near the top,
    // since the call above wrote channel 3 alone. Changing that earlier list can break this line.
    EXPECT_EQ(st[5], 1);
    EXPECT_EQ(st[15], 0);
    const uint8_t all[8] = {1, 0, 1, 0, 1, 0, 1, 0};
    CALL(b, SetChanEnableSts, b.h, kAi, all, 8);
    CALL(b, GetChanEnableSts, b.h, kAi, st, 8);
    EXPECT_EQ(0, std::memcmp(st, all, 8));
    // This pattern differs from the one before it, which is still in both the module and st. A set
    // or a get that did nothing would therefore leave the old bytes and fail.
    const uint8_t amm[8] = {0, 1, 1, 1, 1, 1, 1, 0};
    CALL(b, AMM_AD_SetChanEnableSts, b.h, kAi, amm, 8);
    CALL(b, AMM_AD_GetChanEnableSts, b.h, kAi, st, 0, 7);
    EXPECT_EQ(0, std::memcmp(st, amm, 8));
  }
  TRIP_S(SetDevSampleRate, GetDevSampleRate, kAi, 6);
  {
    // One variable serves both settings, so they use different values, 2 and 3; a leftover from
    // the first read cannot pass as the second.
    int32_t m = -1;
    CALL(b, SetGroundingAD, b.h, kAi, 2, 0);
    CALL(b, GetGroundingAD, b.h, kAi, &m, 0);
    EXPECT_EQ(m, 2);
    CALL(b, SetAlarmPulse, b.h, kAi, 3, 0);
    CALL(b, GetAlarmPulse, b.h, kAi, &m, 0);
    EXPECT_EQ(m, 3);
  }
  TRIP(SetLowLimitVal, GetLowLimitVal, kAi, 0, 0, {1234});
  TRIP(SetHighLimitVal, GetHighLimitVal, kAi, 0, 0, {54321});
  {
    STestParams in{}, out{};
    // Twelve different bytes, from 0x11 up to 0x11 * 12 = 0xCC, so any swap of bytes on the way
    // through 16-bit registers is seen.
    for (int i = 0; i < 12; ++i) in.b[i] = uint8_t(0x11 * (i + 1));
    CALL(b, SetTestPara, b.h, kAi, &in);
    CALL(b, GetTestPara, b.h, kAi, &out);
    EXPECT_EQ(0, std::memcmp(in.b, out.b, 12));
  }
  // Temperature set-points reach the module.
  const int32_t cjc = -35;
  CALL(b, SetCJC, b.h, kAi, &cjc, 1, 2);
  // The setting is checked in the module's state instead of by a second call. The cast turns the
  // stored number back into a signed one before it is compared with -35.
  EXPECT_EQ(int32_t(b.state(kAi).scalar(qmrmap::sCJC)), -35);
  // Only the low byte arrives: 0x180 & 0xFF = 0x80.
  CALL(b, SetAdjustTemp, b.h, kAi, 0x180);
  EXPECT_EQ(b.state(kAi).scalar(qmrmap::sAdjustTemp), 0x80u);
}

// The eight-channel family's own map is bound to the same state as the named calls.
void analogInputsOwnMap(CallsBus& b) {
  // In this map channel n has its range at register 136 + n, so 138 is channel 2. Each setting is
  // written through one route and read through the other, which a map bound to separate storage
  // would fail.
  const int32_t range = 7;
  CALL(b, AISetRng_Addr, b.h, kAi, 136 + 2, &range, 1, 2);
  int32_t codes[8] = {};
  CALL(b, AIGetRng, b.h, kAi, codes, 2, 2, 2);
  EXPECT_EQ(codes[0], 7);
  int32_t v = 0;
  CALL(b, AIGetRng_Addr, b.h, kAi, 136 + 2, &v, 1, 2);
  EXPECT_EQ(v, 7);
  // Unlike the addressed range call above, this one takes the first register of the table and the
  // channel as separate arguments: value 5 for channel 4.
  CALL(b, SetModeAD_Addr, b.h, kAi, 136, 5, 4);
  CALL(b, GetModeAD_Addr, b.h, kAi, 136, &v, 4);
  EXPECT_EQ(v, 5);
  const int32_t two[2] = {40, 41};
  CALL(b, SetModeAD_Multi_Addr, b.h, kAi, 136, two, 0, 1);
  CALL(b, GetModeAD_Multi_Addr, b.h, kAi, 136, codes, 0, 1);
  EXPECT_EQ(codes[1], 41);
  // The enables are packed one bit per channel in register 220: channels 0, 3, 4 and 7 give 1 + 8
  // + 16 + 128 = 0x99. This pattern reads the same from either end, so it does not show the bit
  // order.
  const int32_t en[8] = {1, 0, 0, 1, 1, 0, 0, 1};
  CALL(b, AISetChanEn, b.h, kAi, en, 0, 7, 2);
  uint16_t mask = 0;
  ASSERT_EQ(QMR8642K_ReadMultiRegsUInt16(b.h, kAi, 220, 1, &mask), 1);
  EXPECT_EQ(mask, 0x99);
  int32_t flags[16] = {};
  CALL(b, AIGetChanEn_Addr, b.h, kAi, 220, flags, 8, 2);
  EXPECT_EQ(std::vector<int32_t>(flags, flags + 8), std::vector<int32_t>(en, en + 8));
  // A lopsided pattern, written through the register and read back by channel. Channel 1 on and
  // channel 3 off fits only if channel 0 is the lowest bit, which 0x99 could not tell.
  const int32_t high[8] = {1, 1, 0, 0, 0, 0, 0, 0};
  CALL(b, AISetChanEn_Addr, b.h, kAi, 220, high, 8, 2);
  int32_t back[8] = {};
  CALL(b, AIGetChanEn, b.h, kAi, back, 0, 7, 2);
  EXPECT_EQ(back[1], 1);
  EXPECT_EQ(back[3], 0);
  // Safe-communication time and mode at 514 / 513.
  const int32_t t = 55, mode = 1;
  // Written by address and read by name, then the other way round for the mode and time that
  // follow, so registers 514 and 513 must be the same storage as the named settings.
  CALL(b, WdgSetTime_Addr, b.h, kAi, 514, &t, 1, 2);
  CALL(b, WdgGetTime, b.h, kAi, &v, 1, 2);
  EXPECT_EQ(v, 55);
  CALL(b, WdgSetMode_Addr, b.h, kAi, 513, &mode, 1, 2);
  CALL(b, WdgGetMode_Addr, b.h, kAi, 513, &v, 1, 2);
  EXPECT_EQ(v, 1);
  CALL(b, WdgGetTime_Addr, b.h, kAi, 514, &v, 1, 2);
  EXPECT_EQ(v, 55);
  // The older call uses the same register. A new value, 77 in place of 55, makes sure the reads
  // below see this write and not the one before.
  CALL(b, SetDevSafeTime_Addr, b.h, kAi, 514, 77);
  CALL(b, GetDevSafeTime, b.h, kAi, &v);
  EXPECT_EQ(v, 77);
  CALL(b, GetDevSafeTime_Addr, b.h, kAi, 514, &v);
  EXPECT_EQ(v, 77);
  // Live codes: input registers 0.. and the named read give the same values at one moment.
  int32_t named[8] = {}, viaAddr[8] = {};
  // Nothing advances the simulated time between the three reads. The inputs move with that time,
  // so an advanceMs in between would make the codes differ for a reason unrelated to the map.
  uint16_t words[8] = {};
  CALL(b, AIGetVal, b.h, kAi, named, 0, 7, 2);
  CALL(b, AIGetVal_Addr, b.h, kAi, 0, viaAddr, 8, 2);
  CALL(b, ReadDeviceAD_WORD_Addr, b.h, kAi, 0, words, 0, 7);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(viaAddr[i], named[i]);
    EXPECT_EQ(words[i], uint16_t(named[i]));
  }
}

// Fully addressed forms on a model without a map of its own reach its plain registers.
void addressedForms(CallsBus& b) {
  // The reference gives direct access to the module's four tables (input, holding, coils and
  // discretes). The blocks below use it to plant values for a read or to see where a write has
  // landed.
  auto& m = b.module(kRaw);
  m.input[21] = 0x5678;
  m.input[22] = 0x1234;  // 32-bit value, low-order register first
  int32_t e[2] = {};
  CALL(b, AIGetVal_Addr, b.h, kRaw, 21, e, 1, 4);
  EXPECT_EQ(uint32_t(e[0]), 0x12345678u);
  CALL(b, AIGetVal_Addr, b.h, kRaw, 21, e, 1, 3);  // "kind 3" reads two registers as well
  EXPECT_EQ(uint32_t(e[0]), 0x12345678u);
  {
    // Per-channel values lie at base + channel, so the limit for channel 1 goes to register 153.
    const int32_t lo[4] = {10, 11, 12, 13};
    int32_t out[4] = {};
    CALL(b, SetADLowLimitVal_Addr, b.h, kRaw, 152, lo, 0, 3);
    CALL(b, GetADLowLimitVal_Addr, b.h, kRaw, 152, out, 0, 3);
    EXPECT_EQ(out[1], 11);
  }
  {
    // The address decides which table is used, not the name of the call: the set call for low
    // limits writes 136 to 139 here, and the get call for high limits finds the values there.
    const int32_t hi[4] = {900, 901, 902, 903};
    int32_t out[4] = {};
    CALL(b, SetADLowLimitVal_Addr, b.h, kRaw, 136, hi, 0, 3);
    CALL(b, GetADHighLimitVal_Addr, b.h, kRaw, 136, out, 0, 3);
    EXPECT_EQ(out[3], 903);
    EXPECT_EQ(m.holding[136 + 2], 902);
  }
  {
    const int32_t modes[4] = {0, 1, 2, 3};
    int32_t out[4] = {};
    CALL(b, SetADAlarmMode_Addr, b.h, kRaw, 222, modes, 0, 3);
    CALL(b, GetADAlarmMode_Addr, b.h, kRaw, 222, out, 0, 3);
    EXPECT_EQ(out[2], 2);
    // Register 584 + 1 belongs to channel 1. The flag is planted directly in the table, read by
    // the call, and then cleared by writing zeros over all four channels.
    m.holding[585] = 1;
    CALL(b, GetAlarmSts_Addr, b.h, kRaw, 584, out, 0, 3);
    EXPECT_EQ(out[1], 1);
    const int32_t zeros[4] = {};
    CALL(b, SetAlarmSts_Addr, b.h, kRaw, 584, zeros, 0, 3);
    EXPECT_EQ(m.holding[585], 0);
  }
  // Analog outputs: holding base + ch, channel-indexed buffers.
  {
    int32_t codes[4] = {0, 0, 4000, 4001}, out[4] = {-1, -1, -1, -1};
    CALL(b, WriteDeviceDA_Addr, b.h, kRaw, 352, codes, 2, 3);
    EXPECT_EQ(m.holding[354], 4000);
    CALL(b, GetDeviceDAVal_Addr, b.h, kRaw, 352, out, 2, 3);
    EXPECT_EQ(out[0], -1);  // untouched: element 2 belongs to channel 2
    EXPECT_EQ(out[3], 4001);
    CALL(b, SetOutPutRangeDA_Addr, b.h, kRaw, 448, codes, 2, 3);
    CALL(b, GetOutPutRangeDA_Addr, b.h, kRaw, 448, out, 2, 2);
    EXPECT_EQ(out[2], 4000);
    CALL(b, SetPowerOnValueDA_Addr, b.h, kRaw, 384, codes, 3, 3);
    CALL(b, GetPowerOnValueDA_Addr, b.h, kRaw, 384, out, 3, 3);
    // Looks at the table itself: 384 + 3 = 387 for channel 3. A pair of calls that shared the same
    // wrong offset would agree with each other but fail here.
    EXPECT_EQ(m.holding[387], 4001);
    CALL(b, SetSafeValueDA_Addr, b.h, kRaw, 416, codes, 2, 3);
    CALL(b, GetSafeValueDA_Addr, b.h, kRaw, 416, out, 2, 3);
    EXPECT_EQ(m.holding[416 + 3], 4001);
  }
  // Outputs: coils for states, holding 1000+ch for modes, 32-bit parameters at base + 2*ch.
  {
    const int32_t on = 1;
    int32_t st[16] = {};
    // The write names coil 5 itself, while the read starts at coil 0 and returns sixteen states,
    // so the output reappears at place 5. The mode below works the same way with 1003 and 1000.
    CALL(b, DOSetStat_Addr, b.h, kRaw, 5, &on, 1);
    CALL(b, DOGetStat_Addr, b.h, kRaw, 0, st, 16);
    EXPECT_EQ(st[5], 1);
    EXPECT_EQ(m.coils[5], 1);
    const int32_t mode = 4;
    int32_t modes[16] = {};
    CALL(b, DOSetMode_Addr, b.h, kRaw, 1000 + 3, &mode, 1, 2);
    CALL(b, DOGetMode_Addr, b.h, kRaw, 1000, modes, 16, 2);
    EXPECT_EQ(modes[3], 4);
    int32_t par[16] = {}, out[16] = {};
    // 250000 is 0x3D090 and needs both registers. Channel 9 starts at 1064 + 2 * 9 = 1082, which
    // gets the low half 0xD090, and 1083 gets the high half 3.
    par[9] = 250000;
    CALL(b, DO_SetHighLevelTime_Addr, b.h, kRaw, 1064, par, 9, 9);
    EXPECT_EQ(m.holding[1064 + 18] | (m.holding[1064 + 19] << 16), 250000);
    CALL(b, DO_GetHighLevelTime_Addr, b.h, kRaw, 1064, out, 9, 9);
    EXPECT_EQ(out[9], 250000);
    // The whole range of sixteen channels takes 32 registers. The parameter blocks start 64 apart
    // (1064, 1128, 1192 and so on), so a full write stays clear of the next block.
    par[0] = 11;
    CALL(b, DO_SetLowLevelTime_Addr, b.h, kRaw, 1128, par, 0, 15);
    CALL(b, DO_GetLowLevelTime_Addr, b.h, kRaw, 1128, out, 0, 15);
    EXPECT_EQ(out[0], 11);
    CALL(b, DO_SetPulseCount_Addr, b.h, kRaw, 1192, par, 0, 0);
    CALL(b, DO_GetPulseCount_Addr, b.h, kRaw, 1192, out, 0, 0);
    CALL(b, DO_SetLToHDelayTime_Addr, b.h, kRaw, 1256, par, 0, 0);
    CALL(b, DO_GetLToHDelayTime_Addr, b.h, kRaw, 1256, out, 0, 0);
    CALL(b, DO_SetHToLDelayTime_Addr, b.h, kRaw, 1320, par, 0, 0);
    CALL(b, DO_GetHToLDelayTime_Addr, b.h, kRaw, 1320, out, 0, 0);
    CALL(b, DO_SetPulseAddCount_Addr, b.h, kRaw, 1384, par, 9, 9);
    CALL(b, DO_GetPulseAddCount_Addr, b.h, kRaw, 1384, out, 9, 9);
    EXPECT_EQ(out[9], 250000);
    // One byte per output, indexed by channel. Output 14 of the block at 16 is coil 30, and
    // reading 12 to 15 fills only those places of the result.
    uint8_t bits[16] = {}, back[16] = {};
    bits[14] = 1;
    CALL(b, DO_SetValue_Addr, b.h, kRaw, 16, bits, 14, 14);
    EXPECT_EQ(m.coils[16 + 14], 1);
    CALL(b, DO_GetValue_Addr, b.h, kRaw, 16, back, 12, 15);
    EXPECT_EQ(back[14], 1);
    EXPECT_EQ(back[13], 0);
  }
  {
    m.discretes[2] = 1;
    uint8_t s[4] = {};
    CALL(b, GetDeviceDI_Addr, b.h, kRaw, 0, s, 0, 3);
    EXPECT_EQ(s[2], 1);
  }
  {
    // The first of the four values comes from the start address itself, register 56.
    m.input[56] = 0x0191;
    uint16_t t[4] = {};
    CALL(b, ReadSensorTemp, b.h, kRaw, 56, 4, t);
    EXPECT_EQ(t[0], 0x0191);
  }
}

void analogOutputs(CallsBus& b) {
  TRIP_CH(WriteDeviceDA, GetDeviceDAVal, kAo, 3, 4095);
  TRIP_CH(SetOutPutRangeDA, GetOutPutRangeDA, kAo, 0, 2);
  TRIP_CH(SetPowerOnValueDA, GetPowerOnValueDA, kAo, 1, 2048);
  TRIP_CH(SetSafeValueDA, GetSafeValueDA, kAo, 2, 100);
  TRIP_CH(SetSlopeDA, GetSlopeDA, kAo, 3, 5);
  // Channel 1 alone is switched off below. The ones expected for channels 0, 2 and 3 are never set
  // here, so this check needs a module still in its starting state.
  uint8_t rec[16];
  std::memset(rec, 0xEE, sizeof rec);
  CALL(b, SetDeviceSafeOutENDO, b.h, kAo, 0, 1);
  CALL(b, GetDeviceSafeOutENDO, b.h, kAo, rec);
  const uint8_t enables[16] = {1, 0, 1, 1};  // one byte per channel, the rest 0
  EXPECT_EQ(0, std::memcmp(rec, enables, 16));
}

void digitalInputs(CallsBus& b) {
  TRIP_W(DISetMode, DIGetMode, kDio, 8, 11, 2, {0, 2, 3, 4});
  TRIP(DISetReverseStat, DIGetReverseStat, kDio, 10, 15, {1, 0, 1, 0, 0, 1});
  TRIP(DISetFilterEn, DIGetFilterEn, kDio, 0, 15, {1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0});
  // 500000 and 600000 are larger than 65535, so the second of each pair only survives if both
  // 16-bit halves are sent and joined in the right order.
  TRIP_W(DISetLvWidLow, DIGetLvWidLow, kDio, 2, 3, 4, {5, 500000});
  TRIP_W(DISetLvWidHi, DIGetLvWidHi, kDio, 2, 3, 4, {6, 600000});
  TRIP_W(DISetCntInitVal, DIGetCntInitVal, kDio, 4, 4, 4, {1000});
  {
    int32_t v = -1;
    // A negative preset must come back with its sign: -5 travels as 0xFFFFFFFB in two registers.
    CALL(b, SetCNTDI, b.h, kDio, -5, 6);
    CALL(b, GetCNTDI_InitValue, b.h, kDio, &v, 6, 6);
    EXPECT_EQ(v, -5);
    // The older coding keeps mode and edge apart, while the newer one has a single number: latch 2
    // with edge 0 becomes 3. Input 14 has not been set by any line above, so it must still report
    // mode 0.
    int32_t modes[3], edges[3];
    CALL(b, SetModeDI, b.h, kDio, 2, 0, 12);  // latch, falling edge
    CALL(b, SetModeDI, b.h, kDio, 1, 1, 13);  // counter, rising edge
    CALL(b, GetModeDI, b.h, kDio, modes, edges, 12, 14);
    EXPECT_EQ(modes[0], 2);
    EXPECT_EQ(edges[0], 0);
    EXPECT_EQ(modes[1], 1);
    EXPECT_EQ(edges[1], 1);
    EXPECT_EQ(modes[2], 0);
    int32_t newer[1];
    CALL(b, DIGetMode, b.h, kDio, newer, 12, 12, 2);
    EXPECT_EQ(newer[0], 3);  // high-to-low latch in the newer coding
    // Planted in the state directly. The older get call has to translate known modes into its own
    // pair, and this shows that a number it cannot translate is passed on unchanged.
    b.state(kDio).value(qmrmap::bDiMode, 14) = 7;  // not a mode: the caller sees the code
    CALL(b, GetModeDI, b.h, kDio, modes, edges, 14, 14);
    EXPECT_EQ(modes[0], 7);
  }
  // Single-input forms are channel 0.
  {
    int32_t v = -1;
    CALL(b, DI_SetMode, b.h, kDio, 3, 0);
    CALL(b, DI_GetMode, b.h, kDio, &v, 0, 0);
    EXPECT_EQ(v, 3);
    const int32_t count = 4321;
    CALL(b, DI_SetValue, b.h, kDio, &count, 0, 0);
    CALL(b, DI_GetValue, b.h, kDio, &v, 0, 0);
    EXPECT_EQ(v, 4321);
    const int32_t w = 30;
    CALL(b, DI_SetLowLevelTime, b.h, kDio, &w, 0, 0);
    CALL(b, DI_GetLowLevelTime, b.h, kDio, &v, 0, 0);
    EXPECT_EQ(v, 30);
    CALL(b, DI_SetHighLevelTime, b.h, kDio, &w, 0, 0);
    CALL(b, DI_GetHighLevelTime, b.h, kDio, &v, 0, 0);
    EXPECT_EQ(v, 30);
    // These two pairs take a single byte and no channel range, unlike the ones above.
    const uint8_t one = 1;
    uint8_t f = 0;
    CALL(b, DI_SetReverseValue, b.h, kDio, &one);
    CALL(b, DI_GetReverseValue, b.h, kDio, &f);
    EXPECT_EQ(f, 1);
    CALL(b, DI_SetFilterEnable, b.h, kDio, &one);
    CALL(b, DI_GetFilterEnable, b.h, kDio, &f);
    EXPECT_EQ(f, 1);
  }
  // One bit per counter: 0x81 is counters 0 and 7, and 0x42 is counters 1 and 6. The two masks
  // share no bit, so a mix-up of upper and lower enables cannot go unseen.
  TRIP_S(UpperLimitAlarmEnable, GetUpperLimitAlarmEnable, kCnt, 0x81);
  TRIP_S(LowerLimitAlarmEnable, GetLowerLimitAlarmEnable, kCnt, 0x42);
  TRIP_S(SetLimitAlarmMode, GetLimitAlarmMode, kCnt, 0x0F);
}

void digitalOutputs(CallsBus& b) {
  // The output states are checked before any delay mode is set, because a delayed output does not
  // follow a write at once. Keep these lines ahead of the DOSetMode line.
  TRIP(DOSetStat, DOGetStat, kDio, 4, 4, {1});
  TRIP(DOSetStat, DOGetStat, kDio, 0, 15, {1, 0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 0, 1});
  TRIP(DOSetPowerOnStat, DOGetPowerOnStat, kDio, 0, 3, {1, 1, 0, 1});
  TRIP(DOSetSafeStat, DOGetSafeStat, kDio, 14, 15, {1, 0});
  TRIP_W(DOSetDelayLowToHi, DOGetDelayLowToHi, kDio, 0, 1, 4, {100, 200});
  TRIP_W(DOSetDelayHiToLow, DOGetDelayHiToLow, kDio, 0, 1, 4, {300, 400});
  TRIP_W(DOSetPulseWidLow, DOGetPulseWidLow, kDio, 5, 5, 4, {50});
  TRIP_W(DOSetPulseWidHi, DOGetPulseWidHi, kDio, 5, 5, 4, {70});
  // Output 6 is not in pulse mode here. In that mode the count runs down as pulses go out, and it
  // would no longer have to equal what was set.
  TRIP_W(DOSetPulseCount, DOGetPulseCount, kDio, 6, 6, 4, {9});
  TRIP_W(DOSetPulseAddCount, DOGetPulseAddCount, kDio, 6, 6, 4, {3});
  TRIP_W(DOSetMode, DOGetMode, kDio, 10, 11, 2, {1, 2});
  {
    // Outputs 10 and 11 now have delay modes 1 and 2, and both are 0 in this pattern and in the
    // one before. Turning 10 on, or turning 11 off after it was on, could read back as the old
    // state until the delay had passed.
    const uint8_t states[16] = {1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    uint8_t rec[16];
    CALL(b, SetDeviceDO, b.h, kDio, states, 0, 15);
    CALL(b, GetDeviceDO, b.h, kDio, rec);
    EXPECT_EQ(0, std::memcmp(rec, states, 16));
    CALL(b, SetPowerOnValueDO, b.h, kDio, states);
    CALL(b, GetPowerOnValueDO, b.h, kDio, rec);
    EXPECT_EQ(0, std::memcmp(rec, states, 16));
    CALL(b, SetSafeValueDO, b.h, kDio, states);
    CALL(b, GetSafeValueDO, b.h, kDio, rec);
    EXPECT_EQ(0, std::memcmp(rec, states, 16));
    // These forms take a count instead of working on a whole 16-byte record.
    const uint8_t four[4] = {0, 1, 1, 0};
    uint8_t back[4] = {};
    CALL(b, SetDOPowerOnValue, b.h, kDio, four, 4);
    CALL(b, GetDOPowerOnValue, b.h, kDio, back, 4);
    EXPECT_EQ(0, std::memcmp(back, four, 4));
    CALL(b, SetDOSafeValue, b.h, kDio, four, 4);
    CALL(b, GetDOSafeValue, b.h, kDio, back, 4);
    EXPECT_EQ(0, std::memcmp(back, four, 4));
    // The single-output forms work on output 0. Its safe state is 0 because four[0] was written
    // just above, and its power-on state then changes from 0 to 1.
    uint8_t s = 9;
    CALL(b, DO_GetSafeStatus, b.h, kDio, &s);
    EXPECT_EQ(s, 0);
    CALL(b, DO_SetPowerOnStatus, b.h, kDio, 1);
    CALL(b, DO_GetPowerOnStatus, b.h, kDio, &s);
    EXPECT_EQ(s, 1);
  }
  {
    int32_t v = -1;
    const int32_t x = 1500;
    CALL(b, DO_SetMode, b.h, kDio, 2, 0);
    CALL(b, DO_GetMode, b.h, kDio, &v, 0, 0);
    EXPECT_EQ(v, 2);
    CALL(b, DO_SetLToHDelayTime, b.h, kDio, &x, 0, 0);
    CALL(b, DO_GetLToHDelayTime, b.h, kDio, &v, 0, 0);
    EXPECT_EQ(v, x);
    CALL(b, DO_SetHToLDelayTime, b.h, kDio, &x, 0, 0);
    CALL(b, DO_GetHToLDelayTime, b.h, kDio, &v, 0, 0);
    CALL(b, DO_SetHighLevelTime, b.h, kDio, &x, 0, 0);
    CALL(b, DO_GetHighLevelTime, b.h, kDio, &v, 0, 0);
    CALL(b, DO_SetLowLevelTime, b.h, kDio, &x, 0, 0);
    CALL(b, DO_GetLowLevelTime, b.h, kDio, &v, 0, 0);
    EXPECT_EQ(v, x);
    CALL(b, DO_SetPulseCount, b.h, kDio, &x, 0, 0);
    CALL(b, DO_GetPulseCount, b.h, kDio, &v, 0, 0);
    EXPECT_EQ(v, x);
    CALL(b, DO_SetPulseAddCount, b.h, kDio, &x, 0, 0);
    CALL(b, DO_GetPulseAddCount, b.h, kDio, &v, 0, 0);
    EXPECT_EQ(v, x);
  }
}

void counters(CallsBus& b) {
  TRIP_CH(SetModeCNT, GetModeCNT, kCnt, 6, 0x0B);
  {
    int32_t v[8] = {};
    // The counters run with simulated time, so the exact 777 holds only because no time is
    // advanced between the two calls. The set calls in this block take one counter, while the get
    // calls fill v so that v[n] is counter n.
    CALL(b, SetCNTValue, b.h, kCnt, 777, 2);
    CALL(b, GetCNTValue, b.h, kCnt, v, 0, 7);
    EXPECT_EQ(v[2], 777);
    CALL(b, SetCNTMaxValue, b.h, kCnt, 999999, 7);
    CALL(b, GetCNTMaxValue, b.h, kCnt, v, 0, 7);
    EXPECT_EQ(v[7], 999999);
    CALL(b, SetCNTMinValue, b.h, kCnt, 3, 1);
    CALL(b, GetCNTMinValue, b.h, kCnt, v, 0, 7);
    EXPECT_EQ(v[1], 3);
    CALL(b, SetCNTInitValue, b.h, kCnt, 10, 1);
    CALL(b, GetCNTInitValue, b.h, kCnt, v, 0, 7);
    EXPECT_EQ(v[1], 10);
    CALL(b, SetUpperLimitAlarmVal, b.h, kCnt, 5000, 0);
    CALL(b, GetUpperLimitAlarmVal, b.h, kCnt, v, 0, 7);
    EXPECT_EQ(v[0], 5000);
    CALL(b, SetLowerLimitAlarmVal, b.h, kCnt, 50, 0);
    CALL(b, GetLowerLimitAlarmVal, b.h, kCnt, v, 0, 7);
    EXPECT_EQ(v[0], 50);
  }
  TRIP_S(SetLed, GetLed, kCnt, 5);
  TRIP_S(SetLEDCounterCH, GetLEDCounterCH, kTwoCnt, 1);
  {
    int32_t mask = 0;
    // The mask starts as 0x0F for counters 0 to 3. Starting counter 6 adds 0x40, giving 0x4F, and
    // stopping counter 0 takes away bit 0, which leaves 0x4E.
    CALL(b, EnableCNT, b.h, kCnt, 0x0F);
    CALL(b, GetEnableCNT, b.h, kCnt, &mask);
    EXPECT_EQ(mask, 0x0F);
    CALL(b, StartCounter, b.h, kCnt, 6);
    CALL(b, StopCounter, b.h, kCnt, 0);
    CALL(b, GetEnableCNT, b.h, kCnt, &mask);
    EXPECT_EQ(mask, 0x4E);
  }
  // Two-counter records.
  {
    // Three records go in by separate calls and come back in one status record with a different
    // layout. All values are for counter 1; the alarm call has no counter argument.
    const SCounterMode mode{1, 1, 0, 100, 90000, 2};
    const SCounterFilter filter{25, 8, 3, 4, 1};
    const SCounterAlarm alarm{1, 1, 0, 500, 600, 700};
    SCounterStatus s{};
    CALL(b, SetCounterMode, b.h, kTwoCnt, &mode, 1);
    CALL(b, InitCounterFilter, b.h, kTwoCnt, &filter, 1);
    CALL(b, InitCounterAlarm, b.h, kTwoCnt, &alarm);
    CALL(b, GetCounterSts, b.h, kTwoCnt, &s, 1);
    // Puts the status words back into the order of the three records. For example, the 100, 90000
    // and 2 of the mode record come back in v[11], v[10] and v[9]. Words 3 and 12 are not
    // compared.
    const std::vector<int32_t> got{s.v[0], s.v[1], s.v[2], s.v[11], s.v[10], s.v[9],
                                   s.v[7], s.v[8], s.v[5], s.v[6], s.v[4],
                                   s.v[13], s.v[14], s.v[15], s.v[16], s.v[17], s.v[18]};
    EXPECT_EQ(got, (std::vector<int32_t>{1, 1, 0, 100, 90000, 2, 25, 8, 3, 4, 1, 1, 1, 0, 500, 600, 700}));
    // Both switches were 1 in the records above, so the zeros expected in v[4] and v[13] come from
    // these two calls.
    CALL(b, EnableFilter, b.h, kTwoCnt, 0, 1);
    CALL(b, SetCounterAlarmMode, b.h, kTwoCnt, 0);
    CALL(b, GetCounterSts, b.h, kTwoCnt, &s, 1);
    EXPECT_EQ(s.v[4], 0);
    EXPECT_EQ(s.v[13], 0);
    // Indexed by channel: with the range 1 to 1 the call must take outs[1]. Taking outs[0] would
    // leave output 1 off and fail the check.
    const uint8_t outs[2] = {0, 1};
    int32_t al = -1, out = -1;
    CALL(b, SetCounterDO, b.h, kTwoCnt, outs, 1, 1);
    CALL(b, GetCounterAlarmSts, b.h, kTwoCnt, &al, &out, 1);
    EXPECT_EQ(out, 1);
  }
}

void safeCommunication(CallsBus& b) {
  TRIP1(WdgSetTime, WdgGetTime, kDio, 30);
  TRIP1(WdgSetMode, WdgGetMode, kDio, 1);
  TRIP_S(SetDevSafeTime, GetDevSafeTime, kDio, 45);
  TRIP_S(SetWatchdogTimeoutVal, GetWatchdogTimeoutVal, kDio, 20);
  // Neither call has a value to read back, so the enable flag is looked up in the module's state
  // after each.
  CALL(b, EnableWatchdog, b.h, kDio);
  EXPECT_EQ(b.state(kDio).scalar(qmrmap::sWdgEnable), 1u);
  CALL(b, CloseWatchdog, b.h, kDio);
  EXPECT_EQ(b.state(kDio).scalar(qmrmap::sWdgEnable), 0u);
}

void energyMeter(CallsBus& b) {
  TRIP_S(SetEnergyPerLSB, GetEnergyPerLSB, kMeter, 3);
  int32_t u = 0, i = 0;
  // Two values in one call; they differ so that swapped arguments are noticed.
  CALL(b, SetInputRange, b.h, kMeter, 250, 100);
  CALL(b, GetInputRange, b.h, kMeter, &u, &i);
  EXPECT_EQ(u, 250);
  EXPECT_EQ(i, 100);
}

void display(CallsBus& b) {
  int32_t d = -1, s = -1;
  CALL(b, DisplayData, b.h, kDisplay, 0x1FFFF);
  CALL(b, ReadData, b.h, kDisplay, &d);
  EXPECT_EQ(d, 0xFFFF);  // 16 bits
  CALL(b, DisplaySpecialSymbols, b.h, kDisplay, 0x0102);
  CALL(b, ReadSpecialSymbols, b.h, kDisplay, &s);
  EXPECT_EQ(s, 0x0102);
  // One call replaces both the number and the symbols. Both differ from what the separate calls
  // left, so each part has to be written anew.
  CALL(b, DisplayDataSymbols, b.h, kDisplay, 1234, 0x0400);
  CALL(b, ReadDataSymbols, b.h, kDisplay, &d, &s);
  EXPECT_EQ(d, 1234);
  EXPECT_EQ(s, 0x0400);
  TRIP_S(SetDecimalPoint, GetDecimalPoint, kDisplay, 3);
  TRIP_S(SetDLedMode, GetDLedMode, kDisplay, 255);
  // The text field is five characters wide and aligned to the right. The length 5 here counts four
  // characters and the terminator, which is not shown, so one space is put in front.
  CALL(b, SetDLedValueW, b.h, kDisplay, L"12.5", 5);
  uint16_t text[5] = {};
  ASSERT_EQ(QMR8642K_ReadMultiRegsUInt16(b.h, kDisplay, qmrmap::kLedText, 5, text), 1);
  EXPECT_EQ(std::u16string(text, text + 5), u" 12.5");
  // Eight characters do not fit in five places, so the front is dropped and the last five stay.
  // Each register holds one 16-bit character.
  CALL(b, SetDLedValueW, b.h, kDisplay, L"温度123456", 8);
  ASSERT_EQ(QMR8642K_ReadMultiRegsUInt16(b.h, kDisplay, qmrmap::kLedText, 5, text), 1);
  EXPECT_EQ(std::u16string(text, text + 5), u"23456");
  CALL(b, AD_AutoUpload, b.h, kDisplay, 1);
  EXPECT_TRUE(b.module(kDisplay).uploadEnabled());
  // Uploading is switched off again, and that is how the next family finds the display when all of
  // them run on one bus.
  CALL(b, AD_AutoUpload, b.h, kDisplay, 0);
  EXPECT_FALSE(b.module(kDisplay).uploadEnabled());
}

// Read-only and command calls (their behaviour is checked in calls_LiveTest.cpp).
void readsAndCommands(CallsBus& b) {
  // The buffers are shared by all calls here and their contents are not compared. They are sized
  // for the largest use: sixteen channels in v and u, 128 sensor codes in w and a 32-byte record
  // in rec.
  int32_t v[16] = {};
  uint32_t u[16] = {};
  uint16_t w[128] = {};
  uint8_t rec[32] = {};
  float t = 0;
  // Resetting a history is asked for with a 1 per channel, while clearing an alarm means writing 0
  // to its flag, hence the two arrays.
  const int32_t ones[8] = {1, 1, 1, 1, 1, 1, 1, 1}, zeros[8] = {};
  CALL(b, AIGetVal, b.h, kAi, v, 0, 7, 2);
  CALL(b, AIGetAvg, b.h, kAi, v, 1, 2);
  CALL(b, AIGetHistMax, b.h, kAi, v, 0, 7, 2);
  CALL(b, AIGetHistMin, b.h, kAi, v, 0, 7, 2);
  CALL(b, AIGetHistAvgMax, b.h, kAi, v, 1, 2);
  CALL(b, AIGetHistAvgMin, b.h, kAi, v, 1, 2);
  CALL(b, AIResetHistMax, b.h, kAi, ones, 0, 7);
  CALL(b, AIResetHistMin, b.h, kAi, ones, 0, 0);
  CALL(b, AIResetHistAvgMax, b.h, kAi, ones, 1);
  CALL(b, AIResetHistAvgMin, b.h, kAi, ones, 1);
  CALL(b, AIGetAlmStatHi, b.h, kAi, v, 0, 7);
  CALL(b, AIGetAlmStatLow, b.h, kAi, v, 0, 7);
  CALL(b, AIGetAvgAlmStatHi, b.h, kAi, v, 1);
  CALL(b, AIGetAvgAlmStatLow, b.h, kAi, v, 1);
  CALL(b, AIClrAlmStatHi, b.h, kAi, zeros, 3, 3);
  CALL(b, AIClrAlmStatLow, b.h, kAi, zeros, 0, 7);
  CALL(b, AIClrAvgAlmStatHi, b.h, kAi, zeros, 1);
  CALL(b, AIClrAvgAlmStatLow, b.h, kAi, zeros, 1);
  CALL(b, DIGetBurnoutStat, b.h, kAi, v, 0, 7);
  CALL(b, ReadDeviceAD, b.h, kAi, v, 0, 7);
  CALL(b, ReadDeviceAD_WORD, b.h, kAi, w, 0, 7);
  CALL(b, AMM_AD_ReadWORD, b.h, kAi, v, 0, 7);
  CALL(b, AMM_AD_ReadHistoryData, b.h, kAi, v, 1, 0, 7);
  CALL(b, AMM_AD_ReadAverageData, b.h, kAi, v);
  CALL(b, AMM_AD_ResetHistoryData, b.h, kAi, 2, 0, 7);
  CALL(b, SetADAlarmSts, b.h, kAi, zeros, 0, 7);
  CALL(b, GetEnvironmentTemp, b.h, kAi, &t);
  CALL(b, GetCJTemp, b.h, kAi, v, 1, 2);
  CALL(b, GetDeviceDI, b.h, kDio, rec, 32);
  CALL(b, GetLatchStatus, b.h, kDio, 1, rec, 16);
  CALL(b, GetCNTDI, b.h, kDio, u, 0, 15);
  CALL(b, StartDeviceDI, b.h, kDio, 1);
  CALL(b, StopDeviceDI, b.h, kDio, 1);
  CALL(b, ClearCNTVal, b.h, kDio, 1);
  CALL(b, ClearLatchStatus, b.h, kDio, 1);
  CALL(b, StartLatch, b.h, kDio, 2);
  CALL(b, StopLatch, b.h, kDio, 2);
  CALL(b, DIGetStat, b.h, kDio, v, 0, 15);
  CALL(b, DIGetCntVal, b.h, kDio, u, 0, 15, 4);
  CALL(b, DIClrCntVal, b.h, kDio, 0, 15);
  CALL(b, DISetCntEn, b.h, kDio, ones, 3, 3);
  CALL(b, DIGetCntOverflow, b.h, kDio, v, 0, 15);
  CALL(b, DIClrCntOverflow, b.h, kDio, 0, 15);
  CALL(b, DIGetLatchStat, b.h, kDio, v, 0, 15);
  CALL(b, DIClrLatchStat, b.h, kDio, 0, 15);
  CALL(b, DI_GetLatchStatus, b.h, kDio, rec);
  CALL(b, DI_SetLatchStatus, b.h, kDio, 0);
  CALL(b, DI_GetOverflowStatus, b.h, kDio, rec);
  CALL(b, DI_SetOverflowStatus, b.h, kDio, 0);
  CALL(b, GetWatchdogStatus, b.h, kDio, v);
  CALL(b, ResetWatchdogStatus, b.h, kDio);
  CALL(b, GetCounterCurVal, b.h, kTwoCnt, u, 0);
  CALL(b, GetFreqCurVal, b.h, kTwoCnt, u, 1);
  CALL(b, ResetCounter, b.h, kTwoCnt, 1);
  CALL(b, GetEnergyVal, b.h, kMeter, v, 2, 0, 2);
  CALL(b, GetEnergyVal_GetULONG, b.h, kMeter, u, 5, 0, 2);
  CALL(b, ClrEnergyReg, b.h, kMeter, 1);
  CALL(b, GetEvrmTemp, b.h, kMeter, v, 0);
  CALL(b, GetEvrmHum, b.h, kMeter, v, 0);
  // Static storage keeps the table of 128 records off the stack.
  static SSensorParam table[128];
  SSensorParam one{};
  const uint8_t id[8] = {};
  CALL(b, GetSensorPara, b.h, kSensors, table);
  CALL(b, GetSingleSensorPara, b.h, kSensors, 2, &one);
  CALL(b, ReadMeasuringValue, b.h, kSensors, w);
  CALL(b, SetSensorSerialNumber, b.h, kSensors, 0, 1, 1, 0, 1, 2000);
  CALL(b, LoadSensorConfigure, b.h, kSensors, 5, 0, 1, id);
  CALL(b, TempResetModule, b.h, kSensors);
}

// The name becomes part of the test name, so it must be unique and made of letters and digits
// only.
struct Family {
  const char* name;
  void (*run)(CallsBus&);
};
// Both tests below run from this list, so a new family function is run only once it is entered
// here. The last test runs the entries in this order on a single bus, where each family finds what
// the earlier ones left behind.
const Family kFamilies[] = {
    {"AnalogInputs", analogInputs},     {"AnalogInputsOwnMap", analogInputsOwnMap},
    {"AddressedForms", addressedForms}, {"AnalogOutputs", analogOutputs},
    {"DigitalInputs", digitalInputs},   {"DigitalOutputs", digitalOutputs},
    {"Counters", counters},             {"SafeCommunication", safeCommunication},
    {"EnergyMeter", energyMeter},       {"Display", display},
    {"ReadsAndCommands", readsAndCommands},
};

// The parameter is a family together with the transport: true goes over a pseudo-terminal, false
// stays in the process.
class RoundTrip : public ::testing::TestWithParam<std::tuple<Family, bool>> {};

TEST_P(RoundTrip, SetReadsBackTheSame) {
  const auto& [family, overPty] = GetParam();
  // Each run gets a new bus, so a family starts from the modules' initial state. The two
  // transports use different port numbers, and the last test uses a third.
  CallsBus b(overPty ? 64 : 61, overPty);
  ASSERT_GE(b.h, 0);
  family.run(b);
}

// Eleven families times two transports make 22 tests, with names ending like AnalogInputsOverPty
// or AnalogInputsInProcess.
INSTANTIATE_TEST_SUITE_P(NamedCalls, RoundTrip,
                         ::testing::Combine(::testing::ValuesIn(kFamilies), ::testing::Bool()),
                         [](const auto& info) {
                           // Without the suffix both transports of a family would have the same
                           // name, which GoogleTest does not accept.
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "OverPty" : "InProcess");
                         });

TEST(NamedCalls, EveryCatalogueCallIsExportedAndTheNamedOnesReachTheLine) {
  // The library this program is linked with, looked up by name like any caller would.
  Dl_info info{};
  // Finds the file that contains this function, so the test needs no library path of its own and
  // looks at the very library it is linked with.
  ASSERT_NE(dladdr(reinterpret_cast<void*>(&QMR8642K_GetDllVersion), &info), 0);
  // RTLD_NOLOAD returns a handle only if the library is already loaded and never loads another
  // copy. The handle still counts as a reference, which dlclose gives back.
  void* dl = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(dl, nullptr) << dlerror();
  // EXPECT rather than ASSERT, so one run lists every name that is not exported.
  for (const char* name : kCatalogue) EXPECT_NE(dlsym(dl, name), nullptr) << name << " not exported";
  dlclose(dl);

  CallsBus b(62);
  ASSERT_GE(b.h, 0);
  // The record of calls outlives a single test, so it is emptied first; otherwise calls noted by
  // the tests before this one could hide a name that no family uses.
  called().clear();
  for (const auto& f : kFamilies) f.run(b);
  const std::vector<std::string> named = namedCalls();
  // A fixed count catches names dropped from the list, which the loop below could not notice.
  // Adding or removing a named call means changing this number too.
  EXPECT_EQ(named.size(), 317u);
  // A named call that no family makes fails here, so a new one needs a line in one of the family
  // functions as well.
  for (const std::string& name : named) EXPECT_TRUE(called().count(name)) << name << " never went to the line";
}

}  // namespace
