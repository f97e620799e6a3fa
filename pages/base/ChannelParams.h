#pragma once
// Per-channel parameter records that pages keep in arrays (channel 0 first) and the shared lists,
// tables and the parameter window read and write in place. Field numbers count 32-bit places from 0;
// field N of a record sits at byte 4*N (checked below up to the first text member). Capability flags
// are 0 or 1 and only 1 enables a category. A mode, state or latch of -1 was never read. Plain
// memory, no lock: see the owners' threads. A value whose every bit pattern is a valid reading
// (delays, widths, counts, flags of 0 and 1) has a bit in the record's dwKnown, set once the
// module gave it (a read, or a write it accepted); see kiv::known below.
#include <QString>

#include <cstddef>
#include <cstdint>
#include <type_traits>

// Alarm linkage block of a DO channel (fields 23 to 26): seven 16-bit values, lower half first.
struct SDOAlarmLink {
    uint16_t wFullScale = 0;     // engineering value of raw code 65535
    uint16_t wAlarmMode = 0;     // "AlarmMode"
    uint16_t wAlarmUpVal = 0;    // "AlarmUpVal", raw
    uint16_t wAlarmDownVal = 0;  // "AlarmDownVal", raw
    uint16_t wAlarmChannel = 0;  // "AlarmChannel", watched input channel
    uint16_t wAlarmScope = 0;    // "AlarmScope"
    uint16_t wChannelCount = 0;  // number of selectable input channels
    uint16_t wReserved = 0;      // free for the page
};

// One DO channel: 35 int32 places.
struct SDigitalChannelParam {
    uint32_t dwKnown = 0;             // 0  which values the module gave (kiv::known)
    int32_t bHasMode = 0;             // 1  "DO模式"
    int32_t nMode = -1;               // 2  DO working mode code
    int32_t nState = -1;              // 3  output state (0 off, positive on)
    int32_t nPulseLowWidth = 0;       // 4
    int32_t nPulseHighWidth = 0;      // 5
    int32_t nPulseCount = 0;          // 6  0 = continuous output
    int32_t nPulseAppendCount = 0;    // 7
    int32_t bPulseCountSet = 0;       // 8  field 6 was last written nonzero
    int32_t bAppendCountSet = 0;      // 9  field 7 was last written nonzero
    int32_t bHasAlarm = 0;            // 10 "DO报警设置"
    int32_t bHasLowToHighDelay = 0;   // 11 "低到高延时"
    int32_t bHasHighToLowDelay = 0;   // 12 "高到低延时"
    int32_t bHasExtendedModes = 0;    // 13 extended set of DO working modes
    int32_t nReserved14 = 0;          // 14-16 some pages set them with 13 and 17-22; nobody reads them
    int32_t nReserved15 = 0;
    int32_t nReserved16 = 0;
    int32_t bHasDualNonLatching = 0;  // 17 "双机非锁联动"
    int32_t bHasDualSelfLatching = 0; // 18 "双机自锁联动"
    int32_t bHasJogDelay = 0;         // 19 "点动延时"
    int32_t bHasFlashClose = 0;       // 20 "闪闭模式"
    int32_t bHasFlashBreak = 0;       // 21 "闪断模式"
    int32_t bHasSafePowerOn = 0;      // 22 "上电值和安全值"
    SDOAlarmLink alarm;               // 23-26
    int32_t nJogDelay = 0;            // 27
    int32_t nFlashCloseDelay = 0;     // 28
    int32_t nFlashBreakDelay = 0;     // 29
    int32_t nDualMode = 0;            // 30 client/server mode, low 16 bits
    int32_t nSafeValue = -1;          // 31 state taken when communication is lost (-1 never read)
    int32_t nPowerOnValue = -1;       // 32 (-1 never read)
    int32_t nHighToLowDelay = 0;      // 33
    int32_t nLowToHighDelay = 0;      // 34
};

