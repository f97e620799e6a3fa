// Digital-output calls: older byte records, newer range set, register-addressed forms and the
// single-output module.
#include <algorithm>
#include <vector>

#include "devicelib/calls/CallMacros.h"

using qmrcalls::Fam;

namespace {
// Digital outputs are driven along two paths. Most calls work on the private block, either as
// 32-bit ranges or as byte buffers that the shared helpers convert, and the older ones use fixed
// records sized by this constant. The _Addr calls go to coils or holding registers at addresses
// supplied by the caller. Buffers differ in where they start: the _Addr calls that take a first
// and last channel index them by channel number, whereas the block calls put the first channel in
// element 0.
constexpr int kRecord = 16;  // bytes of the older DO records
}

QMR_RANGE_GET(DOGetStat, DO, bDoState)
QMR_RANGE_SET(DOSetStat, DO, bDoState)
QMR_RANGE_GET_W(DOGetMode, DO, bDoMode)
QMR_RANGE_SET_W(DOSetMode, DO, bDoMode)
QMR_RANGE_GET(DOGetPowerOnStat, DO, bDoPowerOn)
QMR_RANGE_SET(DOSetPowerOnStat, DO, bDoPowerOn)
QMR_RANGE_GET(DOGetSafeStat, DO, bDoSafe)
QMR_RANGE_SET(DOSetSafeStat, DO, bDoSafe)
QMR_RANGE_GET_W(DOGetDelayLowToHi, DO, bDoDelayLH)
QMR_RANGE_SET_W(DOSetDelayLowToHi, DO, bDoDelayLH)
QMR_RANGE_GET_W(DOGetDelayHiToLow, DO, bDoDelayHL)
QMR_RANGE_SET_W(DOSetDelayHiToLow, DO, bDoDelayHL)
QMR_RANGE_GET_W(DOGetPulseWidLow, DO, bDoWidthLow)
QMR_RANGE_SET_W(DOSetPulseWidLow, DO, bDoWidthLow)
QMR_RANGE_GET_W(DOGetPulseWidHi, DO, bDoWidthHigh)
QMR_RANGE_SET_W(DOSetPulseWidHi, DO, bDoWidthHigh)
QMR_RANGE_GET_W(DOGetPulseCount, DO, bDoPulseCount)
QMR_RANGE_SET_W(DOSetPulseCount, DO, bDoPulseCount)
QMR_RANGE_GET_W(DOGetPulseAddCount, DO, bDoPulseAdd)
QMR_RANGE_SET_W(DOSetPulseAddCount, DO, bDoPulseAdd)
// single-output module, channel 0
QMR_RANGE_GET(DO_GetMode, DO, bDoMode)
QMR_CH_SET(DO_SetMode, DO, bDoMode)
QMR_RANGE_GET(DO_GetLToHDelayTime, DO, bDoDelayLH)
QMR_RANGE_SET(DO_SetLToHDelayTime, DO, bDoDelayLH)
QMR_RANGE_GET(DO_GetHToLDelayTime, DO, bDoDelayHL)
QMR_RANGE_SET(DO_SetHToLDelayTime, DO, bDoDelayHL)
QMR_RANGE_GET(DO_GetHighLevelTime, DO, bDoWidthHigh)
QMR_RANGE_SET(DO_SetHighLevelTime, DO, bDoWidthHigh)
QMR_RANGE_GET(DO_GetLowLevelTime, DO, bDoWidthLow)
QMR_RANGE_SET(DO_SetLowLevelTime, DO, bDoWidthLow)
QMR_RANGE_GET(DO_GetPulseCount, DO, bDoPulseCount)
QMR_RANGE_SET(DO_SetPulseCount, DO, bDoPulseCount)
QMR_RANGE_GET(DO_GetPulseAddCount, DO, bDoPulseAdd)
QMR_RANGE_SET(DO_SetPulseAddCount, DO, bDoPulseAdd)

