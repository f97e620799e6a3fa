// Ambient and cold-junction temperature, and the temperature-sensor bus.
#include <algorithm>
#include <cstring>
#include <vector>

#include "devicelib/calls/CallMacros.h"

using qmrcalls::Fam;

QMR_ONE_GET_W(GetCJTemp, sCJTemp)
QMR_ONE_SET_W(SetCJC, sCJC)

// The module's own value as a float (register pair holds its bits).
extern "C" int32_t QMR8642K_GetEnvironmentTemp(int32_t h, int32_t a, float* t) {
  if (!t) return qmrcalls::bad(h);
  // The bits are copied, not converted: 0x41C80000 becomes 25.0, where a plain cast would give
  // 1103626240.
  int32_t bits = 0;
  if (!qmrcalls::getScalar(h, a, qmrmap::sEnvTemp, &bits)) return 0;
  std::memcpy(t, &bits, sizeof(float));
  return 1;
}
extern "C" int32_t QMR8642K_SetAdjustTemp(int32_t h, int32_t a, int32_t value) {
  // Only the low byte is sent, so -1 goes out as 255 and 256 as 0.
  return qmrcalls::setScalar(h, a, qmrmap::sAdjustTemp, value & 0xFF);
}

namespace {

// Gate for the sensor calls, run after checkModule. It fails when the channel count cannot be had
// and also when the count is below 1. In the second case it reports the bad call itself, so
// callers just return 0.
bool sensorBus(int32_t h, int32_t a) {
  int n = 0;
  if (!qmrcalls::channelCount(h, a, Fam::Sensor, n)) return false;
  if (n < 1) {
    qmrcalls::bad(h);
    return false;
  }
  return true;
}

// Splits each register into two bytes, low byte first: 0x1234 becomes 0x34, then 0x12. The casts
// drop everything above 16 bits, so the sign of a word does not matter. The record must hold twice
// kSensorRecordRegs bytes.
void toRecord(const int32_t* w, SSensorParam* r) {
  for (int k = 0; k < qmrmap::kSensorRecordRegs; ++k) {
    r->b[2 * k] = static_cast<uint8_t>(w[k]);
    r->b[2 * k + 1] = static_cast<uint8_t>(w[k] >> 8);
  }
}

}  // namespace

extern "C" int32_t QMR8642K_GetSensorPara(int32_t h, int32_t a, SSensorParam* table) {
  if (!table) return qmrcalls::bad(h);
  // The short circuit fixes the order: the sensor count is not asked for when the module check
  // fails.
  if (!qmrcalls::checkModule(h, a) || !sensorBus(h, a)) return 0;
  constexpr int regs = qmrmap::kMaxSensors * qmrmap::kSensorRecordRegs;
  std::vector<int32_t> w(regs);
  // The whole table is read into w before any record is unpacked, so a failure leaves the caller's
  // table untouched. On success kMaxSensors records are written, and the caller must have room for
  // them all.
  if (!qmrcalls::rawGet(h, a, 3, qmrmap::kSensorTable, regs, false, w.data())) return 0;
  for (int r = 0; r < qmrmap::kMaxSensors; ++r) toRecord(&w[r * qmrmap::kSensorRecordRegs], &table[r]);
  return 1;
}

extern "C" int32_t QMR8642K_GetSingleSensorPara(int32_t h, int32_t a, int32_t index, SSensorParam* rec) {
  // The index is checked before it is scaled into a register address; one past the end would read
  // registers beyond the table.
  if (!rec || index < 0 || index >= qmrmap::kMaxSensors) return qmrcalls::bad(h);
  if (!qmrcalls::checkModule(h, a) || !sensorBus(h, a)) return 0;
  int32_t w[qmrmap::kSensorRecordRegs];
  if (!qmrcalls::rawGet(h, a, 3, qmrmap::kSensorTable + index * qmrmap::kSensorRecordRegs,
                        qmrmap::kSensorRecordRegs, false, w))
    return 0;
  toRecord(w, rec);
  return 1;
}

// Record by record of what came: a refused or unanswered request keeps none of the others from going
// out. 1 when every record came.
extern "C" int32_t QMR8642K_GetSensorParaEach(int32_t h, int32_t a, SSensorParam* table, uint8_t* came) {
  if (!table || !came) return qmrcalls::bad(h);
  if (!qmrcalls::checkModule(h, a) || !sensorBus(h, a)) {
    // The flags are cleared on this early exit so that a caller looking at them does not take old
    // ones for fresh data.
    std::fill_n(came, qmrmap::kMaxSensors, uint8_t(0));
    return 0;
  }
  constexpr int regs = qmrmap::kMaxSensors * qmrmap::kSensorRecordRegs;
  std::vector<uint16_t> w(regs);
  std::vector<uint8_t> got(regs);
  // Flags come back per register, not per record, so they are folded into one flag per record
  // below.
  const bool all = qmr::readRegsEach(h, a, 3, qmrmap::kSensorTable, regs, w.data(), got.data());
  for (int r = 0; r < qmrmap::kMaxSensors; ++r) {
    const auto from = got.begin() + r * qmrmap::kSensorRecordRegs;
    // A record counts only when each of its registers came. With one register absent the flag is 0
    // and the caller's record keeps its former content, so no half-filled record appears.
    came[r] = std::all_of(from, from + qmrmap::kSensorRecordRegs, [](uint8_t c) { return c != 0; }) ? 1 : 0;
    if (!came[r]) continue;
    int32_t words[qmrmap::kSensorRecordRegs];
    std::copy_n(w.begin() + r * qmrmap::kSensorRecordRegs, qmrmap::kSensorRecordRegs, words);
    toRecord(words, &table[r]);
  }
  // The result covers the whole table; after a 0 some records may still be good, and came tells
  // which.
  return qmrcalls::done(all);
}