// One DI channel: 14 int32 places (the live DI rows' data and the parameter window's DI records).
struct SDIChannelData {
    int32_t nMode = -1;          // 0  0 DI input, 1 counter, 2 low-to-high latch, 3 high-to-low latch, 4 frequency
    int32_t nState = -1;         // 1  current input state
    int32_t nLatch = -1;         // 2  latch state
    uint32_t dwFrequency = 0;    // 3  tenths of a hertz
    int32_t nOverflow = 0;       // 4  counter overflow count
    uint32_t dwCntInit = 0;      // 5  counter preset
    uint32_t dwCount = 0;        // 6  counter value
    int32_t bCounting = 0;       // 7  counting enabled
    int32_t bInverted = 0;       // 8
    int32_t bFilter = 0;         // 9
    int32_t nLowWidth = 0;       // 10 minimum low-level width ("LowWid")
    int32_t nHighWidth = 0;      // 11 minimum high-level width ("HighWid")
    int32_t bHasModeFilter = 0;  // 12 "DI模式" and "滤波" (read from channel 0's record)
    uint32_t dwKnown = 0;        // 13 which values the module gave (kiv::known)
};
using SDIChannelParam = SDIChannelData;

// One AI channel: 43 places; the flags 0 to 9 are module-wide and equal in every record.
struct SAnalogChannelParam {
    int32_t bHistory = 0;         // 0
    int32_t bAlarm = 0;           // 1  "报警设置"
    int32_t bConvert = 0;         // 2  "量程换算功能设置"
    int32_t bUpDownLimit = 0;     // 3  "上下限值设置"
    int32_t bKB = 0;              // 4  "KB值设置"
    int32_t bUnit = 0;            // 5  "单位设置"
    int32_t bAverage = 0;         // 6
    int32_t bEnableToDevice = 0;  // 7  enable changes go to the module's enable word
    int32_t bLineResistance = 0;  // 8  "线阻补偿设置"
    int32_t bDirectScale = 0;     // 9  correction-off flag of RawToValue / ValueToRaw
    float fFullScale = 0;         // 10 raw full scale (truncated to an integer for ValueToRaw)
    uint8_t byStatus = 0;         // 11 lower half: 1 = reading invalid
    uint16_t wRange = 0;          // 11 upper half: range code ("Range")
    uint16_t wCode = 0;           // 12 last raw code
    int16_t sCode = 0;            //    and as signed
    uint32_t dwRaw = 0;           // 13
    int32_t lRaw = 0;             // 14
    float fValue = 0;             // 15
    int16_t wLineResistance = 0;  // 16 line-resistance compensation, mΩ ("ResistanceCompensation")
    uint16_t wReserved16 = 0;
    uint16_t wAlarmMode = 0;      // 17 "AlarmMode"
    int32_t bTwoAlarm = 0;        // 18
    uint16_t wAlarmUpVal = 0;     // 19 lower half, raw ("AlarmUpVal")
    uint16_t wAlarmDownVal = 0;   //    upper half ("AlarmDownVal")
    uint8_t byAlarmState = 0;     // 20
    uint8_t byReserved20[3] = {};
    uint16_t wHisMaxCode = 0;     // 21
    uint16_t wHisMinCode = 0;
    int16_t sHisMaxCode = 0;      // 22
    uint32_t dwHisMaxRaw = 0;     // 23
    int32_t lHisMaxRaw = 0;       // 24
    float fHisMax = 0;            // 25
    int16_t sHisMinCode = 0;      // 26
    uint32_t dwHisMinRaw = 0;     // 27
    int32_t lHisMinRaw = 0;       // 28
    float fHisMin = 0;            // 29
    uint8_t bEnabled = 0;         // 30 first byte: channel enabled
    uint8_t byReserved30[3] = {};
    uint16_t wConvertMode = 0;    // 31 lower: 0 "不使能", 1 "工程值上下限使能", 2 "KB值换算使能" (register 5100)
    uint16_t wDataType = 0;       //    upper: 0 uint16, 1 int16, 2 uint32, 3 int32, 4 float (5101)
    uint16_t wByteOrder = 0;      // 32 lower (5102)
    float fMultiplier = 0;        // 33 (5103-5104)
    float fK = 0;                 // 34 "KValue"
    float fB = 0;                 // 35 "BValue"
    float fDataUpper = 0;         // 36 "DataUpVal"
    float fDataLower = 0;         // 37 "DataDownVal"
    float fCodeUpper = 0;         // 38 "LSBUpVal"
    float fCodeLower = 0;         // 39 "LSBDownVal"
    QString strUnit;              // 40 "Unit"
    int32_t nUnitBytes = 0;       // 41 unit field length in bytes
    QString strName;              // 42 "strChName"
    uint32_t dwKnown = 0;         // 43 which values the module gave (kiv::known)
};