namespace {

// Writes the first n bytes of a record, n = the module's outputs (at most the record's size).
int32_t setRecord(int32_t h, int32_t a, int b, const uint8_t* rec, int32_t size) {
  if (!rec) return qmrcalls::bad(h);
  int n = 0;
  if (!qmrcalls::channelCount(h, a, Fam::DO, n)) return 0;
  // A module without outputs is refused here, since the last channel computed below would be -1.
  if (n < 1) return qmrcalls::bad(h);
  // The shorter of module and record decides the range: with a size of 16, a module of 8 outputs
  // gets channels 0..7 and one of 32 gets 0..15.
  return qmrcalls::setBlockBytes(h, a, Fam::DO, b, 0, std::min(n, size) - 1, rec);
}

}  // namespace

extern "C" int32_t QMR8642K_GetDeviceDO(int32_t h, int32_t a, uint8_t* r) {
  // The caller's buffer must hold all kRecord bytes even on a module with fewer outputs, because
  // the remainder is filled with 0.
  return qmrcalls::getRecordBytes(h, a, Fam::DO, qmrmap::bDoState, kRecord, r);
}
extern "C" int32_t QMR8642K_SetDeviceDO(int32_t h, int32_t a, const uint8_t* s, int32_t f, int32_t l) {
  // Unlike the power-on and safe records, this takes an explicit range, and s[0] belongs to output
  // f, not to output 0.
  return qmrcalls::setBlockBytes(h, a, Fam::DO, qmrmap::bDoState, f, l, s);
}
extern "C" int32_t QMR8642K_GetPowerOnValueDO(int32_t h, int32_t a, uint8_t* r) {
  return qmrcalls::getRecordBytes(h, a, Fam::DO, qmrmap::bDoPowerOn, kRecord, r);
}
extern "C" int32_t QMR8642K_SetPowerOnValueDO(int32_t h, int32_t a, const uint8_t* r) {
  return setRecord(h, a, qmrmap::bDoPowerOn, r, kRecord);
}
extern "C" int32_t QMR8642K_GetSafeValueDO(int32_t h, int32_t a, uint8_t* r) {
  return qmrcalls::getRecordBytes(h, a, Fam::DO, qmrmap::bDoSafe, kRecord, r);
}
extern "C" int32_t QMR8642K_SetSafeValueDO(int32_t h, int32_t a, const uint8_t* r) {
  return setRecord(h, a, qmrmap::bDoSafe, r, kRecord);
}

// Safe-output enables (outputs of either kind): one byte per channel, 0 or 1, in a 16-byte record.
extern "C" int32_t QMR8642K_GetDeviceSafeOutENDO(int32_t h, int32_t a, uint8_t* r) {
  return qmrcalls::getRecordBytes(h, a, Fam::DoOrAo, qmrmap::bDoSafeEnable, kRecord, r);
}
extern "C" int32_t QMR8642K_SetDeviceSafeOutENDO(int32_t h, int32_t a, int32_t enable, int32_t ch) {
  // The setter changes a single channel although the getter returns the whole record. The channel
  // is bounded by the DoOrAo count, so a module with analog outputs can use it too.
  return qmrcalls::setOne(h, a, Fam::DoOrAo, qmrmap::bDoSafeEnable, ch, enable ? 1 : 0);
}

