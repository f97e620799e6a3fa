/*
 * Constant rows that give each sensor window its template, registers, read method and texts.
 */
#include "dialogs/analog/MeterSensorModels.h"

namespace kiv::sensors {

const MeterSensorModel kMeterSensors3275 = {
    .templateId = 268,
    .tempRegister = 56,
    .periodicByInputRegs = true,
    .paramFailText = "读取传感器参数失败",
    .autoNumberText = "初始化编码",
    .matchHint = "匹配编号：注意对应关系。",
};

// Live temperatures sit in registers 54 to 57 here, against 56 to 59 above.
const MeterSensorModel kMeterSensors3222 = {
    .templateId = 276,
    .tempRegister = 54,
    .periodicByInputRegs = false,
    .paramFailText = "读取传感器%1参数失败",
    .autoNumberText = "初始化编号",
    .matchHint = "匹配编号：注意对应关系（编号0:A相，编号1:B相，相编号2:C相，编号3:地）。",
};

}  // namespace kiv::sensors