namespace kiv::known {

// The bit of a field in its record's dwKnown; 0 for a field whose value tells (-1: never read).
template <auto Field>
inline constexpr uint32_t kBit = 0;
#define KIV_KNOWN_BIT(field, n) \
  template <>                   \
  inline constexpr uint32_t kBit<&field> = 1u << (n)
KIV_KNOWN_BIT(SDigitalChannelParam::nPulseLowWidth, 0);
KIV_KNOWN_BIT(SDigitalChannelParam::nPulseHighWidth, 1);
KIV_KNOWN_BIT(SDigitalChannelParam::nPulseCount, 2);
KIV_KNOWN_BIT(SDigitalChannelParam::nPulseAppendCount, 3);
KIV_KNOWN_BIT(SDigitalChannelParam::nJogDelay, 4);
KIV_KNOWN_BIT(SDigitalChannelParam::nFlashCloseDelay, 5);
KIV_KNOWN_BIT(SDigitalChannelParam::nFlashBreakDelay, 6);
KIV_KNOWN_BIT(SDigitalChannelParam::nDualMode, 7);
KIV_KNOWN_BIT(SDigitalChannelParam::nHighToLowDelay, 8);
KIV_KNOWN_BIT(SDigitalChannelParam::nLowToHighDelay, 9);
KIV_KNOWN_BIT(SDOAlarmLink::wAlarmMode, 10);  // the alarm block's fields, in the DO record's mask
KIV_KNOWN_BIT(SDOAlarmLink::wAlarmUpVal, 11);
KIV_KNOWN_BIT(SDOAlarmLink::wAlarmDownVal, 12);
KIV_KNOWN_BIT(SDOAlarmLink::wAlarmChannel, 13);
KIV_KNOWN_BIT(SDOAlarmLink::wAlarmScope, 14);
KIV_KNOWN_BIT(SDIChannelData::dwFrequency, 0);
KIV_KNOWN_BIT(SDIChannelData::nOverflow, 1);
KIV_KNOWN_BIT(SDIChannelData::dwCntInit, 2);
KIV_KNOWN_BIT(SDIChannelData::dwCount, 3);
KIV_KNOWN_BIT(SDIChannelData::bCounting, 4);
KIV_KNOWN_BIT(SDIChannelData::bInverted, 5);
KIV_KNOWN_BIT(SDIChannelData::bFilter, 6);
KIV_KNOWN_BIT(SDIChannelData::nLowWidth, 7);
KIV_KNOWN_BIT(SDIChannelData::nHighWidth, 8);
KIV_KNOWN_BIT(SAnalogChannelParam::wAlarmMode, 0);
KIV_KNOWN_BIT(SAnalogChannelParam::wAlarmUpVal, 1);
KIV_KNOWN_BIT(SAnalogChannelParam::wAlarmDownVal, 2);
KIV_KNOWN_BIT(SAnalogChannelParam::wLineResistance, 3);
KIV_KNOWN_BIT(SAnalogChannelParam::fK, 4);
KIV_KNOWN_BIT(SAnalogChannelParam::fB, 5);
KIV_KNOWN_BIT(SAnalogChannelParam::fDataUpper, 6);
KIV_KNOWN_BIT(SAnalogChannelParam::fDataLower, 7);
KIV_KNOWN_BIT(SAnalogChannelParam::fCodeUpper, 8);
KIV_KNOWN_BIT(SAnalogChannelParam::fCodeLower, 9);
KIV_KNOWN_BIT(SAnalogChannelParam::strUnit, 10);
KIV_KNOWN_BIT(SAnalogChannelParam::wRange, 11);  // the register pages' records only
KIV_KNOWN_BIT(SAnalogChannelParam::wConvertMode, 12);  // the conversion (register pages)
KIV_KNOWN_BIT(SAnalogChannelParam::wDataType, 13);
KIV_KNOWN_BIT(SAnalogChannelParam::wByteOrder, 14);
KIV_KNOWN_BIT(SAnalogChannelParam::fMultiplier, 15);
#undef KIV_KNOWN_BIT

// Whether the module gave the field of this record (a field without a bit: always).
template <auto Field, class Record>
bool Is(const Record& r) {
  if constexpr (kBit<Field> == 0) return true;
  else return (r.dwKnown & kBit<Field>) != 0;
}
template <auto Field, class Record>
void Mark(Record& r) {
  if constexpr (kBit<Field> != 0) r.dwKnown |= kBit<Field>;
}
// A read of the field failed: its value is not the module's any more.
template <auto Field, class Record>
void Forget(Record& r) {
  if constexpr (kBit<Field> != 0) r.dwKnown &= ~kBit<Field>;
}
// The module gave this value of the field.
template <auto Field, class Record, class Value>
void Take(Record& r, Value value) {
  using T = std::remove_reference_t<decltype(r.*Field)>;
  r.*Field = static_cast<T>(value);
  Mark<Field>(r);
}

}  // namespace kiv::known