extern "C" int32_t QMR8642K_GetDOPowerOnValue(int32_t h, int32_t a, uint8_t* b, int32_t n) {
  // The count becomes the range 0..n - 1, so 4 means outputs 0..3. Zero or less would put the last
  // channel before the first and is refused.
  if (n < 1) return qmrcalls::bad(h);
  return qmrcalls::getBlockBytes(h, a, Fam::DO, qmrmap::bDoPowerOn, 0, n - 1, b);
}
extern "C" int32_t QMR8642K_SetDOPowerOnValue(int32_t h, int32_t a, const uint8_t* b, int32_t n) {
  if (n < 1) return qmrcalls::bad(h);
  // Bytes are normalised by the helper: a value such as 5 is stored as 1.
  return qmrcalls::setBlockBytes(h, a, Fam::DO, qmrmap::bDoPowerOn, 0, n - 1, b);
}
extern "C" int32_t QMR8642K_GetDOSafeValue(int32_t h, int32_t a, uint8_t* b, int32_t n) {
  if (n < 1) return qmrcalls::bad(h);
  return qmrcalls::getBlockBytes(h, a, Fam::DO, qmrmap::bDoSafe, 0, n - 1, b);
}
extern "C" int32_t QMR8642K_SetDOSafeValue(int32_t h, int32_t a, const uint8_t* b, int32_t n) {
  if (n < 1) return qmrcalls::bad(h);
  return qmrcalls::setBlockBytes(h, a, Fam::DO, qmrmap::bDoSafe, 0, n - 1, b);
}

extern "C" int32_t QMR8642K_DO_GetPowerOnStatus(int32_t h, int32_t a, uint8_t* s) {
  return qmrcalls::getBlockBytes(h, a, Fam::DO, qmrmap::bDoPowerOn, 0, 0, s);
}
extern "C" int32_t QMR8642K_DO_SetPowerOnStatus(int32_t h, int32_t a, int32_t s) {
  // Any nonzero status is stored as 1 for output 0, the one channel of this module kind.
  return qmrcalls::setOne(h, a, Fam::DO, qmrmap::bDoPowerOn, 0, s ? 1 : 0);
}
extern "C" int32_t QMR8642K_DO_GetSafeStatus(int32_t h, int32_t a, uint8_t* s) {
  return qmrcalls::getBlockBytes(h, a, Fam::DO, qmrmap::bDoSafe, 0, 0, s);
}

// ---- the model's own registers ----
// States: coils reg.. (read), coil `ch` (write one output).
extern "C" int32_t QMR8642K_DOGetStat_Addr(int32_t h, int32_t a, int32_t reg, int32_t* states, int32_t count) {
  if (!states) return qmrcalls::bad(h);
  if (!qmrcalls::checkModule(h, a)) return 0;
  // The last coil read is reg + count - 1, so reg 65535 with a count of 1 is still accepted, while
  // a count of 2 would run past the 16-bit address space.
  if (count < 1 || count > qmrmap::kMaxChannels || reg < 0 || reg + count > 65536) return qmrcalls::bad(h);
  // The bit read delivers one byte per coil but the caller's array holds 32-bit values, hence the
  // temporary buffer. It also leaves states unchanged if the read fails.
  std::vector<uint8_t> v(count);
  if (!qmr::readBits(h, a, 1, static_cast<uint16_t>(reg), count, v.data())) return 0;
  for (int i = 0; i < count; ++i) states[i] = v[i];
  return 1;
}
extern "C" int32_t QMR8642K_DOSetStat_Addr(int32_t h, int32_t a, int32_t ch, const int32_t* state, int32_t count) {
  // Exactly one state is taken per call, which is why the coil write below needs no length.
  if (!state || count != 1) return qmrcalls::bad(h);
  // The output number is used directly as the coil address, with no base register added, so this
  // check bounds the address as well.
  if (!qmrcalls::checkRange(h, a, Fam::DO, ch, ch)) return 0;
  return qmrcalls::done(qmr::writeCoil(h, a, static_cast<uint16_t>(ch), *state != 0));
}
extern "C" int32_t QMR8642K_DOGetMode_Addr(int32_t h, int32_t a, int32_t reg, int32_t* v, int32_t count, int32_t w) {
  // The count is in values and w picks their size: 1 or 2 reads one register per value, 3 or 4
  // reads two with the low-order one first. Two values at width 4 therefore take four registers.
  return qmrcalls::rawGet(h, a, 3, reg, count, qmrcalls::wideWidth(w), v);
}
extern "C" int32_t QMR8642K_DOSetMode_Addr(int32_t h, int32_t a, int32_t reg, const int32_t* v, int32_t count,
                                           int32_t w) {
  // The same width must be passed as for reading, otherwise the values are spread over a different
  // number of registers.
  return qmrcalls::rawSet(h, a, reg, count, qmrcalls::wideWidth(w), v);
}

