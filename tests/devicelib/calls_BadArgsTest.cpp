// Bad arguments fail without a request on the line; failed reads leave the caller's buffers alone.
#include <functional>
#include <vector>

#include "devicelib/Errors.h"
#include "tests/devicelib/calls_Fixture.h"

using namespace callstest;

namespace {

// The handle is the one open parameter; the other arguments are fixed inside the lambda, so a
// single loop can run calls of quite different signatures. The text in what names the case when a
// check fails.
struct BadCase {
  const char* what;
  std::function<int32_t(int32_t h)> call;
};

// These stand at namespace scope so that the lambdas can use them without a capture. They are real
// memory, so a case about a range or a count is not refused for a null pointer instead. The widest
// channel range below, 0 to 40, is 41 values and still fits in 64.
int32_t buf[64];
uint32_t ubuf[64];
uint8_t bytes[64];
uint16_t words[128];
// The value handed to the setters that take a pointer. It is valid input, which leaves the
// channel, count or handle as the reason for the refusal.
const int32_t one = 1;

// Built on the first call and kept for the whole program. Many cases sit just past a limit set by
// the module's entry in kBus. Channels count from 0, so with AI=8 the last one is 7 and the range
// 0 to 8 must fail; likewise phase 3 of a meter with three phases. A new case has to use a module
// that the test below has already read, or its first call may send a request for the channel
// counts.
const std::vector<BadCase>& badCases() {
  static const std::vector<BadCase> cases = {
      // null buffers
      {"AIGetVal null", [](int32_t h) { return QMR8642K_AIGetVal(h, kAi, nullptr, 0, 7, 2); }},
      {"AISetRng null", [](int32_t h) { return QMR8642K_AISetRng(h, kAi, nullptr, 0, 0, 2); }},
      {"DOSetStat null", [](int32_t h) { return QMR8642K_DOSetStat(h, kDio, nullptr, 0, 0); }},
      {"GetDeviceDI null", [](int32_t h) { return QMR8642K_GetDeviceDI(h, kDio, nullptr, 16); }},
      {"GetModeDI null edges", [](int32_t h) { return QMR8642K_GetModeDI(h, kDio, buf, nullptr, 0, 1); }},
      {"GetInputRange null current", [](int32_t h) { return QMR8642K_GetInputRange(h, kMeter, buf, nullptr); }},
      {"GetSensorPara null", [](int32_t h) { return QMR8642K_GetSensorPara(h, kSensors, nullptr); }},
      {"GetTestPara null", [](int32_t h) { return QMR8642K_GetTestPara(h, kAi, nullptr); }},
      {"GetCounterSts null", [](int32_t h) { return QMR8642K_GetCounterSts(h, kTwoCnt, nullptr, 0); }},
      {"SetDLedValueW null", [](int32_t h) { return QMR8642K_SetDLedValueW(h, kDisplay, nullptr, 5); }},
      {"GetEnvironmentTemp null", [](int32_t h) { return QMR8642K_GetEnvironmentTemp(h, kAi, nullptr); }},
      {"DO_GetValue_Addr null", [](int32_t h) { return QMR8642K_DO_GetValue_Addr(h, kRaw, 16, nullptr, 0, 0); }},
      // channel ranges outside the module
      {"AIGetVal past 8 channels", [](int32_t h) { return QMR8642K_AIGetVal(h, kAi, buf, 0, 8, 2); }},
      {"AIGetVal first > last", [](int32_t h) { return QMR8642K_AIGetVal(h, kAi, buf, 5, 4, 2); }},
      {"AIGetVal negative first", [](int32_t h) { return QMR8642K_AIGetVal(h, kAi, buf, -1, 3, 2); }},
      {"AIGetVal past any module", [](int32_t h) { return QMR8642K_AIGetVal(h, kAi, buf, 0, 40, 2); }},
      {"DOSetStat output 16 of 16", [](int32_t h) { return QMR8642K_DOSetStat(h, kDio, &one, 16, 16); }},
      {"DIGetCntVal on outputs-only range", [](int32_t h) { return QMR8642K_DIGetCntVal(h, kDio, ubuf, 0, 16, 4); }},
      {"WriteDeviceDA channel 4 of 4", [](int32_t h) { return QMR8642K_WriteDeviceDA(h, kAo, 1, 4); }},
      {"AI call on a module without AI", [](int32_t h) { return QMR8642K_AIGetRng(h, kDio, buf, 0, 0, 2); }},
      {"GetCNTValue counter 8 of 8", [](int32_t h) { return QMR8642K_GetCNTValue(h, kCnt, buf, 0, 8); }},
      {"GetCounterSts counter 2 of 2", [](int32_t h) {
         // A real record, so that only the counter number is wrong: this module has two counters,
         // 0 and 1.
         SCounterStatus s;
         return QMR8642K_GetCounterSts(h, kTwoCnt, &s, 2);
       }},
      {"GetEnergyVal phase 3", [](int32_t h) { return QMR8642K_GetEnergyVal(h, kMeter, buf, 0, 0, 3); }},
      {"GetEnergyVal unknown quantity", [](int32_t h) { return QMR8642K_GetEnergyVal(h, kMeter, buf, 6, 0, 2); }},
      {"GetEnergyVal_GetULONG not an energy", [](int32_t h) { return QMR8642K_GetEnergyVal_GetULONG(h, kMeter, ubuf, 1, 0, 2); }},
      {"DA _Addr past the outputs", [](int32_t h) { return QMR8642K_GetDeviceDAVal_Addr(h, kRaw, 352, buf, 0, 4); }},
      {"DO _Addr past the outputs", [](int32_t h) { return QMR8642K_DO_GetHighLevelTime_Addr(h, kRaw, 1064, buf, 15, 16); }},
      {"SetDeviceADEanble past 8", [](int32_t h) { return QMR8642K_SetDeviceADEanble(h, kAi, bytes, 8, 8); }},
      {"GetDeviceDI count 0", [](int32_t h) { return QMR8642K_GetDeviceDI(h, kDio, bytes, 0); }},
      {"GetDeviceDI count 33", [](int32_t h) { return QMR8642K_GetDeviceDI(h, kDio, bytes, 33); }},
      {"GetLatchStatus kind 2", [](int32_t h) { return QMR8642K_GetLatchStatus(h, kDio, 2, bytes, 16); }},
      {"sensor call without a sensor bus", [](int32_t h) { return QMR8642K_ReadMeasuringValue(h, kAi, words); }},
      {"GetSingleSensorPara index 128", [](int32_t h) {
         // A real record here too, which leaves index 128 as the bad argument.
         SSensorParam p;
         return QMR8642K_GetSingleSensorPara(h, kSensors, 128, &p);
       }},
      // counts and codes the call does not take
      {"AIGetAvg count 2", [](int32_t h) { return QMR8642K_AIGetAvg(h, kAi, buf, 2, 2); }},
      {"WdgSetTime count 0", [](int32_t h) { return QMR8642K_WdgSetTime(h, kDio, &one, 0, 2); }},
      {"DOSetStat_Addr count 2", [](int32_t h) { return QMR8642K_DOSetStat_Addr(h, kRaw, 0, &one, 2); }},
      {"AIGetChanEn_Addr count 33", [](int32_t h) { return QMR8642K_AIGetChanEn_Addr(h, kAi, 220, buf, 33, 2); }},
      {"AIGetVal_Addr past 65535", [](int32_t h) { return QMR8642K_AIGetVal_Addr(h, kRaw, 65535, buf, 1, 4); }},
      {"AMM history kind 3", [](int32_t h) { return QMR8642K_AMM_AD_ReadHistoryData(h, kAi, buf, 3, 0, 7); }},
      {"SetModeDI mode 3", [](int32_t h) { return QMR8642K_SetModeDI(h, kDio, 3, 1, 0); }},
      {"SetDecimalPoint 5", [](int32_t h) { return QMR8642K_SetDecimalPoint(h, kDisplay, 5); }},
      {"SetSensorSerialNumber mode 2", [](int32_t h) { return QMR8642K_SetSensorSerialNumber(h, kSensors, 0, 0, 1, 0, 2, 100); }},
      // module addresses
      {"address 256", [](int32_t h) { return QMR8642K_AIGetVal(h, 256, buf, 0, 0, 2); }},
      {"address -1", [](int32_t h) { return QMR8642K_DOGetStat(h, -1, buf, 0, 0); }},
      {"address 300 on a scalar", [](int32_t h) { return QMR8642K_GetDevSafeTime(h, 300, buf); }},
      {"address 256 on an _Addr form", [](int32_t h) { return QMR8642K_WdgGetTime_Addr(h, 256, 514, buf, 1, 2); }},
  };
  return cases;
}

TEST(NamedCallsBadArguments, FailWithoutARequest) {
  // The good calls come first because a module's first call may itself read its channel counts
  // from the line. Without them a bad call could raise the frame count before its arguments are
  // judged, and the check for no request would fail for the wrong reason.
  CallsBus b;
  ASSERT_GE(b.h, 0);
  // Channel counts of every module are known after one good call each.
  for (int a : {kAi, kDio, kAo, kCnt, kMeter, kSensors, kDisplay, kRaw, kTwoCnt}) {
    // ASSERT stops the test here when a module does not answer, since the cases after it would
    // mean nothing.
    int32_t n = 0;
    ASSERT_EQ(QMR8642K_GetDevSafeTime(b.h, a, &n), 1);
    ASSERT_EQ(QMR8642K_WdgGetTime(b.h, a, &n, 1, 2), 1);
  }
  // The AI module gets its counts through this read, so the loop below leaves it out.
  ASSERT_EQ(QMR8642K_AIGetVal(b.h, kAi, buf, 0, 0, 2), 1);
  for (int a : {kDio, kAo, kCnt, kMeter, kSensors, kRaw, kTwoCnt}) {
    uint8_t r[32];
    // The result is ignored on purpose: a module without digital inputs fails the call, and only
    // the reading of its counts matters.
    QMR8642K_GetDeviceDI(b.h, a, r, 1);  // reads the counts (fails where there is nothing to read)
  }
  for (const auto& c : badCases()) {
    // Taken afresh for each case, so a stray request is blamed on the call that sent it and not on
    // those after it.
    const uint64_t before = b.frames();
    // EXPECT lets the loop go on after a failure, so one run reports every case that goes wrong.
    EXPECT_EQ(c.call(b.h), 0) << c.what;
    EXPECT_EQ(b.frames(), before) << c.what << ": sent a request";
    // The code tells a refused argument from a time-out or an error reply, which would also return
    // 0.
    EXPECT_EQ(QMR8642K_GetLastError(b.h), int32_t(qmr::Error::BadArgument)) << c.what;
  }
}

TEST(NamedCallsBadArguments, UnknownHandlesFailQuietly) {
  // The bus is opened although its own handle is not used: its frame counter shows that a call
  // with a wrong handle does not reach the open device.
  CallsBus b;
  for (int32_t h : {-1, 0, 987654}) {
    const uint64_t before = b.frames();
    // Module and channel are valid in these calls, so the handle is what makes them fail. One
    // read, one write and one call without a buffer are tried.
    EXPECT_EQ(QMR8642K_AIGetVal(h, kAi, buf, 0, 0, 2), 0);
    EXPECT_EQ(QMR8642K_DOSetStat(h, kDio, &one, 0, 0), 0);
    EXPECT_EQ(QMR8642K_EnableWatchdog(h, kDio), 0);
    EXPECT_EQ(b.frames(), before);
  }
}

// The first call to a module reads its channel counts; a module that does not answer fails the
// call and leaves the buffer as it was.
TEST(NamedCallsBadArguments, FailedReadsLeaveBuffersUntouched) {
  // A fresh bus matters here: no channel counts are known yet, so the first read has to ask the
  // module for them and fails at that stage.
  CallsBus b;
  int32_t v[8];
  // A pattern other than zero, so that a buffer cleared on failure is noticed as well as one
  // partly filled.
  std::fill(v, v + 8, 0x5A5A);
  // The module sends no reply at all, and the call ends by the 100 ms time-out that the fixture
  // sets for a bus in this process.
  b.module(kAi).faults.silent = true;
  EXPECT_EQ(QMR8642K_AIGetVal(b.h, kAi, v, 0, 7, 2), 0);
  uint8_t rec[16];
  std::fill(rec, rec + 16, 0xA5);
  // The other way to fail: this module does answer, but with an exception reply that carries no
  // data. The fault stays on for the WdgGetTime call below.
  b.module(kDio).faults.exception = 2;
  EXPECT_EQ(QMR8642K_GetDeviceDO(b.h, kDio, rec), 0);
  int32_t t = 0x5A5A;
  EXPECT_EQ(QMR8642K_WdgGetTime(b.h, kDio, &t, 1, 2), 0);
  // The buffers are compared before the last read, which fills v with real values.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(v[i], 0x5A5A);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(rec[i], 0xA5);
  EXPECT_EQ(t, 0x5A5A);
  // Once it answers again, the call works (nothing stale was kept).
  b.module(kAi).faults.silent = false;
  // The same call with the same arguments as the first one, so only the module's silence can have
  // made that one fail.
  EXPECT_EQ(QMR8642K_AIGetVal(b.h, kAi, v, 0, 7, 2), 1);
}

}  // namespace
