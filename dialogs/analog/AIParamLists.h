#pragma once
// The parameter window's makers for the AI and AO lists of this library. ListArgs of the AI
// lists: rangeTable is an SRangeTableEntry array, liveRows the page's CAIList::m_pRows; of the AO
// list: an SRangeEntry array, the SAOChannelData records and CAOListDlg::m_pRows.
#include "pages/base/ParamCategories.h"

namespace kiv::dialogs_analog {
kiv::param::ListMakerTable ParamListMakers();
}
