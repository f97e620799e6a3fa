#pragma once
// One channel's row of the thermocouple pages' K/B dialog: the K/B list's row (group "AI%d", K in
// edit 2680, B in edit 2682, "设置" writes K, then B whatever became of K). Its "设置" stays usable
// while a worker of the dialog runs.
#include "dialogs/analog/CDlgKB.h"

class CQMR3444KB_Sub : public CDlgKB {
 public:
  CQMR3444KB_Sub(CAIFloatList& list, int nChannel) : CDlgKB(list, nChannel) {}
  void EnableSet(bool) override {}
};
