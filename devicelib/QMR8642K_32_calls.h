/* Named per-function calls of the device library (included at the end of QMR8642K_32.h).
 *
 * Common rules: result 1 = done, 0 = failed (output buffers untouched). Channel ranges are first..last
 * inclusive; a range outside the module's channel count of the call's family, first > last, an
 * address above 255 or a null buffer fails without any request. Range buffers start at the first
 * channel (element 0 = channel first), one int32 per channel, unless marked "channel-indexed"
 * (element ch = channel ch). w = width argument (2 = 16-bit value, 4 = 32-bit value); the named calls
 * accept it as given. _Addr forms address the model's own registers: width or kind up to 2 = one
 * register per value, 3 or 4 = two registers per value, low-order register first.
 */
#ifndef QMR8642K_32_CALLS_H
#define QMR8642K_32_CALLS_H

#include <stdint.h>
#include <wchar.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Records ---- */
typedef struct SCounterStatus { int32_t v[21]; } SCounterStatus; /* 84 bytes, field i at 4*i */
/* The fields stand in another order than in SCounterStatus, so copy them one by one, not as a
   block: nInitValue is status field 11 (byte 44), nMaxValue field 10 (byte 40) and nGateLevel
   field 9 (byte 36). To change one setting, fill this record from QMR8642K_GetCounterSts, alter
   the field and pass it to QMR8642K_SetCounterMode. */
typedef struct SCounterMode {   /* SCounterStatus fields 0, 1, 2, 11, 10, 9 */
  int32_t nWorkMode, nBuildTime, nSignalMode, nInitValue, nMaxValue, nGateLevel;
} SCounterMode;
/* Not a slice of SCounterStatus either: the triggers lie there at bytes 28 and 32, the widths at
   20 and 24, and nFilterEnable, last here, at byte 16. A block copy from byte 16 would put the
   enable flag into nHighTrigger. */
typedef struct SCounterFilter { /* SCounterStatus fields 7, 8, 5, 6, 4 */
  int32_t nHighTrigger, nLowTrigger, nHighWidth, nLowWidth, nFilterEnable;
} SCounterFilter;
/* Unlike the mode and filter records this one matches a run of SCounterStatus: its six int32
   fields are the 24 bytes from byte 52 on, so nValue0 is field 16 at byte 64. Status fields 3, 12,
   19 and 20 belong to none of the three setting records. */
typedef struct SCounterAlarm {  /* SCounterStatus fields 13..18 */
  int32_t nAlarmMode, nEnable0, nEnable1, nValue0, nValue1, nUpperUpper;
} SCounterAlarm;
/* Twelve bytes have room for six 16-bit fields. The record is a plain byte array with no 16-bit
   alignment, so copy a field into a uint16_t with memcpy rather than reading it through a cast
   pointer. Being in host order, the fields need no byte swap. */
typedef struct STestParams { uint8_t b[12]; } STestParams;         /* 16-bit fields host order */
/* By offset: number 0, channel 1, sequence 2, code 4 and 5, ID 6 to 13, alarm 14; the sizes add up
   to 16 with a two-byte code. A code of 0x0123 is stored as 23 01, so build it as b[4] + 256 *
   b[5], which holds on a host of either byte order. */
typedef struct SSensorParam { uint8_t b[16]; } SSensorParam;       /* number, channel, sequence, -, code LE, ID[8], alarm, - */

/* ---- Analog inputs ---- */
int32_t QMR8642K_AIGetVal(int32_t h, int32_t a, int32_t* codes, int32_t first, int32_t last, int32_t w);
/* count is a number of values, not of registers. With reg 100, count 3 and w 4 the call covers
   input registers 100..105, and values[1] is register 102 plus 65536 times register 103. With w 2
   it covers 100..102, one register for each value. */
int32_t QMR8642K_AIGetVal_Addr(int32_t h, int32_t a, int32_t reg, int32_t* values, int32_t count, int32_t w); /* input registers */
int32_t QMR8642K_AIGetAvg(int32_t h, int32_t a, int32_t* code, int32_t count, int32_t w);
/* For channels 2..5 the array needs last - first + 1 = 4 elements, and flags[0] belongs to channel
   2. A caller that keeps one array for the whole module passes flags + first. */
int32_t QMR8642K_AIGetAvgEn(int32_t h, int32_t a, int32_t* flags, int32_t first, int32_t last);
/* A range that runs past the module's channels fails as a whole: the channels that do exist are
   not written either, because the check comes before the first request. */
int32_t QMR8642K_AISetAvgEn(int32_t h, int32_t a, const int32_t* flags, int32_t first, int32_t last);
int32_t QMR8642K_AIGetChanEn(int32_t h, int32_t a, int32_t* flags, int32_t first, int32_t last, int32_t w);
/* Flags are packed here, so they do not take a register each as the values of the other _Addr
   calls do: a 16-bit register has room for 16 flags, and a count of 20 reaches into a second
   register. In the caller's array each flag still has an int32 of its own. */
int32_t QMR8642K_AIGetChanEn_Addr(int32_t h, int32_t a, int32_t reg, int32_t* flags, int32_t count, int32_t w); /* bits of holding reg.. */
int32_t QMR8642K_AISetChanEn(int32_t h, int32_t a, const int32_t* flags, int32_t first, int32_t last, int32_t w);
int32_t QMR8642K_AISetChanEn_Addr(int32_t h, int32_t a, int32_t reg, const int32_t* flags, int32_t count, int32_t w);
int32_t QMR8642K_AIGetRng(int32_t h, int32_t a, int32_t* codes, int32_t first, int32_t last, int32_t w);
int32_t QMR8642K_AIGetRng_Addr(int32_t h, int32_t a, int32_t reg, int32_t* values, int32_t count, int32_t w);
int32_t QMR8642K_AISetRng(int32_t h, int32_t a, const int32_t* codes, int32_t first, int32_t last, int32_t w);
/* The width decides where the values land, not just how large they may be. Two values at reg 200
   go to registers 200 and 201 with w 2, but to 200..203 with w 4, so a width that does not fit the
   model writes into neighbouring registers or puts the second value in the wrong place. */
int32_t QMR8642K_AISetRng_Addr(int32_t h, int32_t a, int32_t reg, const int32_t* values, int32_t count, int32_t w);
int32_t QMR8642K_AIGetTransformMode(int32_t h, int32_t a, int32_t* mode, int32_t count, int32_t w);
int32_t QMR8642K_AISetTransformMode(int32_t h, int32_t a, const int32_t* mode, int32_t count, int32_t w);
int32_t QMR8642K_AIGetHistMax(int32_t h, int32_t a, int32_t* codes, int32_t first, int32_t last, int32_t w);
int32_t QMR8642K_AIGetHistMin(int32_t h, int32_t a, int32_t* codes, int32_t first, int32_t last, int32_t w);
int32_t QMR8642K_AIGetHistAvgMax(int32_t h, int32_t a, int32_t* code, int32_t count, int32_t w);
int32_t QMR8642K_AIGetHistAvgMin(int32_t h, int32_t a, int32_t* code, int32_t count, int32_t w);
/* The array is input here and is needed although nothing is read back: it has an element for each
   channel of first..last, and a null pointer fails before a request goes out. */
