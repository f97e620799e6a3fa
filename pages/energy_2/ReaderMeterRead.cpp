// The reader meters' cycle on the worker thread: the library quantities or the short block,
// decoded into the display list and the CSV row by the settings of this cycle.
#include "devicelib/QMR8642K_32.h"
#include "pages/energy_2/CReaderMeterPage.h"

namespace kiv::energy_2 {

namespace {

namespace q = qmrenergy;
using kiv::energy::kPhases;
using kiv::energy::SRules;

constexpr int kQuantities = q::kLineVoltage + 1;
const QString kReadFailure = QStringLiteral("读取数据失败");  // a cycle with a failed call
using PhaseCodes = std::array<uint32_t, kPhases>;
using LibraryCodes = std::array<kiv::ReadValue<PhaseCodes>, kQuantities>;  // each quantity as its call gave it

bool IsPowerQuantity(int quantity) {
  return quantity == q::kActivePower || quantity == q::kReactivePower || quantity == q::kApparentPower;
}

// A quantity's entry and its field, read or not.
void Add(SReaderCycle& c, int id, const kiv::ReadText& value) {
  c.Show(id, value);
  c.row.push_back({id, value});
}

// The three phases' values in the row's order, then the environment entries.
void DecodePhases(const SReaderJob& job, const SRules& rules, SReaderCycle& c, const LibraryCodes& codes) {
  for (int p = 0; p < kPhases; ++p) {
    for (int quantity : job.model->order) {
      const SPhaseRow* row = kiv::energy::FindPhaseRow(job.model->rows, quantity);
      if (!row) continue;
      const auto text = [&](const PhaseCodes& phases) { return ReaderText(quantity, phases[size_t(p)], rules); };
      Add(c, row->ids[size_t(p)], c.Value(codes[size_t(quantity)], text));
    }
  }
}

void ShowEnvironment(const SReaderJob& job, SReaderCycle& c, const kiv::ReadValue<uint32_t>& temperature,
                     const kiv::ReadValue<uint32_t>& humidity) {
  const auto& env = job.model->environment;
  if (env.size() < 2) return;
  const double d = kiv::energy::kD65535;
  c.Show(env[0].id, c.Value(temperature, [d](uint32_t code) { return kiv::energy::TemperatureText(kiv::energy::Temperature(code, d)); }));
  c.Show(env[1].id, c.Value(humidity, [d](uint32_t code) { return kiv::energy::HumidityText(kiv::energy::Humidity(code, d)); }));
}

// The calls in the row's order; one that fails skips its quantity for this cycle and makes the
// cycle's failure row. A stop ends the cycle after the call under way.
bool ReadLibrary(const SReaderJob& job, const SRules& rules, SReaderCycle& c, WorkerCycle& cycle) {
  LibraryCodes codes{};
  bool missed = false;
  for (int quantity : job.model->order) {
    if (cycle.stopping()) return false;
    PhaseCodes phases{};
    const int32_t read = q::IsEnergy(quantity)
                             ? QMR8642K_GetEnergyVal_GetULONG(job.handle, job.address, phases.data(), quantity, 0, kPhases - 1)
                             : QMR8642K_GetEnergyVal(job.handle, job.address, reinterpret_cast<int32_t*>(phases.data()),
                                                     quantity, 0, kPhases - 1);
    codes[size_t(quantity)] = kiv::FromCall(read, phases);
    missed |= read == 0;
  }
  if (std::ranges::none_of(codes, [](const auto& v) { return v.IsRead(); })) return false;  // nothing answered: no row of old texts
  if (missed) cycle.fail(kReadFailure);
  DecodePhases(job, rules, c, codes);
  if (!job.environment || cycle.stopping()) return true;
  int32_t code = 0;
  const int64_t temperatureRead = QMR8642K_GetEvrmTemp(job.handle, job.address, &code, 0);
  const auto temperature = kiv::FromCall(temperatureRead, uint32_t(code) & 0xFFFF);
  code = 0;
  const int64_t humidityRead = !cycle.stopping() && QMR8642K_GetEvrmHum(job.handle, job.address, &code, 0) != 0;
  const auto humidity = kiv::FromCall(humidityRead, uint32_t(code) & 0xFFFF);
  if (!missed && !cycle.stopping() && !(temperature && humidity)) cycle.fail(kReadFailure);
  ShowEnvironment(job, c, temperature, humidity);
  return true;
}

bool ReadBlock(const SReaderJob& job, const SRules& rules, SReaderCycle& c) {
  const kiv::energy::BlockLayout& block = kiv::energy::kShortBlock;
  const int count = job.environment ? block.countWithEnv() : block.count;
  std::vector<uint8_t> bytes(size_t(count) * 2, 0);
  if (!QMR8642K_ReadInputRegs(job.handle, job.address, 0, count, bytes.data())) return false;
  LibraryCodes codes{};
  for (int i = 0; i < block.size; ++i) {
    const kiv::energy::BlockItem& item = block.items[i];
    PhaseCodes phases{};
    for (int p = 0; p < kPhases; ++p)
      phases[size_t(p)] = item.words() == 2 ? kiv::energy::RegisterPair(bytes, item.reg(p)) : kiv::energy::RegisterWord(bytes, item.reg(p));
    codes[size_t(item.quantity)] = kiv::ReadOf(phases);
  }
  DecodePhases(job, rules, c, codes);
  if (job.environment)
    ShowEnvironment(job, c, kiv::ReadOf(uint32_t(kiv::energy::RegisterWord(bytes, block.temperature))),
                    kiv::ReadOf(uint32_t(kiv::energy::RegisterWord(bytes, block.humidity))));
  return true;
}

}  // namespace

QString ReaderText(int quantity, uint32_t code, const SRules& rules) {
  if (IsPowerQuantity(quantity)) {
    const int64_t ranges = rules.scale.voltageRange * rules.scale.currentRange;  // ratios not included
    return KiloPowerText(quantity, kiv::energy::Measurement(quantity, code, rules.scale), ranges, false);
  }
  if (q::IsEnergy(quantity) && rules.form == kiv::energy::EnergyForm::Counted)  // the difference taken unsigned
    return kiv::energy::EnergyText(
        kiv::energy::EnergyCounted(int64_t(kiv::energy::EnergyValueUnsigned(code)), rules.energyDivisor));
  return kiv::energy::QuantityText(quantity, code, rules);
}

SReaderCycle ReadReaderMeter(const SReaderJob& job, WorkerCycle& cycle) {
  SReaderCycle c;
  c.run = job.run;
  c.time = QDateTime::currentDateTime();
  const SRules rules = job.rules->Get();  // what the window holds now
  const bool came = job.model->source == ReaderSource::Library ? ReadLibrary(job, rules, c, cycle) : ReadBlock(job, rules, c);
  if (!came) {
    c.list.clear();
    c.row.clear();
    cycle.fail(kReadFailure);
    return c;
  }
  if (job.extra && job.model->extra && !cycle.stopping()) job.model->extra(job, rules, c, cycle);
  return c;
}

}  // namespace kiv::energy_2
