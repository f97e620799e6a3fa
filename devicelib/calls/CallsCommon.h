// Helpers the named calls are written on: argument checks, the module's channel counts, and access
// to the private block (protocol/CallMap.h) and to a model's own registers (the _Addr forms).
#pragma once

#include <cstdint>

#include "devicelib/Core.h"
#include "protocol/CallMap.h"

namespace qmrcalls {

// Which channel count bounds a call's channels.
enum class Fam { AI, AO, DI, DO, Counter, Phase, Sensor, DoOrAo };

// Records a bad argument on the handle; returns 0 (the failed result).
int32_t bad(int32_t h);
inline int32_t done(bool ok) { return ok ? 1 : 0; }

// Module address 0..255 and a known handle; records the error otherwise.
bool checkModule(int32_t h, int32_t a);
// first..last inside the module's channel count of the family (reads the counts once per module).
bool checkRange(int32_t h, int32_t a, Fam f, int32_t first, int32_t last);
bool channelCount(int32_t h, int32_t a, Fam f, int& n);
// Forgets the cached counts of a module (after a failed exchange).
void forget(int32_t h, int32_t a);

// Private block: per-channel 32-bit values of block b, buffer element 0 = channel first.
int32_t getBlock(int32_t h, int32_t a, Fam f, int b, int32_t first, int32_t last, int32_t* out);
int32_t setBlock(int32_t h, int32_t a, Fam f, int b, int32_t first, int32_t last, const int32_t* in);
int32_t fillBlock(int32_t h, int32_t a, Fam f, int b, int32_t first, int32_t last, int32_t value);
// One channel by value / into a pointer.
int32_t getOne(int32_t h, int32_t a, Fam f, int b, int32_t ch, int32_t* out);
int32_t setOne(int32_t h, int32_t a, Fam f, int b, int32_t ch, int32_t value);
// Byte buffers (one byte per channel; nonzero written as 1).
int32_t getBlockBytes(int32_t h, int32_t a, Fam f, int b, int32_t first, int32_t last, uint8_t* out);
int32_t setBlockBytes(int32_t h, int32_t a, Fam f, int b, int32_t first, int32_t last, const uint8_t* in);
// A whole-module record of `size` bytes: the module's channels first, the rest 0.
int32_t getRecordBytes(int32_t h, int32_t a, Fam f, int b, int32_t size, uint8_t* out);

// Module-wide 32-bit values from scalar s on (n consecutive).
int32_t getScalars(int32_t h, int32_t a, int s, int n, int32_t* out);
int32_t setScalars(int32_t h, int32_t a, int s, int n, const int32_t* in);
inline int32_t getScalar(int32_t h, int32_t a, int s, int32_t* out) { return getScalars(h, a, s, 1, out); }
inline int32_t setScalar(int32_t h, int32_t a, int s, int32_t v) { return setScalars(h, a, s, 1, &v); }
// The "(h, a, &v, 1, w)" forms: exactly one value.
int32_t getScalarCount1(int32_t h, int32_t a, int s, int32_t* out, int32_t count);
int32_t setScalarCount1(int32_t h, int32_t a, int s, const int32_t* in, int32_t count);

// A model's own registers. wide: two registers per value, low-order first (width/kind 3 or 4).
inline bool wideWidth(int32_t w) { return w > 2; }
int32_t rawGet(int32_t h, int32_t a, uint8_t fc, int32_t reg, int32_t count, bool wide, int32_t* out);
int32_t rawSet(int32_t h, int32_t a, int32_t reg, int32_t count, bool wide, const int32_t* in);
// reg + first.. with a buffer starting at first (channelIndexed: element ch = channel ch).
int32_t rawGetRange(int32_t h, int32_t a, Fam f, uint8_t fc, int32_t reg, int32_t first, int32_t last,
                    bool wide, bool channelIndexed, int32_t* out);
int32_t rawSetRange(int32_t h, int32_t a, Fam f, int32_t reg, int32_t first, int32_t last, bool wide,
                    bool channelIndexed, const int32_t* in);

}  // namespace qmrcalls
