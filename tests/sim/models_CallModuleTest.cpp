// The generic simulated module at register level: private block and model maps share one state,
// the model tables are consistent, and the full demo bus holds a module of every family.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "protocol/CallMap.h"
#include "sim/Bus.h"
#include "sim/models/CallModule.h"

using namespace qmrmap;

namespace {

std::unique_ptr<sim::Bus> bus(const std::string& ini) {
  std::string err;
  auto b = sim::Bus::parse(ini, &err, std::make_shared<sim::ManualClock>());
  EXPECT_TRUE(b) << err;
  return b;
}

const char* kTwoModels =
    "[Line]\nBaud=9600\n"
    "[A]\nAddress=1\nModel=QMR-3874\nAI=8\n"
    "[B]\nAddress=2\nModel=QMR-3104\nAI=4\nDO=2\n";

TEST(SimModels, PrivateBlockAndModelMapShareOneState) {
  auto b = bus(kTwoModels);
  sim::SimModule& m = *b->module(1);
  uint16_t v[2] = {};
  // Range written through the model's map reads back through the private block (32-bit, low first).
  const uint16_t range = 9;
  ASSERT_EQ(m.writeRegs(136 + 3, 1, &range), 0);
  ASSERT_EQ(m.readRegs(sim::Table::Holding, blockAddr(bAiRange, 3), 2, v), 0);
  EXPECT_EQ(v[0], 9);
  EXPECT_EQ(v[1], 0);
  // Enables written as private values show in the model's mask register.
  const uint16_t off[2] = {0, 0};
  ASSERT_EQ(m.writeRegs(blockAddr(bAiEnable, 1), 2, off), 0);
  ASSERT_EQ(m.readRegs(sim::Table::Holding, 220, 1, v), 0);
  EXPECT_EQ(v[0], 0xFD);
  // Alarm state coils clear with 0; the private value follows.
  auto* st = m.behaviour<sim::CallModule>();
  ASSERT_NE(st, nullptr);
  st->value(bAiAlmStatHi, 2) = 1;
  uint8_t bit = 0;
  ASSERT_EQ(m.readBits(sim::Table::Coil, 915 + 2, 1, &bit), 0);
  EXPECT_EQ(bit, 1);
  const uint8_t zero = 0;
  ASSERT_EQ(m.writeBits(915 + 2, 1, &zero), 0);
  EXPECT_EQ(st->value(bAiAlmStatHi, 2), 0u);
  // Scalars: the safe time at 514 is the private module-wide value.
  const uint16_t t = 25;
  ASSERT_EQ(m.writeRegs(514, 1, &t), 0);
  ASSERT_EQ(m.readRegs(sim::Table::Holding, scalarAddr(sSafeTime), 2, v), 0);
  EXPECT_EQ(v[0], 25);
}

// The second value set: every setting holds another value, through the model's map and the private
// block alike, and a restart brings either set back on the same module.
TEST(SimModels, SecondValueSetHoldsOtherSettingsInBothViews) {
  auto b = bus("[Line]\nBaud=9600\n[A]\nAddress=1\nModel=QMR-3874\nAI=8\n"
               "[B]\nAddress=2\nModel=QMR-3874\nAI=8\nValueSet=2\n");
  const auto held = [&](int address, uint16_t reg) {
    uint16_t v = 0;
    EXPECT_EQ(b->module(address)->readRegs(sim::Table::Holding, reg, 1, &v), 0);
    return v;
  };
  // Safe time (514), range of AI0 (136), high limit of AI1 (359 + 1), enable mask (220).
  for (uint16_t reg : {514, 136, 360, 220}) {
    SCOPED_TRACE(reg);
    EXPECT_NE(held(1, reg), held(2, reg));
  }
  EXPECT_EQ(held(2, 514), held(2, uint16_t(scalarAddr(sSafeTime))));
  EXPECT_EQ(held(2, 514), 50);
  sim::SimModule& m = *b->module(2);
  const uint16_t second = held(2, 136);
  m.behaviour<sim::CallModule>()->restart(m, 1);
  EXPECT_EQ(held(2, 136), held(1, 136));
  m.behaviour<sim::CallModule>()->restart(m, 2);
  EXPECT_EQ(held(2, 136), second);
}

TEST(SimModels, CountsAndReadOnlyValues) {
  auto b = bus(kTwoModels);
  sim::SimModule& m = *b->module(2);
  uint16_t c[kSystemWords] = {};
  ASSERT_EQ(m.readRegs(sim::Table::Holding, kSystem, kSystemWords, c), 0);
  EXPECT_EQ(c[kMapVersion], kMapVersionValue);
  EXPECT_EQ(c[kCountAI], 4);
  EXPECT_EQ(c[kCountDO], 2);
  EXPECT_EQ(c[kCountDI], 0);
  const uint16_t w[2] = {1, 0};
  EXPECT_EQ(m.writeRegs(blockAddr(bAiValue, 0), 2, w), 2);   // live code
  EXPECT_EQ(m.writeRegs(kSystem + kCountAI, 1, w), 2);       // counts
  EXPECT_EQ(m.writeRegs(blockAddr(bAiRange, 0), 2, w), 0);
  // A model without a map of its own keeps plain registers outside the private block.
  const uint16_t x = 77;
  ASSERT_EQ(m.writeRegs(136, 1, &x), 0);
  EXPECT_EQ(m.holding[136], 77);
  EXPECT_EQ(m.behaviour<sim::CallModule>()->value(bAiRange, 0), 1u);
}

// The sixteen-output model numbers modes from 1 and counts times in 0.1 ms on its own registers.
TEST(SimModels, OutputModelPulsesInItsOwnUnits) {
  auto clock = std::make_shared<sim::ManualClock>();
  std::string err;
  auto b = sim::Bus::parse("[Line]\nBaud=9600\n[DO]\nAddress=1\nModel=QMR-3469A\nDO=16\n", &err, clock);
  ASSERT_TRUE(b) << err;
  sim::SimModule& m = *b->module(1);
  auto step = [&](int ms) {
    clock->advance(std::chrono::milliseconds(ms));
    m.advance(clock->now());
  };
  step(1);
  const uint16_t pulseMode = 4, high[2] = {1000, 0}, low[2] = {500, 0}, two[2] = {2, 0};
  ASSERT_EQ(m.writeRegs(1000 + 2, 1, &pulseMode), 0);
  ASSERT_EQ(m.writeRegs(1064 + 4, 2, high), 0);  // 100 ms
  ASSERT_EQ(m.writeRegs(1128 + 4, 2, low), 0);   // 50 ms
  ASSERT_EQ(m.writeRegs(1192 + 4, 2, two), 0);
  uint8_t out = 0;
  ASSERT_EQ(m.readBits(sim::Table::Coil, 2, 1, &out), 0);
  EXPECT_EQ(out, 1);
  step(120);
  ASSERT_EQ(m.readBits(sim::Table::Coil, 2, 1, &out), 0);
  EXPECT_EQ(out, 0);
  uint16_t left[2] = {};
  ASSERT_EQ(m.readRegs(sim::Table::Holding, 1192 + 4, 2, left), 0);
  EXPECT_EQ(left[0], 1);
  step(60);
  ASSERT_EQ(m.readBits(sim::Table::Coil, 2, 1, &out), 0);
  EXPECT_EQ(out, 1);
  step(1000);
  ASSERT_EQ(m.readBits(sim::Table::Coil, 2, 1, &out), 0);
  EXPECT_EQ(out, 0);
  ASSERT_EQ(m.readRegs(sim::Table::Holding, 1192 + 4, 2, left), 0);
  EXPECT_EQ(left[0], 0);
  // Mode 1 of this model is immediate output: a coil write shows at once.
  const uint16_t immediate = 1;
  const uint8_t on = 1;
  ASSERT_EQ(m.writeRegs(1000 + 7, 1, &immediate), 0);
  ASSERT_EQ(m.writeBits(7, 1, &on), 0);
  ASSERT_EQ(m.readBits(sim::Table::Coil, 7, 1, &out), 0);
  EXPECT_EQ(out, 1);
}

// The module's own upload switch sends the live analog codes; a reboot clears a watchdog trip.
TEST(SimModels, OwnUploadSendsAnalogCodesAndRebootClearsTrip) {
  auto b = bus("[Line]\nBaud=9600\n[AI]\nAddress=4\nModel=QMR-3575HC\nAI=2\nAIWave0=const:1000\nAIWave1=const:2000\n");
  sim::SimModule& m = *b->module(4);
  m.advance(sim::SimTime(1));
  const uint16_t on[2] = {1, 0};
  ASSERT_EQ(m.writeRegs(scalarAddr(sAutoUpload), 2, on), 0);
  ASSERT_TRUE(m.uploadEnabled());
  const auto f = m.uploadFrame();
  ASSERT_EQ(f.size(), 3u + 4u);
  EXPECT_EQ(f[0], 4);
  EXPECT_EQ(f[2], 4);
  EXPECT_EQ((f[3] << 8) | f[4], 1000);
  EXPECT_EQ((f[5] << 8) | f[6], 2000);
  auto* st = m.behaviour<sim::CallModule>();
  st->scalar(sWdgStatus) = 1;
  st->onReboot(m);
  EXPECT_EQ(st->scalar(sWdgStatus), 0u);
}

// The module watches its inputs between the host's frames: a peak and a trough that fell between
// two frames are in its histories, so no value it gives lies outside them.
TEST(SimModels, HistoriesFollowTheSignalBetweenFrames) {
  auto b = bus("[Line]\nBaud=9600\n[AI]\nAddress=1\nModel=QMR-3874\nAI=1\nAIWave0=sine:32768:16000:1000\n");
  sim::SimModule& m = *b->module(1);
  m.advance(sim::SimTime(0));
  m.advance(sim::SimTime(std::chrono::milliseconds(1000)));
  uint16_t v[1] = {}, mx[1] = {}, mn[1] = {};
  ASSERT_EQ(m.readRegs(sim::Table::Input, 0, 1, v), 0);
  ASSERT_EQ(m.readRegs(sim::Table::Input, 225, 1, mx), 0);
  ASSERT_EQ(m.readRegs(sim::Table::Input, 292, 1, mn), 0);
  EXPECT_NEAR(v[0], 32768, 2);
  EXPECT_NEAR(mx[0], 48768, 30);
  EXPECT_NEAR(mn[0], 16768, 30);
}

// The mixed module judges each input against both limits under its one alarm mode; a limit at 0
// is undefined and judges nothing.
TEST(SimModels, MixedModuleAlarmJudgesBothDefinedLimits) {
  struct Case {
    const char* name;
    uint16_t mode, upper, lower;  // the input holds code 1000
    uint16_t state;
  };
  const Case cases[] = {
      {"above the upper limit", 2, 900, 0, 1},
      {"below the lower limit", 2, 0, 1200, 1},
      {"between the limits", 2, 2000, 500, 0},
      {"both limits undefined", 2, 0, 0, 0},
      {"no alarm mode", 0, 900, 1200, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto b = bus("[Line]\nBaud=9600\n[M]\nAddress=1\nModel=QMR-3142\nAI=4\nAIWave0=const:1000\n");
    sim::SimModule& m = *b->module(1);
    ASSERT_EQ(m.writeRegs(136, 1, &c.upper), 0);
    ASSERT_EQ(m.writeRegs(152, 1, &c.lower), 0);
    ASSERT_EQ(m.writeRegs(222, 1, &c.mode), 0);
    m.advance(sim::SimTime(10));
    uint16_t state = 9;
    ASSERT_EQ(m.readRegs(sim::Table::Holding, 584, 1, &state), 0);
    EXPECT_EQ(state, c.state);
  }
}

// Each model table: runs served by one table never overlap, refer to existing values and fit 32 channels.
// The line-block meter codes its values over 10000 of the full scales (the current range in tenths
// of an ampere), its powers and power factors signed, its frequency in 1/16 Hz.
TEST(SimModels, LineBlockMeterCodesOverTenThousand) {
  auto b = bus("[Line]\nBaud=9600\n[M]\nAddress=1\nModel=QMR-3210LC\nVoltage0=230\nCurrent0=4\nPF=-0.9\n");
  sim::SimModule& m = *b->module(1);
  m.behaviour<sim::CallModule>()->advance(m, sim::SimTime(0));  // power-on
  uint16_t v[26] = {};
  ASSERT_EQ(m.readRegs(sim::Table::Input, 61, 26, v), 0);
  const std::pair<int, int> expected[] = {
      {61, 9959},  // Uab: 230 V x sqrt(3) over the 400 V range
      {64, 5750},  // 230 V over 400 V
      {67, 8000},  // 4 A over 50 / 10 A
      {74, 800},   // 50 Hz
      {75, 0xDCD8},  // power factor -0.9, signed
      {78, 0xEFD4},  // -828 W over 2000 W, signed
  };
  for (const auto& [reg, code] : expected) EXPECT_EQ(v[reg - 61], code) << reg;
}

// The register-map meters: holding 258 is the precision of the precision calls; 1 at 264 + p
// zeroes phase p's energies (the totals follow), 1 at 267 every energy.
TEST(SimModels, RegisterMapMeterPrecisionAndEnergyClears) {
  for (const char* model : {"QMR-3275D", "QMR-3275NT", "QMR-3885N", "QMR-3885NT", "QMR-3783", "QMR-3783T"}) {
    SCOPED_TRACE(model);
    auto b = bus(std::string("[Line]\nBaud=9600\n[M]\nAddress=1\nModel=") + model + "\n");
    sim::SimModule& m = *b->module(1);
    m.behaviour<sim::CallModule>()->advance(m, sim::SimTime(0));  // power-on
    const uint16_t three = 3;
    ASSERT_EQ(m.writeRegs(258, 1, &three), 0);
    uint16_t v[2] = {};
    ASSERT_EQ(m.readRegs(sim::Table::Holding, scalarAddr(sEnergyPerLSB), 2, v), 0);
    EXPECT_EQ(v[0], 3) << "the precision call's value";
    ASSERT_EQ(m.readRegs(sim::Table::Holding, 258, 1, v), 0);
    EXPECT_EQ(v[0], 3);

    // Every phase energy 100 above zero (pairs low word first), the totals 300.
    const int phasePairs[] = {18, 20, 22, 24, 26, 28, 30, 32, 34};
    for (int reg : phasePairs) m.input[size_t(reg)] = 100, m.input[size_t(reg + 1)] = 0x8000;
    for (int reg : {45, 47, 49}) m.input[size_t(reg)] = 300, m.input[size_t(reg + 1)] = 0x8000;
    const uint16_t one = 1, two = 2;
    ASSERT_EQ(m.writeRegs(264, 1, &two), 0);  // not a clear command
    EXPECT_EQ(m.input[18], 100);
    ASSERT_EQ(m.writeRegs(265, 1, &one), 0);  // phase B
    for (int reg : phasePairs) {
      const bool phaseB = (reg - 18) % 6 == 2;
      EXPECT_EQ(m.input[size_t(reg)], phaseB ? 0 : 100) << reg;
      EXPECT_EQ(m.input[size_t(reg + 1)], 0x8000) << reg;
    }
    for (int reg : {45, 47, 49}) EXPECT_EQ(m.input[size_t(reg)], 200) << "A and C: " << reg;
    ASSERT_EQ(m.writeRegs(267, 1, &one), 0);
    for (int reg : {18, 20, 22, 24, 26, 28, 30, 32, 34, 45, 47, 49}) {
      EXPECT_EQ(m.input[size_t(reg)], 0) << reg;
      EXPECT_EQ(m.input[size_t(reg + 1)], 0x8000) << reg;
    }
  }
}

TEST(SimModels, ModelMapsAreConsistent) {
  for (const auto& spec : sim::modelSpecs()) {
    SCOPED_TRACE(spec.name);
    EXPECT_FALSE(spec.prefixes.empty());
    for (size_t i = 0; i < spec.map.size(); ++i) {
      const auto& r = spec.map[i];
      const int len = r.length();
      EXPECT_GT(r.count, 0);
      // A value takes one or two registers; a unit text up to eight.
      EXPECT_TRUE(r.regs == 1 || r.regs == 2 || (r.shape == sim::MapRun::Text && r.regs <= 8)) << "run at " << r.start;
      EXPECT_TRUE(!r.alsoInput || r.table == sim::Table::Holding) << "run at " << r.start;
      EXPECT_LT(r.start + len, kSystem) << "run at " << r.start << " reaches the private block";
      if (r.kind == sim::ValueRef::Block) {
        EXPECT_LT(r.id, kBlockCount);
        EXPECT_LE(r.firstCh + (r.shape == sim::MapRun::Mask ? 16 : r.count), kMaxChannels);
      } else {
        EXPECT_LT(r.id, kScalarCount);
        EXPECT_EQ(r.count, 1);
      }
      EXPECT_EQ(r.shape == sim::MapRun::Bits, r.table == sim::Table::Coil || r.table == sim::Table::Discrete);
      for (size_t j = i + 1; j < spec.map.size(); ++j) {
        const auto& o = spec.map[j];
        const int olen = o.length();
        if (o.in(r.table) || r.in(o.table)) {
          EXPECT_TRUE(o.start >= r.start + len || r.start >= o.start + olen)
              << "runs at " << r.start << " and " << o.start << " overlap";
        }
      }
    }
  }
}

TEST(SimModels, FullDemoBusHoldsEveryFamily) {
  const char* src = std::getenv("KIV_SOURCE_DIR");
  std::string root = src ? src : __FILE__;
  if (!src) root = root.substr(0, root.rfind("/tests/"));
  const std::string path = root + "/sim/demo-bus-full.ini";
  std::ifstream f(path);
  ASSERT_TRUE(f) << path;
  std::stringstream text;
  text << f.rdbuf();
  auto b = bus(text.str());
  ASSERT_TRUE(b);
  bool di = false, dout = false, dio = false, tc = false, ai = false, ao = false, cnt = false, em = false,
       ts = false;
  for (sim::SimModule* m : b->modules()) {
    auto* st = m->behaviour<sim::CallModule>();
    ASSERT_NE(st, nullptr) << m->config().model;
    const int nAi = st->count(kCountAI), nDi = st->count(kCountDI), nDo = st->count(kCountDO);
    di |= nDi > 0 && nDo == 0;
    dout |= nDo > 0 && nDi == 0;
    dio |= nDi > 0 && nDo > 0;
    bool broken = false;
    for (int ch = 0; ch < nAi; ++ch) broken |= st->value(bAiBurnout, ch) != 0;
    tc |= nAi > 0 && broken;
    ai |= nAi > 0 && !broken;
    ao |= st->count(kCountAO) > 0;
    cnt |= st->count(kCountCounter) > 0;
    em |= st->count(kCountPhase) > 0;
    ts |= st->count(kCountSensor) > 0;
  }
  EXPECT_TRUE(di && dout && dio && tc && ai && ao && cnt && em && ts)
      << di << dout << dio << tc << ai << ao << cnt << em << ts;
}

}  // namespace
