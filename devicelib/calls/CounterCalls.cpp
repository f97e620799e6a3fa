// Counter calls: the two-counter status records and the eight-counter per-channel set.
#include <vector>

#include "devicelib/CallerWait.h"
#include "devicelib/calls/CallMacros.h"

using qmrcalls::Fam;

// Counters are reached by two routes. The macro calls, the alarm state, count and frequency reads
// and the alarm-output write use named values of the private block, while the status-record calls
// address the module's own registers through readFields and writeFields. These two helpers check
// the counter number, then move consecutive 32-bit fields. The mode setter reads before it writes
// because its fields are not adjacent, and holds one transaction across both exchanges.
QMR_CH_GET(GetModeCNT, Counter, bCntMode)
QMR_CH_SET(SetModeCNT, Counter, bCntMode)
QMR_RANGE_GET(GetCNTValue, Counter, bCntValue)
QMR_CH_SET(SetCNTValue, Counter, bCntValue)
QMR_RANGE_GET(GetCNTMaxValue, Counter, bCntMax)
QMR_CH_SET(SetCNTMaxValue, Counter, bCntMax)
QMR_RANGE_GET(GetCNTMinValue, Counter, bCntMin)
QMR_CH_SET(SetCNTMinValue, Counter, bCntMin)
QMR_RANGE_GET(GetCNTInitValue, Counter, bCntInit)
QMR_CH_SET(SetCNTInitValue, Counter, bCntInit)
QMR_RANGE_GET(GetUpperLimitAlarmVal, Counter, bCntUpperAlarm)
QMR_CH_SET(SetUpperLimitAlarmVal, Counter, bCntUpperAlarm)
QMR_RANGE_GET(GetLowerLimitAlarmVal, Counter, bCntLowerAlarm)
QMR_CH_SET(SetLowerLimitAlarmVal, Counter, bCntLowerAlarm)
QMR_CH_CMD(StartCounter, Counter, bCntRun, 1)
QMR_CH_CMD(StopCounter, Counter, bCntRun, 0)
QMR_CH_CMD(ResetCounter, Counter, bCntReset, 1)
QMR_SCALAR_GET(GetLEDCounterCH, sLedChannel)
QMR_SCALAR_SET(SetLEDCounterCH, sLedChannel)
QMR_SCALAR_GET(GetLed, sLedChannel)
QMR_SCALAR_SET(SetLed, sLedChannel)

namespace {

// Fields of counter n's status record, from field `from` on.
int32_t readFields(int32_t h, int32_t a, int32_t n, int from, int count, int32_t* out) {
  if (!qmrcalls::checkRange(h, a, Fam::Counter, n, n)) return 0;
  // The count is in fields, not registers: each field takes two registers, low-order first, so 12
  // fields cover 24 registers.
  return qmrcalls::rawGet(h, a, 3, qmrmap::counterField(n, from), count, true, out);
}
int32_t writeFields(int32_t h, int32_t a, int32_t n, int from, int count, const int32_t* in) {
  if (!qmrcalls::checkRange(h, a, Fam::Counter, n, n)) return 0;
  return qmrcalls::rawSet(h, a, qmrmap::counterField(n, from), count, true, in);
}

}  // namespace

extern "C" int32_t QMR8642K_GetCounterSts(int32_t h, int32_t a, SCounterStatus* s, int32_t n) {
  if (!s) return qmrcalls::bad(h);
  int32_t v[qmrmap::kCounterFields];
  // Reading into a local copy leaves the caller's structure as it was when the exchange fails.
  if (!readFields(h, a, n, 0, qmrmap::kCounterFields, v)) return 0;
  for (int i = 0; i < qmrmap::kCounterFields; ++i) s->v[i] = v[i];
  return 1;
}

