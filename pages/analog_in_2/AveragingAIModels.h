#pragma once
// The input pages that read through the averaging-meter calls (32-bit codes per channel): the
// averaging meters, the thermocouple modules and the one-channel module. Each row is a one-template
// page row (layout, ids, texts, acquisition) and what these modules add to it.
#include "pages/analog_in_2/OneTemplateModels.h"

#include <cstdint>
#include <span>

namespace kiv::analog_in_2 {

// How codes become values: FormatIntCodes or FormatCodesWithStatus with CDialogAI, or the
// averaging-meter panel CDialogAIAMM (with history extremes and average).
enum class Conversion { Int, WithStatus, Meter };

// Burnout states read after each good code read (GetDeviceDI, one byte per channel, 1 = open); the
// reading's values are told by them, so a reading whose states were not read is not read.
enum class BurnoutRead { None, Read };

// Ambient temperature and cold-junction calibration controls; 0: the page has none.
struct STemperatureIds {
  int readAmbient = 0;
  int ambient = 0;      // read-only edit
  int calibrate = 0;
  int calibration = 0;  // edit, -12.8 .. 12.7
};

constexpr int kAmbientOffset = 40;          // the module reports ambient + 40

struct SAveragingAIModel {
  SOneTemplateModel page;
  Conversion conversion = Conversion::WithStatus;
  bool historyAndAverage = false;  // each cycle also the history extremes and the average
  BurnoutRead burnout = BurnoutRead::None;
  bool rangesFreeWhileAcquiring = false;
  STemperatureIds temperature{};
  bool deviceTypeFromIdentity = false;  // the type the module reports replaces the row's
  bool readsFirstRange = false;    // initialisation reads channel 0's range ("量程读取失败!")
  const char* shownCaption = nullptr;  // caption when the identity is read: "%1" = the suffix letter
};

extern const SAveragingAIModel kModel3362N;
extern const SAveragingAIModel kModel3104N;
extern const SAveragingAIModel kModel3481;
extern const SAveragingAIModel kModel3341;
extern const SAveragingAIModel kModel3575H;

// The thermocouple module that reports device type 0x3721: its caption, model text and ranges.
constexpr uint32_t k3721Type = 0x3721;
// The QMR-3481 page's type for the AI panel until the identity gives the module's, on either row.
constexpr uint32_t k3481Type = 0x3481;
struct SThermoVariant {
  const char* model;
  const char* caption;
  std::span<const SRangeItem> ranges;
};
const SThermoVariant& Thermo3721Variant();

// The one-channel module's variants by model suffix (HC: 0x4843; anything else HV).
constexpr int32_t kSuffixHC = 0x4843;
struct SOneChannelVariant {
  const char* model;
  const char* caption;
  int waveRawMax;
  int fullScale;
  std::span<const SRangeItem> ranges;
  const char* modeLabel;      // null: the template's "通讯模式"
  const char* modeItems[2];
};
const SOneChannelVariant& OneChannelVariant(int32_t suffix);

}  // namespace kiv::analog_in_2