int32_t QMR8642K_AIResetHistMax(int32_t h, int32_t a, const int32_t* ones, int32_t first, int32_t last);
int32_t QMR8642K_AIResetHistMin(int32_t h, int32_t a, const int32_t* ones, int32_t first, int32_t last);
int32_t QMR8642K_AIResetHistAvgMax(int32_t h, int32_t a, const int32_t* one, int32_t count);
int32_t QMR8642K_AIResetHistAvgMin(int32_t h, int32_t a, const int32_t* one, int32_t count);
/* alarm modes: 0 off, 1 latched, 2 real-time */
int32_t QMR8642K_AIGetAlmModeHi(int32_t h, int32_t a, int32_t* modes, int32_t first, int32_t last, int32_t w);
/* High and low alarms have modes of their own, so a channel can latch its high alarm (1) while its
   low alarm is off (0). Reading or changing both takes one call for each side. */
int32_t QMR8642K_AIGetAlmModeLow(int32_t h, int32_t a, int32_t* modes, int32_t first, int32_t last, int32_t w);
int32_t QMR8642K_AISetAlmModeHi(int32_t h, int32_t a, const int32_t* modes, int32_t first, int32_t last, int32_t w);
int32_t QMR8642K_AISetAlmModeLow(int32_t h, int32_t a, const int32_t* modes, int32_t first, int32_t last, int32_t w);
int32_t QMR8642K_AIGetAvgAlmModeHi(int32_t h, int32_t a, int32_t* mode, int32_t count, int32_t w);
int32_t QMR8642K_AIGetAvgAlmModeLow(int32_t h, int32_t a, int32_t* mode, int32_t count, int32_t w);
int32_t QMR8642K_AISetAvgAlmModeHi(int32_t h, int32_t a, const int32_t* mode, int32_t count, int32_t w);
int32_t QMR8642K_AISetAvgAlmModeLow(int32_t h, int32_t a, const int32_t* mode, int32_t count, int32_t w);
int32_t QMR8642K_AIGetAlmValHi(int32_t h, int32_t a, int32_t* codes, int32_t first, int32_t last, int32_t w);
int32_t QMR8642K_AIGetAlmValLow(int32_t h, int32_t a, int32_t* codes, int32_t first, int32_t last, int32_t w);
/* Setting both limits takes this call and QMR8642K_AISetAlmValLow. Either can fail alone, and
   another thread's exchange may run between them, so the module can hold the new high limit beside
   the old low one; check both results. */
int32_t QMR8642K_AISetAlmValHi(int32_t h, int32_t a, const int32_t* codes, int32_t first, int32_t last, int32_t w);
int32_t QMR8642K_AISetAlmValLow(int32_t h, int32_t a, const int32_t* codes, int32_t first, int32_t last, int32_t w);
int32_t QMR8642K_AIGetAvgAlmValHi(int32_t h, int32_t a, int32_t* code, int32_t count, int32_t w);
int32_t QMR8642K_AIGetAvgAlmValLow(int32_t h, int32_t a, int32_t* code, int32_t count, int32_t w);
int32_t QMR8642K_AISetAvgAlmValHi(int32_t h, int32_t a, const int32_t* code, int32_t count, int32_t w);
int32_t QMR8642K_AISetAvgAlmValLow(int32_t h, int32_t a, const int32_t* code, int32_t count, int32_t w);
/* On a result of 0 the array keeps what it held before. A caller that polls into the same array
   must therefore look at the result, or it will take the states of an earlier poll for new ones. */
int32_t QMR8642K_AIGetAlmStatHi(int32_t h, int32_t a, int32_t* states, int32_t first, int32_t last);
int32_t QMR8642K_AIGetAlmStatLow(int32_t h, int32_t a, int32_t* states, int32_t first, int32_t last);
int32_t QMR8642K_AIGetAvgAlmStatHi(int32_t h, int32_t a, int32_t* state, int32_t count);
int32_t QMR8642K_AIGetAvgAlmStatLow(int32_t h, int32_t a, int32_t* state, int32_t count);
/* a zero clears the state of its channel */
int32_t QMR8642K_AIClrAlmStatHi(int32_t h, int32_t a, const int32_t* zeros, int32_t first, int32_t last);
/* To clear channels 2 and 3 alone, pass first 2, last 3 and an array of two zeros, with no
   elements for the other channels. This matters most for latched alarms (mode 1), whose state
   outlasts its cause; a real-time state (mode 2) follows the input. */
int32_t QMR8642K_AIClrAlmStatLow(int32_t h, int32_t a, const int32_t* zeros, int32_t first, int32_t last);
int32_t QMR8642K_AIClrAvgAlmStatHi(int32_t h, int32_t a, const int32_t* zero, int32_t count);
int32_t QMR8642K_AIClrAvgAlmStatLow(int32_t h, int32_t a, const int32_t* zero, int32_t count);
int32_t QMR8642K_DIGetBurnoutStat(int32_t h, int32_t a, int32_t* flags, int32_t first, int32_t last);

/* ---- Older analog-input calls (AD, averaging meters) ---- */
int32_t QMR8642K_ReadDeviceAD(int32_t h, int32_t a, int32_t* codes, int32_t first, int32_t last);
/* Elements are 16 bits wide here, an exception to the one int32 per channel of the common rules.
   Channels 2..5 fill 8 bytes; read as int32 values, those bytes would join two channels in one
   number. */
int32_t QMR8642K_ReadDeviceAD_WORD(int32_t h, int32_t a, uint16_t* codes, int32_t first, int32_t last);
/* reg is the register of channel 0 and the call adds first itself. With reg 256, first 2 and last
   5 it reads input registers 258..261 and puts register 258 into codes[0]. */
int32_t QMR8642K_ReadDeviceAD_WORD_Addr(int32_t h, int32_t a, int32_t reg, uint16_t* codes, int32_t first, int32_t last); /* input reg+first.. */
int32_t QMR8642K_GetModeAD(int32_t h, int32_t a, int32_t* code, int32_t ch);
int32_t QMR8642K_GetModeAD_Addr(int32_t h, int32_t a, int32_t reg, int32_t* code, int32_t ch);
int32_t QMR8642K_GetModeAD_Multi(int32_t h, int32_t a, int32_t* codes, int32_t first, int32_t last);
int32_t QMR8642K_GetModeAD_Multi_Addr(int32_t h, int32_t a, int32_t reg, int32_t* codes, int32_t first, int32_t last);
int32_t QMR8642K_SetModeAD(int32_t h, int32_t a, int32_t code, int32_t ch);
int32_t QMR8642K_SetModeAD_Addr(int32_t h, int32_t a, int32_t reg, int32_t code, int32_t ch);
int32_t QMR8642K_SetModeAD_Multi(int32_t h, int32_t a, const int32_t* codes, int32_t first, int32_t last);
int32_t QMR8642K_SetModeAD_Multi_Addr(int32_t h, int32_t a, int32_t reg, const int32_t* codes, int32_t first, int32_t last);
int32_t QMR8642K_GetDeviceADStatus(int32_t h, int32_t a, int32_t count, uint8_t* enables);
/* The array is read from enables[first] to enables[last], so channels 2..5 need at least six
   bytes, the first two of them unused. Do not pass enables + first, which would shift the flags by
   first a second time. */
int32_t QMR8642K_SetDeviceADEanble(int32_t h, int32_t a, const uint8_t* enables, int32_t first, int32_t last); /* channel-indexed */
int32_t QMR8642K_GetChanEnableSts(int32_t h, int32_t a, uint8_t* enables, int32_t count);
int32_t QMR8642K_SetChanEnableSts(int32_t h, int32_t a, const uint8_t* enables, int32_t count);
int32_t QMR8642K_GetInputRange_Multi(int32_t h, int32_t a, int32_t* codes, int32_t first, int32_t last);
/* The reading call and this one index their arrays differently. QMR8642K_GetInputRange_Multi puts
   channel first into codes[0], while this call takes it from codes[first]. After reading channels
   2..5, move the four codes to elements 2..5 before writing them back; the same pointer would send
   the wrong codes and read past a four-element array. */
