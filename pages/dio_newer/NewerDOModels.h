#pragma once
// The per-channel DO pages of the newer command set as data: one row per model, the differences
// between the sixteen- and eight-output pages. The page's own module row (core/PageRows.cpp) has
// the code and the page template; the tabs' sub-page row has the sub-page template.
#include <cstdint>

class CDOChannelPage;
namespace kiv::digital {
struct SDOChannelPageModel;
}

namespace kiv::dio_newer {

constexpr int kMaxOutputs = 16;

struct SNewerDOModel {
  const char* model;      // module type text of the log rows
  int channels;
  const char* caption;    // group box 1751
  const char* lampLabel;  // caption before the lamp row
  const char* note;       // under the lamps, or null
  const kiv::digital::SDOChannelPageModel* channelPage;  // the sub-page of every tab
  CDOChannelPage* (*makeChannelPage)(int nComPort, int nAddress, int nChannel);
  const char* autoReadHint = "当勾选自动读取后，界面在初始化加载后就一直读取DO状态，否则不自动读取";
  bool anyNonzeroSwitches = false;      // a sub-page's switch is done on any nonzero result (else on 1)
  bool refillAfterFailedApply = false;  // a failed apply-to-all refills the tabs from the kept values
  bool maskReadsChecked = false;        // a failed safe or power-on read is logged and leaves its edit empty
  bool rereadAfterApply = false;        // a successful apply-to-all reads the module's parameters again
};

extern const SNewerDOModel kModel3806C;
extern const SNewerDOModel kModel3876AA;
extern const SNewerDOModel kModel3876BA;
extern const SNewerDOModel kModel3876CA;
extern const SNewerDOModel kModel3876CG;
// DO sides of the DI/DO pages.
extern const SNewerDOModel kDOSide3647N;
extern const SNewerDOModel kDOSide3647MB;

// Control ids of the page templates (the same on all five).
namespace ids {
constexpr int kCaption = 1751;
constexpr int kSafeMode = 2449;
constexpr int kSafeTime = 1283;
constexpr int kSetSafeComm = 1351;
constexpr int kSafeMask = 1052;
constexpr int kSetSafe = 1017;
constexpr int kPowerOnMask = 1054;
constexpr int kSetPowerOn = 1018;
constexpr int kFirstLamp = 2235;  // lamp of channel ch: kFirstLamp + ch
constexpr int kAutoRead = 1398;
constexpr int kTabs = 2195;
}  // namespace ids

constexpr int kPollPauseMs = 100;  // state poll: pause after each cycle

// Safe-communication modes, combo rows 0 and 1.
inline constexpr const char* kSafeModeTexts[] = {"超时后复位", "超时后输出安全状态"};

}  // namespace kiv::dio_newer
