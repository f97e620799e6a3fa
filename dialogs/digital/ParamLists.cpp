/*
 * Builds the DI and DO batch list widgets from a table of makers. Each entry pairs a class name as
 * text with a function that checks the needed records are present, constructs the list on them and
 * creates its window from the class's IDD under the given parent. Without those records the result
 * is null instead of a widget, so a caller has to handle null.
 */
#include "dialogs/digital/ParamLists.h"

#include "dialogs/digital/CDlgDI_DILatchList.h"
#include "dialogs/digital/CDlgDI_DIModeList.h"
#include "dialogs/digital/CDlgDO_DOModeList.h"
#include "dialogs/digital/CDlgDO_LockDoubleList.h"
#include "dialogs/digital/CDOAlarmList.h"
#include "dialogs/digital/CDOSingleFunList.h"
#include "dialogs/digital/CDelayList.h"
#include "dialogs/digital/CDlgDO_SafeAndPowerList.h"

namespace kiv::dialogs_digital {
namespace {
namespace param_lists {

// A list of the common constructor (port, model, address, channel count, records) made from the
// records of its branch (`records`: the ListArgs member).
#define KIV_PARAM_LIST(Class, records)                                               \
  kiv::param::ListMakerEntry {                                                        \
    #Class, [](const kiv::param::ListArgs& a, QWidget* parent) -> QWidget* {          \
      if (!a.records) return nullptr;                                                 \
      auto* list = new Class(a.port, a.model, a.address, a.channels, a.records);      \
      list->Create(Class::IDD, parent);                                               \
      return list;                                                                    \
    }                                                                                 \
  }

// The key is the class token turned into text, so renaming a class changes its key too, and a
// lookup by the old name no longer matches. The second argument names the records both tested and
// passed on: diRecords for the DI lists, doRecords for the DO lists.
const kiv::param::ListMakerEntry kMakers[] = {
    KIV_PARAM_LIST(CDlgDO_DOModeList, doRecords),
    KIV_PARAM_LIST(CDlgDO_LockDoubleList, doRecords),
    KIV_PARAM_LIST(CDlgDI_DIModeList, diRecords),
    KIV_PARAM_LIST(CDlgDI_DILatchList, diRecords),
    // DO value lists
    KIV_PARAM_LIST(CDlgDO_SafeAndPowerList, doRecords),
    KIV_PARAM_LIST(CDlgDO_ClickDelayList, doRecords),
    KIV_PARAM_LIST(CDlgDO_FlashOFFList, doRecords),
    KIV_PARAM_LIST(CDlgDO_FlashBreakList, doRecords),
    KIV_PARAM_LIST(CDOHiToLowDelayList, doRecords),
    KIV_PARAM_LIST(CDOLowToHiDelayList, doRecords),
    KIV_PARAM_LIST(CDOAlarmList, doRecords),
    {"CDOSingleFunList", [](const kiv::param::ListArgs& a, QWidget* parent) -> QWidget* {
       // Written out because this constructor takes a sixth argument, a.extra, which the macro
       // does not pass; the null test and the order of steps mirror the macro.
       if (!a.doRecords) return nullptr;
       auto* list = new CDOSingleFunList(a.port, a.model, a.address, a.channels, a.doRecords, a.extra);
       list->Create(CDOSingleFunList::IDD, parent);
       return list;
     }},
};
#undef KIV_PARAM_LIST

}  // namespace param_lists
}  // namespace

kiv::param::ListMakerTable ParamListMakers() { return param_lists::kMakers; }

}  // namespace kiv::dialogs_digital