int32_t QMR8642K_SetInputRange_Multi(int32_t h, int32_t a, const int32_t* codes, int32_t first, int32_t last); /* channel-indexed */
int32_t QMR8642K_AMM_AD_ReadWORD(int32_t h, int32_t a, int32_t* codes, int32_t first, int32_t last);
/* kind stands before the range and has the same type as first and last, so the compiler cannot
   notice a swap. The arguments 1, 0, 7 ask for the maxima of channels 0..7; given as 0, 7, 1 they
   name a range with first > last, which fails without a request. */
int32_t QMR8642K_AMM_AD_ReadHistoryData(int32_t h, int32_t a, int32_t* codes, int32_t kind, int32_t first, int32_t last); /* kind 1 max, 2 min */
int32_t QMR8642K_AMM_AD_ReadAverageData(int32_t h, int32_t a, int32_t* code);
int32_t QMR8642K_AMM_AD_ResetHistoryData(int32_t h, int32_t a, int32_t kind, int32_t first, int32_t last);
int32_t QMR8642K_AMM_AD_GetInputRange(int32_t h, int32_t a, int32_t* code, int32_t ch);
int32_t QMR8642K_AMM_AD_SetInputRange(int32_t h, int32_t a, int32_t code, int32_t ch);
int32_t QMR8642K_AMM_AD_GetChanEnableSts(int32_t h, int32_t a, uint8_t* enables, int32_t first, int32_t last);
/* Takes a count where the reading call takes first..last, so a caller cannot name the channel to
   start from: the two argument lists are not interchangeable. */
int32_t QMR8642K_AMM_AD_SetChanEnableSts(int32_t h, int32_t a, const uint8_t* enables, int32_t count);
int32_t QMR8642K_GetGroundingAD(int32_t h, int32_t a, int32_t* mode, int32_t reserved);
int32_t QMR8642K_SetGroundingAD(int32_t h, int32_t a, int32_t mode, int32_t reserved);
/* Subtract 4 to get the period index: a code of 4 is index 0 and a code of 9 is index 5. A code
   used directly as an index into a table of periods would be four entries too far. */
int32_t QMR8642K_GetDevSampleRate(int32_t h, int32_t a, int32_t* code);  /* code = period index + 4 */
int32_t QMR8642K_SetDevSampleRate(int32_t h, int32_t a, int32_t code);
int32_t QMR8642K_GetTestPara(int32_t h, int32_t a, STestParams* params);
/* The record has no mark for which fields changed. Fill it with QMR8642K_GetTestPara, alter the
   field in question and write it back, so that the remaining fields carry the module's present
   values instead of leftover bytes. */
int32_t QMR8642K_SetTestPara(int32_t h, int32_t a, const STestParams* params);
int32_t QMR8642K_GetLowLimitVal(int32_t h, int32_t a, int32_t* code, int32_t first, int32_t last);
int32_t QMR8642K_GetHighLimitVal(int32_t h, int32_t a, int32_t* code, int32_t first, int32_t last);
int32_t QMR8642K_SetLowLimitVal(int32_t h, int32_t a, const int32_t* code, int32_t first, int32_t last);
int32_t QMR8642K_SetHighLimitVal(int32_t h, int32_t a, const int32_t* code, int32_t first, int32_t last);
int32_t QMR8642K_GetAlarmPulse(int32_t h, int32_t a, int32_t* level, int32_t reserved);
int32_t QMR8642K_SetAlarmPulse(int32_t h, int32_t a, int32_t level, int32_t reserved);
/* holding reg+first.., one register per channel */
int32_t QMR8642K_GetADLowLimitVal_Addr(int32_t h, int32_t a, int32_t reg, int32_t* codes, int32_t first, int32_t last);
/* With reg 300, first 2 and last 4 the registers are 302..304 and codes[0] is channel 2. reg stays
   the register of channel 0 even when the range starts later; a caller that adds first to it would
   shift the range twice. */
int32_t QMR8642K_GetADHighLimitVal_Addr(int32_t h, int32_t a, int32_t reg, int32_t* codes, int32_t first, int32_t last);
int32_t QMR8642K_SetADLowLimitVal_Addr(int32_t h, int32_t a, int32_t reg, const int32_t* codes, int32_t first, int32_t last);
int32_t QMR8642K_GetADAlarmMode_Addr(int32_t h, int32_t a, int32_t reg, int32_t* modes, int32_t first, int32_t last);
int32_t QMR8642K_SetADAlarmMode_Addr(int32_t h, int32_t a, int32_t reg, const int32_t* modes, int32_t first, int32_t last);
int32_t QMR8642K_GetAlarmSts_Addr(int32_t h, int32_t a, int32_t reg, int32_t* states, int32_t first, int32_t last);
int32_t QMR8642K_SetAlarmSts_Addr(int32_t h, int32_t a, int32_t reg, const int32_t* states, int32_t first, int32_t last);
int32_t QMR8642K_SetADAlarmSts(int32_t h, int32_t a, const int32_t* zeros, int32_t first, int32_t last);

/* ---- Analog outputs (codes 12-bit unless the model says otherwise) ---- */
int32_t QMR8642K_WriteDeviceDA(int32_t h, int32_t a, int32_t code, int32_t ch);
/* A 12-bit code runs from 0 to 4095 and is not a voltage or current in itself; turning it into one
   also needs the channel's output range, which QMR8642K_GetOutPutRangeDA reads. */
int32_t QMR8642K_GetDeviceDAVal(int32_t h, int32_t a, int32_t* code, int32_t ch);
int32_t QMR8642K_GetOutPutRangeDA(int32_t h, int32_t a, int32_t* code, int32_t ch);
int32_t QMR8642K_SetOutPutRangeDA(int32_t h, int32_t a, int32_t code, int32_t ch);
int32_t QMR8642K_GetPowerOnValueDA(int32_t h, int32_t a, int32_t* code, int32_t ch);
int32_t QMR8642K_SetPowerOnValueDA(int32_t h, int32_t a, int32_t code, int32_t ch);
int32_t QMR8642K_GetSafeValueDA(int32_t h, int32_t a, int32_t* code, int32_t ch);
int32_t QMR8642K_SetSafeValueDA(int32_t h, int32_t a, int32_t code, int32_t ch);
int32_t QMR8642K_GetSlopeDA(int32_t h, int32_t a, int32_t* code, int32_t ch);
int32_t QMR8642K_SetSlopeDA(int32_t h, int32_t a, int32_t code, int32_t ch);
/* holding reg+ch, channel-indexed buffers */
int32_t QMR8642K_WriteDeviceDA_Addr(int32_t h, int32_t a, int32_t reg, const int32_t* codes, int32_t first, int32_t last);
/* Registers are found as in the analog-input limit calls, but the buffer is laid out differently.
   With reg 40, first 2 and last 3, registers 42 and 43 belong to codes[2] and codes[3], so the
   array needs last + 1 = 4 elements. The limit calls would use elements 0 and 1 for the same
   range. */