namespace kiv::detail {
constexpr std::size_t fieldOffset(int n) { return std::size_t(n) * 4; }
}  // namespace kiv::detail

#define KIV_FIELD_AT(type, member, n) \
    static_assert(offsetof(type, member) == kiv::detail::fieldOffset(n), #type "::" #member " is field " #n)

static_assert(sizeof(SDigitalChannelParam) == 35 * 4);
KIV_FIELD_AT(SDigitalChannelParam, nMode, 2);
KIV_FIELD_AT(SDigitalChannelParam, bHasAlarm, 10);
KIV_FIELD_AT(SDigitalChannelParam, bHasExtendedModes, 13);
KIV_FIELD_AT(SDigitalChannelParam, bHasSafePowerOn, 22);
KIV_FIELD_AT(SDigitalChannelParam, alarm, 23);
KIV_FIELD_AT(SDigitalChannelParam, nJogDelay, 27);
KIV_FIELD_AT(SDigitalChannelParam, nDualMode, 30);
KIV_FIELD_AT(SDigitalChannelParam, nLowToHighDelay, 34);
static_assert(sizeof(SDOAlarmLink) == 4 * 4);

static_assert(sizeof(SDIChannelData) == 14 * 4);
KIV_FIELD_AT(SDIChannelData, nMode, 0);
KIV_FIELD_AT(SDIChannelData, dwCntInit, 5);
KIV_FIELD_AT(SDIChannelData, nLowWidth, 10);
KIV_FIELD_AT(SDIChannelData, bHasModeFilter, 12);
KIV_FIELD_AT(SDIChannelData, dwKnown, 13);

// offsetof on a record with text members is conditionally supported; GCC and Clang give the layout.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
KIV_FIELD_AT(SAnalogChannelParam, bDirectScale, 9);
KIV_FIELD_AT(SAnalogChannelParam, fFullScale, 10);
KIV_FIELD_AT(SAnalogChannelParam, byStatus, 11);
static_assert(offsetof(SAnalogChannelParam, wRange) == 11 * 4 + 2, "range code: upper half of field 11");
KIV_FIELD_AT(SAnalogChannelParam, wCode, 12);
KIV_FIELD_AT(SAnalogChannelParam, fValue, 15);
KIV_FIELD_AT(SAnalogChannelParam, wLineResistance, 16);
KIV_FIELD_AT(SAnalogChannelParam, wAlarmMode, 17);
KIV_FIELD_AT(SAnalogChannelParam, wAlarmUpVal, 19);
KIV_FIELD_AT(SAnalogChannelParam, bTwoAlarm, 18);
KIV_FIELD_AT(SAnalogChannelParam, byAlarmState, 20);
KIV_FIELD_AT(SAnalogChannelParam, wHisMaxCode, 21);
KIV_FIELD_AT(SAnalogChannelParam, dwHisMaxRaw, 23);
KIV_FIELD_AT(SAnalogChannelParam, sHisMinCode, 26);
KIV_FIELD_AT(SAnalogChannelParam, fHisMin, 29);
KIV_FIELD_AT(SAnalogChannelParam, bEnabled, 30);
KIV_FIELD_AT(SAnalogChannelParam, wConvertMode, 31);
KIV_FIELD_AT(SAnalogChannelParam, wByteOrder, 32);
KIV_FIELD_AT(SAnalogChannelParam, fMultiplier, 33);
KIV_FIELD_AT(SAnalogChannelParam, fCodeLower, 39);
KIV_FIELD_AT(SAnalogChannelParam, strUnit, 40);
#pragma GCC diagnostic pop

#undef KIV_FIELD_AT