// Scattered fields: read the record, change them, write it back under one lock.
extern "C" int32_t QMR8642K_SetCounterMode(int32_t h, int32_t a, const SCounterMode* m, int32_t n) {
  if (!m) return qmrcalls::bad(h);
  if (!qmr::validHandle(h)) return 0;
  // Without the transaction, a filter change made by another caller between the read and the write
  // would be overwritten with the older value held in v.
  return qmr::inTransaction(h, [&]() -> int32_t {
    int32_t v[qmrmap::kCounterFields];
    // Fields 0..11 reach the last one set here; 3..8 go back just as read, and the alarm fields
    // from 13 on are not touched.
    if (!readFields(h, a, n, 0, 12, v)) return 0;
    v[0] = m->nWorkMode;
    v[1] = m->nBuildTime;
    v[2] = m->nSignalMode;
    v[11] = m->nInitValue;
    v[10] = m->nMaxValue;
    v[9] = m->nGateLevel;
    return writeFields(h, a, n, 0, 12, v);
  });
}

extern "C" int32_t QMR8642K_InitCounterFilter(int32_t h, int32_t a, const SCounterFilter* f, int32_t n) {
  if (!f) return qmrcalls::bad(h);
  // These settings are neighbours in the record, so no read is needed first: the enable goes to
  // field 4, the widths to 5 and 6, the triggers to 7 and 8.
  const int32_t v[5] = {f->nFilterEnable, f->nHighWidth, f->nLowWidth, f->nHighTrigger, f->nLowTrigger};
  return writeFields(h, a, n, 4, 5, v);  // fields 4..8
}

extern "C" int32_t QMR8642K_EnableFilter(int32_t h, int32_t a, int32_t enable, int32_t n) {
  const int32_t v = enable ? 1 : 0;
  // Writing field 4 alone keeps the widths and triggers already set.
  return writeFields(h, a, n, 4, 1, &v);
}

// Alarm settings are the module's: fields 13..18 of counter 0's record.
extern "C" int32_t QMR8642K_InitCounterAlarm(int32_t h, int32_t a, const SCounterAlarm* al) {
  if (!al) return qmrcalls::bad(h);
  const int32_t v[6] = {al->nAlarmMode, al->nEnable0, al->nEnable1, al->nValue0, al->nValue1, al->nUpperUpper};
  return writeFields(h, a, 0, 13, 6, v);
}
extern "C" int32_t QMR8642K_SetCounterAlarmMode(int32_t h, int32_t a, int32_t mode) {
  return writeFields(h, a, 0, 13, 1, &mode);
}

extern "C" int32_t QMR8642K_GetCounterAlarmSts(int32_t h, int32_t a, int32_t* alarm, int32_t* output, int32_t n) {
  if (!alarm || !output) return qmrcalls::bad(h);
  int32_t al = 0, out = 0;
  if (!qmrcalls::getOne(h, a, Fam::Counter, qmrmap::bCntAlarmState, n, &al)) return 0;
  if (!qmrcalls::getOne(h, a, Fam::Counter, qmrmap::bCntOutput, n, &out)) return 0;
  *alarm = al;
  *output = out;
  return 1;
}

extern "C" int32_t QMR8642K_GetCounterCurVal(int32_t h, int32_t a, uint32_t* c, int32_t n) {
  // The unsigned count travels as int32_t bits: 0xFFFFFFFF passes through as -1 and the caller
  // sees 4294967295.
  return qmrcalls::getOne(h, a, Fam::Counter, qmrmap::bCntValue, n, reinterpret_cast<int32_t*>(c));
}
extern "C" int32_t QMR8642K_GetFreqCurVal(int32_t h, int32_t a, uint32_t* f, int32_t n) {
  return qmrcalls::getOne(h, a, Fam::Counter, qmrmap::bCntFrequency, n, reinterpret_cast<int32_t*>(f));
}

// Alarm outputs DO0/DO1 of the module, channel-indexed.
extern "C" int32_t QMR8642K_SetCounterDO(int32_t h, int32_t a, const uint8_t* outputs, int32_t f, int32_t l) {
  // The sign of f is checked before outputs + f is formed. The helper takes element 0 as the first
  // channel, so f = 1, l = 1 hands it the address of outputs[1].
  if (!outputs || f < 0) return qmrcalls::bad(h);
  return qmrcalls::setBlockBytes(h, a, Fam::Counter, qmrmap::bCntOutput, f, l, outputs + f);
}
