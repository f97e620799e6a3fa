// Shapes shared by many named calls; each expands to one extern "C" definition.
#pragma once

#include "devicelib/QMR8642K_32.h"
#include "devicelib/calls/CallsCommon.h"

// (h, a, int32_t* values, first, last[, w]) over private block B of family F.
#define QMR_RANGE_GET(NAME, F, B)                                                          \
  extern "C" int32_t QMR8642K_##NAME(int32_t h, int32_t a, int32_t* v, int32_t f, int32_t l) { \
    return qmrcalls::getBlock(h, a, qmrcalls::Fam::F, qmrmap::B, f, l, v);                 \
  }
#define QMR_RANGE_SET(NAME, F, B)                                                                \
  extern "C" int32_t QMR8642K_##NAME(int32_t h, int32_t a, const int32_t* v, int32_t f, int32_t l) { \
    return qmrcalls::setBlock(h, a, qmrcalls::Fam::F, qmrmap::B, f, l, v);                       \
  }
#define QMR_RANGE_GET_W(NAME, F, B)                                                                   \
  extern "C" int32_t QMR8642K_##NAME(int32_t h, int32_t a, int32_t* v, int32_t f, int32_t l, int32_t) { \
    return qmrcalls::getBlock(h, a, qmrcalls::Fam::F, qmrmap::B, f, l, v);                            \
  }
#define QMR_RANGE_SET_W(NAME, F, B)                                                                         \
  extern "C" int32_t QMR8642K_##NAME(int32_t h, int32_t a, const int32_t* v, int32_t f, int32_t l, int32_t) { \
    return qmrcalls::setBlock(h, a, qmrcalls::Fam::F, qmrmap::B, f, l, v);                                  \
  }
// (h, a, first, last): writes value X to channels first..last of block B.
#define QMR_RANGE_FILL(NAME, F, B, X)                                           \
  extern "C" int32_t QMR8642K_##NAME(int32_t h, int32_t a, int32_t f, int32_t l) { \
    return qmrcalls::fillBlock(h, a, qmrcalls::Fam::F, qmrmap::B, f, l, X);     \
  }
// (h, a, int32_t* value, ch) and (h, a, value, ch).
#define QMR_CH_GET(NAME, F, B)                                                       \
  extern "C" int32_t QMR8642K_##NAME(int32_t h, int32_t a, int32_t* v, int32_t ch) { \
    return qmrcalls::getOne(h, a, qmrcalls::Fam::F, qmrmap::B, ch, v);               \
  }
#define QMR_CH_SET(NAME, F, B)                                                      \
  extern "C" int32_t QMR8642K_##NAME(int32_t h, int32_t a, int32_t v, int32_t ch) { \
    return qmrcalls::setOne(h, a, qmrcalls::Fam::F, qmrmap::B, ch, v);              \
  }
// (h, a, ch): writes X to channel ch of block B.
#define QMR_CH_CMD(NAME, F, B, X)                                       \
  extern "C" int32_t QMR8642K_##NAME(int32_t h, int32_t a, int32_t ch) { \
    return qmrcalls::setOne(h, a, qmrcalls::Fam::F, qmrmap::B, ch, X);  \
  }
// (h, a, int32_t* v, 1[, w]) and (h, a, const int32_t* v, 1[, w]) over scalar S.
#define QMR_ONE_GET_W(NAME, S)                                                                \
  extern "C" int32_t QMR8642K_##NAME(int32_t h, int32_t a, int32_t* v, int32_t count, int32_t) { \
    return qmrcalls::getScalarCount1(h, a, qmrmap::S, v, count);                              \
  }
#define QMR_ONE_SET_W(NAME, S)                                                                      \
  extern "C" int32_t QMR8642K_##NAME(int32_t h, int32_t a, const int32_t* v, int32_t count, int32_t) { \
    return qmrcalls::setScalarCount1(h, a, qmrmap::S, v, count);                                    \
  }
#define QMR_ONE_GET(NAME, S)                                                              \
  extern "C" int32_t QMR8642K_##NAME(int32_t h, int32_t a, int32_t* v, int32_t count) { \
    return qmrcalls::getScalarCount1(h, a, qmrmap::S, v, count);                          \
  }
#define QMR_ONE_SET(NAME, S)                                                                    \
  extern "C" int32_t QMR8642K_##NAME(int32_t h, int32_t a, const int32_t* v, int32_t count) { \
    return qmrcalls::setScalarCount1(h, a, qmrmap::S, v, count);                                \
  }
// (h, a, int32_t* v) and (h, a, v) over scalar S.
#define QMR_SCALAR_GET(NAME, S)                                          \
  extern "C" int32_t QMR8642K_##NAME(int32_t h, int32_t a, int32_t* v) { \
    return qmrcalls::getScalar(h, a, qmrmap::S, v);                      \
  }
#define QMR_SCALAR_SET(NAME, S)                                         \
  extern "C" int32_t QMR8642K_##NAME(int32_t h, int32_t a, int32_t v) { \
    return qmrcalls::setScalar(h, a, qmrmap::S, v);                     \
  }
// (h, a): writes X to scalar S.
#define QMR_SCALAR_CMD(NAME, S, X)                          \
  extern "C" int32_t QMR8642K_##NAME(int32_t h, int32_t a) { \
    return qmrcalls::setScalar(h, a, qmrmap::S, X);          \
  }
