// Analog-output calls: per channel by value, and the model's own registers (_Addr, channel-indexed).
#include "devicelib/calls/CallMacros.h"

using qmrcalls::Fam;

// Defines the analog-output calls through macros alone. Those without _Addr move one channel's
// value through a private block. The _Addr ones take a start register and an inclusive channel
// range, with one 16-bit register per channel, and index v by channel number. With reg = 100, f =
// 2 and l = 3 they use registers 102 and 103 together with v[2] and v[3], so v must reach element
// l even though v[0] and v[1] are not touched.
QMR_CH_SET(WriteDeviceDA, AO, bAoValue)
QMR_CH_GET(GetDeviceDAVal, AO, bAoValue)
QMR_CH_GET(GetOutPutRangeDA, AO, bAoRange)
QMR_CH_SET(SetOutPutRangeDA, AO, bAoRange)
QMR_CH_GET(GetPowerOnValueDA, AO, bAoPowerOn)
QMR_CH_SET(SetPowerOnValueDA, AO, bAoPowerOn)
QMR_CH_GET(GetSafeValueDA, AO, bAoSafe)
QMR_CH_SET(SetSafeValueDA, AO, bAoSafe)
QMR_CH_GET(GetSlopeDA, AO, bAoSlope)
QMR_CH_SET(SetSlopeDA, AO, bAoSlope)

#define QMR_DA_ADDR_GET(NAME)                                                                            \
  extern "C" int32_t QMR8642K_##NAME(int32_t h, int32_t a, int32_t reg, int32_t* v, int32_t f, int32_t l) { \
    return qmrcalls::rawGetRange(h, a, Fam::AO, 3, reg, f, l, false, true, v);                           \
  }
#define QMR_DA_ADDR_SET(NAME)                                                                                  \
  extern "C" int32_t QMR8642K_##NAME(int32_t h, int32_t a, int32_t reg, const int32_t* v, int32_t f, int32_t l) { \
    return qmrcalls::rawSetRange(h, a, Fam::AO, reg, f, l, false, true, v);                                    \
  }

QMR_DA_ADDR_SET(WriteDeviceDA_Addr)
QMR_DA_ADDR_GET(GetDeviceDAVal_Addr)
QMR_DA_ADDR_GET(GetOutPutRangeDA_Addr)
QMR_DA_ADDR_SET(SetOutPutRangeDA_Addr)
QMR_DA_ADDR_GET(GetPowerOnValueDA_Addr)
QMR_DA_ADDR_SET(SetPowerOnValueDA_Addr)
QMR_DA_ADDR_GET(GetSafeValueDA_Addr)
QMR_DA_ADDR_SET(SetSafeValueDA_Addr)
