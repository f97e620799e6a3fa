#pragma once
// Row of the client/server lock list: "从机模式" (0) or "主机模式" (1); the combo index is the mode.
#include "dialogs/digital/CBatchRow.h"

class CDO_LockDouble : public CComboRow {
 public:
  enum { IDD = 359, IDC_MODE = 1345, IDC_CAPTION = 1465 };
  CDO_LockDouble(CBatchList& list, int nChannel);
};
