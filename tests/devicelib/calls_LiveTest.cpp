// The simulated modules behave as the named calls expect, in simulated time: values move, history
// and averages follow, alarms trip, counters count the input edges, outputs pulse and delay, the
// watchdog trips to the safe outputs, energy accumulates and bus sensors are numbered.
#include <cstring>
#include <numeric>

#include "tests/devicelib/calls_Fixture.h"

using namespace callstest;
using qmrmap::bAiValue;

namespace {

int32_t get1(int32_t (*fn)(int32_t, int32_t, int32_t*, int32_t, int32_t), const CallsBus& b, int a, int ch) {
  int32_t v = -1;
  EXPECT_EQ(fn(b.h, a, &v, ch, ch), 1);
  return v;
}

TEST(NamedCallsLive, AnalogValuesMoveWithHistoryAndAverage) {
  CallsBus b;
  int32_t first[8], later[8], mx[8], mn[8];
  ASSERT_EQ(QMR8642K_AIGetVal(b.h, kAi, first, 0, 7, 2), 1);
  b.advanceMs(1700);
  ASSERT_EQ(QMR8642K_AIGetVal(b.h, kAi, later, 0, 7, 2), 1);
  int moved = 0;
  for (int i = 0; i < 8; ++i) moved += first[i] != later[i];
  EXPECT_EQ(moved, 8);
  ASSERT_EQ(QMR8642K_AIGetHistMax(b.h, kAi, mx, 0, 7, 2), 1);
  ASSERT_EQ(QMR8642K_AIGetHistMin(b.h, kAi, mn, 0, 7, 2), 1);
  // The module watches its inputs between the reads too: the histories hold both readings at least.
  for (int i = 0; i < 8; ++i) {
    EXPECT_GE(mx[i], std::max(first[i], later[i])) << i;
    EXPECT_LE(mn[i], std::min(first[i], later[i])) << i;
  }
  // Resetting the maximum starts it again at the present value.
  b.advanceMs(900);
  const int32_t one = 1;
  ASSERT_EQ(QMR8642K_AIResetHistMax(b.h, kAi, &one, 3, 3), 1);
  int32_t now3 = 0, max3 = 0;
  ASSERT_EQ(QMR8642K_AIGetVal(b.h, kAi, &now3, 3, 3, 2), 1);
  ASSERT_EQ(QMR8642K_AIGetHistMax(b.h, kAi, &max3, 3, 3, 2), 1);
  EXPECT_EQ(max3, now3);
  // The average is over the channels that take part.
  const int32_t avgEn[8] = {1, 1, 0, 0, 1, 0, 0, 0};
  ASSERT_EQ(QMR8642K_AISetAvgEn(b.h, kAi, avgEn, 0, 7), 1);
  b.advanceMs(10);
  int32_t v[8], avg = 0;
  ASSERT_EQ(QMR8642K_AIGetVal(b.h, kAi, v, 0, 7, 2), 1);
  ASSERT_EQ(QMR8642K_AIGetAvg(b.h, kAi, &avg, 1, 2), 1);
  EXPECT_EQ(avg, (v[0] + v[1] + v[4]) / 3);
}

TEST(NamedCallsLive, WaveformsOfTheBusFile) {
  const char* ini =
      "[Line]\nBaud=115200\n[AI]\nAddress=1\nModel=QMR-3104\nAI=3\n"
      "AIWave0=const:1234\nAIWave1=ramp:0:1000:1000\nAIWave2=sine:30000:10000:4000\n";
  auto clock = std::make_shared<sim::ManualClock>();
  std::string err;
  std::shared_ptr<sim::Bus> bus = sim::Bus::parse(ini, &err, clock);
  ASSERT_TRUE(bus) << err;
  qmr::setPortBus(63, bus);
  const int32_t h = QMR8642K_CreateDevice(63);
  ASSERT_GE(h, 0);
  ASSERT_EQ(QMR8642K_InitDevice(h, 7, 8, 0, 0, 100, 0), 1);
  int32_t v[3];
  clock->advance(std::chrono::milliseconds(250));
  ASSERT_EQ(QMR8642K_ReadDeviceAD(h, 1, v, 0, 2), 1);
  EXPECT_EQ(v[0], 1234);
  EXPECT_EQ(v[1], 250);
  EXPECT_EQ(v[2], 30000 + 3827);  // a sixteenth of the period: sin(22.5 deg) * 10000
  clock->advance(std::chrono::milliseconds(1000));
  ASSERT_EQ(QMR8642K_ReadDeviceAD(h, 1, v, 0, 2), 1);
  EXPECT_EQ(v[1], 250);  // one period later
  EXPECT_EQ(v[2], 30000 + 9239);  // 112.5 deg
  QMR8642K_ReleaseDevice(h);
  qmr::setPortBus(63, nullptr);
}

// Signed modules give 16-bit two's complement codes (0.1 degree in direct mode); history and alarms
// compare them as signed numbers.
TEST(NamedCallsLive, SignedCodesGoBelowZero) {
  const char* ini = "[Line]\nBaud=115200\n[TC]\nAddress=1\nModel=QMR-3104\nAI=1\nAISigned=1\n"
                    "AIWave0=ramp:-100:100:2000\n";
  auto clock = std::make_shared<sim::ManualClock>();
  std::string err;
  std::shared_ptr<sim::Bus> bus = sim::Bus::parse(ini, &err, clock);
  ASSERT_TRUE(bus) << err;
  qmr::setPortBus(65, bus);
  const int32_t h = QMR8642K_CreateDevice(65);
  ASSERT_GE(h, 0);
  ASSERT_EQ(QMR8642K_InitDevice(h, 7, 8, 0, 0, 100, 0), 1);
  const int32_t hi = 50, mode = 2;
  ASSERT_EQ(QMR8642K_AISetAlmValHi(h, 1, &hi, 0, 0, 2), 1);
  ASSERT_EQ(QMR8642K_AISetAlmModeHi(h, 1, &mode, 0, 0, 2), 1);
  uint16_t w = 0;
  clock->advance(std::chrono::milliseconds(500));  // -50.0
  ASSERT_EQ(QMR8642K_ReadDeviceAD_WORD(h, 1, &w, 0, 0), 1);
  EXPECT_EQ(int16_t(w), -50);
  int32_t st = -1, mn = 0, mx = 0;
  ASSERT_EQ(QMR8642K_AIGetAlmStatHi(h, 1, &st, 0, 0), 1);
  EXPECT_EQ(st, 0);  // -50 is below +50 (its unsigned code 0xFFCE would be above)
  clock->advance(std::chrono::milliseconds(1400));  // 1900 ms: +90
  ASSERT_EQ(QMR8642K_AIGetAlmStatHi(h, 1, &st, 0, 0), 1);
  EXPECT_EQ(st, 1);
  ASSERT_EQ(QMR8642K_AIGetHistMin(h, 1, &mn, 0, 0, 2), 1);
  ASSERT_EQ(QMR8642K_AIGetHistMax(h, 1, &mx, 0, 0, 2), 1);
  EXPECT_EQ(int16_t(mn), -100);  // first sample, at time 0
  EXPECT_EQ(int16_t(mx), 90);
  QMR8642K_ReleaseDevice(h);
  qmr::setPortBus(65, nullptr);
}

TEST(NamedCallsLive, AlarmsTripAtTheirLimitsLatchedOrRealTime) {
  CallsBus b;
  auto& st = b.state(kAi);
  st.wave(0) = sim::Waveform{sim::Waveform::Constant, 50000, 0, 1, 0, 0};
  st.wave(1) = sim::Waveform{sim::Waveform::Constant, 50000, 0, 1, 0, 0};
  const int32_t modes[2] = {1, 2}, hi[2] = {40000, 40000};
  ASSERT_EQ(QMR8642K_AISetAlmModeHi(b.h, kAi, modes, 0, 1, 2), 1);
  ASSERT_EQ(QMR8642K_AISetAlmValHi(b.h, kAi, hi, 0, 1, 2), 1);
  b.advanceMs(10);
  int32_t s[2] = {};
  ASSERT_EQ(QMR8642K_AIGetAlmStatHi(b.h, kAi, s, 0, 1), 1);
  EXPECT_EQ(s[0], 1);
  EXPECT_EQ(s[1], 1);
  // Back inside the limit: the latched one stays until cleared, the real-time one follows.
  st.wave(0).a = st.wave(1).a = 30000;
  b.advanceMs(10);
  ASSERT_EQ(QMR8642K_AIGetAlmStatHi(b.h, kAi, s, 0, 1), 1);
  EXPECT_EQ(s[0], 1);
  EXPECT_EQ(s[1], 0);
  const int32_t zero = 0;
  ASSERT_EQ(QMR8642K_AIClrAlmStatHi(b.h, kAi, &zero, 0, 0), 1);
  ASSERT_EQ(QMR8642K_AIGetAlmStatHi(b.h, kAi, s, 0, 0), 1);
  EXPECT_EQ(s[0], 0);
  // Lower limit, seen also on the family's own coils 982.. and cleared there.
  const int32_t low = 35000, rt = 2;
  ASSERT_EQ(QMR8642K_AISetAlmValLow(b.h, kAi, &low, 0, 0, 2), 1);
  ASSERT_EQ(QMR8642K_AISetAlmModeLow(b.h, kAi, &rt, 0, 0, 2), 1);
  b.advanceMs(10);
  uint8_t coil = 0;
  ASSERT_EQ(QMR8642K_ReadCoils(b.h, kAi, 982, 1, &coil), 1);
  EXPECT_EQ(coil, 1);
  EXPECT_EQ(get1(QMR8642K_AIGetAlmStatLow, b, kAi, 0), 1);
  // Average alarm.
  const int32_t avgEn[2] = {1, 1}, avgHi = 20000, latched = 1;
  ASSERT_EQ(QMR8642K_AISetAvgEn(b.h, kAi, avgEn, 0, 1), 1);
  ASSERT_EQ(QMR8642K_AISetAvgAlmValHi(b.h, kAi, &avgHi, 1, 2), 1);
  ASSERT_EQ(QMR8642K_AISetAvgAlmModeHi(b.h, kAi, &latched, 1, 2), 1);
  b.advanceMs(10);
  int32_t a = 0;
  ASSERT_EQ(QMR8642K_AIGetAvgAlmStatHi(b.h, kAi, &a, 1), 1);
  EXPECT_EQ(a, 1);
  ASSERT_EQ(QMR8642K_WriteCoil(b.h, kAi, 980, 0), 1);
  ASSERT_EQ(QMR8642K_AIGetAvgAlmStatHi(b.h, kAi, &a, 1), 1);
  EXPECT_EQ(a, 0);
}

// Input 0 is a 100 ms square wave (DIPeriod0=100): 10 rising and 10 falling edges a second.
TEST(NamedCallsLive, CountersCountTheSimulatedEdges) {
  CallsBus b;
  const int32_t counter = 1;
  ASSERT_EQ(QMR8642K_DISetMode(b.h, kDio, &counter, 0, 0, 2), 1);
  ASSERT_EQ(QMR8642K_DIClrCntVal(b.h, kDio, 0, 0), 1);
  b.advanceMs(1000);
  uint32_t c = 0;
  ASSERT_EQ(QMR8642K_DIGetCntVal(b.h, kDio, &c, 0, 0, 4), 1);
  EXPECT_EQ(c, 10u);
  // Older coding, falling edges, from the preset.
  ASSERT_EQ(QMR8642K_SetCNTDI(b.h, kDio, 500, 0), 1);
  ASSERT_EQ(QMR8642K_SetModeDI(b.h, kDio, 1, 0, 0), 1);
  ASSERT_EQ(QMR8642K_ClearCNTVal(b.h, kDio, 0), 1);
  b.advanceMs(350);
  ASSERT_EQ(QMR8642K_GetCNTDI(b.h, kDio, &c, 0, 0), 1);
  EXPECT_EQ(c, 503u);
  // Stopped counters keep their count.
  ASSERT_EQ(QMR8642K_StopDeviceDI(b.h, kDio, 0), 1);
  b.advanceMs(1000);
  ASSERT_EQ(QMR8642K_GetCNTDI(b.h, kDio, &c, 0, 0), 1);
  EXPECT_EQ(c, 503u);
  // Frequency mode: 10 Hz in 0.1 Hz.
  const int32_t freq = 4;
  ASSERT_EQ(QMR8642K_DISetMode(b.h, kDio, &freq, 0, 0, 2), 1);
  b.advanceMs(10);
  ASSERT_EQ(QMR8642K_DIGetCntVal(b.h, kDio, &c, 0, 0, 4), 1);
  EXPECT_EQ(c, 100u);
  // Overflow past 32 bits.
  const int32_t start = -1;  // 0xFFFFFFFF
  ASSERT_EQ(QMR8642K_DISetMode(b.h, kDio, &counter, 0, 0, 2), 1);
  ASSERT_EQ(QMR8642K_StartDeviceDI(b.h, kDio, 0), 1);
  ASSERT_EQ(QMR8642K_DI_SetValue(b.h, kDio, &start, 0, 0), 1);
  b.advanceMs(200);
  int32_t of = 0;
  ASSERT_EQ(QMR8642K_DIGetCntOverflow(b.h, kDio, &of, 0, 0), 1);
  EXPECT_EQ(of, 1);
  ASSERT_EQ(QMR8642K_DIClrCntOverflow(b.h, kDio, 0, 0), 1);
  ASSERT_EQ(QMR8642K_DIGetCntOverflow(b.h, kDio, &of, 0, 0), 1);
  EXPECT_EQ(of, 0);
}

TEST(NamedCallsLive, InputFilterDropsLevelsShorterThanTheMinimumWidth) {
  CallsBus b;
  const int32_t counter = 1, on = 1, w80 = 80, w40 = 40;
  ASSERT_EQ(QMR8642K_DISetMode(b.h, kDio, &counter, 0, 0, 2), 1);
  ASSERT_EQ(QMR8642K_DISetFilterEn(b.h, kDio, &on, 0, 0), 1);
  ASSERT_EQ(QMR8642K_DISetLvWidLow(b.h, kDio, &w80, 0, 0, 4), 1);  // the input stays low only 50 ms
  ASSERT_EQ(QMR8642K_DIClrCntVal(b.h, kDio, 0, 0), 1);
  b.advanceMs(1000);
  uint32_t c = 99;
  ASSERT_EQ(QMR8642K_DIGetCntVal(b.h, kDio, &c, 0, 0, 4), 1);
  EXPECT_EQ(c, 0u);
  ASSERT_EQ(QMR8642K_DISetLvWidLow(b.h, kDio, &w40, 0, 0, 4), 1);
  b.advanceMs(1000);
  ASSERT_EQ(QMR8642K_DIGetCntVal(b.h, kDio, &c, 0, 0, 4), 1);
  EXPECT_EQ(c, 10u);
}

// Input 1 has no waveform (DIPeriod1=0): the test drives it.
TEST(NamedCallsLive, LatchesCatchTheirEdge) {
  CallsBus b;
  auto& st = b.state(kDio);
  const int32_t risingLatch = 2;
  ASSERT_EQ(QMR8642K_DISetMode(b.h, kDio, &risingLatch, 1, 1, 2), 1);
  int32_t l = -1, s = -1;
  ASSERT_EQ(QMR8642K_DIGetLatchStat(b.h, kDio, &l, 1, 1), 1);
  EXPECT_EQ(l, 0);
  st.setInput(1, true, {});
  ASSERT_EQ(QMR8642K_DIGetStat(b.h, kDio, &s, 1, 1), 1);
  EXPECT_EQ(s, 1);
  st.setInput(1, false, {});
  ASSERT_EQ(QMR8642K_DIGetLatchStat(b.h, kDio, &l, 1, 1), 1);
  EXPECT_EQ(l, 1);
  uint8_t rec[16] = {};
  ASSERT_EQ(QMR8642K_GetLatchStatus(b.h, kDio, 1, rec, 16), 1);
  EXPECT_EQ(rec[1], 1);
  ASSERT_EQ(QMR8642K_GetLatchStatus(b.h, kDio, 0, rec, 16), 1);
  EXPECT_EQ(rec[1], 0);  // not a falling-edge latch
  ASSERT_EQ(QMR8642K_DIClrLatchStat(b.h, kDio, 1, 1), 1);
  ASSERT_EQ(QMR8642K_DIGetLatchStat(b.h, kDio, &l, 1, 1), 1);
  EXPECT_EQ(l, 0);
  // A falling-edge latch set in the newer coding shows in the older call's falling kind.
  const int32_t fallingLatch = 3;
  ASSERT_EQ(QMR8642K_DISetMode(b.h, kDio, &fallingLatch, 1, 1, 2), 1);
  st.setInput(1, true, {});
  ASSERT_EQ(QMR8642K_DIGetLatchStat(b.h, kDio, &l, 1, 1), 1);
  EXPECT_EQ(l, 0);
  st.setInput(1, false, {});
  ASSERT_EQ(QMR8642K_GetLatchStatus(b.h, kDio, 0, rec, 16), 1);
  EXPECT_EQ(rec[1], 1);
  ASSERT_EQ(QMR8642K_ClearLatchStatus(b.h, kDio, 1), 1);
  // Inversion applies to the state read.
  const int32_t inv = 1;
  ASSERT_EQ(QMR8642K_DISetReverseStat(b.h, kDio, &inv, 1, 1), 1);
  ASSERT_EQ(QMR8642K_DIGetStat(b.h, kDio, &s, 1, 1), 1);
  EXPECT_EQ(s, 1);
}

TEST(NamedCallsLive, EightCountersCountTheirInputFrequency) {
  CallsBus b;
  ASSERT_EQ(QMR8642K_SetCNTInitValue(b.h, kCnt, 7, 0), 1);
  ASSERT_EQ(QMR8642K_SetCNTValue(b.h, kCnt, 0, 0), 1);
  b.advanceMs(2000);  // 50 Hz (CntHz0=50)
  int32_t v[8] = {};
  ASSERT_EQ(QMR8642K_GetCNTValue(b.h, kCnt, v, 0, 7), 1);
  EXPECT_EQ(v[0], 100);
  EXPECT_EQ(v[1], 40);  // default 10 Hz per counter number
  ASSERT_EQ(QMR8642K_StopCounter(b.h, kCnt, 0), 1);
  b.advanceMs(1000);
  ASSERT_EQ(QMR8642K_GetCNTValue(b.h, kCnt, v, 0, 0), 1);
  EXPECT_EQ(v[0], 100);
  ASSERT_EQ(QMR8642K_ResetCounter(b.h, kCnt, 0), 1);
  ASSERT_EQ(QMR8642K_GetCNTValue(b.h, kCnt, v, 0, 0), 1);
  EXPECT_EQ(v[0], 7);
  // Down-counting mode word; upper alarm with its enable bit.
  ASSERT_EQ(QMR8642K_SetModeCNT(b.h, kCnt, 0x2, 1), 1);
  ASSERT_EQ(QMR8642K_SetCNTValue(b.h, kCnt, 1000, 1), 1);
  b.advanceMs(1000);
  ASSERT_EQ(QMR8642K_GetCNTValue(b.h, kCnt, v, 1, 1), 1);
  EXPECT_EQ(v[0], 980);
  ASSERT_EQ(QMR8642K_SetUpperLimitAlarmVal(b.h, kCnt, 900, 1), 1);
  ASSERT_EQ(QMR8642K_UpperLimitAlarmEnable(b.h, kCnt, 0x02), 1);
  b.advanceMs(10);
  int32_t alarm = -1, output = -1;
  ASSERT_EQ(QMR8642K_GetCounterAlarmSts(b.h, kCnt, &alarm, &output, 1), 1);
  EXPECT_EQ(alarm, 1);
}

TEST(NamedCallsLive, OutputModesRunInSimulatedTime) {
  CallsBus b;
  const int32_t delayLH = 1, delayHL = 2, pulse = 3;
  const int32_t d500 = 500, w100 = 100, w50 = 50, on = 1, off = 0;
  // Low-to-high delay on output 0.
  ASSERT_EQ(QMR8642K_DOSetMode(b.h, kDio, &delayLH, 0, 0, 2), 1);
  ASSERT_EQ(QMR8642K_DOSetDelayLowToHi(b.h, kDio, &d500, 0, 0, 4), 1);
  ASSERT_EQ(QMR8642K_DOSetStat(b.h, kDio, &on, 0, 0), 1);
  EXPECT_EQ(get1(QMR8642K_DOGetStat, b, kDio, 0), 0);
  b.advanceMs(499);
  EXPECT_EQ(get1(QMR8642K_DOGetStat, b, kDio, 0), 0);
  b.advanceMs(2);
  EXPECT_EQ(get1(QMR8642K_DOGetStat, b, kDio, 0), 1);
  ASSERT_EQ(QMR8642K_DOSetStat(b.h, kDio, &off, 0, 0), 1);
  EXPECT_EQ(get1(QMR8642K_DOGetStat, b, kDio, 0), 0);  // switching off is immediate
  // High-to-low delay on output 1.
  ASSERT_EQ(QMR8642K_DOSetMode(b.h, kDio, &delayHL, 1, 1, 2), 1);
  ASSERT_EQ(QMR8642K_DOSetDelayHiToLow(b.h, kDio, &d500, 1, 1, 4), 1);
  ASSERT_EQ(QMR8642K_DOSetStat(b.h, kDio, &on, 1, 1), 1);
  EXPECT_EQ(get1(QMR8642K_DOGetStat, b, kDio, 1), 1);
  ASSERT_EQ(QMR8642K_DOSetStat(b.h, kDio, &off, 1, 1), 1);
  b.advanceMs(400);
  EXPECT_EQ(get1(QMR8642K_DOGetStat, b, kDio, 1), 1);
  b.advanceMs(101);
  EXPECT_EQ(get1(QMR8642K_DOGetStat, b, kDio, 1), 0);
  // Three pulses, 100 ms high and 50 ms low, on output 2; the count runs down to 0.
  const int32_t three = 3;
  ASSERT_EQ(QMR8642K_DOSetMode(b.h, kDio, &pulse, 2, 2, 2), 1);
  ASSERT_EQ(QMR8642K_DOSetPulseWidHi(b.h, kDio, &w100, 2, 2, 4), 1);
  ASSERT_EQ(QMR8642K_DOSetPulseWidLow(b.h, kDio, &w50, 2, 2, 4), 1);
  ASSERT_EQ(QMR8642K_DOSetPulseCount(b.h, kDio, &three, 2, 2, 4), 1);
  EXPECT_EQ(get1(QMR8642K_DOGetStat, b, kDio, 2), 1);
  b.advanceMs(120);
  EXPECT_EQ(get1(QMR8642K_DOGetStat, b, kDio, 2), 0);
  int32_t left = -1;
  ASSERT_EQ(QMR8642K_DOGetPulseCount(b.h, kDio, &left, 2, 2, 4), 1);
  EXPECT_EQ(left, 2);
  b.advanceMs(60);  // 180 ms: second pulse high
  EXPECT_EQ(get1(QMR8642K_DOGetStat, b, kDio, 2), 1);
  const int32_t two = 2;
  ASSERT_EQ(QMR8642K_DOSetPulseAddCount(b.h, kDio, &two, 2, 2, 4), 1);
  b.advanceMs(1000);
  EXPECT_EQ(get1(QMR8642K_DOGetStat, b, kDio, 2), 0);
  ASSERT_EQ(QMR8642K_DOGetPulseCount(b.h, kDio, &left, 2, 2, 4), 1);
  EXPECT_EQ(left, 0);
  // Continuous pulses until stopped with 1.
  const int32_t continuous = 0, stop = 1;
  ASSERT_EQ(QMR8642K_DOSetPulseCount(b.h, kDio, &continuous, 2, 2, 4), 1);
  b.advanceMs(10 * 150 + 10);  // eleventh pulse high
  EXPECT_EQ(get1(QMR8642K_DOGetStat, b, kDio, 2), 1);
  ASSERT_EQ(QMR8642K_DOSetPulseCount(b.h, kDio, &stop, 2, 2, 4), 1);
  b.advanceMs(500);
  EXPECT_EQ(get1(QMR8642K_DOGetStat, b, kDio, 2), 0);
  b.advanceMs(500);
  EXPECT_EQ(get1(QMR8642K_DOGetStat, b, kDio, 2), 0);
}

TEST(NamedCallsLive, WatchdogTripsToSafeOutputsWhenTheHostIsSilent) {
  CallsBus b;
  const int32_t safeMode = 1;
  ASSERT_EQ(QMR8642K_SetDevSafeTime(b.h, kDio, 10), 1);  // 1 s
  ASSERT_EQ(QMR8642K_WdgSetMode(b.h, kDio, &safeMode, 1, 2), 1);
  const int32_t safe[2] = {1, 0}, now[2] = {0, 1};
  ASSERT_EQ(QMR8642K_DOSetSafeStat(b.h, kDio, safe, 0, 1), 1);
  ASSERT_EQ(QMR8642K_DOSetStat(b.h, kDio, now, 0, 1), 1);
  int32_t st = -1, out[2] = {};
  // Talking every 0.9 s keeps it quiet.
  for (int i = 0; i < 3; ++i) {
    b.advanceMs(900);
    ASSERT_EQ(QMR8642K_GetWatchdogStatus(b.h, kDio, &st), 1);
    EXPECT_EQ(st, 0);
  }
  b.advanceMs(1200);
  ASSERT_EQ(QMR8642K_GetWatchdogStatus(b.h, kDio, &st), 1);
  EXPECT_EQ(st, 1);
  ASSERT_EQ(QMR8642K_DOGetStat(b.h, kDio, out, 0, 1), 1);
  EXPECT_EQ(out[0], 1);
  EXPECT_EQ(out[1], 0);
  ASSERT_EQ(QMR8642K_ResetWatchdogStatus(b.h, kDio), 1);
  ASSERT_EQ(QMR8642K_GetWatchdogStatus(b.h, kDio, &st), 1);
  EXPECT_EQ(st, 0);
  // Analog outputs go to their safe values under the software watchdog.
  ASSERT_EQ(QMR8642K_SetSafeValueDA(b.h, kAo, 1234, 1), 1);
  ASSERT_EQ(QMR8642K_WriteDeviceDA(b.h, kAo, 4000, 1), 1);
  ASSERT_EQ(QMR8642K_SetSafeValueDA(b.h, kAo, 1111, 2), 1);
  ASSERT_EQ(QMR8642K_WriteDeviceDA(b.h, kAo, 3000, 2), 1);
  ASSERT_EQ(QMR8642K_SetDeviceSafeOutENDO(b.h, kAo, 0, 2), 1);  // channel 2 keeps its output
  ASSERT_EQ(QMR8642K_SetWatchdogTimeoutVal(b.h, kAo, 5), 1);
  ASSERT_EQ(QMR8642K_EnableWatchdog(b.h, kAo), 1);
  b.advanceMs(400);
  ASSERT_EQ(QMR8642K_HostIsOK(b.h), 1);  // the heartbeat counts as the host talking
  b.advanceMs(400);
  int32_t code = 0;
  ASSERT_EQ(QMR8642K_GetDeviceDAVal(b.h, kAo, &code, 1), 1);
  EXPECT_EQ(code, 4000);
  b.advanceMs(600);
  ASSERT_EQ(QMR8642K_GetDeviceDAVal(b.h, kAo, &code, 1), 1);
  EXPECT_EQ(code, 1234);
  ASSERT_EQ(QMR8642K_GetDeviceDAVal(b.h, kAo, &code, 2), 1);
  EXPECT_EQ(code, 3000);
  ASSERT_EQ(QMR8642K_GetWatchdogStatus(b.h, kAo, &st), 1);
  EXPECT_EQ(st, 1);
}

TEST(NamedCallsLive, EnergyAccumulatesWithThePower) {
  CallsBus b;
  ASSERT_EQ(QMR8642K_SetEnergyPerLSB(b.h, kMeter, 2), 1);  // 1/100 kWh
  int32_t e[3] = {};
  ASSERT_EQ(QMR8642K_GetEnergyVal(b.h, kMeter, e, 5, 0, 2), 1);
  b.advanceMs(3600 * 1000);
  uint32_t after[3] = {};
  ASSERT_EQ(QMR8642K_GetEnergyVal_GetULONG(b.h, kMeter, after, 5, 0, 2), 1);
  // Phase A: 230 V x 5 A x 0.9 = 1.035 kW for one hour.
  EXPECT_EQ(after[0] - uint32_t(e[0]), 103u);  // 103.5 hundredths, whole ones counted
  EXPECT_GT(after[1], after[0]);  // phase B draws 6 A
  int32_t p[3] = {}, i[3] = {};
  ASSERT_EQ(QMR8642K_GetEnergyVal(b.h, kMeter, i, 0, 0, 0), 1);
  EXPECT_EQ(i[0], 6554);  // 5 A of 50 A full scale
  ASSERT_EQ(QMR8642K_GetEnergyVal(b.h, kMeter, p, 2, 0, 2), 1);
  EXPECT_LT(p[0], p[1]);
  ASSERT_EQ(QMR8642K_ClrEnergyReg(b.h, kMeter, 0), 1);
  ASSERT_EQ(QMR8642K_GetEnergyVal_GetULONG(b.h, kMeter, after, 5, 0, 1), 1);
  EXPECT_EQ(after[0], 0x80000000u);
  EXPECT_GT(after[1], 0x80000000u);
  int32_t t = 0, rh = 0;
  ASSERT_EQ(QMR8642K_GetEvrmTemp(b.h, kMeter, &t, 0), 1);
  ASSERT_EQ(QMR8642K_GetEvrmHum(b.h, kMeter, &rh, 0), 1);
  EXPECT_NEAR(t * 160.0 / 65535 - 40, 25, 1);
  EXPECT_NEAR(rh * 100.0 / 65535, 45, 0.1);
}

TEST(NamedCallsLive, SensorBusNumbersItsSensors) {
  CallsBus b;
  static SSensorParam table[128];
  ASSERT_EQ(QMR8642K_GetSensorPara(b.h, kSensors, table), 1);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(table[i].b[0], i);
    const int code = table[i].b[4] | (table[i].b[5] << 8);
    EXPECT_NEAR(code * 180.0 / 65536 - 55, 20 + 0.5 * i, 0.5);
  }
  EXPECT_EQ(table[4].b[0], 0xFF);
  // Manual numbering: the sensor at sequence 2 of channel 0 becomes number 9.
  ASSERT_EQ(QMR8642K_SetSensorSerialNumber(b.h, kSensors, 0, 2, 9, 2, 0, 2000), 1);
  SSensorParam one{};
  ASSERT_EQ(QMR8642K_GetSingleSensorPara(b.h, kSensors, 2, &one), 1);
  EXPECT_EQ(one.b[0], 9);
  b.advanceMs(10);
  uint16_t codes[128] = {};
  ASSERT_EQ(QMR8642K_ReadMeasuringValue(b.h, kSensors, codes), 1);
  EXPECT_NE(codes[9], 0);
  // A number past 16 bits is refused, not cut (70000 would be sent as 4464).
  for (const int32_t past : {70000, 65536, -32769}) {
    SCOPED_TRACE(past);
    EXPECT_EQ(QMR8642K_LoadSensorConfigure(b.h, kSensors, past, -1, -1, one.b + 6), 0);
    EXPECT_EQ(QMR8642K_LoadSensorConfigure(b.h, kSensors, 4, past, -1, one.b + 6), 0);
    EXPECT_EQ(QMR8642K_LoadSensorConfigure(b.h, kSensors, 4, -1, past, one.b + 6), 0);
  }
  ASSERT_EQ(QMR8642K_GetSingleSensorPara(b.h, kSensors, 2, &one), 1);
  EXPECT_EQ(one.b[0], 9);
  // Loading a stored configuration by ID puts it back at number 4.
  ASSERT_EQ(QMR8642K_LoadSensorConfigure(b.h, kSensors, 4, -1, -1, one.b + 6), 1);
  ASSERT_EQ(QMR8642K_GetSingleSensorPara(b.h, kSensors, 2, &one), 1);
  EXPECT_EQ(one.b[0], 4);
  EXPECT_EQ(one.b[2], 2);
  ASSERT_EQ(QMR8642K_SetSensorSerialNumber(b.h, kSensors, 0, 0, 0, 0, 1, 2000), 1);
  ASSERT_EQ(QMR8642K_GetSingleSensorPara(b.h, kSensors, 2, &one), 1);
  EXPECT_EQ(one.b[0], 2);
}

TEST(NamedCallsLive, TemperaturesAndBreakFlags) {
  CallsBus b;
  float t = 0;
  ASSERT_EQ(QMR8642K_GetEnvironmentTemp(b.h, kAi, &t), 1);
  EXPECT_NEAR(t, 25, 1);
  int32_t cj = 0;
  ASSERT_EQ(QMR8642K_GetCJTemp(b.h, kAi, &cj, 1, 2), 1);
  EXPECT_NEAR(cj, 250, 10);
  // A module without inputs reports its analog channels' break flags as inputs.
  b.state(kAi).value(qmrmap::bAiBurnout, 5) = 1;
  uint8_t rec[32];
  std::memset(rec, 0xEE, sizeof rec);
  ASSERT_EQ(QMR8642K_GetDeviceDI(b.h, kAi, rec, 32), 1);
  EXPECT_EQ(rec[5], 1);
  EXPECT_EQ(rec[4], 0);
  EXPECT_EQ(rec[31], 0);
  int32_t f = 0;
  ASSERT_EQ(QMR8642K_DIGetBurnoutStat(b.h, kAi, &f, 5, 5), 1);
  EXPECT_EQ(f, 1);
}

}  // namespace
