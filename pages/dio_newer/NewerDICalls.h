/*
 * Wraps the device library's DI functions so that reads share one signature and writes another,
 * which lets page code select a call through a plain function pointer. Channel values travel as
 * unsigned 32-bit words and are viewed as signed where the library takes int32_t. The channel
 * range is passed through as given and the library's result comes back unchanged, so judging
 * success is left to the caller.
 */
#pragma once
// The DI calls of the per-channel DI pages in one shape (channel values as unsigned words), so
// that the reads and writes are tables.
#include "devicelib/QMR8642K_32.h"
#include "pages/dio_newer/NewerDIModels.h"

#include <cstdint>

namespace kiv::dio_newer::calls {

using Get = int32_t (*)(int32_t h, int32_t a, uint32_t* values, int32_t first, int32_t last);
using Set = int32_t (*)(int32_t h, int32_t a, const uint32_t* values, int32_t first, int32_t last);

// Signed and unsigned forms of one integer type may alias, so this view needs no copy. The bits
// stay as they are: 4294967295 is seen as -1.
inline int32_t* I(uint32_t* v) { return reinterpret_cast<int32_t*>(v); }
// The const overload lets the write wrappers pass the caller's words on without casting const
// away.
inline const int32_t* I(const uint32_t* v) { return reinterpret_cast<const int32_t*>(v); }

// clang-format off
inline const Get kGetMode = [](int32_t h, int32_t a, uint32_t* v, int32_t f, int32_t l) { return QMR8642K_DIGetMode(h, a, I(v), f, l, 2); };
// The lambdas capture nothing, which is what allows their conversion to the function pointer type;
// inline keeps one pointer object per program, however many sources include the header.
inline const Get kGetState = [](int32_t h, int32_t a, uint32_t* v, int32_t f, int32_t l) { return QMR8642K_DIGetStat(h, a, I(v), f, l); };
inline const Get kGetReverse = [](int32_t h, int32_t a, uint32_t* v, int32_t f, int32_t l) { return QMR8642K_DIGetReverseStat(h, a, I(v), f, l); };
inline const Get kGetFilter = [](int32_t h, int32_t a, uint32_t* v, int32_t f, int32_t l) { return QMR8642K_DIGetFilterEn(h, a, I(v), f, l); };
inline const Get kGetLowWidth = [](int32_t h, int32_t a, uint32_t* v, int32_t f, int32_t l) { return QMR8642K_DIGetLvWidLow(h, a, I(v), f, l, 4); };
inline const Get kGetHighWidth = [](int32_t h, int32_t a, uint32_t* v, int32_t f, int32_t l) { return QMR8642K_DIGetLvWidHi(h, a, I(v), f, l, 4); };
// The count needs no signed view, because the library call takes the unsigned words directly.
inline const Get kGetCount = [](int32_t h, int32_t a, uint32_t* v, int32_t f, int32_t l) { return QMR8642K_DIGetCntVal(h, a, v, f, l, 4); };
inline const Get kGetCountInit = [](int32_t h, int32_t a, uint32_t* v, int32_t f, int32_t l) { return QMR8642K_DIGetCntInitVal(h, a, I(v), f, l, 4); };
inline const Get kGetOverflow = [](int32_t h, int32_t a, uint32_t* v, int32_t f, int32_t l) { return QMR8642K_DIGetCntOverflow(h, a, I(v), f, l); };
inline const Get kGetLatch = [](int32_t h, int32_t a, uint32_t* v, int32_t f, int32_t l) { return QMR8642K_DIGetLatchStat(h, a, I(v), f, l); };

// Reverse, filter, the two widths and the initial count have a write wrapper; mode, state, count,
// overflow and latch have only a read here.
inline const Set kSetReverse = [](int32_t h, int32_t a, const uint32_t* v, int32_t f, int32_t l) { return QMR8642K_DISetReverseStat(h, a, I(v), f, l); };
inline const Set kSetFilter = [](int32_t h, int32_t a, const uint32_t* v, int32_t f, int32_t l) { return QMR8642K_DISetFilterEn(h, a, I(v), f, l); };
inline const Set kSetLowWidth = [](int32_t h, int32_t a, const uint32_t* v, int32_t f, int32_t l) { return QMR8642K_DISetLvWidLow(h, a, I(v), f, l, 4); };
inline const Set kSetHighWidth = [](int32_t h, int32_t a, const uint32_t* v, int32_t f, int32_t l) { return QMR8642K_DISetLvWidHi(h, a, I(v), f, l, 4); };
inline const Set kSetCountInit = [](int32_t h, int32_t a, const uint32_t* v, int32_t f, int32_t l) { return QMR8642K_DISetCntInitVal(h, a, I(v), f, l, 4); };
// clang-format on

}  // namespace kiv::dio_newer::calls
