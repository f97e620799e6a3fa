#pragma once
// How an AI channel panel talks to its module: which calls read and write ranges and enables,
// which limit table gives units and wave limits, and the layout differences. Resolved once from
// the page's device type code and model text by table lookups (AIFamily.cpp).
#include <QString>

#include <cstdint>

namespace kiv::analog {

enum class RangeCall {
  ModeAD,       // QMR8642K_GetModeAD / SetModeAD
  ModeADAddr,   // the _Addr forms at AIFamily::rangeRegister
  Averaging,    // QMR8642K_AMM_AD_GetInputRange / SetInputRange
};

enum class EnableCall {
  None,          // fixed on: no read, a click does nothing
  SoftwareOnly,  // no device call; every change succeeds
  Averaging,     // QMR8642K_AMM_AD_GetChanEnableSts / SetChanEnableSts (whole array)
  AD,            // QMR8642K_GetDeviceADStatus / SetDeviceADEanble (channel-indexed)
};

enum class LimitTable { Main, Alt, Current };

struct AIFamily {
  RangeCall rangeRead = RangeCall::ModeAD;
  RangeCall rangeWrite = RangeCall::ModeAD;
  int rangeRegister = 0;        // 200 or 136 for the _Addr forms
  bool sharedRange = false;     // one range for all channels, written on channel 0; combos off, 1353 hidden
  bool fixedOn = false;         // every channel always enabled: boxes checked and disabled, 1398 off
  EnableCall enableRead = EnableCall::AD;
  EnableCall enableOne = EnableCall::AD;
  EnableCall enableAll = EnableCall::AD;
  bool pauseBetweenChannels = false;  // range like AI0 waits 100 ms after each channel (register 136)
  bool wideCombos = false;            // 340 px columns with wider range combos
  LimitTable unitLimits = LimitTable::Main;  // unit label and limits of a range
  LimitTable waveLimits = LimitTable::Main;  // limits of the wave range record
};

// The channel panel of the analog pages.
AIFamily AIFamilyOf(uint32_t deviceType, const QString& model);
// The averaging-meter panel (eight channels, optional history columns).
AIFamily AveragingFamilyOf(uint32_t deviceType, const QString& model, bool history);

// Limits and unit of a range code in a table; false (outputs untouched) for an unknown code.
bool RangeLimits(LimitTable table, uint32_t code, float& min, float& max, QString& unit);

// The calls, on the port's handle (nonzero = done).
int ReadRange(const AIFamily& f, int32_t h, int address, int ch, int32_t& code);
int WriteRange(RangeCall call, int reg, int32_t h, int address, int ch, int32_t code);
// Enables of channels 0..count-1 into flags (count bytes).
int ReadEnables(EnableCall call, int32_t h, int address, int count, uint8_t* flags);
// Writes states (count bytes, channel-indexed) for channels first..last.
int WriteEnables(EnableCall call, int32_t h, int address, const uint8_t* states, int count, int first, int last);

}  // namespace kiv::analog