int32_t QMR8642K_GetDeviceDAVal_Addr(int32_t h, int32_t a, int32_t reg, int32_t* codes, int32_t first, int32_t last);
int32_t QMR8642K_GetOutPutRangeDA_Addr(int32_t h, int32_t a, int32_t reg, int32_t* codes, int32_t first, int32_t last);
int32_t QMR8642K_SetOutPutRangeDA_Addr(int32_t h, int32_t a, int32_t reg, const int32_t* codes, int32_t first, int32_t last);
int32_t QMR8642K_GetPowerOnValueDA_Addr(int32_t h, int32_t a, int32_t reg, int32_t* codes, int32_t first, int32_t last);
int32_t QMR8642K_SetPowerOnValueDA_Addr(int32_t h, int32_t a, int32_t reg, const int32_t* codes, int32_t first, int32_t last);
int32_t QMR8642K_GetSafeValueDA_Addr(int32_t h, int32_t a, int32_t reg, int32_t* codes, int32_t first, int32_t last);
int32_t QMR8642K_SetSafeValueDA_Addr(int32_t h, int32_t a, int32_t reg, const int32_t* codes, int32_t first, int32_t last);

/* ---- Digital inputs ---- */
/* One byte per input (nonzero = on); on a module without inputs, the analog channels' break flags. */
int32_t QMR8642K_GetDeviceDI(int32_t h, int32_t a, uint8_t* states, int32_t count);
/* With reg 16, first 3 and last 5 the discretes are 19..21, and states[0] is discrete 19. The
   result has a byte for each input, not the packed bits that Modbus sends. */
int32_t QMR8642K_GetDeviceDI_Addr(int32_t h, int32_t a, int32_t reg, uint8_t* states, int32_t first, int32_t last); /* discretes reg+first.. */
/* One call reads one kind of latch, so seeing both edges takes two calls. Zero is a real choice
   here, the falling edge, and does not mean "none". */
int32_t QMR8642K_GetLatchStatus(int32_t h, int32_t a, int32_t kind, uint8_t* states, int32_t count); /* kind 1 rising, 0 falling */
/* older coding: mode 0 input, 1 counter, 2 latch; edge 1 rising, 0 falling */
int32_t QMR8642K_GetModeDI(int32_t h, int32_t a, int32_t* modes, int32_t* edges, int32_t first, int32_t last);
/* Mode and edge are separate arguments in this coding, whereas QMR8642K_DISetMode folds the edge
   into the mode: a latch on the rising edge is mode 2 with edge 1 here and mode 2 there, but a
   latch on the falling edge is mode 2 with edge 0 here and mode 3 there. */
int32_t QMR8642K_SetModeDI(int32_t h, int32_t a, int32_t mode, int32_t edge, int32_t ch);
int32_t QMR8642K_GetCNTDI(int32_t h, int32_t a, uint32_t* counts, int32_t first, int32_t last);
int32_t QMR8642K_SetCNTDI(int32_t h, int32_t a, int32_t initValue, int32_t ch);
int32_t QMR8642K_GetCNTDI_InitValue(int32_t h, int32_t a, int32_t* values, int32_t first, int32_t last);
int32_t QMR8642K_StartDeviceDI(int32_t h, int32_t a, int32_t ch);
int32_t QMR8642K_StopDeviceDI(int32_t h, int32_t a, int32_t ch);
int32_t QMR8642K_ClearCNTVal(int32_t h, int32_t a, int32_t ch);
int32_t QMR8642K_ClearLatchStatus(int32_t h, int32_t a, int32_t ch);
int32_t QMR8642K_StartLatch(int32_t h, int32_t a, int32_t ch);
int32_t QMR8642K_StopLatch(int32_t h, int32_t a, int32_t ch);
/* 8-bit masks, bit i = channel i */
int32_t QMR8642K_EnableCNT(int32_t h, int32_t a, int32_t mask);
/* A mask of 5 means channels 0 and 2. The mask given to QMR8642K_EnableCNT covers the eight
   channels together, so to switch one, read the mask here, change its bit and write the result.
   Another thread may write between the two calls; callers that share a module need a lock of their
   own around the pair. */
int32_t QMR8642K_GetEnableCNT(int32_t h, int32_t a, int32_t* mask);
int32_t QMR8642K_UpperLimitAlarmEnable(int32_t h, int32_t a, int32_t mask);
int32_t QMR8642K_GetUpperLimitAlarmEnable(int32_t h, int32_t a, int32_t* mask);
int32_t QMR8642K_LowerLimitAlarmEnable(int32_t h, int32_t a, int32_t mask);
int32_t QMR8642K_GetLowerLimitAlarmEnable(int32_t h, int32_t a, int32_t* mask);
int32_t QMR8642K_SetLimitAlarmMode(int32_t h, int32_t a, int32_t mask);
int32_t QMR8642K_GetLimitAlarmMode(int32_t h, int32_t a, int32_t* mask);
/* newer coding: mode 0 input, 1 counter, 2 low-to-high latch, 3 high-to-low latch, 4 frequency */
int32_t QMR8642K_DIGetMode(int32_t h, int32_t a, int32_t* modes, int32_t first, int32_t last, int32_t w);
/* Do not pass values from QMR8642K_GetModeDI through unchanged: its mode 2 leaves the edge to a
   second array, while 2 here names the low-to-high latch, so a falling-edge latch would be turned
   round. Frequency, mode 4, has no counterpart in the older coding. */
int32_t QMR8642K_DISetMode(int32_t h, int32_t a, const int32_t* modes, int32_t first, int32_t last, int32_t w);
int32_t QMR8642K_DIGetStat(int32_t h, int32_t a, int32_t* states, int32_t first, int32_t last);
int32_t QMR8642K_DIGetReverseStat(int32_t h, int32_t a, int32_t* flags, int32_t first, int32_t last);
int32_t QMR8642K_DISetReverseStat(int32_t h, int32_t a, const int32_t* flags, int32_t first, int32_t last);
int32_t QMR8642K_DIGetFilterEn(int32_t h, int32_t a, int32_t* flags, int32_t first, int32_t last);
int32_t QMR8642K_DISetFilterEn(int32_t h, int32_t a, const int32_t* flags, int32_t first, int32_t last);
int32_t QMR8642K_DIGetLvWidLow(int32_t h, int32_t a, int32_t* ms, int32_t first, int32_t last, int32_t w);
int32_t QMR8642K_DISetLvWidLow(int32_t h, int32_t a, const int32_t* ms, int32_t first, int32_t last, int32_t w);
int32_t QMR8642K_DIGetLvWidHi(int32_t h, int32_t a, int32_t* ms, int32_t first, int32_t last, int32_t w);
int32_t QMR8642K_DISetLvWidHi(int32_t h, int32_t a, const int32_t* ms, int32_t first, int32_t last, int32_t w);
/* What a number means depends on the channel's mode, so read QMR8642K_DIGetMode as well: 12345 is
   a count in mode 1 but 1234.5 Hz in mode 4. A range may mix both kinds. */
int32_t QMR8642K_DIGetCntVal(int32_t h, int32_t a, uint32_t* counts, int32_t first, int32_t last, int32_t w); /* mode 4: 0.1 Hz */
/* The range alone says what to clear; there is no array of flags as in the analog alarm clears, so
   channels that do not adjoin, such as 1 and 4, need a call each. */
int32_t QMR8642K_DIClrCntVal(int32_t h, int32_t a, int32_t first, int32_t last);
int32_t QMR8642K_DIGetCntInitVal(int32_t h, int32_t a, int32_t* values, int32_t first, int32_t last, int32_t w);
int32_t QMR8642K_DISetCntInitVal(int32_t h, int32_t a, const int32_t* values, int32_t first, int32_t last, int32_t w);
/* One call can start some counters of the range and stop others: for channels 2..4 the flags 1, 0,
   1 start 2 and 4 and stop 3. QMR8642K_StartDeviceDI and QMR8642K_StopDeviceDI take a single
   channel. */
