#pragma once
// The per-channel DI pages of the newer command set as data: the DI channel sub-page rows (which
// controls a form has, which WM_CHANNEL_VALUE kind carries which quantity) and the DI page rows.
#include <cstdint>

namespace kiv::dio_newer {

constexpr int kMaxInputs = 16;

// What a WM_CHANNEL_VALUE kind carries; a row numbers them its own way.
enum class DIValue { Mode, State, Reverse, Filter, LowWidth, HighWidth, CountInit, Count, Overflow, Latch, Frequency };
constexpr int kDIValues = int(DIValue::Frequency) + 1;
constexpr int kNoKind = -1;

// Model text (of the sub-page's own log rows) and channel count are those of the page's factory
// row, which the sub-page is made with.
struct SDIChannelModel {
  const char* className;
  unsigned templateId;
  bool hasFilter;           // filter enable and the two width rows
  bool baseTooltip;         // the page base's initialisation, with its tooltip on the count edit
  int kinds[kDIValues];     // kind number per DIValue, kNoKind when the form has none
  const char* widthUnit = "0.2ms";  // beside the two width rows
  bool hasLegend = false;           // lamp legend under the rows
  bool separatorLines = false;      // lines under the mode row and above the apply button
};

extern const SDIChannelModel kDIChannel3958N;
extern const SDIChannelModel kDIChannel3647N;
extern const SDIChannelModel kDIChannel3647MB;

// The model text and the input count are the factory row's (a DI/DO page's row for its DI side).
struct SNewerDIModel {
  const char* caption;                 // outer group box
  const SDIChannelModel* channelPage;
  int pollPauseMs;                     // state poller: pause after each cycle
  const char* clearCountFailure;
  const char* readerOverflowFailure;   // the parameter reader's overflow text (the poller has its own)
  bool ownSettings = true;             // safe-communication time and "自动读取" box; false inside a DI/DO page
  bool readsClearedCount = false;      // a cleared count is read back and shown (else the edit is emptied)
};

extern const SNewerDIModel kModel3958N;
extern const SNewerDIModel kDISide3647N;
extern const SNewerDIModel kDISide3647MB;

// Input modes, combo rows 0..4.
inline constexpr const char* kDIModeTexts[] = {"DI输入", "计数", "低到高锁存", "高到低锁存", "频率"};
constexpr int kDIModeCount = 5;

// Control ids of the DI channel sub-page.
namespace diids {
constexpr int kModeCaption = 2591, kMode = 1344, kSettings = 2536;
constexpr int kReverse = 1583, kFilter = 1399;
constexpr int kLowCaption = 2580, kLowWidth = 1356, kLowUnit = 2583, kSetLow = 2570;
constexpr int kHighCaption = 2581, kHighWidth = 2582, kHighUnit = 2584, kSetHigh = 2571;
constexpr int kStateCaption = 2589, kStateLamp = 2534;
constexpr int kLatchCaption = 2590, kLatchLamp = 2535, kClearLatch = 1367;
constexpr int kFrequencyCaption = 2587, kFrequency = 1355, kFrequencyUnit = 2588;
constexpr int kCountCaption = 2585, kCount = 1354, kCountRun = 1357, kClearCount = 1360;
constexpr int kClearOverflow = 2196, kOverflow = 1349;
constexpr int kInitCaption = 2586, kCountInit = 1575, kSetInit = 1363;
constexpr int kLegendHigh = 2284, kLegendLow = 2285, kLegendUnknown = 2579;
constexpr int kApplyToAll = 1757;
}  // namespace diids

// Control ids of the DI page templates.
namespace dipageids {
constexpr int kSafeTime = 1283, kSetSafeTime = 1351, kAutoRead = 1398, kTabs = 2540;
constexpr int kFirstLamp = 2556;  // lamp of channel ch: kFirstLamp + ch
}  // namespace dipageids

}  // namespace kiv::dio_newer
