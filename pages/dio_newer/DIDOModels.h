#pragma once
// The per-channel DI/DO pages as data: which DI and DO side bodies a page joins, and what the
// page itself does differently. Model text and channel counts are the page's factory row's; the
// sides are made with it.
#include "pages/dio_newer/NewerDIModels.h"
#include "pages/dio_newer/NewerDOModels.h"

namespace kiv::dio_newer {

struct SDIDOModel {
  const char* caption;                  // group box around the whole page
  const SNewerDIModel* diSide;
  const SNewerDOModel* doSide;
  bool autoReadFinishesReaders;         // the "自动读取" box first waits for the parameter passes under way
};

extern const SDIDOModel kModel3647N;
extern const SDIDOModel kModel3647MB;

}  // namespace kiv::dio_newer
