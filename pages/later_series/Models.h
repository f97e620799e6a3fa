#pragma once
// The per-channel DO boards of the later series as rows of the shared DO page
// (dialogs/digital/CNewerDOPage): the sixteen-output boards on register-addressed calls with modes
// from 1, the two- and four-relay boards on the per-function calls with modes from 0.
#include "dialogs/digital/NewerDOPageModel.h"

namespace kiv::later_series {

extern const kiv::digital::SNewerDOModel kModel3469A;
extern const kiv::digital::SNewerDOModel kModel3469B;
extern const kiv::digital::SNewerDOModel kModel3679A;
extern const kiv::digital::SNewerDOModel kModel3679B;
extern const kiv::digital::SNewerDOModel kModel3681A;
extern const kiv::digital::SNewerDOModel kModel3681B;

}  // namespace kiv::later_series
