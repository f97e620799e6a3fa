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
  std::vector<uint8_t> bytes(size_t(lb::kCount) * 2, 0);
  r.block = kiv::FromCall(QMR8642K_ReadInputRegs(s.handle, s.address, lb::kFirst, lb::kCount, bytes.data()), std::move(bytes));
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
void CQMR3210LC::PutLineValue(int id, int quantity, int64_t code, const kiv::ReadValue<int64_t>& factor) {
  if (!factor) return ShowLive(id, kiv::ReadText());
  const double value = quantity == q::kFrequency ? double(code) * lb::kHzPerCode : double(code * factor.Value()) / lb::kDivisor;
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
  using Factor64 = kiv::ReadValue<int64_t>;
  const auto product = [](auto a, auto b) { return int64_t(a) * int64_t(b); };
  const Factor64 voltage = kiv::Combine(product, m_Range.wVoltageRange, m_Range.wVoltageRatio);
  const Factor64 current = kiv::Combine(product, m_Range.wCurrentRange, m_Range.wCurrentRatio);
  const auto factorOf = [&](Factor f) -> Factor64 {
    switch (f) {
      case Factor::Voltage: return voltage;
      case Factor::Current: return current;
      case Factor::Power: return kiv::Combine(product, voltage, current);
      default: return kiv::ReadOf(int64_t(1));
    }
  };
  const auto code = [&](const SLineItem& item, int offset) -> int64_t {
    const uint16_t word = kiv::energy::RegisterWord(r.Bytes(), item.reg + offset - lb::kFirst);
    return item.isSigned ? int64_t(int16_t(word)) : int64_t(word);
  };
  for (int p = 0; p < kPhases; ++p)
    for (const SLineItem& item : kPhaseItems)
      if (const SPhaseRow* ids = kiv::energy::FindPhaseRow(Model().rows, item.quantity))
        PutLineValue(ids->ids[size_t(p)], item.quantity, code(item, p), factorOf(item.factor));
  for (const SLineItem& item : kTotalItems) {
    const int64_t phases = item.factor == Factor::Power ? 3 : 1;  // three phases' powers
    const Factor64 factor = factorOf(item.factor).Map([phases](int64_t one) { return one * phases; });
    for (const SValueRow& total : Model().totals)
      if (total.quantity == item.quantity) PutLineValue(total.id, item.quantity, code(item, 0), factor);
  }
  return false;
}