// The module answers when the numbering is done; the reply time-out is the port's.
extern "C" int32_t QMR8642K_SetSensorSerialNumber(int32_t h, int32_t a, int32_t channel, int32_t index,
                                                  int32_t newNumber, int32_t fourth, int32_t mode, int32_t) {
  // Mode is refused rather than masked, since it goes out as given; the other four numbers are cut
  // to their low byte.
  if (mode != 0 && mode != 1) return qmrcalls::bad(h);
  if (!qmrcalls::checkModule(h, a) || !sensorBus(h, a)) return 0;
  // The order of the words is the register order of the numbering block, and the last word is a
  // constant 1. All of them go out in one rawSet call.
  const int32_t w[qmrmap::kSensorNumberingRegs] = {channel & 0xFF, index & 0xFF, newNumber & 0xFF,
                                                    fourth & 0xFF, mode, 1};
  return qmrcalls::rawSet(h, a, qmrmap::kSensorNumbering, qmrmap::kSensorNumberingRegs, false, w);
}

extern "C" int32_t QMR8642K_LoadSensorConfigure(int32_t h, int32_t a, int32_t number, int32_t channel,
                                                int32_t sequence, const uint8_t* id) {
  // Each value is one register, signed or unsigned: a number past 16 bits is refused, never cut.
  const auto word = [](int32_t v) { return v >= -0x8000 && v <= 0xFFFF; };
  // Both readings of a 16-bit value pass: -1 and 65535 each end up as 0xFFFF, while 65536 is
  // refused before anything is sent.
  if (!id || !word(number) || !word(channel) || !word(sequence)) return qmrcalls::bad(h);
  if (!qmrcalls::checkModule(h, a) || !sensorBus(h, a)) return 0;
  int32_t w[qmrmap::kSensorLoadRegs] = {number & 0xFFFF, channel & 0xFFFF, sequence & 0xFFFF};
  // Packs eight id bytes into four registers, low byte first, the same order toRecord uses: 0x12
  // followed by 0x34 becomes 0x3412. The id must therefore have at least eight bytes.
  for (int k = 0; k < 4; ++k) w[3 + k] = id[2 * k] | (id[2 * k + 1] << 8);
  return qmrcalls::rawSet(h, a, qmrmap::kSensorLoad, qmrmap::kSensorLoadRegs, false, w);
}

extern "C" int32_t QMR8642K_ReadMeasuringValue(int32_t h, int32_t a, uint16_t* codes) {
  if (!codes) return qmrcalls::bad(h);
  if (!qmrcalls::checkModule(h, a) || !sensorBus(h, a)) return 0;
  // rawGet delivers 32-bit values, so they land here first and are narrowed to 16 bits after
  // success. The caller's array needs kMaxSensors entries.
  std::vector<int32_t> w(qmrmap::kMaxSensors);
  if (!qmrcalls::rawGet(h, a, 3, qmrmap::kSensorTemps, qmrmap::kMaxSensors, false, w.data())) return 0;
  for (int i = 0; i < qmrmap::kMaxSensors; ++i) codes[i] = static_cast<uint16_t>(w[i]);
  return 1;
}

extern "C" int32_t QMR8642K_ReadMeasuringValueEach(int32_t h, int32_t a, uint16_t* codes, uint8_t* came) {
  if (!codes || !came) return qmrcalls::bad(h);
  if (!qmrcalls::checkModule(h, a) || !sensorBus(h, a)) {
    std::fill_n(came, qmrmap::kMaxSensors, uint8_t(0));
    return 0;
  }
  // Codes are written straight into the caller's array, without a buffer between; each one is to
  // be used only where its came flag is set.
  return qmrcalls::done(qmr::readRegsEach(h, a, 3, qmrmap::kSensorTemps, qmrmap::kMaxSensors, codes, came));
}

// Live sensor temperatures at the model's own input registers.
extern "C" int32_t QMR8642K_ReadSensorTemp(int32_t h, int32_t a, int32_t reg, int32_t count, uint16_t* codes) {
  // The count is checked before it sizes the vector, where a negative number would turn into a
  // huge size. The register is the caller's and goes out as given, with neither the module check
  // nor the sensor count asked first.
  if (!codes || count < 1 || count > qmrmap::kMaxSensors) return qmrcalls::bad(h);
  std::vector<int32_t> w(count);
  if (!qmrcalls::rawGet(h, a, 4, reg, count, false, w.data())) return 0;
  for (int i = 0; i < count; ++i) codes[i] = static_cast<uint16_t>(w[i]);
  return 1;
}

extern "C" int32_t QMR8642K_TempResetModule(int32_t h, int32_t a) {
  return qmrcalls::setScalar(h, a, qmrmap::sTempReset, 1);
}
