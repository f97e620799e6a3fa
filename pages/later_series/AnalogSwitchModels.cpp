// The QMR-339D-K and QMR-339D-A pages as rows: four inputs, four relays and four digital inputs;
// six inputs and six relays.
#include "pages/later_series/CAnalogSwitchPage.h"
#include "pages/later_series/CSwitchTabDlg.h"

namespace kiv::later_series {

namespace {
namespace analog_switch_models {

using namespace kiv::register_ai;

// "0 ～ 2.5V" is coded over 0..5 V.
constexpr SRegisterRange kInputs339D[] = {{"0 ～ 5V", 13, 0.0f, 5.0f, "V"},
                                          {"1 ～ 5V", 130, 1.0f, 5.0f, "V"},
                                          {"0 ～ 2.5V", 15, 0.0f, 5.0f, "V"},
                                          {"0 ～ 20mA", 11, 0.0f, 20.0f, "mA"},
                                          {"4 ～ 20mA", 12, 4.0f, 20.0f, "mA"}};

// By the start button; ranges at 200, the safe time at 576, alarms at 600/289/306 and discretes
// from 400; conversion, eight-byte units and four limits per channel from the firmware gate on.
// A byte order the table does not know gives no value (none shown or recorded); a failed read gives
// no sample.
constexpr SRegisterAIModel Inputs339D(const char* caption, uint16_t gate) {
  return {.caption = caption, .ranges = kInputs339D, .listRanges = 5,
          .records = {.fullScale = 4095, .unitBytes = 8},
          .format = RangeFormat::Range12, .customFullScale = 4095, .dateHeader = nullptr, .checkBox = false,
          .conversion = true, .units = true, .statusInputs = false, .families = {}, .rangeCaptionInHeader = false,
          .fixedMask = 0, .safeTime = SafeTime::Watchdog514, .startupWatchdogRead = true,
          .paramWatchdogTime = false, .refreshShowsSafeTime = false, .paramRefresh = true, .keepParamCodes = false,
          .safeTimeCaption = "安全通信时间", .lockFirstPass = true, .unitInConvertedHeader = true,
          .skipFailedReading = true, .rangeRegister = 200, .safeTimeRegister = 576,
          .firmwareGate = gate, .exactLimits = true,
          .alarms = {.mode = 600, .upper = 289, .lower = 306, .states = 400}, .customNameInHeader = true};
}

constexpr SRegisterAIModel kInputs339DK = Inputs339D("QMR-339D-K(4路模拟量输入,4路DO输出,4路DI输入)", 0x606);
constexpr SRegisterAIModel kInputs339DA = Inputs339D("QMR-339D-A(6路模拟量输入,6路DO输出)", 0x603);

}  // namespace analog_switch_models
}  // namespace

const SAnalogSwitchModel kModel339DK = {.inputs = analog_switch_models::kInputs339DK, .tab = kSwitchTab339DK, .tabLabel = "DIO"};
const SAnalogSwitchModel kModel339DA = {.inputs = analog_switch_models::kInputs339DA, .tab = kSwitchTab339DA, .tabLabel = "DO"};

}  // namespace kiv::later_series
