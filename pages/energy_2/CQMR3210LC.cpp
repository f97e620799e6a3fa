#include "pages/energy_2/CQMR3210LC.h"

#include "devicelib/QMR8642K_32.h"
#include "platform/DialogBuilder.h"

namespace q = qmrenergy;
using kiv::energy::CsvRow;
using kiv::energy::kPhases;
using kiv::energy::SMeterReading;
using kiv::energy::SMeterSnapshot;
using kiv::energy::SPhaseRow;
using kiv::energy::SValueRow;
namespace lb = kiv::energy_2::lineblock;
namespace mids = kiv::energy::ids;

namespace {

// Worker thread: the 26 registers from 61.
void ReadLineBlock(const SMeterSnapshot& s, SMeterReading& r, kiv::WorkerCycle&) {
  r.block.assign(size_t(lb::kCount) * 2, 0);
  r.ok = QMR8642K_ReadInputRegs(s.handle, s.address, lb::kFirst, lb::kCount, r.block.data()) != 0;
}

// One value of the block: its register, whether its code is signed, and its factor.
enum class Factor { One, Voltage, Current, Power, Hertz };
struct SLineItem {
  int quantity;
  int reg;  // phase A's (or the total's)
  bool isSigned;
  Factor factor;
};
constexpr SLineItem kPhaseItems[] = {
    {q::kLineVoltage, lb::kLineVoltage, false, Factor::Voltage},
    {q::kPhaseVoltage, lb::kPhaseVoltage, false, Factor::Voltage},
    {q::kCurrent, lb::kCurrent, false, Factor::Current},
    {q::kPowerFactor, lb::kPowerFactor, true, Factor::One},
    {q::kActivePower, lb::kActive, true, Factor::Power},
    {q::kReactivePower, lb::kReactive, true, Factor::Power},
    {q::kApparentPower, lb::kApparent, false, Factor::Power},
};
constexpr SLineItem kTotalItems[] = {
    {q::kActivePower, lb::kTotalActive, true, Factor::Power},
    {q::kReactivePower, lb::kTotalReactive, true, Factor::Power},
    {q::kApparentPower, lb::kTotalApparent, false, Factor::Power},
    {q::kPowerFactor, lb::kTotalPowerFactor, true, Factor::One},
    {q::kFrequency, lb::kFrequency, false, Factor::Hertz},
};

}  // namespace

void CQMR3210LC::CreateControls(unsigned nIDTemplate) {
  CLaterMeterPage::CreateControls(nIDTemplate);
  // The template has no clear buttons and no recorder frame; its ranges are shown only.
  for (int id : mids::kClearPhase) delete kiv::item(this, id);
  delete kiv::item(this, mids::kRecorderFrame);
  kiv::enableItem(this, mids::kVoltageRange, false);
  kiv::enableItem(this, mids::kCurrentRange, false);
}

CEnergyMeterPage::Snapshot CQMR3210LC::TakeSnapshot() const {
  Snapshot s;
  s.read = &ReadLineBlock;
  return s;
}

// code x factor / 10000 (the frequency code x 0.0625); the products in 64 bits, so four 16-bit
// factors never wrap. The apparent power's unit is "VA" on this page. A factor below 0 (a range or
// ratio the module did not give) shows no value.
void CQMR3210LC::PutLineValue(int id, int quantity, int64_t code, int64_t factor) {
  if (factor < 0) return ShowLive(id, kiv::ReadText());
  const double value = quantity == q::kFrequency ? double(code) * lb::kHzPerCode : double(code * factor) / lb::kDivisor;
  const double held = double(float(value));
  QString text;
  switch (quantity) {
    case q::kActivePower: text = QString::asprintf("%.2f W", held); break;
    case q::kReactivePower: text = QString::asprintf("%.2f VAR", held); break;
    case q::kApparentPower: text = QString::asprintf("%.2f VA", held); break;
    default: text = kiv::energy::MeasurementText(quantity, held); break;
  }
  ShowLive(id, kiv::ReadOf(text));
}

// Shown only: the page records nothing.
bool CQMR3210LC::ShowReading(const Reading& r, CsvRow&) {
  const kiv::energy::SScale scale = Rules().scale;
  const int64_t voltage = scale.VoltageKnown() ? scale.voltageRange * scale.ptRatio : -1;
  const int64_t current = scale.CurrentKnown() ? scale.currentRange * scale.ctRatio : -1;
  const auto factorOf = [&](Factor f) -> int64_t {
    switch (f) {
      case Factor::Voltage: return voltage;
      case Factor::Current: return current;
      case Factor::Power: return voltage < 0 || current < 0 ? -1 : voltage * current;
      default: return 1;
    }
  };
  const auto code = [&](const SLineItem& item, int offset) -> int64_t {
    const uint16_t word = kiv::energy::RegisterWord(r.block, item.reg + offset - lb::kFirst);
    return item.isSigned ? int64_t(int16_t(word)) : int64_t(word);
  };
  for (int p = 0; p < kPhases; ++p)
    for (const SLineItem& item : kPhaseItems)
      if (const SPhaseRow* ids = kiv::energy::FindPhaseRow(Model().rows, item.quantity))
        PutLineValue(ids->ids[size_t(p)], item.quantity, code(item, p), factorOf(item.factor));
  for (const SLineItem& item : kTotalItems) {
    const int64_t one = factorOf(item.factor);
    const int64_t factor = one < 0 ? -1 : one * (item.factor == Factor::Power ? 3 : 1);  // three phases' powers
    for (const SValueRow& total : Model().totals)
      if (total.quantity == item.quantity) PutLineValue(total.id, item.quantity, code(item, 0), factor);
  }
  return false;
}
