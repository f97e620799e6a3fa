#pragma once
// The per-channel DO pages of the newer command set as rows of the shared DO page
// (dialogs/digital/CNewerDOPage): the differences between the sixteen- and eight-output pages.
#include "dialogs/digital/NewerDOPageModel.h"

namespace kiv::dio_newer {

using kiv::digital::kMaxOutputs;
using kiv::digital::kPollPauseMs;
using kiv::digital::kSafeModeTexts;
using kiv::digital::SNewerDOModel;
namespace ids = kiv::digital::dopageids;

extern const SNewerDOModel kModel3806C;
extern const SNewerDOModel kModel3876AA;
extern const SNewerDOModel kModel3876BA;
extern const SNewerDOModel kModel3876CA;
extern const SNewerDOModel kModel3876CG;
// DO sides of the DI/DO pages.
extern const SNewerDOModel kDOSide3647N;
extern const SNewerDOModel kDOSide3647MB;

}  // namespace kiv::dio_newer
