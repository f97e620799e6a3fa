// The generic simulated module behind the named calls: one state per module, served through the
// library's private block (protocol/CallMap.h) and through the model's own register map
// (ModelMaps.h). Live values move in simulated time.
#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "protocol/CallMap.h"
#include "sim/ModuleBehaviour.h"
#include "sim/models/ModelMaps.h"
#include "sim/models/SensorBuses.h"

namespace sim {

// One analog input's waveform: constant, ramp (low..high over the period) or sine with noise.
struct Waveform {
  enum Kind { Constant, Ramp, Sine } kind = Sine;
  double a = 32768, b = 16000;   // constant: value; ramp: low, high; sine: middle, amplitude
  double periodMs = 10000, phase = 0, noise = 0;
  double at(double ms) const;   // without noise
};

class CallModule : public ModuleBehaviour {
 public:
  explicit CallModule(const ModuleConfig& c);

  bool claims(Table t, uint16_t start, uint16_t count) const override;
  uint8_t readRegs(SimModule& m, Table t, uint16_t start, uint16_t count, uint16_t* out) override;
  uint8_t readBits(SimModule& m, Table t, uint16_t start, uint16_t count, uint8_t* out) override;
  uint8_t writeRegs(SimModule& m, uint16_t start, uint16_t count, const uint16_t* v) override;
  uint8_t writeBits(SimModule& m, uint16_t start, uint16_t count, const uint8_t* v) override;
  void advance(SimModule& m, SimTime now) override;
  void onHostFrame(SimModule& m, SimTime now) override;
  void onReset(SimModule& m) override;
  void onReboot(SimModule& m) override;
  // The module powered on afresh holding value set 1 (its power-on values) or 2 (another value in
  // every setting and live value, as the bus-file key ValueSet=2 gives).
  void restart(SimModule& m, int valueSet);
  // Every setting and live value moved to another value while the module runs on (its outputs,
  // uploads and counting kept): what a page reads again from then on differs from what it read.
  void useOtherValues();
  bool uploadData(SimModule& m, std::vector<uint16_t>& regs) override;

  // ---- state, public for tests and for model-specific code ----
  int count(int systemWord) const { return counts_[systemWord]; }
  uint32_t& value(int block, int ch) { return blocks_[block][ch]; }
  uint32_t& scalar(int s) { return scalars_[s]; }
  uint32_t& counterField(int n, int f) { return records_[n][f]; }
  Waveform& wave(int ch) { return waves_[ch]; }
  // Drives digital input ch to a level (inputs whose period is 0 move only this way).
  void setInput(int ch, bool level, SimTime now);
  // Input frequency of counter n in Hz.
  double& counterHz(int n) { return cntHz_[n]; }
  // The ambient (cold-junction) temperature in degrees, from the next step on.
  double& ambient() { return ambientC_; }
  // Channel of the energy blocks (bEnergy + q) that holds a meter's three-phase totals.
  static constexpr int kTotalPhase = 3;
  // Per-phase voltage, current and power factor of an energy meter.
  struct Phase { double volts = 230, amps = 5, pf = 0.9, hz = 50, kwh = 0, kvarh = 0, kvah = 0; };
  Phase& phase(int p) { return phases_[p]; }
  const ModelSpec& spec() const { return *spec_; }
  // Unit text of analog input ch (Text runs of the model map).
  std::string& unit(int ch) { return units_[ch]; }

  // Reads/writes one value as the named calls see it (with side effects on write).
  uint32_t readValue(const ValueRef& r);
  void writeValue(SimModule& m, const ValueRef& r, uint32_t v);

 private:
  static constexpr int N = qmrmap::kMaxChannels;
  struct DoChannel {
    bool level = false;        // the output
    bool target = false;       // state the host asked for
    SimTime due{-1};           // delayed change or end of the pulse phase; -1 = none
    bool pulsing = false;
    bool continuous = false;
  };
  struct Sensor { bool present = false; uint8_t rec[16]{}; double baseC = 20; };

