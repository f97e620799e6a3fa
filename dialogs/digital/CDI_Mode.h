#pragma once
// Row of the DI mode list: "DI输入" (0), "低到高锁存" (2), "高到低锁存" (3).
#include "dialogs/digital/CBatchRow.h"

class CDI_Mode : public CComboRow {
 public:
  enum { IDD = 281, IDC_MODE = 2606, IDC_CAPTION = 1465 };
  CDI_Mode(CBatchList& list, int nChannel);

  static ComboCoding Coding();
};
