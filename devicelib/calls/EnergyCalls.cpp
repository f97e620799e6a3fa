// Energy-meter calls: quantity q of phase p lives in private block bEnergy + q.
#include "devicelib/calls/CallMacros.h"

using qmrcalls::Fam;

namespace {
// Quantities 6 and 8 lie inside the numeric range but are refused, so their blocks are never
// requested.
bool knownQuantity(int32_t q) { return q >= 0 && q < qmrmap::kEnergyQuantities && q != 6 && q != 8; }
// The unsigned call takes just these three quantities; 6 and 8 are excluded here too.
bool energyQuantity(int32_t q) { return q == 5 || q == 7 || q == 11; }
}  // namespace

extern "C" int32_t QMR8642K_GetEnergyVal(int32_t h, int32_t a, int32_t* codes, int32_t q, int32_t f, int32_t l) {
  // The check must precede the sum: q is added straight to the block number, so a stray q would
  // address some other block.
  if (!knownQuantity(q)) return qmrcalls::bad(h);
  return qmrcalls::getBlock(h, a, Fam::Phase, qmrmap::bEnergy + q, f, l, codes);
}
extern "C" int32_t QMR8642K_GetEnergyVal_GetULONG(int32_t h, int32_t a, uint32_t* codes, int32_t q, int32_t f,
                                                  int32_t l) {
  if (!energyQuantity(q)) return qmrcalls::bad(h);
  // The cast keeps the same 32 bits and changes only how they are read: 0xFFFFFFFF is -1 in the
  // signed call and 4294967295 here.
  return qmrcalls::getBlock(h, a, Fam::Phase, qmrmap::bEnergy + q, f, l, reinterpret_cast<int32_t*>(codes));
}
extern "C" int32_t QMR8642K_ClrEnergyReg(int32_t h, int32_t a, int32_t phase) {
  return qmrcalls::setOne(h, a, Fam::Phase, qmrmap::bEnergyClear, phase, 1);
}

QMR_SCALAR_GET(GetEnergyPerLSB, sEnergyPerLSB)
QMR_SCALAR_SET(SetEnergyPerLSB, sEnergyPerLSB)

extern "C" int32_t QMR8642K_GetInputRange(int32_t h, int32_t a, int32_t* voltage, int32_t* current) {
  if (!voltage || !current) return qmrcalls::bad(h);
  // Both values come from one request into a local pair, so a failed read leaves the caller's two
  // outputs as they were.
  int32_t v[2];
  if (!qmrcalls::getScalars(h, a, qmrmap::sVoltRange, 2, v)) return 0;
  *voltage = v[0];
  *current = v[1];
  return 1;
}
extern "C" int32_t QMR8642K_SetInputRange(int32_t h, int32_t a, int32_t voltage, int32_t current) {
  // The order must match QMR8642K_GetInputRange: voltage first, then current.
  const int32_t v[2] = {voltage, current};
  return qmrcalls::setScalars(h, a, qmrmap::sVoltRange, 2, v);
}
extern "C" int32_t QMR8642K_GetEvrmTemp(int32_t h, int32_t a, int32_t* code, int32_t) {
  return qmrcalls::getScalar(h, a, qmrmap::sEvrmTemp, code);
}
extern "C" int32_t QMR8642K_GetEvrmHum(int32_t h, int32_t a, int32_t* code, int32_t) {
  return qmrcalls::getScalar(h, a, qmrmap::sEvrmHum, code);
}
