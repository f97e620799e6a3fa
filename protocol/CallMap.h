// The private register block of the named calls: the same on every model.
// Shared by the library (devicelib/calls) and the simulator (sim/models).
#pragma once
#include <cstdint>

namespace qmrmap {

constexpr int kMaxChannels = 32;   // per family (AI, AO, DI, DO, counters, phases)
constexpr int kMaxSensors = 128;

// Channel counts (16-bit holding registers, read-only), after the core's identity words.
constexpr int kSystem = 9020;   // after the identity/system block 9000..9019
enum SystemWord : int {
    kMapVersion = 0, kCountAI, kCountAO, kCountDI, kCountDO, kCountCounter, kCountPhase, kCountSensor,
    kSystemWords
};
constexpr int kMapVersionValue = 1;

// Module-wide 32-bit values: two holding registers each, low-order register first.
constexpr int kScalarBase = 9100;
enum Scalar : int {
    sAiAvg = 0, sAiHistAvgMax, sAiHistAvgMin, sAiAvgAlmModeHi, sAiAvgAlmModeLow, sAiAvgAlmValHi,
    sAiAvgAlmValLow, sAiAvgAlmStatHi, sAiAvgAlmStatLow, sAiResetHistAvgMax, sAiResetHistAvgMin,
    sAiTransformMode, sSafeTime, sSafeMode, sSampleRate, sGrounding, sAutoUpload,
    sWdgEnable, sWdgStatus, sWdgTimeout, sEnvTemp, sAdjustTemp, sCJTemp, sCJC,
    sDecimalPoint, sDispData, sDispSymbols, sDLedMode, sEnergyPerLSB, sVoltRange, sCurrRange,
    sLedChannel, sCntEnableMask, sUpperAlarmEnMask, sLowerAlarmEnMask, sLimitAlarmModeMask,
    sAlarmPulse, sEvrmTemp, sEvrmHum, sTempReset,
    sDoDualMode,  // master/slave word of the dual-machine linkage (a model register only)
    kScalarCount
};
constexpr int scalarAddr(int s) { return kScalarBase + 2 * s; }

// Per-channel 32-bit values: block b, channel c at kBlockBase + 64*b + 2*c (low-order register first).
constexpr int kBlockBase = 9300;
constexpr int kBlockStride = 2 * kMaxChannels;
enum Block : int {
    // analog inputs
    bAiValue = 0, bAiRange, bAiEnable, bAiAvgEnable, bAiHistMax, bAiHistMin, bAiResetHistMax,
    bAiResetHistMin, bAiAlmModeHi, bAiAlmModeLow, bAiAlmValHi, bAiAlmValLow, bAiAlmStatHi,
    bAiAlmStatLow, bAiBurnout, bAiAlmClear,
    // digital inputs
    bDiState = 16, bDiMode, bDiEdge, bDiReverse, bDiFilter, bDiWidthLow, bDiWidthHigh, bDiCount,
    bDiCountInit, bDiCountRun, bDiOverflow, bDiLatch, bDiCountClear, bDiLatchRun,
    // digital outputs
    bDoState = 32, bDoMode, bDoPowerOn, bDoSafe, bDoSafeEnable, bDoDelayLH, bDoDelayHL, bDoWidthLow,
    bDoWidthHigh, bDoPulseCount, bDoPulseAdd,
    // digital outputs, model registers only: jog and flash delays (ms)
    bDoJogDelay, bDoFlashCloseDelay, bDoFlashBreakDelay,
    // analog outputs
    bAoValue = 48, bAoPowerOn, bAoSafe, bAoRange, bAoSlope,
    // counters
    bCntValue = 56, bCntMode, bCntMax, bCntMin, bCntInit, bCntUpperAlarm, bCntLowerAlarm,
    bCntFrequency, bCntRun, bCntReset, bCntAlarmState, bCntOutput,
    // energy: quantity q of the energy calls at block bEnergy + q, one value per phase
    bEnergy = 70, bEnergyClear = 83,
    // digital outputs, model registers only: alarm linkage (16-bit settings)
    bDoAlarmMode = 84, bDoAlarmUpper, bDoAlarmLower, bDoAlarmChannel, bDoAlarmScope,
    kBlockCount
};
constexpr int blockAddr(int b, int ch) { return kBlockBase + kBlockStride * b + 2 * ch; }
static_assert(bDoFlashBreakDelay < bAoValue, "the DO blocks end before the AO blocks");

// Records.
constexpr int kTestPara = 15000;      // 6 registers: record bytes 2k (low) and 2k+1 (high)
constexpr int kTestParaRegs = 6;
static_assert(blockAddr(kBlockCount, 0) <= kTestPara, "the blocks end before the records");
constexpr int kLedText = 15010;       // 5 registers: UTF-16 code units
constexpr int kLedTextRegs = 5;
constexpr int kCounterRecord = 15100; // counter n: 21 32-bit fields at kCounterRecord + 64*n
constexpr int kCounterFields = 21;
constexpr int kCounterRecords = 8;
constexpr int counterField(int n, int field) { return kCounterRecord + 64 * n + 2 * field; }
constexpr int kSensorTable = 16000;   // 128 records of 8 registers (16 bytes, byte 2k low)
constexpr int kSensorRecordRegs = 8;
constexpr int kSensorNumbering = 17100; // channel, index, new number, fourth byte, mode, then go := 1
constexpr int kSensorNumberingRegs = 6;
constexpr int kSensorLoad = 17110;    // number, channel, sequence, 4 registers of ID bytes
constexpr int kSensorLoadRegs = 7;
constexpr int kSensorTemps = 17200;   // 128 temperature codes indexed by sensor number
constexpr int kPrivateEnd = 17328;

constexpr int kEnergyQuantities = 13;

} // namespace qmrmap