  void powerOn(SimModule& m);
  void trip(SimModule& m);
  void applyOutputs(int doBlock, int aoBlock);
  void placeAoCodes(int ch);
  void writeDoState(int ch, bool on, SimTime now);
  void startPulses(int ch, SimTime now);
  void stepOutputs(SimTime now);
  void stepInputs(SimTime from, SimTime to);
  void stepCounters(SimTime from, SimTime to);
  void stepAnalog(SimTime now);
  void stepEnergy(SimTime from, SimTime to);
  // Phase ch's energy pairs of a plain block set to zero (kTotalPhase: every phase), the totals summed anew.
  void clearPlainEnergies(SimModule& m, const qmrenergy::BlockLayout& layout, int ch);
  void updateAlarms();
  void judgeLinkedOutputs();
  void countEdge(int ch, bool rising);
  int doMode(int ch) const;  // 0 immediate, 1 low-to-high delay, 2 high-to-low delay, 3 pulse
  int diMode(int ch) const;  // 0 input, 1 counter, 2 low-to-high latch, 3 high-to-low latch, 4 frequency
  SimTime doTime(int block, int ch) const;
  uint32_t energyCode(double kwh) const;
  uint32_t measurementCode(int q, int p) const;
  uint32_t unbalanceCode(int channel) const;
  void renumberSensors();
  void numberSensor(const uint16_t* w, SimTime now);
  bool loadSensor(const uint16_t* w);
  bool liveSensorRegs(Table t, uint16_t start, uint16_t count) const;
  uint16_t sensorCode(int i, SimTime now) const;

  uint16_t convertedWord(const SimModule& m, const MapRun& r, int a);
  uint16_t textWord(const MapRun& r, int a) const;

  bool privateRange(uint16_t start, uint16_t count) const;
  bool refuses(uint16_t start, uint16_t count) const;
  uint16_t privateWord(uint16_t addr);
  uint8_t privateWrite(SimModule& m, uint16_t start, uint16_t count, const uint16_t* v);

  const ModelSpec* spec_;
  enum class EnergyForm { Counted, FullScale, Float } energyForm_ = EnergyForm::Counted;
  std::array<uint16_t, qmrmap::kSystemWords> counts_{};
  std::vector<std::array<uint32_t, N>> blocks_;
  std::array<uint32_t, qmrmap::kScalarCount> scalars_{};
  std::array<std::array<uint32_t, qmrmap::kCounterFields>, qmrmap::kCounterRecords> records_{};
  std::array<uint16_t, qmrmap::kTestParaRegs> testPara_{};
  std::array<uint16_t, qmrmap::kLedTextRegs> ledText_{};
  std::array<Waveform, N> waves_;
  std::array<std::string, N> units_;
  std::array<double, N> diPeriodMs_{};
  std::array<bool, N> diLevel_{};
  std::array<DoChannel, N> do_;
  std::array<double, N> cntHz_{};
  std::array<double, N> cntCarry_{};
  std::array<Phase, 3> phases_;
  std::array<Sensor, qmrmap::kMaxSensors> sensors_;
  std::array<uint16_t, qmrmap::kMaxSensors> sensorTemps_{};
  int sensorCount_ = 0;
  int doCountAtStart_ = 0;  // the bus file's DO count, not capped: the spec's count register
  const SensorBusSpec* sensorBus_ = nullptr;
  SimTime numberingUntil_{-1};  // automatic numbering still at work: the table reads empty
  double ambientC_ = 25, ambientOffset_ = 0, humidity_ = 45;
  double aiFull_ = 65535;
  bool aiSigned_ = false;
  // Holding registers whose reads and writes are refused (exception 2): the sample rate of a model
  // without the function (NoSampleRate=1), a register the bus file names (RefuseRegister=n).
  std::vector<uint16_t> refused_;
  std::array<bool, N> histSeen_{};
  bool avgSeen_ = false;  // codes are 16-bit two's complement (e.g. 0.1 degree in direct mode)
  double analogMs_ = -1;  // time of the last analog step
  std::mt19937 rng_;
  SimTime last_{-1};
  SimTime lastHost_{0};
  bool tripped_ = false;
};

}  // namespace sim
