#pragma once
// The per-channel DO pages (CNewerDOPage) as data: what differs between models, and the two sets of
// device calls they use. The page's own module row (core/PageRows.cpp) has the code, the model
// text, the output count and the page template; the tabs' sub-page row has the sub-page template
// and the first mode number.
#include <cstdint>

class CDOChannelPage;
namespace kiv::pages {
struct PageRow;
}

namespace kiv::digital {

struct SDOChannelPageModel;
struct SDOCalls;

constexpr int kMaxOutputs = 16;

struct SNewerDOModel {
  const char* caption;    // group box 1751
  const char* lampLabel;  // caption before the lamp row
  const char* note;       // under the lamps, or null
  const SDOChannelPageModel* channelPage;  // the sub-page of every tab
  // The sub-page of a channel, made with the page's factory row.
  CDOChannelPage* (*makeChannelPage)(const kiv::pages::PageRow& row, int nComPort, int nAddress, int nChannel);
  const char* autoReadHint = "当勾选自动读取后，界面在初始化加载后就一直读取DO状态，否则不自动读取";
  bool anyNonzeroSwitches = false;      // a sub-page's switch is done on any nonzero result (else on 1)
  bool refillAfterFailedApply = false;  // a failed apply-to-all refills the tabs from the kept values
  bool rereadAfterApply = false;        // a successful apply-to-all reads the module's parameters again
  int firstLamp = 2235;                 // lamp of channel ch: firstLamp + ch
  const SDOCalls* calls = nullptr;      // null: the per-function range calls (kRangeCalls)
  bool maskUpperCase = true;            // masks shown "%02x" upper-cased, else as formatted
  bool hexNote = false;                 // "Hex" beside the safe and power-on edits
  // The safe-communication time's caption and note, the note under the edit or after the unit.
  const char* safeTimeCaption = "安全通信时间";
  const char* safeTimeHint = "(禁用:0 使能范围:5~65535)";
  bool safeTimeHintAfterUnit = false;
  int autoReadId = 1398;                // the "自动读取" box
};

// The sub-page maker of a row: SubPage is a CDOChannelPage made with (row, COM, address, channel).
template <class SubPage>
CDOChannelPage* MakeChannelPage(const kiv::pages::PageRow& row, int nComPort, int nAddress, int nChannel) {
  return new SubPage(row, nComPort, nAddress, nChannel);
}

// The parameters kept per channel that are read and written as one range (delays, widths, counts).
enum class DOParam { LowToHighDelay, HighToLowDelay, LowWidth, HighWidth, PulseCount, AppendCount };

// How a page reaches its module. Every array is indexed by channel; a call touches first..last.
struct SDOCalls {
  int32_t (*readStates)(int32_t h, int32_t a, int32_t* states, int32_t channels);
  int32_t (*writeState)(int32_t h, int32_t a, int32_t ch, const int32_t* state);  // done on 1
  int32_t (*readModes)(int32_t h, int32_t a, int32_t* modes, int32_t channels);
  int32_t (*writeModes)(int32_t h, int32_t a, const int32_t* modes, int32_t first, int32_t last);
  int32_t (*readParam)(DOParam p, int32_t h, int32_t a, int32_t* values, int32_t first, int32_t last);
  int32_t (*writeParam)(DOParam p, int32_t h, int32_t a, const int32_t* values, int32_t first, int32_t last);
  int32_t (*readSafeMode)(int32_t h, int32_t a, int32_t* mode);
  int32_t (*writeSafeMode)(int32_t h, int32_t a, const int32_t* mode);
  bool safeTimeAt;                 // the time is at safeTimeReg (register-addressed watchdog calls)
  int safeTimeReg;
  const char* pulsePollFailure;    // the state poller's failed read of a remaining pulse count
};

// Per-function calls with channel ranges (width 4 for times and counts, 2 for modes).
extern const SDOCalls kRangeCalls;
// Register-addressed calls of the sixteen-output boards (states at 0, modes at 1000 + ch, ...).
extern const SDOCalls kAddressedCalls;

// Control ids of the page templates (the same on every model but the lamps).
namespace dopageids {
constexpr int kCaption = 1751;
constexpr int kSafeMode = 2449;
constexpr int kSafeTime = 1283;
constexpr int kSetSafeComm = 1351;
constexpr int kSafeMask = 1052;
constexpr int kSetSafe = 1017;
constexpr int kPowerOnMask = 1054;
constexpr int kSetPowerOn = 1018;
constexpr int kFirstLamp = 2235;  // the row's firstLamp, where it has none of its own
constexpr int kAutoRead = 1398;   // the row's autoReadId, where it has none of its own
constexpr int kTabs = 2195;
}  // namespace dopageids

constexpr int kPollPauseMs = 100;  // state poll: pause after each cycle

// Safe-communication modes, combo rows 0 and 1.
inline constexpr const char* kSafeModeTexts[] = {"超时后复位", "超时后输出安全状态"};

}  // namespace kiv::digital
