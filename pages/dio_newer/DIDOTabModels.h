#pragma once
// The DI/DO tab pages as data: one row per model (templates, texts, the DI frequency field of the
// CSV rows), the control ids of the page, its tabs and channel dialogs, the request records and
// the codes of WM_PARAM_REFRESH. The busy guard every request runs under is CDealCommunication.
#include "pages/base/ReadValue.h"

#include <cstdint>

namespace kiv::dio_newer {

// The model text of the page, its tabs and dialogs is the page's factory row's.
struct SDIDOTabModel {
  const char* caption;           // group box 1751
  unsigned pageTemplate;
  unsigned diTabTemplate, diModeTemplate, doTabTemplate, doModeTemplate;
  const char* note;              // extra label on the page, or null
  bool frequencyInHz;            // DI row of a frequency channel: "%.1f" of value / 10, else the raw "%d"
};

extern const SDIDOTabModel kTabModel3647C;
extern const SDIDOTabModel kTabModel3647MA;
extern const SDIDOTabModel kTabModel3647MC;

constexpr int kTabChannels = 8;

// Apply-to-all records, carried by value on the sender's stack. Fields the sender does not fill
// for the chosen mode are 0.
struct SDIApplyRecord {
  int32_t mode = -1;  // -1: no mode selected
  // The boxes as the module holds them (a click is written at once); one not read is not written.
  kiv::ReadValue<int32_t> reverse, filter;
  uint32_t lowWidth = 0;   // ms
  uint32_t highWidth = 0;  // ms
  uint32_t countInit = 0;
};
struct SDOApplyRecord {
  int32_t mode = 0;  // 0..3
  uint32_t delayLowToHigh = 0;
  uint32_t delayHighToLow = 0;
  uint32_t lowWidth = 0;
  uint32_t highWidth = 0;
};

// WM_PARAM_REFRESH codes (wParam) to one channel dialog.
namespace refresh {
constexpr int kDIMode = 0x493, kDICountCleared = 0x495, kDIOverflow = 0x496, kDICount = 0x497, kDILatch = 0x498;
constexpr int kDOMode = 0x4A0;
}  // namespace refresh

constexpr int kDIModes = 5, kDOModes = 4;
constexpr int kPulseMode = 3;
constexpr int kPollPeriodMs = 1000;   // the poller's pause after a cycle
constexpr int kReadBackWaitMs = 100;  // the poller's waits while a read-back runs

namespace tabids {
// page
constexpr int kCaption = 1751, kSafeMode = 2449, kSafeTime = 1283, kSetSafe = 1351, kGetSafe = 2590;
constexpr int kRecorderFrame = 1726, kTabs = 2195, kAutoRead = 1398;
// DI tab, DO tab
constexpr int kFirstDILamp = 2556, kFirstDOIcon = 2235, kChannelTabs = 2589;
constexpr int kSafeMask = 1052, kPowerOnMask = 1054, kGetMasks = 2196, kSetMasks = 1017;
}  // namespace tabids

// DI channel mode dialog: the ids of the per-channel DI sub-page (NewerDIModels.h, diids).

// DO channel mode dialog.
namespace domodeids {
constexpr int kMode = 1345, kStateIcon = 57349, kSettings = 2282;
constexpr int kLHCaption = 2283, kLHDelay = 1360, kLHUnit = 2284, kSetLH = 1762;
constexpr int kHLCaption = 2594, kHLDelay = 2592, kHLUnit = 2595, kSetHL = 2593;
constexpr int kLowCaption = 2273, kLowWidth = 1358, kLowUnit = 2274, kSetLow = 1760;
constexpr int kHighCaption = 2275, kHighWidth = 1359, kHighUnit = 2276, kSetHigh = 1761;
constexpr int kFreqCaption = 2529, kFrequency = 2569, kFreqUnit = 2530;
constexpr int kDutyCaption = 2531, kDuty = 2568, kDutyUnit = 2532;
constexpr int kPulseCaption = 2277, kCountCaption = 2278, kPulseCount = 1354, kStart = 2196, kStop = 2197,
              kCountNote = 2279;
constexpr int kAppendCaption = 2280, kAppendCount = 1355, kAppend = 2198, kStopAppend = 2200, kAppendNote = 2281;
constexpr int kApplyToAll = 1757;
}  // namespace domodeids

}  // namespace kiv::dio_newer
