#pragma once
// How a history or alarm input page reaches its module's channels: through the device library's
// named AI calls, or through the registers, coils and input registers of the module's own map.
// One table per way; a model row names its table (none: the named calls). The average of the
// averaging modules has its own calls in each table.
#include <cstdint>

namespace kiv {
struct SafeTimeRow;
}

namespace kiv::history_ai {

// The average of an averaging module: the channels' averaging flags and the average's one value
// of each kind; nonzero when done.
struct SAvgAccess {
  using Get = int32_t (*)(int32_t h, int32_t a, int32_t* value);
  using Set = int32_t (*)(int32_t h, int32_t a, int32_t value);
  int32_t (*enables)(int32_t h, int32_t a, int32_t* flags, int32_t first, int32_t last);
  int32_t (*setEnables)(int32_t h, int32_t a, const int32_t* flags, int32_t first, int32_t last);
  // Channel ch's flag after a click on its box, flags of channels 0..n-1 from element 0: the named
  // calls write every flag, the registers only ch's coil.
  int32_t (*setEnableOf)(int32_t h, int32_t a, const int32_t* flags, int32_t n, int32_t ch);
  Get value, histMax, histMin;
  Set resetHistMax, resetHistMin;  // value 1
  Get hiState, loState;
  Set clearHi, clearLo;            // value 0
  Get hiMode, loMode;
  Set setHiMode, setLoMode;
  Get hiValue, loValue;            // raw codes over the average's scale
  Set setHiValue, setLoValue;
};

struct SAIModuleAccess {
  // Channels first..last, one 32-bit element per channel from element 0; nonzero when done.
  using Read = int32_t (*)(int32_t h, int32_t a, int32_t* values, int32_t first, int32_t last);
  using Write = int32_t (*)(int32_t h, int32_t a, const int32_t* values, int32_t first, int32_t last);
  Read values;
  Read ranges;
  Write setRanges;
  // Enables of channels 0..n-1: the read returns its failed calls, the write how many channels
  // from 0 the module took (0, 16 or n).
  int (*readEnables)(int32_t h, int32_t a, int n, int32_t* flags);
  int (*writeEnables)(int32_t h, int32_t a, int n, const int32_t* flags);
  Read histMax, histMin;
  Write resetHistMax, resetHistMin;  // elements 1
  Read hiStates, loStates;
  Write clearHi, clearLo;            // elements 0
  Read hiModes, loModes;
  Write setHiModes, setLoModes;
  Read hiValues, loValues;           // raw codes over the channel's scale
  Write setHiValues, setLoValues;
  const SafeTimeRow* safeTime;       // with the layout of the history templates
  SAvgAccess average;
};

// The named AI calls (channels 0..15; the enables of channels from 16 on are bits of holding 221).
extern const SAIModuleAccess kNamedAICalls;
// The eight-channel register map: codes at input 0, ranges at holding 136, the enables as the
// bits of holding 220, histories at input 225 and 292, alarm values at holding 359 and 424, alarm
// modes at 522 and 587 (read as input registers, written as holding registers), alarm states as
// coils 915 and 982, history resets as coils 1114 and 1181; the safe time at holding 514. The
// average sits 65 above the first channel of each input and coil block (input 65, 290, 357; coils
// 980, 1047, 1179, 1246); its alarm values and modes are 652/653 and 655/656 (read as input
// registers, written as holding registers); the averaging flags are coils 1049.
extern const SAIModuleAccess kEightChannelRegisters;

}  // namespace kiv::history_ai
