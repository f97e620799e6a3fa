#pragma once
// The weighing-bridge pages as data: four or six bridge inputs, on one model four relays; per
// model its live read, its control numbers and the differences of its page. The model text,
// template and the bridge and relay counts come from the module's factory row.
#include <cstdint>

namespace kiv::temperature_weighing {

constexpr int kMaxBridges = 6;
constexpr int kRelays = 4;

// How the bridges' raw codes are read: input registers 0.. (one word a channel), or the
// averaging-meter call (one 32-bit element a channel).
enum class BridgeRead { InputRegisters, AveragingWords };

struct SWeighingModel {
  const char* caption;        // the page's group box
  BridgeRead read;
  int valuePoints;            // size of the large digits
  const char* iniName;        // proposed settings file
  // Control numbers that differ between the four- and the six-channel templates.
  int startId, stopId, setSafeTimeId, showWaveId, exportId, importId, recorderFrameId;
};

extern const SWeighingModel kModel3184, kModel3635, kModel3635KS;

// The weight of a raw code with the channel's upper value U: 2 x U x (R / 65535) - U.
double BridgeWeight(uint32_t raw, uint16_t upper);

namespace weigh {
// Module registers and coils (zero-based).
constexpr int32_t kCodesInput = 0;      // input registers 0.. (QMR-3184)
constexpr int32_t kSafeTimeReg = 514;   // read as input, written as holding; 0.1 s, 0 = off
constexpr int32_t kUpperReg = 6165;     // upper value of channel i at 6165 + i (input and holding)
constexpr int32_t kFilterReg = 6000;    // holding: filter count 0..15
constexpr int32_t kGainReg = 6100;      // holding: gain of channel i at 6100 + i, high byte first
constexpr int32_t kTareCoil = 6000;     // coil 6000 + i (not the filter register)
constexpr int32_t kZeroCoil = 6065;     // coil 6065 + i
constexpr int32_t kRelayBit = 65;       // discretes (read) and coils (written) 65..68
constexpr int kFilterCounts = 16;
constexpr int kIntervalStart = 1000;    // the interval edit's text at start-up
constexpr int kShowThrottleMs = 0;      // every reading is shown while the page is

// Per channel.
constexpr int kValue[kMaxBridges] = {1133, 1134, 1135, 1136, 1137, 1138};
constexpr int kRaw[kMaxBridges] = {2181, 2182, 2183, 2184, 2185, 2186};
constexpr int kUpper[kMaxBridges] = {1575, 1576, 1577, 1578, 1580, 1581};
constexpr int kSetUpper[kMaxBridges] = {1363, 1365, 1366, 2700, 1364, 1367};
constexpr int kTare[kMaxBridges] = {1368, 1369, 1370, 1371, 1373, 1375};
constexpr int kUnit[kMaxBridges] = {1344, 1345, 1346, 1347, 1349, 1350};
constexpr int kRelay[kRelays] = {2196, 2197, 2198, 2199};
// Shared by the channels.
constexpr int kInterval = 1282, kSafeTime = 1283, kChannel = 1348, kGain = 1579, kSetGain = 1372;
constexpr int kZero = 1351, kFilter = 1353, kFollow0 = 1352, kOverlay = 1398;
}  // namespace weigh

}  // namespace kiv::temperature_weighing