int32_t QMR8642K_DISetCntEn(int32_t h, int32_t a, const int32_t* flags, int32_t first, int32_t last); /* 1 start, 0 stop */
int32_t QMR8642K_DIGetCntOverflow(int32_t h, int32_t a, int32_t* flags, int32_t first, int32_t last);
int32_t QMR8642K_DIClrCntOverflow(int32_t h, int32_t a, int32_t first, int32_t last);
int32_t QMR8642K_DIGetLatchStat(int32_t h, int32_t a, int32_t* flags, int32_t first, int32_t last);
int32_t QMR8642K_DIClrLatchStat(int32_t h, int32_t a, int32_t first, int32_t last);
/* single-input module: channel 0 of the same block */
int32_t QMR8642K_DI_GetMode(int32_t h, int32_t a, int32_t* mode, int32_t first, int32_t last);
int32_t QMR8642K_DI_SetMode(int32_t h, int32_t a, int32_t mode, int32_t ch);
/* The range arguments keep the shape of the many-channel calls. As the module has one input, 0 and
   0 are the values that pass the range check, and the buffer needs one element. */
int32_t QMR8642K_DI_GetValue(int32_t h, int32_t a, int32_t* value, int32_t first, int32_t last);
int32_t QMR8642K_DI_SetValue(int32_t h, int32_t a, const int32_t* value, int32_t first, int32_t last);
int32_t QMR8642K_DI_GetReverseValue(int32_t h, int32_t a, uint8_t* flag);
int32_t QMR8642K_DI_SetReverseValue(int32_t h, int32_t a, const uint8_t* flag);
int32_t QMR8642K_DI_GetFilterEnable(int32_t h, int32_t a, uint8_t* flag);
int32_t QMR8642K_DI_SetFilterEnable(int32_t h, int32_t a, const uint8_t* flag);
int32_t QMR8642K_DI_GetLowLevelTime(int32_t h, int32_t a, int32_t* width, int32_t first, int32_t last);
int32_t QMR8642K_DI_SetLowLevelTime(int32_t h, int32_t a, const int32_t* width, int32_t first, int32_t last);
int32_t QMR8642K_DI_GetHighLevelTime(int32_t h, int32_t a, int32_t* width, int32_t first, int32_t last);
int32_t QMR8642K_DI_SetHighLevelTime(int32_t h, int32_t a, const int32_t* width, int32_t first, int32_t last);
int32_t QMR8642K_DI_GetLatchStatus(int32_t h, int32_t a, uint8_t* flag);
int32_t QMR8642K_DI_SetLatchStatus(int32_t h, int32_t a, int32_t value);     /* 0 clears */
int32_t QMR8642K_DI_GetOverflowStatus(int32_t h, int32_t a, uint8_t* flag);
int32_t QMR8642K_DI_SetOverflowStatus(int32_t h, int32_t a, int32_t value);  /* 0 clears */

/* ---- Digital outputs ---- */
/* 16-byte records, one byte per output; bytes past the module's outputs read 0 */
int32_t QMR8642K_GetDeviceDO(int32_t h, int32_t a, uint8_t* record);
/* The array starts at output first, while the record from QMR8642K_GetDeviceDO starts at output 0.
   To write outputs 2..5 back from such a record, pass record + 2; passing the record itself would
   give output 2 the state of output 0. */
int32_t QMR8642K_SetDeviceDO(int32_t h, int32_t a, const uint8_t* states, int32_t first, int32_t last);
int32_t QMR8642K_GetPowerOnValueDO(int32_t h, int32_t a, uint8_t* record);
/* The record is 16 bytes long even for a module with fewer outputs, so do not pass a shorter
   array. To change one output, read the record with QMR8642K_GetPowerOnValueDO, alter its byte and
   pass the whole record back. */
int32_t QMR8642K_SetPowerOnValueDO(int32_t h, int32_t a, const uint8_t* record);
int32_t QMR8642K_GetSafeValueDO(int32_t h, int32_t a, uint8_t* record);
int32_t QMR8642K_SetSafeValueDO(int32_t h, int32_t a, const uint8_t* record);
int32_t QMR8642K_GetDeviceSafeOutENDO(int32_t h, int32_t a, uint8_t* record); /* byte ch = enable 0/1 */
/* Sets one output per call, whereas the reading call returns the flags of the module's outputs
   together; changing several means a call for each, and a failure part way leaves the earlier ones
   changed. */
int32_t QMR8642K_SetDeviceSafeOutENDO(int32_t h, int32_t a, int32_t enable, int32_t ch);
int32_t QMR8642K_GetDOPowerOnValue(int32_t h, int32_t a, uint8_t* bytes, int32_t count);
int32_t QMR8642K_SetDOPowerOnValue(int32_t h, int32_t a, const uint8_t* bytes, int32_t count);
int32_t QMR8642K_GetDOSafeValue(int32_t h, int32_t a, uint8_t* bytes, int32_t count);
int32_t QMR8642K_SetDOSafeValue(int32_t h, int32_t a, const uint8_t* bytes, int32_t count);
/* modes 0 immediate, 1 low-to-high delay, 2 high-to-low delay, 3 pulse (1-based on some models); ms */
int32_t QMR8642K_DOGetStat(int32_t h, int32_t a, int32_t* states, int32_t first, int32_t last);
int32_t QMR8642K_DOSetStat(int32_t h, int32_t a, const int32_t* states, int32_t first, int32_t last);
int32_t QMR8642K_DOGetMode(int32_t h, int32_t a, int32_t* modes, int32_t first, int32_t last, int32_t w);
/* Know the model's base before writing: where modes are 1-based, immediate is 1 and pulse is 4, so
   a 3 meant as pulse would select the high-to-low delay. The range check covers channels and says
   nothing about the modes. */
int32_t QMR8642K_DOSetMode(int32_t h, int32_t a, const int32_t* modes, int32_t first, int32_t last, int32_t w);
int32_t QMR8642K_DOGetPowerOnStat(int32_t h, int32_t a, int32_t* values, int32_t first, int32_t last);
int32_t QMR8642K_DOSetPowerOnStat(int32_t h, int32_t a, const int32_t* values, int32_t first, int32_t last);
int32_t QMR8642K_DOGetSafeStat(int32_t h, int32_t a, int32_t* values, int32_t first, int32_t last);
int32_t QMR8642K_DOSetSafeStat(int32_t h, int32_t a, const int32_t* values, int32_t first, int32_t last);
int32_t QMR8642K_DOGetDelayLowToHi(int32_t h, int32_t a, int32_t* ms, int32_t first, int32_t last, int32_t w);
/* With w 2 a time is a 16-bit number of milliseconds and ends at 65535, about 65.5 seconds. Longer
   delays need w 4, on a model that keeps them as 32-bit values. */
