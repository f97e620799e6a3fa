#pragma once
// The DO channel sub-pages as data: one row per sub-page class, the differences between the
// sub-pages of the relay, DO and 3469 modules. Everything else is common (CDOChannelPage).
#include <array>
#include <span>

namespace kiv::digital {

// What a WM_CHANNEL_VALUE kind carries; each form numbers them its own way.
enum class DOValue { Mode, State, LowToHighDelay, HighToLowDelay, PulseRecord, PulseCount, AppendCount };
constexpr int kDOValues = int(DOValue::AppendCount) + 1;

// The numbered controls whose numbers differ between the templates.
struct SDOChannelPageIds {
  int setDelay, setLowWidth, setHighWidth, stopAppend;
  int frequency, duty;  // computed from the two widths
};
inline constexpr SDOChannelPageIds kDOPageIds{.setDelay = 1758, .setLowWidth = 1759, .setHighWidth = 1760,
                                              .stopAppend = 2199, .frequency = 1575, .duty = 1356};
// The DI/DO modules' templates.
inline constexpr SDOChannelPageIds kDIDOPageIds{.setDelay = 1759, .setLowWidth = 1760, .setHighWidth = 1761,
                                                .stopAppend = 2200, .frequency = 2569, .duty = 2568};

// Model text and channel count are those of the page's factory row, which the sub-page is made with.
struct SDOChannelPageModel {
  const char* className;   // the sub-page class the pages create
  unsigned templateId;
  int modeBase;            // 0: the page's modes are 0..3; 1: they are 1..4 (combo index + 1)
  const char* timeUnit;    // unit beside the delay and widths
  bool hasFrequency;       // output frequency and duty fields
  const char* stateLabel;  // caption beside the output-state icon
  bool showsPulseAtStart;  // pulse-output group, caption, state label and icon visible before any mode
  bool showsState = false;  // state label and icon visible whatever the mode (the DI/DO forms)
  const SDOChannelPageIds* ids = &kDOPageIds;
  bool decimalWidths = false;  // widths read as decimal fractions, frequency and duty "%.3f" (else whole, "%6.3f")
  std::array<int, kDOValues> kinds = {0, 1, 3, 4, 5, 7, 8};  // kind number per DOValue
  bool unknownModeKeepsRows = false;  // a mode past the four leaves the rows as they are (else hides them)
  bool clickNote = true;  // "注:点击图标 可进行设置" under the legend (the DI/DO pages show it once, by their lamps)
  bool legend = true;     // "--高", "--低", "--不可用" beside their pictures (the DI/DO forms have none)
  bool showsHeadingAtStart = false;  // "参数配置:" visible before any mode
  bool separatorLines = false;       // lines under the mode row, between the columns and above the apply button
};

extern const SDOChannelPageModel kDOPage3806C;
extern const SDOChannelPageModel kDOPage3876AA;
extern const SDOChannelPageModel kDOPage3876BA;
extern const SDOChannelPageModel kDOPage3876CA;
extern const SDOChannelPageModel kDOPage3876CG;
extern const SDOChannelPageModel kDOPage3679A;
extern const SDOChannelPageModel kDOPage3679B;
extern const SDOChannelPageModel kDOPage3681A;
extern const SDOChannelPageModel kDOPage3681B;
extern const SDOChannelPageModel kDOPage3469A;
extern const SDOChannelPageModel kDOPage3469B;
// Not in DOChannelPageModels(): the DI/DO pages' own.
extern const SDOChannelPageModel kDOPage3647N;
extern const SDOChannelPageModel kDOPage3647MB;

// Every row, in the order above.
std::span<const SDOChannelPageModel* const> DOChannelPageModels();

// The output modes, combo rows 0..3.
inline constexpr const char* kDOModeTexts[] = {"立即输出", "低到高延时输出", "高到低延时输出", "脉冲输出"};

// Scope flag of a value request.
inline constexpr int kAllChannels = 0;
inline constexpr int kThisChannel = 1;

// Control ids of the sub-page; SDOChannelPageIds has those that differ (here the common template's).
namespace doids {
constexpr int kMode = 1345;
constexpr int kParamCaption = 2282;
constexpr int kDelayCaption = 2271, kDelayUnit = 2272, kDelay = 1357, kSetDelay = 1758;
constexpr int kLowCaption = 2273, kLowUnit = 2274, kLowWidth = 1358, kSetLowWidth = 1759;
constexpr int kHighCaption = 2275, kHighUnit = 2276, kHighWidth = 1359, kSetHighWidth = 1760;
constexpr int kPulseCaption = 2277;
constexpr int kCountCaption = 2278, kCountHint = 2279, kPulseCount = 1354, kStartPulse = 2196, kStopPulse = 2197;
constexpr int kAppendCaption = 2280, kAppendHint = 2281, kAppendCount = 1355, kAppend = 2198, kStopAppend = 2199;
constexpr int kFrequencyCaption = 2529, kFrequencyUnit = 2530, kFrequency = 1575;
constexpr int kDutyCaption = 2531, kDutyUnit = 2532, kDuty = 1356;
constexpr int kOutputIcon = 57349;
constexpr int kLegendOn = 2284, kLegendOff = 2285, kLegendUnknown = 2286;
constexpr int kApplyToAll = 1757;
}  // namespace doids

}  // namespace kiv::digital