// Parameters: 32-bit values at holding base + 2*ch, channel-indexed buffers.
#define QMR_DO_ADDR(GETNAME, SETNAME)                                                                        \
  extern "C" int32_t QMR8642K_##GETNAME(int32_t h, int32_t a, int32_t reg, int32_t* v, int32_t f, int32_t l) {  \
    return qmrcalls::rawGetRange(h, a, Fam::DO, 3, reg, f, l, true, true, v);                                \
  }                                                                                                          \
  extern "C" int32_t QMR8642K_##SETNAME(int32_t h, int32_t a, int32_t reg, const int32_t* v, int32_t f,        \
                                        int32_t l) {                                                         \
    return qmrcalls::rawSetRange(h, a, Fam::DO, reg, f, l, true, true, v);                                   \
  }
// Each line defines a getter and setter pair whose base register comes from the caller. With reg
// 100, f = 2 and l = 3, registers 104..107 are used and the values sit in v[2] and v[3], so the
// buffer needs l + 1 elements even when the range starts above 0.
QMR_DO_ADDR(DO_GetHighLevelTime_Addr, DO_SetHighLevelTime_Addr)
QMR_DO_ADDR(DO_GetLowLevelTime_Addr, DO_SetLowLevelTime_Addr)
QMR_DO_ADDR(DO_GetPulseCount_Addr, DO_SetPulseCount_Addr)
QMR_DO_ADDR(DO_GetLToHDelayTime_Addr, DO_SetLToHDelayTime_Addr)
QMR_DO_ADDR(DO_GetHToLDelayTime_Addr, DO_SetHToLDelayTime_Addr)
QMR_DO_ADDR(DO_GetPulseAddCount_Addr, DO_SetPulseAddCount_Addr)

// Output bits as coils reg+ch, channel-indexed bytes.
extern "C" int32_t QMR8642K_DO_GetValue_Addr(int32_t h, int32_t a, int32_t reg, uint8_t* s, int32_t f, int32_t l) {
  if (!s || reg < 0 || reg + l >= 65536) return qmrcalls::bad(h);
  // The range has to be confirmed before f and l are used for the address, the bit count and the
  // buffer offset.
  if (!qmrcalls::checkRange(h, a, Fam::DO, f, l)) return 0;
  // Function 1 reads coils. With reg 16, f = 2 and l = 5, coils 18..21 fill s[2]..s[5].
  return qmrcalls::done(qmr::readBits(h, a, 1, static_cast<uint16_t>(reg + f), l - f + 1, s + f));
}
extern "C" int32_t QMR8642K_DO_SetValue_Addr(int32_t h, int32_t a, int32_t reg, const uint8_t* s, int32_t f,
                                             int32_t l) {
  if (!s || reg < 0 || reg + l >= 65536) return qmrcalls::bad(h);
  // This must precede the copy below: a negative f or a reversed range would make the vector's
  // iterator pair invalid.
  if (!qmrcalls::checkRange(h, a, Fam::DO, f, l)) return 0;
  // The end iterator is exclusive, so l + 1 is needed to include output l. The copy lets the bytes
  // be reduced to 0 or 1 without touching the caller's const buffer.
  std::vector<uint8_t> v(s + f, s + l + 1);
  for (auto& b : v) b = b ? 1 : 0;
  // The copy starts at the first channel, so v[0] goes to coil reg + f and the whole range is
  // handed over in one call.
  return qmrcalls::done(qmr::writeCoils(h, a, static_cast<uint16_t>(reg + f), l - f + 1, v.data()));
}