int32_t QMR8642K_DOSetDelayLowToHi(int32_t h, int32_t a, const int32_t* ms, int32_t first, int32_t last, int32_t w);
int32_t QMR8642K_DOGetDelayHiToLow(int32_t h, int32_t a, int32_t* ms, int32_t first, int32_t last, int32_t w);
int32_t QMR8642K_DOSetDelayHiToLow(int32_t h, int32_t a, const int32_t* ms, int32_t first, int32_t last, int32_t w);
int32_t QMR8642K_DOGetPulseWidLow(int32_t h, int32_t a, int32_t* ms, int32_t first, int32_t last, int32_t w);
int32_t QMR8642K_DOSetPulseWidLow(int32_t h, int32_t a, const int32_t* ms, int32_t first, int32_t last, int32_t w);
int32_t QMR8642K_DOGetPulseWidHi(int32_t h, int32_t a, int32_t* ms, int32_t first, int32_t last, int32_t w);
int32_t QMR8642K_DOSetPulseWidHi(int32_t h, int32_t a, const int32_t* ms, int32_t first, int32_t last, int32_t w);
int32_t QMR8642K_DOGetPulseCount(int32_t h, int32_t a, int32_t* counts, int32_t first, int32_t last, int32_t w);
/* Two values are commands, not counts: 0 runs without end and 1 stops. Code that works out a
   number of pulses must treat these two apart, or a result of 0 starts an endless train and a
   result of 1 gives no pulse. */
int32_t QMR8642K_DOSetPulseCount(int32_t h, int32_t a, const int32_t* counts, int32_t first, int32_t last, int32_t w); /* 0 continuous, 1 stop */
int32_t QMR8642K_DOGetPulseAddCount(int32_t h, int32_t a, int32_t* counts, int32_t first, int32_t last, int32_t w);
int32_t QMR8642K_DOSetPulseAddCount(int32_t h, int32_t a, const int32_t* counts, int32_t first, int32_t last, int32_t w);
/* register-addressed: states are coils reg+i; modes holding reg+i; DO_* parameters 32-bit at
 * holding base + 2*ch, channel-indexed buffers */
int32_t QMR8642K_DOGetStat_Addr(int32_t h, int32_t a, int32_t reg, int32_t* states, int32_t count);
int32_t QMR8642K_DOSetStat_Addr(int32_t h, int32_t a, int32_t ch, const int32_t* state, int32_t count);
int32_t QMR8642K_DOGetMode_Addr(int32_t h, int32_t a, int32_t reg, int32_t* modes, int32_t count, int32_t w);
int32_t QMR8642K_DOSetMode_Addr(int32_t h, int32_t a, int32_t reg, const int32_t* modes, int32_t count, int32_t w);
int32_t QMR8642K_DO_GetHighLevelTime_Addr(int32_t h, int32_t a, int32_t reg, int32_t* values, int32_t first, int32_t last);
/* With reg 256, channel 2 starts at register 256 + 2*2 = 260 and channel 3 at 262, so first 2 and
   last 3 cover 260..263. The values come from values[2] and values[3]. No width argument exists
   because these parameters are 32-bit. */
int32_t QMR8642K_DO_SetHighLevelTime_Addr(int32_t h, int32_t a, int32_t reg, const int32_t* values, int32_t first, int32_t last);
int32_t QMR8642K_DO_GetLowLevelTime_Addr(int32_t h, int32_t a, int32_t reg, int32_t* values, int32_t first, int32_t last);
int32_t QMR8642K_DO_SetLowLevelTime_Addr(int32_t h, int32_t a, int32_t reg, const int32_t* values, int32_t first, int32_t last);
int32_t QMR8642K_DO_GetPulseCount_Addr(int32_t h, int32_t a, int32_t reg, int32_t* values, int32_t first, int32_t last);
int32_t QMR8642K_DO_SetPulseCount_Addr(int32_t h, int32_t a, int32_t reg, const int32_t* values, int32_t first, int32_t last);
int32_t QMR8642K_DO_GetLToHDelayTime_Addr(int32_t h, int32_t a, int32_t reg, int32_t* values, int32_t first, int32_t last);
int32_t QMR8642K_DO_SetLToHDelayTime_Addr(int32_t h, int32_t a, int32_t reg, const int32_t* values, int32_t first, int32_t last);
int32_t QMR8642K_DO_GetHToLDelayTime_Addr(int32_t h, int32_t a, int32_t reg, int32_t* values, int32_t first, int32_t last);
int32_t QMR8642K_DO_SetHToLDelayTime_Addr(int32_t h, int32_t a, int32_t reg, const int32_t* values, int32_t first, int32_t last);
int32_t QMR8642K_DO_GetPulseAddCount_Addr(int32_t h, int32_t a, int32_t reg, int32_t* values, int32_t first, int32_t last);
int32_t QMR8642K_DO_SetPulseAddCount_Addr(int32_t h, int32_t a, int32_t reg, const int32_t* values, int32_t first, int32_t last);
/* Coils take one address per channel, not the two registers of the 32-bit parameters above: with
   reg 16, channel 3 is coil 19 and lands in states[3]. Reading channels 3..5 thus needs a buffer
   of six bytes. */
int32_t QMR8642K_DO_GetValue_Addr(int32_t h, int32_t a, int32_t reg, uint8_t* states, int32_t first, int32_t last);       /* coils, channel-indexed */
int32_t QMR8642K_DO_SetValue_Addr(int32_t h, int32_t a, int32_t reg, const uint8_t* states, int32_t first, int32_t last);
/* single-output module: channel 0 of the same block */
int32_t QMR8642K_DO_GetMode(int32_t h, int32_t a, int32_t* mode, int32_t first, int32_t last);
int32_t QMR8642K_DO_SetMode(int32_t h, int32_t a, int32_t mode, int32_t ch);
int32_t QMR8642K_DO_GetPowerOnStatus(int32_t h, int32_t a, uint8_t* state);
int32_t QMR8642K_DO_SetPowerOnStatus(int32_t h, int32_t a, int32_t state);
int32_t QMR8642K_DO_GetSafeStatus(int32_t h, int32_t a, uint8_t* state);
int32_t QMR8642K_DO_GetLToHDelayTime(int32_t h, int32_t a, int32_t* value, int32_t first, int32_t last);
int32_t QMR8642K_DO_SetLToHDelayTime(int32_t h, int32_t a, const int32_t* value, int32_t first, int32_t last);
int32_t QMR8642K_DO_GetHToLDelayTime(int32_t h, int32_t a, int32_t* value, int32_t first, int32_t last);
int32_t QMR8642K_DO_SetHToLDelayTime(int32_t h, int32_t a, const int32_t* value, int32_t first, int32_t last);
int32_t QMR8642K_DO_GetHighLevelTime(int32_t h, int32_t a, int32_t* value, int32_t first, int32_t last);
int32_t QMR8642K_DO_SetHighLevelTime(int32_t h, int32_t a, const int32_t* value, int32_t first, int32_t last);
int32_t QMR8642K_DO_GetLowLevelTime(int32_t h, int32_t a, int32_t* value, int32_t first, int32_t last);
int32_t QMR8642K_DO_SetLowLevelTime(int32_t h, int32_t a, const int32_t* value, int32_t first, int32_t last);
int32_t QMR8642K_DO_GetPulseCount(int32_t h, int32_t a, int32_t* value, int32_t first, int32_t last);
int32_t QMR8642K_DO_SetPulseCount(int32_t h, int32_t a, const int32_t* value, int32_t first, int32_t last);
int32_t QMR8642K_DO_GetPulseAddCount(int32_t h, int32_t a, int32_t* value, int32_t first, int32_t last);
int32_t QMR8642K_DO_SetPulseAddCount(int32_t h, int32_t a, const int32_t* value, int32_t first, int32_t last);

