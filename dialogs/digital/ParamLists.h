#pragma once
// The parameter window's makers for the DI and DO batch lists of this library.
#include "pages/base/ParamCategories.h"

namespace kiv::dialogs_digital {
kiv::param::ListMakerTable ParamListMakers();
}
