#pragma once
// The parameter window's makers for the AI lists of this library. ListArgs: rangeTable is an
// SRangeTableEntry array, liveRows the page's CAIList::m_pRows.
#include "pages/base/ParamCategories.h"

namespace kiv::dialogs_analog {
kiv::param::ListMakerTable ParamListMakers();
}