/* ---- Counters ---- */
int32_t QMR8642K_GetCounterSts(int32_t h, int32_t a, SCounterStatus* status, int32_t n);
int32_t QMR8642K_SetCounterMode(int32_t h, int32_t a, const SCounterMode* mode, int32_t n);
int32_t QMR8642K_InitCounterFilter(int32_t h, int32_t a, const SCounterFilter* filter, int32_t n);
int32_t QMR8642K_EnableFilter(int32_t h, int32_t a, int32_t enable, int32_t n);
/* Hands over the six alarm settings together, so fill them all, for instance from status fields 13
   to 18. QMR8642K_SetCounterAlarmMode needs no record and suits a change of the mode alone. */
int32_t QMR8642K_InitCounterAlarm(int32_t h, int32_t a, const SCounterAlarm* alarm);
int32_t QMR8642K_SetCounterAlarmMode(int32_t h, int32_t a, int32_t mode);
/* Both pointers are outputs and neither may be null, even when the caller wants one of the two.
   After a failure both keep their old values. */
int32_t QMR8642K_GetCounterAlarmSts(int32_t h, int32_t a, int32_t* alarm, int32_t* output, int32_t n);
int32_t QMR8642K_GetCounterCurVal(int32_t h, int32_t a, uint32_t* count, int32_t n);
int32_t QMR8642K_GetFreqCurVal(int32_t h, int32_t a, uint32_t* frequency, int32_t n);
int32_t QMR8642K_StartCounter(int32_t h, int32_t a, int32_t n);
int32_t QMR8642K_StopCounter(int32_t h, int32_t a, int32_t n);
int32_t QMR8642K_ResetCounter(int32_t h, int32_t a, int32_t n);
/* Output first is taken from outputs[first], so this call accepts an array that holds a byte for
   each output of the module. QMR8642K_SetDeviceDO expects the same states from element 0 on. */
int32_t QMR8642K_SetCounterDO(int32_t h, int32_t a, const uint8_t* outputs, int32_t first, int32_t last); /* channel-indexed */
int32_t QMR8642K_GetLEDCounterCH(int32_t h, int32_t a, int32_t* counter);
int32_t QMR8642K_SetLEDCounterCH(int32_t h, int32_t a, int32_t counter);
/* mode word: bit 0 frequency, bit 1 down, bit 2 stop on overflow, bit 3 two-phase */
int32_t QMR8642K_GetModeCNT(int32_t h, int32_t a, int32_t* mode, int32_t ch);
/* The word is set as a whole: 10, binary 1010, counts down in two-phase mode and leaves frequency
   and stop on overflow off. To change one bit, start from the word QMR8642K_GetModeCNT returns, or
   the other three are set to whatever the new word holds. */
int32_t QMR8642K_SetModeCNT(int32_t h, int32_t a, int32_t mode, int32_t ch);
/* Counts are signed here but unsigned in QMR8642K_GetCounterCurVal. A 32-bit count of 2147483648
   or more shows as negative; cast it to uint32_t before comparing or printing it as an unsigned
   count. */
int32_t QMR8642K_GetCNTValue(int32_t h, int32_t a, int32_t* counts, int32_t first, int32_t last);
int32_t QMR8642K_SetCNTValue(int32_t h, int32_t a, int32_t value, int32_t ch);
int32_t QMR8642K_GetCNTMaxValue(int32_t h, int32_t a, int32_t* values, int32_t first, int32_t last);
int32_t QMR8642K_SetCNTMaxValue(int32_t h, int32_t a, int32_t value, int32_t ch);
int32_t QMR8642K_GetCNTMinValue(int32_t h, int32_t a, int32_t* values, int32_t first, int32_t last);
int32_t QMR8642K_SetCNTMinValue(int32_t h, int32_t a, int32_t value, int32_t ch);
int32_t QMR8642K_GetCNTInitValue(int32_t h, int32_t a, int32_t* values, int32_t first, int32_t last);
int32_t QMR8642K_SetCNTInitValue(int32_t h, int32_t a, int32_t value, int32_t ch);
int32_t QMR8642K_GetUpperLimitAlarmVal(int32_t h, int32_t a, int32_t* values, int32_t first, int32_t last);
int32_t QMR8642K_SetUpperLimitAlarmVal(int32_t h, int32_t a, int32_t value, int32_t ch);
int32_t QMR8642K_GetLowerLimitAlarmVal(int32_t h, int32_t a, int32_t* values, int32_t first, int32_t last);
int32_t QMR8642K_SetLowerLimitAlarmVal(int32_t h, int32_t a, int32_t value, int32_t ch);
int32_t QMR8642K_GetLed(int32_t h, int32_t a, int32_t* channel);
int32_t QMR8642K_SetLed(int32_t h, int32_t a, int32_t channel);

/* ---- Watchdog and safe communication (times in 0.1 s, 0 = off) ---- */
int32_t QMR8642K_EnableWatchdog(int32_t h, int32_t a);
int32_t QMR8642K_CloseWatchdog(int32_t h, int32_t a);
int32_t QMR8642K_GetWatchdogStatus(int32_t h, int32_t a, int32_t* status);   /* 1 = tripped */
int32_t QMR8642K_ResetWatchdogStatus(int32_t h, int32_t a);
int32_t QMR8642K_GetWatchdogTimeoutVal(int32_t h, int32_t a, int32_t* timeout);
/* A value of 50 is 5 seconds. A time given in seconds would be ten times too short, and one below
   a second rounded down to 0 would switch the time-out off instead of making it short. */
int32_t QMR8642K_SetWatchdogTimeoutVal(int32_t h, int32_t a, int32_t timeout);
int32_t QMR8642K_GetDevSafeTime(int32_t h, int32_t a, int32_t* time);
int32_t QMR8642K_SetDevSafeTime(int32_t h, int32_t a, int32_t time);
int32_t QMR8642K_GetDevSafeTime_Addr(int32_t h, int32_t a, int32_t reg, int32_t* value);  /* holding reg */
int32_t QMR8642K_SetDevSafeTime_Addr(int32_t h, int32_t a, int32_t reg, int32_t value);
int32_t QMR8642K_WdgGetTime(int32_t h, int32_t a, int32_t* time, int32_t count, int32_t w);
/* The time is passed by address although it is a single setting, in the same tenths as the older
   call, so 50 is again 5 seconds. A null pointer fails without a request. */
int32_t QMR8642K_WdgSetTime(int32_t h, int32_t a, const int32_t* time, int32_t count, int32_t w);
int32_t QMR8642K_WdgGetMode(int32_t h, int32_t a, int32_t* mode, int32_t count, int32_t w);  /* 0 reset, 1 safe outputs */
int32_t QMR8642K_WdgSetMode(int32_t h, int32_t a, const int32_t* mode, int32_t count, int32_t w);
int32_t QMR8642K_WdgGetTime_Addr(int32_t h, int32_t a, int32_t reg, int32_t* time, int32_t count, int32_t w);
/* With w 4 the time takes reg and reg + 1, low-order register first: 70000 is stored as 4464 in
   reg and 1 in reg + 1. With w 2 one register is used and the largest time is 65535, about 109
   minutes. */
int32_t QMR8642K_WdgSetTime_Addr(int32_t h, int32_t a, int32_t reg, const int32_t* time, int32_t count, int32_t w);
int32_t QMR8642K_WdgGetMode_Addr(int32_t h, int32_t a, int32_t reg, int32_t* mode, int32_t count, int32_t w);
int32_t QMR8642K_WdgSetMode_Addr(int32_t h, int32_t a, int32_t reg, const int32_t* mode, int32_t count, int32_t w);

