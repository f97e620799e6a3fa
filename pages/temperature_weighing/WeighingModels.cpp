/*
 * Holds the page data of three weighing models and turns a bridge's raw code into a weight.
 */
#include "pages/temperature_weighing/WeighingModels.h"

namespace kiv::temperature_weighing {

const SWeighingModel kModel3184 = {
    .caption = "QMR-3184(4路模拟量输入,4路继电器输出)", .read = BridgeRead::InputRegisters,
    .valuePoints = 32, .iniName = "QMR-3184.ini",
    .startId = 1587, .stopId = 1588, .setSafeTimeId = 1354, .showWaveId = 1589, .exportId = 2208, .importId = 1359,
    .recorderFrameId = 2142};

// The six-channel pages; the KS proposes the plain model's file.
const SWeighingModel kModel3635 = {
    .caption = "QMR-3635(6路模拟量输入)", .read = BridgeRead::AveragingWords,
    .valuePoints = 35, .iniName = "QMR-3635.ini",
    .startId = 2694, .stopId = 2695, .setSafeTimeId = 2692, .showWaveId = 2693, .exportId = 2697, .importId = 2698,
    .recorderFrameId = 2696};

// Copies kModel3635, which must stay defined above; a control number changed there changes here
// too.
const SWeighingModel kModel3635KS = [] {
  SWeighingModel m = kModel3635;
  m.caption = "QMR-3635KS(6路模拟量输入)";
  return m;
}();

// With upper 1000, raw 0 gives -1000, 65535 gives 1000 and 32768 about 0.015. A raw code above
// 65535 is not clamped.
double BridgeWeight(uint32_t raw, uint16_t upper) {
  const double u = upper;
  return 2.0 * u * (double(raw) / 65535.0) - u;
}

}  // namespace kiv::temperature_weighing