/* ---- Energy meters ---- */
/* quantity 0 current, 1 phase voltage, 2 active P, 3 reactive Q, 4 apparent S, 5 forward active
 * energy, 7 forward reactive energy, 9 power factor, 10 frequency, 11 third energy, 12 line voltage;
 * phases first..last (0 A, 1 B, 2 C). Energies are 32-bit offset binary (value = code - 0x80000000). */
int32_t QMR8642K_GetEnergyVal(int32_t h, int32_t a, int32_t* codes, int32_t quantity, int32_t first, int32_t last);
/* Unsigned elements suit the offset-binary energies: a value of 100 has the code 2147483748, and
   subtracting 0x80000000 gives 100. In the int32_t buffer of QMR8642K_GetEnergyVal the same code
   shows as -2147483548 and must be cast to uint32_t first. Quantities other than energies carry no
   such offset. */
int32_t QMR8642K_GetEnergyVal_GetULONG(int32_t h, int32_t a, uint32_t* codes, int32_t quantity, int32_t first, int32_t last);
int32_t QMR8642K_ClrEnergyReg(int32_t h, int32_t a, int32_t phase);
int32_t QMR8642K_GetEnergyPerLSB(int32_t h, int32_t a, int32_t* index);  /* 0..4 = 1/10000..1 kWh */
/* The index moves the weight of a count by a factor of ten per step: 0 is 1/10000 kWh, 2 is 1/100
   kWh and 4 is 1 kWh. A caller that keeps the index to scale energies must read it again after a
   change, or its results are off by powers of ten. */
int32_t QMR8642K_SetEnergyPerLSB(int32_t h, int32_t a, int32_t index);
/* The two codes come back through separate pointers and both must be valid. To change just the
   voltage range, read both here and pass the current code back unchanged to
   QMR8642K_SetInputRange. */
int32_t QMR8642K_GetInputRange(int32_t h, int32_t a, int32_t* voltage, int32_t* current);
int32_t QMR8642K_SetInputRange(int32_t h, int32_t a, int32_t voltage, int32_t current);
int32_t QMR8642K_GetEvrmTemp(int32_t h, int32_t a, int32_t* code, int32_t reserved);
int32_t QMR8642K_GetEvrmHum(int32_t h, int32_t a, int32_t* code, int32_t reserved);

/* ---- Temperature and sensor buses ---- */
int32_t QMR8642K_GetEnvironmentTemp(int32_t h, int32_t a, float* temperature);  /* the module's own value */
/* Eight bits in two's complement hold -128..127, so the correction reaches from -12.8 to 12.7. For
   -1.5 pass -15, whose low byte is 0xF1. Bits above the low eight are not used: 128 would act as
   -12.8. */
int32_t QMR8642K_SetAdjustTemp(int32_t h, int32_t a, int32_t value);  /* low 8 bits: tenths, two's complement */
/* Values are tenths, so 253 is 25.3. QMR8642K_GetEnvironmentTemp returns a float in whole units
   instead, and the two results differ by a factor of ten if compared directly. */
int32_t QMR8642K_GetCJTemp(int32_t h, int32_t a, int32_t* tenths, int32_t count, int32_t w);
int32_t QMR8642K_SetCJC(int32_t h, int32_t a, const int32_t* tenths, int32_t count, int32_t w);
int32_t QMR8642K_GetSensorPara(int32_t h, int32_t a, SSensorParam* table);   /* 128 records */
/* Needs room for one record of 16 bytes, against the 2,048 bytes that QMR8642K_GetSensorPara fills
   with its 128 records. */
int32_t QMR8642K_GetSingleSensorPara(int32_t h, int32_t a, int32_t index, SSensorParam* record);
int32_t QMR8642K_SetSensorSerialNumber(int32_t h, int32_t a, int32_t channel, int32_t index, int32_t newNumber,
                                       int32_t fourth, int32_t mode, int32_t timeoutMs); /* mode 0 manual, 1 automatic */
/* The eight bytes of id have the size of the ID in SSensorParam, so the ID of a table record can
   be passed as record.b + 6. A shorter array would be read past its end. */
int32_t QMR8642K_LoadSensorConfigure(int32_t h, int32_t a, int32_t number, int32_t channel, int32_t sequence,
                                     const uint8_t* id);  /* 8 ID bytes */
/* Needs 256 bytes, and sensor numbers choose the element, so the codes are not packed by how many
   sensors are present. A failure leaves the array as it was; QMR8642K_ReadMeasuringValueEach keeps
   the part that came. */
int32_t QMR8642K_ReadMeasuringValue(int32_t h, int32_t a, uint16_t* codes);  /* 128, by sensor number */
/* The table and the codes request by request, a failed request keeping none of the others from going
 * out: came[i] (128 bytes) = 1 where record (code) i came, then written; 0 where it did not, left
 * untouched. Returns 1 when every one came, else 0 (GetLastError: the last failure). */
int32_t QMR8642K_GetSensorParaEach(int32_t h, int32_t a, SSensorParam* table, uint8_t* came);
/* Here a result of 0 does not mean that nothing was written. If code 40 alone did not come, the
   result is 0, came[40] is 0, codes[40] keeps its old value and the other 127 are new. Go by came
   for each element, not by the result. */
int32_t QMR8642K_ReadMeasuringValueEach(int32_t h, int32_t a, uint16_t* codes, uint8_t* came);
/* The codes are the 16-bit register contents, unscaled, and a negative reading would have to be
   recovered by casting to int16_t where the model uses two's complement. */
int32_t QMR8642K_ReadSensorTemp(int32_t h, int32_t a, int32_t reg, int32_t count, uint16_t* codes); /* input registers */
int32_t QMR8642K_TempResetModule(int32_t h, int32_t a);

/* ---- Display and LED ---- */
int32_t QMR8642K_DisplayData(int32_t h, int32_t a, int32_t data);
int32_t QMR8642K_DisplaySpecialSymbols(int32_t h, int32_t a, int32_t symbols);
/* Takes the number and the symbols together. With QMR8642K_DisplayData and
   QMR8642K_DisplaySpecialSymbols as two calls, one can fail alone and leave a new number beside
   old symbols. */
int32_t QMR8642K_DisplayDataSymbols(int32_t h, int32_t a, int32_t data, int32_t symbols);
int32_t QMR8642K_ReadData(int32_t h, int32_t a, int32_t* data);
int32_t QMR8642K_ReadSpecialSymbols(int32_t h, int32_t a, int32_t* symbols);
int32_t QMR8642K_ReadDataSymbols(int32_t h, int32_t a, int32_t* data, int32_t* symbols);
int32_t QMR8642K_GetDecimalPoint(int32_t h, int32_t a, int32_t* position);  /* 0..4 */
int32_t QMR8642K_SetDecimalPoint(int32_t h, int32_t a, int32_t position);
int32_t QMR8642K_GetDLedMode(int32_t h, int32_t a, int32_t* mode);
int32_t QMR8642K_SetDLedMode(int32_t h, int32_t a, int32_t mode);
/* length counts characters, not bytes: wchar_t has four bytes on Linux, so a text of five
   characters takes 20 bytes but has length 5. Passing sizeof of the text would give far too large
   a length. */
int32_t QMR8642K_SetDLedValueW(int32_t h, int32_t a, const wchar_t* text, int32_t length);  /* up to 5 characters */

/* ---- Sampling and upload ---- */
int32_t QMR8642K_AD_AutoUpload(int32_t h, int32_t a, int32_t on);

#ifdef __cplusplus
}
#endif

#endif
